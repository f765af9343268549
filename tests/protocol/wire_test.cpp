/*
 * Checks the binary codec of the realtime messages with samples that it builds for itself. Fill
 * walks a message by its type and sets its fields, EncodedSamples does so for each alternative of
 * the four message variants, and RoundTrip decodes and encodes the bytes again. The tests then
 * compare whole, shortened, lengthened and altered bytes, so a new alternative is covered without
 * a new test.
 */
#include "protocol/realtime/wire.h"

#include <gtest/gtest.h>

#include "protocol/realtime/chat_messages.h"
#include "protocol/realtime/room_messages.h"

namespace kestrun {
namespace {

/// Gives every field a value other than its default, so that a field that the codec skips shows.
template <class T>
void Fill(T& value, int& seed) {
    // The seed grows with each value, nested ones included, so two numbers or texts of one message
    // differ and swapped fields would show.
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
        for (int i = 0; i < 2; ++i) {
            typename T::value_type item{};
            Fill(item, seed);
            value.push_back(item);
        }
    } else if constexpr (wire::IsA<T, std::pair>) {
        Fill(value.first, seed);
        Fill(value.second, seed);
    } else if constexpr (wire::IsA<T, std::variant>) {
        // The last alternative, so that the index is not 0.
        Fill(value.template emplace<std::variant_size_v<T> - 1>(), seed);
    } else {
        // What is left is taken for a struct with described fields, and each field is filled
        // through its member pointer.
        boost::mp11::mp_for_each<wire::Fields<T>>([&](auto field) { Fill(value.*field.pointer, seed); });
    }
}

template <class Message>
std::optional<std::string> RoundTrip(const std::string& bytes) {
    // Comparing encoded bytes rather than messages means that no message type needs an operator==.
    const auto decoded = wire::Decode<Message>(bytes);
    return decoded ? std::optional(wire::Encode(*decoded)) : std::nullopt;
}

struct Sample {
    std::string bytes;
    /// Through the variant that it came from.
    std::optional<std::string> (*roundTrip)(const std::string&);
};

/// Every alternative of each message variant, of rooms and of chat, encoded with all of its fields set.
std::vector<Sample> EncodedSamples() {
    std::vector<Sample> samples;
    // The pointer is null and never read; it only carries the variant's type into the lambda.
    const auto add = [&]<class Message>(Message*) {
        boost::mp11::mp_for_each<boost::mp11::mp_iota_c<std::variant_size_v<Message>>>([&](auto index) {
            Message message;
            int seed = 0;
            Fill(message.template emplace<index>(), seed);
            samples.push_back({wire::Encode(message), &RoundTrip<Message>});
        });
    };
    add(static_cast<rooms::ClientMessage*>(nullptr));
    add(static_cast<rooms::ServerMessage*>(nullptr));
    add(static_cast<chat::ClientMessage*>(nullptr));
    add(static_cast<chat::ServerMessage*>(nullptr));
    return samples;
}

TEST(Wire, EveryMessageComesBackAsItWasSent) {
    const std::vector<Sample> samples = EncodedSamples();
    ASSERT_EQ(samples.size(),
              std::variant_size_v<rooms::ClientMessage> + std::variant_size_v<rooms::ServerMessage> +
                  std::variant_size_v<chat::ClientMessage> + std::variant_size_v<chat::ServerMessage>);
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(samples[i].roundTrip(samples[i].bytes), samples[i].bytes) << i;
}

TEST(Wire, EveryMessageCutShortOrWithBytesAfterItIsRefused) {
    for (const auto& [bytes, roundTrip] : EncodedSamples()) {
        // Stops one short of the full length, since the whole message is valid.
        for (std::size_t length = 0; length < bytes.size(); ++length)
            EXPECT_EQ(roundTrip(bytes.substr(0, length)), std::nullopt) << bytes << " at " << length;
        EXPECT_EQ(roundTrip(bytes + '\0'), std::nullopt) << bytes;
    }
}

TEST(Wire, WhatNoWriterMakesIsRefused) {
    using rooms::ClientMessage;
    // After the three bytes of start come the count 1 in two bytes, low byte first, and the index
    // of the value's type. badValue rewrites these three with the type index 6, badIndex puts the
    // first index past the last alternative, and badBool puts 2 where isReliable holds 0 or 1.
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
    // The unaltered event decodes, so the refusals above come from the altered bytes.
    EXPECT_TRUE(wire::Decode<ClientMessage>(event));
}

}  // namespace
}  // namespace kestrun
