#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrun {

/// One value of a room property, a player property or an event.
using Value = std::variant<bool, std::uint8_t, std::int16_t, std::int32_t, float, std::string>;

/// A small table of typed values that keeps its order.
class Properties {
public:
    using Entry = std::pair<std::string, Value>;

    Properties() = default;
    Properties(std::initializer_list<Entry> initial) : entries(initial) {}

    const Value* Find(std::string_view key) const {
        for (const auto& [name, value] : entries) {
            if (name == key) return &value;
        }
        return nullptr;
    }

    /// Peers may narrow a small number, so every integer width counts.
    std::optional<int> FindInt(std::string_view key) const {
        const Value* value = Find(key);
        if (const auto* number = std::get_if<std::int32_t>(value)) return *number;
        if (const auto* number = std::get_if<std::int16_t>(value)) return *number;
        if (const auto* number = std::get_if<std::uint8_t>(value)) return *number;
        return std::nullopt;
    }

    const std::string* FindString(std::string_view key) const { return std::get_if<std::string>(Find(key)); }

    void Set(const std::string& key, const Value& value) {
        const auto entry = std::ranges::find(entries, key, &Entry::first);
        if (entry == entries.end()) {
            entries.emplace_back(key, value);
        } else {
            entry->second = value;
        }
    }

    void Merge(const Properties& changes) {
        for (const auto& [key, value] : changes.entries) Set(key, value);
    }

    /// Whether every one of `expected` is here with the same value.
    bool Holds(const Properties& expected) const {
        return std::ranges::all_of(expected.entries, [&](const Entry& entry) {
            const Value* value = Find(entry.first);
            const auto number = FindInt(entry.first);
            return number ? number == expected.FindInt(entry.first) : value && *value == entry.second;
        });
    }

    const std::vector<Entry>& Entries() const { return entries; }

    bool operator==(const Properties&) const = default;

private:
    std::vector<Entry> entries;
};

}  // namespace kestrun
