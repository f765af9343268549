/*
 * Turns the command line into an Options value, or ends the process with a message, before a
 * graphical application has to exist. ParseOptions checks the arguments in steps, and a failing
 * step leaves through Refuse, which does not return, so the code after a check may rely on it.
 * ToServerUrl treats the server's address in the same way.
 */
#include "app/options.h"

#include <QCommandLineParser>
#include <QStandardPaths>

#include <cstdio>

namespace kestrun {
namespace {

QUrl ToServerUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    const bool isHttp = url.scheme() == "http" || url.scheme() == "https";
    // The realtime services listen on the ports above the server's.
    const bool portsExist = url.port() + Address::RealtimePortCount - 1 <= UINT16_MAX;
    // Without a port in the address, port() is -1, which passes the range test, so the port may be
    // left out.
    if (!url.isValid() || !isHttp || url.host().isEmpty() || url.hasQuery() || url.hasFragment() ||
        !portsExist) {
        Refuse("--server takes an address such as http://192.168.1.20:7650.");
    }
    return url;
}

}  // namespace

Options ParseOptions(int argc, char** argv, const QString& version) {
    // The name has to be set before the data directory is looked up, because AppDataLocation
    // contains it.
    QCoreApplication::setApplicationName("kestrun");
    QCoreApplication::setApplicationVersion(version);
    // arguments() below needs an application object. This one ends with the function, since Qt
    // allows one at a time and the game needs its own later.
    const QCoreApplication console(argc, argv);
    const QString defaultDataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString defaultListen = QString::fromStdString(Address().ToString());

    QCommandLineParser parser;
    parser.setApplicationDescription("Kestrun, the bark battle game.");
    const QCommandLineOption help({"h", "help"}, "Displays this help.");
    const QCommandLineOption server("server", "Plays on the server at <URL>.", "URL");
    const QCommandLineOption listen(
        "listen",
        "Without --server: runs a server at <ADDR:PORT>, or joins the one there (default: " + defaultListen +
            ").",
        "ADDR:PORT", defaultListen);
    const QCommandLineOption dataDir("data-dir",
                                     "Keeps one player's data in <DIR> (default: " + defaultDataDir + ").",
                                     "DIR", defaultDataDir);
    const QCommandLineOption caFile("ca-file", "Also trusts the certificates in <PEM>.", "PEM");
    parser.addOptions({help, server, listen, dataDir, caFile});
    const QCommandLineOption showVersion = parser.addVersionOption();

    if (!parser.parse(QCoreApplication::arguments())) Refuse(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        Refuse("Unexpected argument '" + parser.positionalArguments()[0] + "'.");
    if (parser.isSet(help)) parser.showHelp();
    if (parser.isSet(showVersion)) parser.showVersion();
    // isSet() is false for an option that has just its default value, so --server alone does not
    // clash with the default listen address.
    if (parser.isSet(server) && parser.isSet(listen)) Refuse("Give either --server or --listen.");

    const auto address = Address::Parse(parser.value(listen).toStdString());
    if (!address) Refuse("--listen takes ADDR:PORT, such as 0.0.0.0:7650.");
    return {parser.value(dataDir), parser.isSet(server) ? ToServerUrl(parser.value(server)) : QUrl(),
            *address, parser.value(caFile)};
}

void Refuse(const QString& reason) {
    std::fprintf(stderr, "kestrun: %s\n", qPrintable(reason));
    // std::exit does not unwind the stack, so the callers' local objects are not destroyed.
    std::exit(EXIT_FAILURE);
}

}  // namespace kestrun
