#pragma once

#include <QFile>
#include <QString>

#include "engine/log.h"
#include "protocol/json_record.h"

namespace kestrun {

template <>
struct JsonCodec<QString> {
    static void Read(const boost::json::value& json, QString& text) {
        std::string utf8;
        JsonCodec<std::string>::Read(json, utf8);
        text = QString::fromStdString(utf8);
    }
    static boost::json::value Write(const QString& text) {
        return JsonCodec<std::string>::Write(text.toStdString());
    }
};

/// The record in one of the game's own data files; a broken file warns and gives the defaults.
template <class T>
T ReadJsonAsset(const QString& path) {
    QFile file(path);
    const auto parsed = ReadJson<T>(file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "");
    if (!parsed.record)
        LogWarning("[Assets] Cannot read " + path + " " + QString::fromStdString(parsed.error));
    return parsed.record.value_or(T());
}

}  // namespace kestrun
