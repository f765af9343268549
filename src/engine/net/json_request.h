#pragma once

#include "engine/application.h"
#include "engine/json.h"
#include "engine/net/http_client.h"

namespace kestrun {

/// For a request of which only the transfer matters.
struct UnreadReply {};
BOOST_DESCRIBE_STRUCT(UnreadReply, (), ())

/// One request to a JSON API. It is sent when it is made and abandoned when it is destroyed, so as a
/// routine's local it ends with the routine:
///
///     JsonRequest<UpdateResponse> request(url, timeoutSeconds);
///     co_await request.Wait();
///     if (!request.record) ...
template <class Reply>
class JsonRequest {
public:
    /// GET.
    JsonRequest(const QString& url, int timeoutSeconds)
        : transfer(App().Service<HttpClient>().Send({url, std::nullopt, timeoutSeconds})) {}

    /// POST.
    template <class Body>
    JsonRequest(const QString& url, const Body& sent, int timeoutSeconds)
        : transfer(App().Service<HttpClient>().Send(
              {url, QByteArray::fromStdString(WriteJson(sent)), timeoutSeconds})) {}

    Routine Wait() {
        do {
            co_await NextFrame();
        } while (!transfer->response);
        Read(*transfer->response);
    }

    /// Why the transfer failed: no connection, a timeout, an error status, too large a reply.
    QString error;
    /// Why a reply that did arrive is not a `Reply`.
    QString parseError;
    /// The reply's text, also after an error status.
    QString body;
    /// Absent after either error, and for an empty reply.
    std::optional<Reply> record;

private:
    void Read(const HttpResponse& response) {
        error = response.error;
        body = QString::fromUtf8(response.body);
        if (!error.isEmpty()) return;
        auto parsed = ReadJson<Reply>(response.body.toStdString());
        record = std::move(parsed.record);
        parseError = QString::fromStdString(parsed.error);
    }

    std::shared_ptr<HttpTransfer> transfer;
};

}  // namespace kestrun
