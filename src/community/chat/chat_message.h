#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace kestrun {

/// The table that chat messages travel as: text keys with text values, in the order they were put in.
class ChatPayloadMap {
public:
    using Entry = std::pair<QString, QString>;

    ChatPayloadMap() = default;
    ChatPayloadMap(std::initializer_list<Entry> entries) {
        for (const auto& [key, value] : entries) Insert(key, value);
    }

    /// A key that is there keeps its place.
    void Insert(const QString& key, const QString& value) {
        for (auto& entry : entries) {
            if (entry.first == key) {
                entry.second = value;
                return;
            }
        }
        entries.push_back({key, value});
    }

    std::optional<QString> Find(const QString& key) const {
        for (const auto& entry : entries) {
            if (entry.first == key) return entry.second;
        }
        return std::nullopt;
    }

    /// Empty when absent.
    QString Text(const QString& key) const { return Find(key).value_or(QString()); }

    const QList<Entry>& Entries() const { return entries; }
    bool operator==(const ChatPayloadMap&) const = default;

private:
    QList<Entry> entries;
};

/// One message as a transport hands it over: a payload map, any other value (seen as its text), or none.
class ChatMessage {
public:
    ChatMessage() = default;
    ChatMessage(ChatPayloadMap map) : value(std::move(map)) {}  // NOLINT(google-explicit-constructor)
    ChatMessage(QString text) : value(std::move(text)) {}       // NOLINT(google-explicit-constructor)

    bool IsAbsent() const { return std::holds_alternative<std::monostate>(value); }
    /// Null unless the message is a payload map.
    const ChatPayloadMap* Map() const { return std::get_if<ChatPayloadMap>(&value); }

    /// Its ordinary text form: empty for none, "{key=value, ...}" for a map.
    QString Text() const {
        if (const auto* text = std::get_if<QString>(&value)) return *text;
        const ChatPayloadMap* map = Map();
        if (!map) return {};
        QStringList parts;
        for (const auto& [key, entry] : map->Entries()) parts << key + "=" + entry;
        return "{" + parts.join(", ") + "}";
    }

    bool operator==(const ChatMessage&) const = default;

private:
    std::variant<std::monostate, QString, ChatPayloadMap> value;
};

}  // namespace kestrun
