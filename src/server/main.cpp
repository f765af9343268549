/*
 * Starts the server from its command line and keeps it up until SIGINT or SIGTERM. The arguments
 * become a map of options, then checked HTTP options, then a `Server` that lives as long as `Run`
 * waits for a signal and is destroyed when it returns. A `StartError` from any of these steps ends
 * as one logged line and a failing exit code.
 */
#include <sys/resource.h>

#include <csignal>
#include <iostream>
#include <map>

#include "server/server.h"

namespace kestrun {
namespace {

using Arguments = std::map<std::string, std::string>;

[[noreturn]] void Answer(const std::string& text) {
    std::cout << text << std::endl;
    std::exit(EXIT_SUCCESS);
}

std::string Help() {
    return "Usage: kestrun-server [options]\n"
           "The server of Kestrun, the bark battle game.\n\n"
           "  --listen ADDR:PORT    Where to serve (default: " +
           Address().ToString() +
           ").\n"
           "  --data-dir DIR        Holds the database and, optionally, server.json\n"
           "                        (default: " +
           Server::DefaultDataDir().string() +
           ").\n"
           "  --cert PEM --key PEM  Serves HTTPS with this certificate and its key.\n"
           "  --new-database        Sets an empty or damaged database aside and begins a new one.\n"
           "  -h, --help            Displays this help.\n"
           "  -v, --version         Displays the version.";
}

Arguments ParseArguments(int argc, char** argv) {
    // These keys are also the list of options that take a value, so a new one needs its default
    // here. `--new-database` is left out, because its mere presence is what `Run` tests.
    Arguments values{{"--listen", Address().ToString()},
                     {"--data-dir", Server::DefaultDataDir()},
                     {"--cert", ""},
                     {"--key", ""}};
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "-h" || word == "--help") Answer(Help());
        if (word == "-v" || word == "--version") Answer("kestrun-server " KESTRUN_VERSION);

        if (word == "--new-database") {
            values[word] = "yes";
            continue;
        }
        const std::string name = word.substr(0, word.find('='));
        if (!values.contains(name)) throw StartError("Unknown option '" + word + "'.");
        if (name == word && i + 1 == argc) throw StartError("Missing value after '" + name + "'.");
        values[name] = name == word ? argv[++i] : word.substr(name.size() + 1);
    }
    return values;
}

HttpOptions ToHttpOptions(const Arguments& values) {
    const auto listen = Address::Parse(values.at("--listen"));
    if (!listen) throw StartError("--listen takes ADDR:PORT, such as 0.0.0.0:7650.");
    const HttpOptions options{*listen, values.at("--cert"), values.at("--key")};
    // Unequal exactly when one of the two is given without the other; both empty means plain HTTP.
    if (options.certificateFile.empty() != options.keyFile.empty())
        throw StartError("--cert and --key go together.");
    return options;
}

/// The usual limit of 1,024 descriptors would be that many players.
void AllowManyConnections() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // A process may raise its soft limit as far as the hard one without privileges.
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

void Run(int argc, char** argv) {
    // Blocked before any thread starts, so that they all leave these signals to the wait below.
    sigset_t quitSignals;
    sigemptyset(&quitSignals);
    for (const int signal : {SIGINT, SIGTERM}) sigaddset(&quitSignals, signal);
    pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);

    const Arguments values = ParseArguments(argc, argv);
    const HttpOptions options = ToHttpOptions(values);
    AllowManyConnections();
    const Server server(options, values.at("--data-dir"), values.contains("--new-database"));
    LogServer(std::string("Serving ") + (options.keyFile.empty() ? "http://" : "https://") +
              options.listen.ToString() + " from " + values.at("--data-dir"));

    int signal = 0;
    // A signal that came during the start has stayed pending and is taken here at once, so the
    // server still shuts down in order.
    sigwait(&quitSignals, &signal);
}

}  // namespace
}  // namespace kestrun

int main(int argc, char** argv) {
    try {
        kestrun::Run(argc, argv);
    } catch (const kestrun::StartError& error) {
        kestrun::LogServer(error.what());
        return EXIT_FAILURE;
    }
}
