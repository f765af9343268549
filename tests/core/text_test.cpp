#include <QRegularExpression>

#include <set>

#include "core/text/chat_bad_words_filter.h"
#include "core/text/kestrun_localized_text.h"
#include "game_test.h"

namespace kestrun {
namespace {

using LocalizedText = GameTest;

TEST_F(LocalizedText, AnythingMissingOrBlankGivesTheFallback) {
    app.localization.Add(
        {"xx", "Test", {{"Table", {{"result.win", " Sieg "}, {"result.lose", " "}, {" ", "?"}}}}});
    app.localization.Select("xx");
    EXPECT_EQ(KestrunLocalizedText::Get("result.win", "fallback"), " Sieg ");
    for (const char* key : {"result.lose", "no.such.key", " ", ""}) {
        EXPECT_EQ(KestrunLocalizedText::Get(key, "fallback"), "fallback") << key;
    }
    EXPECT_EQ(KestrunLocalizedText::Get(LocalizedString{"result.win", "Other"}, "fallback"), "fallback");
}

/// What a translation must keep as written: format slots and tags.
std::multiset<QString> Placeholders(const QString& text) {
    static const QRegularExpression pattern(R"(\{[^{}]*\}|<[^<>]*>)");
    std::multiset<QString> found;
    for (const QRegularExpressionMatch& match : pattern.globalMatch(text)) found.insert(match.captured());
    return found;
}

TEST_F(LocalizedText, EveryTableHasEveryKeyWithTheSamePlaceholders) {
    const std::vector<Locale>& locales = app.localization.AvailableLocales();
    ASSERT_EQ(locales.size(), 16u);
    const auto english = std::ranges::find(locales, QString(Localization::FallbackCode), &Locale::code);
    ASSERT_NE(english, locales.end());
    const std::map<std::string, QString>& reference = english->tables.at("Table");
    for (const Locale& locale : locales) {
        ASSERT_EQ(locale.tables.size(), 1u) << locale.code.toStdString();
        const std::map<std::string, QString>& table = locale.tables.at("Table");
        for (const auto& [key, text] : reference) {
            const auto translated = table.find(key);
            if (translated == table.end()) {
                ADD_FAILURE() << locale.code.toStdString() << " lacks " << key;
                continue;
            }
            EXPECT_FALSE(IsBlank(translated->second)) << locale.code.toStdString() << " " << key;
            EXPECT_EQ(Placeholders(translated->second), Placeholders(text))
                << locale.code.toStdString() << " " << key;
        }
        for (const auto& entry : table) {
            EXPECT_TRUE(reference.contains(entry.first))
                << locale.code.toStdString() << " has " << entry.first;
        }
    }
}

class BadWords : public GameTest {
protected:
    using Filter = ChatBadWordsFilter;

    BadWords() {
        QObject::connect(Filter::Instance(), &Filter::WordsChanged,
                         [this] { seenByListener << Filter::Mask("old new"); });
    }

    QString Cached() {
        return SettingsStore(folder.filePath("settings.json")).GetString("Kestrun.Chat.BadWords");
    }

    QStringList seenByListener;
    QString error = "stale";
};

TEST_F(BadWords, AreMaskedLongestFirstInAnyCaseAndPlace) {
    ASSERT_TRUE(Filter::ApplyJson(
        R"({"status":"ok","words":["ca"," catty ","CATTY","",null," ","ĐỒ","🐱","**"]})", false, error));
    EXPECT_EQ(error, "");
    const std::pair<QString, QString> cases[] = {{"CATTY", "*****"},  {"caca", "****"}, {"scan", "s**n"},
                                                 {"đồ 🐱!", "** **!"}, {"dog", "dog"},   {{}, ""}};
    for (const auto& [text, masked] : cases) EXPECT_EQ(Filter::Mask(text), masked);
    EXPECT_EQ(Cached(), "");
}

TEST_F(BadWords, ARefusedReplyChangesNothingAndAnEmptyListIsAccepted) {
    const QString accepted = R"( {"status":"ok", "updated_at":1, "words":["old"]} )";
    ASSERT_TRUE(Filter::ApplyJson(accepted, true, error));

    const std::pair<QString, QString> refused[] = {
        {" ", "Empty bad words json"},
        {"{]", "syntax error"},
        {"null", "Invalid bad words response"},
        {R"({"status":"ok"})", "Invalid bad words response"},
        {R"({"status":"no","words":[]})", "Invalid bad words response"}};
    for (const auto& [json, reason] : refused) {
        EXPECT_FALSE(Filter::ApplyJson(json, true, error));
        EXPECT_EQ(error, reason);
    }
    EXPECT_EQ(Filter::Mask("old"), "***");
    EXPECT_EQ(Cached(), accepted);

    EXPECT_TRUE(Filter::ApplyJson(R"({"status":"OK","words":[]})", true, error));
    EXPECT_THAT(seenByListener, testing::ElementsAre("*** new", "old new"));
}

TEST_F(BadWords, TheFirstMaskLoadsTheCacheOnce) {
    app.settings.SetString(Filter::CacheKey, R"({"status":"ok","words":["old"]})");
    EXPECT_EQ(Filter::Mask("old") + Filter::Mask("old"), "******");
    EXPECT_THAT(seenByListener, testing::ElementsAre("*** new"));
}

TEST_F(BadWords, TheCacheNeverReplacesAFresherList) {
    app.settings.SetString(Filter::CacheKey, R"({"status":"ok","words":["old"]})");
    Filter::ApplyJson(R"({"status":"ok","words":["new"]})", true, error);
    EXPECT_EQ(Filter::Mask("old new"), "old ***");
}

}  // namespace
}  // namespace kestrun
