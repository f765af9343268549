#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

namespace kestrun {

/// The run's list of banned words, masked in chat texts and in every player name. The server's last
/// list is cached, so it is there before the first fetch.
class ChatBadWordsFilter : public QObject {
    Q_OBJECT

public:
    static constexpr auto CacheKey = "Kestrun.Chat.BadWords";

    /// The sender of `WordsChanged`.
    static ChatBadWordsFilter* Instance();

    /// Stars out every banned word, whatever its case and also inside longer words.
    static QString Mask(QString value);

    /// Takes the server's reply as the new list. A refused one changes nothing and says why in `error`.
    static bool ApplyJson(const QString& json, bool saveCache, QString& error);

    static void LoadCached();

signals:
    void WordsChanged();

private:
    static void MaskWord(QString& value, const QString& word);
    /// Indices of the words that occur in `value`, in list order: the rest need no search of their own.
    std::vector<qsizetype> WordsIn(const QString& value) const;
    void IndexWords();

    /// Longest first, so that a word is never hidden by the stars of its own beginning.
    QStringList Words;
    bool loadedFromCache = false;
    /// The words case-folded, and for each pair of first units, the words that begin with it.
    QStringList foldedWords;
    QHash<quint32, std::vector<qsizetype>> wordsByStart;
    /// Too short for a pair, or holding the stars that masking leaves: searched in every text.
    std::vector<qsizetype> alwaysSearched;
};

}  // namespace kestrun
