#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace kestrun {

struct HttpRequest {
    QString url;
    /// JSON to POST; without it the request is a GET.
    std::optional<QByteArray> body;
    /// For the whole exchange, however slowly the reply trickles in.
    int timeoutSeconds = 0;
};

struct HttpResponse {
    /// Empty exactly when the whole reply arrived with a status of success.
    QString error;
    QByteArray body;
};

/// An exchange in flight, abandoned when it is destroyed.
struct HttpTransfer {
    virtual ~HttpTransfer() = default;

    /// Set once, between frames.
    std::optional<HttpResponse> response;
};

/// The platform's HTTP client. Game code goes through `JsonRequest`.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual std::shared_ptr<HttpTransfer> Send(const HttpRequest& request) = 0;
};

inline QString EscapeUrl(const QString& text) {
    return QUrl::toPercentEncoding(text);
}

}  // namespace kestrun
