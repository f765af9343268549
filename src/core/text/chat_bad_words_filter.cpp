/*
 * Keeps the banned words in one shared instance and stars them out of texts. A list arrives as
 * JSON through ApplyJson, either from a caller or from the settings on the first Mask, and is
 * cleaned, sorted and indexed before listeners hear of it. Mask then asks the index which words
 * can occur at all and runs a full search for those alone.
 */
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
    // Stable, so words of equal length keep the order of the reply.
    std::ranges::stable_sort(words, std::greater(), &QString::size);
    return words;
}

}  // namespace

ChatBadWordsFilter* ChatBadWordsFilter::Instance() {
    return &App().State<ChatBadWordsFilter>();
}

QString ChatBadWordsFilter::Mask(QString value) {
    if (!Instance()->loadedFromCache) LoadCached();
    const ChatBadWordsFilter& self = *Instance();
    if (value.isEmpty() || self.Words.isEmpty()) return value;
    // Masking only takes occurrences away, so a word that is not in the text is not in any result.
    for (const qsizetype index : self.WordsIn(value)) MaskWord(value, self.Words[index]);
    return value;
}

std::vector<qsizetype> ChatBadWordsFilter::WordsIn(const QString& value) const {
    std::vector<qsizetype> found;
    const QString folded = value.toCaseFolded();
    // When folding changes the length, positions in the folded text no longer match the original,
    // so every word is returned and MaskWord's own search decides.
    if (folded.size() != value.size()) {
        for (qsizetype i = 0; i < Words.size(); ++i) found.push_back(i);
        return found;
    }
    std::vector<bool> occurs(static_cast<std::size_t>(Words.size()));
    for (const qsizetype index : alwaysSearched) occurs[index] = true;
    for (qsizetype at = 0; at + 1 < folded.size(); ++at) {
        // Same key as in IndexWords: the first unit in the high 16 bits, the second in the low
        // ones, so "ab" gives 0x00610062.
        const auto bucket =
            wordsByStart.constFind(quint32(folded[at].unicode()) << 16 | folded[at + 1].unicode());
        if (bucket == wordsByStart.cend()) continue;
        for (const qsizetype index : *bucket) {
            if (!occurs[index] && QStringView(folded).sliced(at).startsWith(foldedWords[index]))
                occurs[index] = true;
        }
    }
    for (qsizetype i = 0; i < Words.size(); ++i) {
        if (occurs[i]) found.push_back(i);
    }
    return found;
}

// Must run after each change of Words, since the index stores positions in that list.
void ChatBadWordsFilter::IndexWords() {
    foldedWords.clear();
    wordsByStart.clear();
    alwaysSearched.clear();
    for (qsizetype i = 0; i < Words.size(); ++i) {
        const QString folded = Words[i].toCaseFolded();
        foldedWords.append(folded);
        // With "bc" and then "a*" banned, "abc" becomes "a**", which now contains "a*" although
        // the original text did not. A lookup in the original would miss such a word.
        if (folded.size() < 2 || folded.size() != Words[i].size() || folded.contains('*')) {
            alwaysSearched.push_back(i);
        } else {
            wordsByStart[quint32(folded[0].unicode()) << 16 | folded[1].unicode()].push_back(i);
        }
    }
}

void ChatBadWordsFilter::MaskWord(QString& value, const QString& word) {
    // The stars are as long as the word, so later positions stay valid. The word must not be
    // empty, or the step would be zero and the loop endless; UniqueLongestFirst drops blank
    // entries.
    for (qsizetype at = 0; (at = value.indexOf(word, at, Qt::CaseInsensitive)) >= 0; at += word.size()) {
        value.replace(at, word.size(), QString(word.size(), '*'));
    }
}

void ChatBadWordsFilter::LoadCached() {
    // Set before parsing, so an empty or broken cache is tried once and not again on each Mask.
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
    Instance()->IndexWords();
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
