/*
 * Finds and decodes query parameters, and holds checks that the endpoints share. A pair is cut out
 * while still escaped and decoded afterwards, so "%26" inside a value does not end it.
 */
#include "server/api/request.h"

#include "server/server_settings.h"

namespace kestrun {
namespace {

std::string Unescape(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Plus signs turn into spaces before escapes are read, so "%2B" still gives a real plus.
        auto byte = static_cast<unsigned char>(text[i] == '+' ? ' ' : text[i]);
        if (byte == '%') {
            const std::string_view digits = text.substr(i + 1, 2);
            // Both digits must be read: "%41" gives "A", while "%4" and "%4g" are refused.
            Require(std::from_chars(digits.begin(), digits.end(), byte, 16).ptr - digits.begin() == 2,
                    "Malformed query");
            i += 2;
        }
        plain += static_cast<char>(byte);
    }
    return plain;
}

}  // namespace

std::string Request::Parameter(std::string_view name) const {
    for (std::size_t start = 0; start < query.size();) {
        const std::string_view pair = query.substr(start, query.find('&', start) - start);
        // The "=" must follow at once, so "uid" does not match "uid2=5". The first match wins.
        if (pair.starts_with(name) && pair.substr(name.size()).starts_with('=')) {
            return Unescape(pair.substr(name.size() + 1));
        }
        start += pair.size() + 1;
    }
    return {};
}

int Request::Number(std::string_view name, int fallback, int min, int max) const {
    const std::string text = Parameter(name);
    if (text.empty()) return fallback;
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Refuses "12x" and numbers too large for an int; only what parses is clamped. The fallback is
    // returned as given.
    Require(error == std::errc() && end == text.data() + text.size(),
            std::string(name) + ": expected a number");
    return std::clamp(number, min, max);
}

void RequirePlayerUid(const std::string& uid, const std::string& field) {
    Require(IsPlayerUid(uid), field + ": expected 32 lower-case hexadecimal digits");
}

void RequireShort(const std::string& text, const std::string& field, std::size_t maxBytes) {
    Require(text.size() <= maxBytes, field + ": too long");
}

}  // namespace kestrun
