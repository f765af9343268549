#pragma once

#include "protocol/json_record.h"
#include "server/store/database.h"

namespace kestrun {

/// Thrown by an endpoint: the caller gets a 4xx reply with this message, and nothing is changed.
struct Refusal : std::runtime_error {
    explicit Refusal(const std::string& message, int status = 400) : runtime_error(message), status(status) {}
    int status;
};

inline void Require(bool holds, const std::string& message) {
    if (!holds) throw Refusal(message);
}

/// What an endpoint is asked. Whatever is not as the endpoint expects it throws a `Refusal`.
struct Request {
    std::string_view query;
    std::string_view body;
    UnixTime now = 0;
    /// The address that it came from, as text; empty when unknown.
    std::string_view from{};

    /// Empty when it is absent.
    std::string Parameter(std::string_view name) const;
    /// Held within the range.
    int Number(std::string_view name, int fallback, int min, int max) const;

    template <class Record>
    Record Body() const {
        ParsedJson<Record> parsed = ReadJson<Record>(body);
        Require(parsed.record.has_value(), parsed.error.empty() ? "Empty request body" : parsed.error);
        return std::move(*parsed.record);
    }
};

void RequirePlayerUid(const std::string& uid, const std::string& field = "player_uid");
/// For ids and the like, which are stored as they come.
void RequireShort(const std::string& text, const std::string& field, std::size_t maxBytes = 64);

}  // namespace kestrun
