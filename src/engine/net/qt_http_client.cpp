/*
 * Turns a request into a Qt network reply wrapped in a transfer, whose `response` the caller
 * polls. Bytes gather in `body` as they arrive, and whichever comes first of the end of the reply,
 * the size limit and the deadline sets the response and lets go of the reply. An address that is
 * refused yields a transfer that already holds its error.
 */
#include "engine/net/qt_http_client.h"

#include <QFile>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>

namespace kestrun {
namespace {

class QtTransfer : public QObject, public HttpTransfer {
public:
    QtTransfer(QNetworkReply* started, int timeoutSeconds) : reply(started) {
        // Bounds what Qt buffers between two reads; one byte over the limit is enough for
        // `Receive` to notice.
        reply->setReadBufferSize(QtHttpClient::MaxReplyBytes + 1);
        connect(reply, &QNetworkReply::readyRead, this, &QtTransfer::Receive);
        connect(reply, &QNetworkReply::finished, this, [this] { Finish(Failure()); });
        // A timeout of 0 becomes 1 second and one of 7200 becomes an hour. With `this` as its
        // context, the timer cannot fire after the transfer is gone.
        QTimer::singleShot(std::chrono::seconds(std::clamp(timeoutSeconds, 1, 3600)), Qt::PreciseTimer, this,
                           [this] { Finish("Request timeout"); });
    }

    ~QtTransfer() override { Release(); }

private:
    void Receive() {
        body += reply->readAll();
        if (body.size() <= QtHttpClient::MaxReplyBytes) return;
        body.clear();
        Finish("Reply too large");
    }

    QString Failure() const {
        // Without a status, as when no connection was made, this is 0 and Qt's own error text
        // decides.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300) return "HTTP " + QString::number(status);
        return reply->error() == QNetworkReply::NoError ? QString() : reply->errorString();
    }

    // The first outcome wins. After a timeout the response still carries the bytes received so
    // far.
    void Finish(const QString& error) {
        if (response) return;
        response = HttpResponse{error, body};
        Release();
    }

    void Release() {
        if (!reply) return;
        // `abort()` emits `finished` at once, which in the destructor would lead back into
        // `Finish`.
        reply->disconnect(this);
        // Aborting one that has ended reports its error again, which Qt warns of.
        if (reply->isRunning()) reply->abort();
        // Not deleted directly, since this may run inside one of the reply's own signals.
        reply->deleteLater();
        reply = nullptr;
    }

    QPointer<QNetworkReply> reply;
    QByteArray body;
};

}  // namespace

std::shared_ptr<HttpTransfer> QtHttpClient::Send(const HttpRequest& request) {
    const QUrl url(request.url);
    // Qt would just as well read a file for us.
    if (url.scheme() != "http" && url.scheme() != "https") {
        auto refused = std::make_shared<HttpTransfer>();
        refused->response = HttpResponse{"Not an HTTP address: " + request.url, {}};
        return refused;
    }

    QNetworkRequest outgoing(url);
    outgoing.setRawHeader("Accept", "application/json");
    outgoing.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    outgoing.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (request.body) outgoing.setRawHeader("Content-Type", "application/json");
    QNetworkReply* reply = request.body ? network.post(outgoing, *request.body) : network.get(outgoing);
    return std::make_shared<QtTransfer>(reply, request.timeoutSeconds);
}

bool TrustCertificates(const QString& pemFile) {
    QFile file(pemFile);
    // A file that cannot be opened counts as empty, so it too returns false and leaves the default
    // configuration alone.
    const auto certificates = QSslCertificate::fromData(file.open(QIODevice::ReadOnly) ? file.readAll() : "");
    if (certificates.isEmpty()) return false;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(QSslConfiguration::systemCaCertificates() + certificates);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}

}  // namespace kestrun
