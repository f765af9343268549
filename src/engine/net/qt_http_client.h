#pragma once

#include <QNetworkAccessManager>

#include "engine/net/http_client.h"

namespace kestrun {

/// Keeps no cookies, verifies every certificate and bounds each reply in size and time.
class QtHttpClient : public HttpClient {
public:
    static constexpr qsizetype MaxReplyBytes = 2 << 20;

    std::shared_ptr<HttpTransfer> Send(const HttpRequest& request) override;

private:
    QNetworkAccessManager network;
};

/// Trusts these certificates beside the system's, in every connection. False when the file holds none.
bool TrustCertificates(const QString& pemFile);

}  // namespace kestrun
