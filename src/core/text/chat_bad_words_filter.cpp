#include "core/text/chat_bad_words_filter.h"

#include <QSet>

#include "engine/application.h"
#include "engine/json.h"
#include "engine/text.h"
#include "protocol/api/chat.h"

namespace kestrun {
namespace {

using ChatBadWordsResponse = api::ChatBadWordsResponse<QString>;

QStringList UniqueLongestFirst(const std::vector<QString>& entries) {
    QStringList words;
    QSet<QString> seen;
    for (const QString& entry : entries) {
        const QString word = entry.trimmed();
        if (word.isEmpty() || seen.contains(word.toCaseFolded())) continue;
        seen.insert(word.toCaseFolded());
        words.append(word);
    }
    std::ranges::stable_sort(words, std::greater(), &QString::size);
    return words;
}

}  // namespace

ChatBadWordsFilter* ChatBadWordsFilter::Instance() {
    return &App().State<ChatBadWordsFilter>();
}

QString ChatBadWordsFilter::Mask(QString value) {
    if (!Instance()->loadedFromCache) LoadCached();
    for (const QString& word : std::as_const(Instance()->Words)) MaskWord(value, word);
    return value;
}

void ChatBadWordsFilter::MaskWord(QString& value, const QString& word) {
    for (qsizetype at = 0; (at = value.indexOf(word, at, Qt::CaseInsensitive)) >= 0; at += word.size()) {
        value.replace(at, word.size(), QString(word.size(), '*'));
    }
}

void ChatBadWordsFilter::LoadCached() {
    Instance()->loadedFromCache = true;
    QString ignored;
    ApplyJson(App().settings.GetString(CacheKey), false, ignored);
}

bool ChatBadWordsFilter::ApplyJson(const QString& json, bool saveCache, QString& error) {
    const auto [reply, parseError] = ReadJson<ChatBadWordsResponse>(json.toStdString());
    if (IsBlank(json)) {
        error = "Empty bad words json";
    } else if (!parseError.empty()) {
        error = QString::fromStdString(parseError);
    } else if (!reply || reply->status.compare("ok", Qt::CaseInsensitive) != 0 || !reply->words) {
        error = "Invalid bad words response";
    } else {
        error.clear();
    }
    if (!error.isEmpty()) return false;

    Instance()->Words = UniqueLongestFirst(*reply->words);
    // Or the run's first mask would put the older, cached list back.
    Instance()->loadedFromCache = true;
    emit Instance()->WordsChanged();

    if (saveCache) {
        App().settings.SetString(CacheKey, json);
        App().settings.Save();
    }
    return true;
}

}  // namespace kestrun
