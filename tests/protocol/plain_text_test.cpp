/*
 * Checks PlainText from two sides: hand-made cases show what it removes and which joiners it
 * keeps, and the string tables show that ordinary text in sixteen languages passes unchanged.
 */
#include "protocol/plain_text.h"

#include <gmock/gmock.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace kestrun {
namespace {

TEST(PlainText, TakesOutWhatHidesOrTurnsTextAndNothingElse) {
    // The length 8 keeps the NUL and both bytes of U+0085 in the string; a bare literal would end
    // after N. Of the broken UTF-8 the bad bytes go, and the five spaces around them stay.
    const std::pair<std::string, std::string> cases[] = {
        // Posing and reordering.
        {"Ann\u202E\u2066evil\u2069\u202C", "Annevil"},
        {"\u200FA\u200Bn\u2060n\uFEFF\u200E", "Ann"},
        {"A\u200Dnn\u200C", "Ann"},
        {std::string("N\0U\x01L\x7F\u0085", 8) + "\u2028x\u00AD", "NULx"},
        {"two\tlines\r\nin one", "twolinesin one"},
        {"broken \xC3 \xE2\x82 \xC0\xAF \xED\xA0\x80 utf-8", "broken     utf-8"},
        // Joiners where they change what is drawn: emoji, Indic conjuncts, Persian, Myanmar.
        {"👨‍👩‍👧 🏳️‍🌈 ❤️‍🔥",
         "👨‍👩‍👧 🏳️‍🌈 ❤️‍🔥"},
        {"क्‍ष", "क्‍ष"},
        {"می‌خواهم", "می‌خواهم"},
        {"‍👍‍", "👍"},
        {"", ""},
    };
    for (const auto& [text, plain] : cases) EXPECT_EQ(PlainText(text), plain) << text;
}

TEST(PlainText, KeepsEveryTextOfAllSixteenLanguagesAsItIs) {
    const QDir tables(KESTRUN_SOURCE_DIR "/assets/strings");
    const QStringList files = tables.entryList({"*.json"});
    // A missing folder gives an empty list, over which the loop would pass without checking
    // anything.
    ASSERT_EQ(files.size(), 16);
    int texts = 0;
    for (const QString& file : files) {
        QFile table(tables.filePath(file));
        ASSERT_TRUE(table.open(QIODevice::ReadOnly));
        const QJsonObject entries =
            QJsonDocument::fromJson(table.readAll()).object()["tables"].toObject()["Table"].toObject();
        for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
            // Line breaks are the tables' own layout; a name or a chat line has none.
            const std::string text = entry.value().toString().remove('\n').toStdString();
            EXPECT_EQ(PlainText(text), text) << file.toStdString() << " " << entry.key().toStdString();
            ++texts;
        }
    }
    // A key missing from the JSON gives an empty object, so the count proves that texts were
    // really read.
    EXPECT_GT(texts, 16 * 100);
}

}  // namespace
}  // namespace kestrun
