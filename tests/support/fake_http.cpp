/*
 * Answers HTTP requests inside the process. Send logs each request, then fills its transfer at
 * once or parks it until Release answers it or TimeOut fails it.
 */
#include "support/fake_http.h"

#include <algorithm>

#include "engine/application.h"

namespace kestrun {

std::shared_ptr<HttpTransfer> FakeHttp::Send(const HttpRequest& request) {
    sent.push_back(request);
    const auto transfer = std::make_shared<HttpTransfer>();
    // An empty string is contained in any address, so without the isEmpty check an unset hold
    // would park everything.
    if (stalls || (!hold.isEmpty() && request.url.contains(hold))) {
        // The real client's bounds.
        held.push_back({request, transfer, App().time.real + std::clamp(request.timeoutSeconds, 1, 3600)});
    } else {
        transfer->response = Answer(request);
    }
    return transfer;
}

UnixTime FakeHttp::Now() {
    // The cast cuts off fractions: at 2.9 seconds of game time this is Start + 2.
    return Start + static_cast<UnixTime>(App().time.real);
}

int FakeHttp::Count(const QString& text) const {
    return std::ranges::count_if(sent, [&](const HttpRequest& request) {
        return (request.url + request.body.value_or("")).contains(text);
    });
}

void FakeHttp::Release() {
    hold.clear();
    stalls = false;
    // Answered as things stand now, so isDown and scripted count as set at the release, not at the
    // sending.
    for (const Held& waiting : std::exchange(held, {})) waiting.transfer->response = Answer(waiting.request);
}

void FakeHttp::TimeOut() {
    std::erase_if(held, [](const Held& waiting) {
        if (App().time.real < waiting.deadline) return false;
        waiting.transfer->response = HttpResponse{"Request timeout", {}};
        return true;
    });
}

HttpResponse FakeHttp::Answer(const HttpRequest& request) {
    if (isDown) return {"Connection refused", {}};
    if (!scripted.empty()) {
        const HttpResponse next = scripted.front();
        scripted.pop_front();
        return next;
    }
    // The presence of a body decides the method, so an empty body still makes a POST.
    const HttpReply reply =
        server.Handle({request.body ? "POST" : "GET",
                       QUrl(request.url).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority).toStdString(),
                       request.body.value_or("").toStdString()},
                      Now());
    return {reply.status == 200 ? "" : "HTTP " + QString::number(reply.status),
            QByteArray::fromStdString(reply.body)};
}

}  // namespace kestrun
