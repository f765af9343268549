#pragma once

#include <QJsonObject>
#include <QString>

namespace kestrun {

/// The player's integers and strings, kept in one JSON file. A key of the other type reads as missing.
class SettingsStore {
public:
    static constexpr qint64 MaxFileBytes = 1 << 20;

    /// A file that cannot be read, or is larger than `MaxFileBytes`, is moved aside with a warning, and
    /// the store starts empty.
    explicit SettingsStore(QString path);

    bool HasKey(const QString& key) const { return values.contains(key); }
    int GetInt(const QString& key, int fallback = 0) const { return values[key].toInt(fallback); }
    QString GetString(const QString& key, const QString& fallback = {}) const {
        return values[key].toString(fallback);
    }
    void SetInt(const QString& key, int value) { Set(key, value); }
    void SetString(const QString& key, const QString& value) { Set(key, value); }

    /// Replaces the file in one step. A failure is a warning, and the next save tries again.
    void Save();

private:
    void Set(const QString& key, const QJsonValue& value);
    void SetAside(const QString& reason);

    QString path;
    QJsonObject values;
    bool changed = false;
    bool mayReplaceFile = true;
};

}  // namespace kestrun
