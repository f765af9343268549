#include "engine/settings_store.h"

#include <QDir>
#include <QJsonDocument>
#include <QSaveFile>

#include "engine/log.h"

namespace kestrun {

SettingsStore::SettingsStore(QString filePath) : path(std::move(filePath)) {
    QFile file(path);
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        SetAside(file.errorString());
        return;
    }
    // Ours stays within a few kilobytes; a huge one would be read whole, and written again on every save.
    if (file.size() > MaxFileBytes) {
        file.close();
        SetAside("larger than " + QString::number(MaxFileBytes >> 10) + " KiB");
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    values = document.object();
    if (!document.isObject()) SetAside("not a JSON object");
}

void SettingsStore::SetAside(const QString& reason) {
    QString aside = path + ".broken";
    for (int number = 2; QFile::exists(aside); ++number) aside = path + ".broken" + QString::number(number);

    mayReplaceFile = QDir().rename(path, aside);
    LogWarning("[Settings] Cannot read " + path + " (" + reason + "). " +
               (mayReplaceFile ? "It is kept as " + aside : "It stays as it is, and nothing will be saved."));
}

void SettingsStore::Set(const QString& key, const QJsonValue& value) {
    if (values.value(key) == value) return;
    values.insert(key, value);
    changed = true;
}

void SettingsStore::Save() {
    if (!changed || !mayReplaceFile) return;

    // Unbuffered, because Qt 6.4 commits a buffered file even when its last flush fails on a full disk.
    QSaveFile file(path);
    const QByteArray text = QJsonDocument(values).toJson();
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(text) == text.size() &&
        file.commit()) {
        changed = false;
    } else {
        LogWarning("[Settings] Cannot save " + path + ": " + file.errorString());
    }
}

}  // namespace kestrun
