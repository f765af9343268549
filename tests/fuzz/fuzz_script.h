#pragma once

// What the fuzz targets share: the input read as a script, and the checks.

#include <cstdlib>
#include <string>
#include <string_view>

#include "protocol/properties.h"
#include "protocol/realtime/wire.h"

namespace kestrun {

inline void Check(bool condition) {
    if (!condition) std::abort();
}

/// Takes from the front of the input, and zeros once it is used up.
class Script {
public:
    Script(const std::uint8_t* data, std::size_t size) : bytes(reinterpret_cast<const char*>(data), size) {}

    bool IsOver() const { return bytes.empty(); }
    std::uint8_t Byte() {
        if (bytes.empty()) return 0;
        const auto byte = static_cast<std::uint8_t>(bytes[0]);
        bytes.remove_prefix(1);
        return byte;
    }
    std::string Bytes(std::size_t count) {
        const std::string taken(bytes.substr(0, count));
        bytes.remove_prefix(taken.size());
        return taken;
    }
    /// Few choices, so that peers meet often.
    std::string Name() { return std::string(1, static_cast<char>('a' + Byte() % 3)); }
    Value AValue() {
        switch (Byte() % 4) {
            case 0: return std::int32_t(Byte() % 3);
            case 1: return std::uint8_t(Byte() % 3);
            case 2: return Byte() % 2 == 1;
            default: return std::string(Byte() % 8 == 0 ? 600 : 1, 'v');
        }
    }
    Properties SomeProperties() {
        Properties properties;
        for (int count = Byte() % 4; count > 0; --count) properties.Set(Name(), AValue());
        return properties;
    }

private:
    std::string_view bytes;
};

/// What decodes must encode to bytes that decode to the same.
template <class Message>
void CheckCodec(std::string_view bytes) {
    if (const auto decoded = wire::Decode<Message>(bytes)) {
        const std::string encoded = wire::Encode(*decoded);
        const auto again = wire::Decode<Message>(encoded);
        Check(again && wire::Encode(*again) == encoded);
    }
}

/// One input of a target: tried whole on the codec both ways, then played as a script to a fresh `Run`.
template <class ClientMessage, class ServerMessage, class Run>
int FuzzOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view whole(reinterpret_cast<const char*>(data), size);
    CheckCodec<ClientMessage>(whole);
    CheckCodec<ServerMessage>(whole);

    Script script(data, size);
    Run run;
    while (!script.IsOver()) run.Step(script);
    return 0;
}

}  // namespace kestrun
