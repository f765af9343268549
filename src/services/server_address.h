#pragma once

#include <QUrl>

#include "engine/application.h"
#include "engine/text.h"
#include "protocol/address.h"

namespace kestrun {

/// The one setting that every built-in address derives from.
class ServerAddress {
public:
    static QUrl& Url() { return App().State<ServerAddress>().url; }

    static QUrl UrlOf(const Address& address) {
        return "http://" + QString::fromStdString(address.ToString());
    }

    static QString ApiBase() { return Url().toString(QUrl::StripTrailingSlash) + ApiPath; }

    /// The address of an endpoint below `apiBaseUrl`, or below the built-in base when that is blank.
    static QString BuildUrl(const QString& apiBaseUrl, const QString& endpoint) {
        QString base = OrIfBlank(apiBaseUrl, ApiBase());
        while (base.endsWith('/')) base.chop(1);
        return base + "/" + endpoint;
    }

private:
    QUrl url = UrlOf(Address());
};

}  // namespace kestrun
