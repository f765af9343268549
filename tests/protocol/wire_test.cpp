#include "protocol/realtime/wire.h"

#include <gtest/gtest.h>

#include "protocol/realtime/room_messages.h"

namespace kestrun {
namespace {

/// Gives every field a value other than its default, so that a field that the codec skips shows.
template <class T>
void Fill(T& value, int& seed) {
    ++seed;
    if constexpr (std::is_same_v<T, bool>) {
        value = true;
    } else if constexpr (std::is_enum_v<T>) {
        value = static_cast<T>(1);
    } else if constexpr (std::is_arithmetic_v<T>) {
        value = static_cast<T>(seed);
    } else if constexpr (std::is_same_v<T, std::string>) {
        value = "text " + std::to_string(seed);
    } else if constexpr (std::is_same_v<T, Properties>) {
        value = {{"bool", true},  {"byte", std::uint8_t(7)}, {"short", std::int16_t(-300)},
                 {"int", -70000}, {"float", 0.5F},           {"text", std::string("dog")}};
    } else if constexpr (wire::IsA<T, std::vector>) {
        Fill(value.emplace_back(), seed);
        Fill(value.emplace_back(), seed);
    } else if constexpr (wire::IsA<T, std::variant>) {
        // The last alternative, so that the index is not 0.
        Fill(value.template emplace<std::variant_size_v<T> - 1>(), seed);
    } else {
        boost::mp11::mp_for_each<wire::Fields<T>>([&](auto field) { Fill(value.*field.pointer, seed); });
    }
}

/// Every alternative of each message variant, encoded with all of its fields set.
std::vector<std::string> EncodedSamples() {
    std::vector<std::string> samples;
    const auto add = [&]<class Message>(Message*) {
        boost::mp11::mp_for_each<boost::mp11::mp_iota_c<std::variant_size_v<Message>>>([&](auto index) {
            Message message;
            int seed = 0;
            Fill(message.template emplace<index>(), seed);
            samples.push_back(wire::Encode(message));
        });
    };
    add(static_cast<rooms::ClientMessage*>(nullptr));
    add(static_cast<rooms::ServerMessage*>(nullptr));
    return samples;
}

template <class Message>
std::optional<std::string> RoundTrip(const std::string& bytes) {
    const auto decoded = wire::Decode<Message>(bytes);
    return decoded ? std::optional(wire::Encode(*decoded)) : std::nullopt;
}

/// Whichever of the two variants these bytes came from.
std::optional<std::string> RoundTripEither(const std::string& bytes, std::size_t sample) {
    const std::size_t clientCount = std::variant_size_v<rooms::ClientMessage>;
    return sample < clientCount ? RoundTrip<rooms::ClientMessage>(bytes)
                                : RoundTrip<rooms::ServerMessage>(bytes);
}

TEST(Wire, EveryMessageComesBackAsItWasSent) {
    const std::vector<std::string> samples = EncodedSamples();
    ASSERT_EQ(samples.size(),
              std::variant_size_v<rooms::ClientMessage> + std::variant_size_v<rooms::ServerMessage>);
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(RoundTripEither(samples[i], i), samples[i]) << i;
}

TEST(Wire, EveryMessageCutShortOrWithBytesAfterItIsRefused) {
    const std::vector<std::string> samples = EncodedSamples();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        for (std::size_t length = 0; length < samples[i].size(); ++length) {
            EXPECT_EQ(RoundTripEither(samples[i].substr(0, length), i), std::nullopt)
                << i << " at " << length;
        }
        EXPECT_EQ(RoundTripEither(samples[i] + '\0', i), std::nullopt) << i;
    }
}

TEST(Wire, WhatNoWriterMakesIsRefused) {
    using rooms::ClientMessage;
    const std::string event = wire::Encode(ClientMessage{rooms::Event{.code = 1, .content = {true}}});
    const std::string start = event.substr(0, 3);  // Variant, code, isReliable.
    const std::string badIndex = static_cast<char>(std::variant_size_v<ClientMessage>) + event.substr(1);
    const std::string badValue = start + std::string("\1\0\6", 3) + event.substr(6);
    const std::string badBool = event.substr(0, 2) + '\2' + event.substr(3);
    // A count far beyond the bytes that follow, which must not claim memory for itself.
    const std::string hugeCount = start + std::string("\xff\xff\0\1", 4);
    for (const std::string& bytes : {std::string(), badIndex, badValue, badBool, hugeCount}) {
        EXPECT_EQ(wire::Decode<ClientMessage>(bytes).has_value(), false) << testing::PrintToString(bytes);
    }
    EXPECT_TRUE(wire::Decode<ClientMessage>(event));
}

}  // namespace
}  // namespace kestrun
