#pragma once

// The binary form of realtime messages, for both ends. Numbers are little-endian; a text or a list starts
// with a 16-bit count, a variant with the byte of its index; a described struct is its fields in order.

#include <boost/describe.hpp>
#include <boost/mp11/algorithm.hpp>

#include <bit>
#include <cstring>

#include "protocol/properties.h"

namespace kestrun::wire {

static_assert(std::endian::native == std::endian::little);

template <class T, template <class...> class Template>
constexpr bool IsA = false;
template <template <class...> class Template, class... Parts>
constexpr bool IsA<Template<Parts...>, Template> = true;

template <class T>
using Fields = boost::describe::describe_members<T, boost::describe::mod_public>;

template <class T>
void Write(std::string& bytes, const T& value) {
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        // A count that does not fit belongs to a message far too long to be sent.
        Write(bytes, static_cast<std::uint16_t>(value.size()));
        bytes += value;
    } else if constexpr (IsA<T, std::vector>) {
        Write(bytes, static_cast<std::uint16_t>(value.size()));
        for (const auto& item : value) Write(bytes, item);
    } else if constexpr (IsA<T, std::variant>) {
        Write(bytes, static_cast<std::uint8_t>(value.index()));
        std::visit([&](const auto& chosen) { Write(bytes, chosen); }, value);
    } else if constexpr (IsA<T, std::pair>) {
        Write(bytes, value.first);
        Write(bytes, value.second);
    } else if constexpr (std::is_same_v<T, Properties>) {
        Write(bytes, value.Entries());
    } else {
        boost::mp11::mp_for_each<Fields<T>>([&](auto field) { Write(bytes, value.*field.pointer); });
    }
}

/// Takes `value` off the front of `bytes`; false when they do not hold one. An enum is not checked.
template <class T>
bool Read(std::string_view& bytes, T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        std::uint8_t byte = 0;
        if (!Read(bytes, byte) || byte > 1) return false;
        value = byte;
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        if (bytes.size() < sizeof value) return false;
        std::memcpy(&value, bytes.data(), sizeof value);
        bytes.remove_prefix(sizeof value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        std::uint16_t count = 0;
        if (!Read(bytes, count) || bytes.size() < count) return false;
        value = bytes.substr(0, count);
        bytes.remove_prefix(count);
    } else if constexpr (IsA<T, std::vector>) {
        // Grown item by item, so that a count alone cannot claim memory.
        std::uint16_t count = 0;
        if (!Read(bytes, count)) return false;
        while (value.size() < count) {
            typename T::value_type item{};
            if (!Read(bytes, item)) return false;
            value.push_back(std::move(item));
        }
    } else if constexpr (IsA<T, std::variant>) {
        std::uint8_t index = 0;
        return Read(bytes, index) && index < std::variant_size_v<T> &&
               boost::mp11::mp_with_index<std::variant_size_v<T>>(
                   index, [&](auto chosen) { return Read(bytes, value.template emplace<chosen>()); });
    } else if constexpr (IsA<T, std::pair>) {
        return Read(bytes, value.first) && Read(bytes, value.second);
    } else if constexpr (std::is_same_v<T, Properties>) {
        std::vector<Properties::Entry> entries;
        if (!Read(bytes, entries)) return false;
        for (const auto& entry : entries) value.Set(entry.first, entry.second);
    } else {
        bool isGood = true;
        boost::mp11::mp_for_each<Fields<T>>(
            [&](auto field) { isGood = isGood && Read(bytes, value.*field.pointer); });
        return isGood;
    }
    return true;
}

template <class T>
std::string Encode(const T& value) {
    std::string bytes;
    Write(bytes, value);
    return bytes;
}

/// Nothing unless `bytes` are exactly one `T`.
template <class T>
std::optional<T> Decode(std::string_view bytes) {
    T value{};
    if (!Read(bytes, value) || !bytes.empty()) return std::nullopt;
    return value;
}

}  // namespace kestrun::wire
