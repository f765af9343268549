/*
 * Checks the texts of the game: lookups with their fallback, the completeness of the translations,
 * the forms of language codes, the language list and the masking of bad words in chat. Language
 * codes come from the device, the settings or the scene in many spellings and are brought to one
 * form before a table is chosen. The word filter takes its list from a reply or from its cache,
 * and signals a new list once it is in force. Besides hand-picked cases, it is compared with a
 * plain search over random texts.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <set>

#include "core/text/chat_bad_words_filter.h"
#include "core/text/kestrun_localized_text.h"
#include "core/text/locale_codes.h"
#include "core/text/localization_language_selector_ui.h"
#include "engine/ui/label.h"
#include "game_test.h"
#include "server/chat/default_banned_words.h"

namespace kestrun {
namespace {

using LocalizedText = GameTest;

TEST_F(LocalizedText, AnythingMissingOrBlankGivesTheFallback) {
    // A text that is not blank keeps its outer spaces. The entry under a blank key must stay out
    // of reach, so asking for " " gives the fallback and not "?".
    app.localization.Add(
        {"xx", "Test", {{"Table", {{"result.win", " Sieg "}, {"result.lose", " "}, {" ", "?"}}}}});
    app.localization.Select("xx");
    EXPECT_EQ(KestrunLocalizedText::Get("result.win", "fallback"), " Sieg ");
    // "player.bot" is in the English table, which another language does not borrow from.
    for (const char* key : {"result.lose", "player.bot", "no.such.key", " ", ""}) {
        EXPECT_EQ(KestrunLocalizedText::Get(key, "fallback"), "fallback") << key;
    }
    // The key exists, but no table is called "Other".
    EXPECT_EQ(KestrunLocalizedText::Get(LocalizedString{"result.win", "Other"}, "fallback"), "fallback");
}

/// What a translation must keep as written: format slots and tags.
std::multiset<QString> Placeholders(const QString& text) {
    // Takes innermost pairs only: "{0} <b>x</b>" gives {0}, <b> and </b>.
    static const QRegularExpression pattern(R"(\{[^{}]*\}|<[^<>]*>)");
    // Keeps repeats but not the order, so a translation may move a slot but not drop one of two
    // equal ones.
    std::multiset<QString> found;
    for (const QRegularExpressionMatch& match : pattern.globalMatch(text)) found.insert(match.captured());
    return found;
}

TEST_F(LocalizedText, EveryTableHasEveryKeyWithTheSamePlaceholders) {
    const std::vector<Locale>& locales = app.localization.AvailableLocales();
    ASSERT_EQ(locales.size(), 16u);
    const auto english = std::ranges::find(locales, QString(Localization::FallbackCode), &Locale::code);
    // Must stop the test here, since the next line reads through the iterator.
    ASSERT_NE(english, locales.end());
    const std::map<std::string, QString>& reference = english->tables.at("Table");
    for (const Locale& locale : locales) {
        ASSERT_EQ(locale.tables.size(), 1u) << locale.code.toStdString();
        const std::map<std::string, QString>& table = locale.tables.at("Table");
        for (const auto& [key, text] : reference) {
            const auto translated = table.find(key);
            if (translated == table.end()) {
                ADD_FAILURE() << locale.code.toStdString() << " lacks " << key;
                // There is no text to compare for a missing key. The failure does not end the
                // test, so one run lists all the gaps.
                continue;
            }
            EXPECT_FALSE(IsBlank(translated->second)) << locale.code.toStdString() << " " << key;
            EXPECT_EQ(Placeholders(translated->second), Placeholders(text))
                << locale.code.toStdString() << " " << key;
        }
        // The other direction: keys that English does not have.
        for (const auto& entry : table) {
            EXPECT_TRUE(reference.contains(entry.first))
                << locale.code.toStdString() << " has " << entry.first;
        }
    }
}

TEST(LocaleCodes, ComeInOneFormAndFollowTheDevice) {
    // A region is dropped, except after plain "zh", where it decides between the two scripts.
    // Names such as "Burmese" are understood, "tl" becomes "fil", and blank input gives English.
    // "-x" has nothing before its dash and stays as it is.
    const std::pair<const char*, const char*> codes[] = {
        {"en-US", "en"},      {"EN_gb", "en"},      {"pt-BR", "pt"},      {"zh_CN", "zh-hans"},
        {"zh_tw", "zh-hant"}, {"zh-HK", "zh-hant"}, {"zh-Hans-CN", "zh"}, {" tl ", "fil"},
        {"Burmese", "my"},    {"", "en"},           {"  ", "en"},         {"-x", "-x"},
        {"de", "de"},
    };
    for (const auto& [code, normal] : codes) EXPECT_EQ(NormalizeLocaleCode(code), normal) << code;

    // These codes have a form of their own, with an underscore for Chinese. In "zh_Hant_CN" the
    // script outweighs the country, and a language the game lacks, such as Italian, gives English.
    const std::pair<const char*, const char*> devices[] = {
        {"zh_TW", "zh_tw"}, {"zh_HK", "zh_tw"}, {"zh_CN", "zh_cn"}, {"zh_Hant_CN", "zh_tw"},
        {"it_IT", "en"},    {"en_US", "en"},    {"my_MM", "my"},    {"fil_PH", "fil"},
        {"pt_BR", "pt"},    {"hi_IN", "hi"},    {"vi_VN", "vi"},
    };
    for (const auto& [locale, code] : devices) {
        EXPECT_EQ(DefaultLocaleForLanguage(SystemLanguageName(QLocale(locale))), code) << locale;
    }
}

class LanguageSelector : public GameTest {
protected:
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow.
    ~LanguageSelector() override { QLocale::setDefault(deviceLocale); }

    void LoadSelector(const QString& options = {}) {
        LoadScene(R"(
            Button { id: open; name: 'Open' }
            Label { id: current; name: 'Current' }
            Label { name: 'Battle'; textKey: 'lobby.battle' }
            GameObject { id: popup; name: 'Popup'; anchors.fill: parent
                ScrollView { id: rows; anchors.fill: parent } }
            GameObject { name: 'Selector'
                LocalizationLanguageSelectorUI { id: selector; openButton: open; popup: popup
                    currentLanguageText: current; listParent: rows.stack
                    listItemPrefab: Component { Label { height: 40; width: 300; fontFamily: 'Noto Sans Devanagari' } } )" +
                  options + R"( } })");
        Step();
    }

    LocalizationLanguageSelectorUI& Selector() { return Named<LocalizationLanguageSelectorUI>("Selector"); }
    QString Stored() {
        return SettingsStore(folder.filePath("settings.json")).GetString(Selector().SelectedLocaleKey);
    }

    // Taken when the fixture is built, before a test sets another default.
    const QLocale deviceLocale;
};

TEST_F(LanguageSelector, AFirstRunFollowsTheDeviceAndARowTapChangesEveryTextAtOnce) {
    QLocale::setDefault(QLocale("zh_TW"));
    LoadSelector();
    EXPECT_EQ(Stored(), "zh_tw") << "the device's code is stored as it is";
    // The stored "zh_tw" and the table's "zh-Hant" are two spellings of one choice, joined by
    // their common form.
    EXPECT_EQ(app.localization.SelectedCode(), "zh-Hant");
    EXPECT_EQ(Named<Label>("Current").Text(), "繁體中文");
    EXPECT_EQ(Selector().spawnedLanguageCodes.size(), 16);
    EXPECT_FALSE(Named("Popup").IsActive());

    Tap("Open");
    // As a tap: the rows of a list are laid out only when the window is drawn.
    emit Named("List_Language_de").Clicked({});
    EXPECT_EQ(Stored(), "de");
    EXPECT_EQ(Named<Label>("Battle").Text(), "KAMPF");
    EXPECT_EQ(Named<Label>("Current").Text(), "Deutsch");
    EXPECT_TRUE(Named("Popup").IsActive()) << "the popup stays open";
}

TEST_F(LanguageSelector, AnUnknownLanguageGivesEnglish) {
    QLocale::setDefault(QLocale("it_IT"));
    LoadSelector();
    EXPECT_EQ(Stored(), "en");
    // A choice that has no table is replaced by English in the store too. The stored "nl" further
    // down is treated otherwise: it shows English but stays stored.
    Selector().SelectLanguage("xx-YY");
    EXPECT_EQ(Stored(), "en");
    EXPECT_EQ(app.localization.SelectedCode(), "en");

    app.settings.SetString(Selector().SelectedLocaleKey, "nl");
    // Needed because Stored reads the file, not the running settings.
    app.settings.Save();
    LoadSelector();
    EXPECT_EQ(app.localization.SelectedCode(), "en");
    EXPECT_EQ(Stored(), "nl") << "a stored code without a table is kept for a later version";
}

TEST_F(LanguageSelector, OptionsSetInTheSceneMakeOneRowACodeAndNameWhatTheyCan) {
    // Has to be recognised as "en" despite its capitals and its region.
    app.settings.SetString(LocalizationLanguageSelectorUI::SelectedLocaleKey, "EN-us");
    // "pt-BR" shortens to "pt", which already has a row, so three options make two rows and the
    // first name stays.
    LoadSelector(R"(
        manualLanguageOptions: [
        LanguageOption { localeCode: 'pt'; displayName: 'Português' },
        LanguageOption { localeCode: 'pt-BR'; displayName: 'Brasileiro' },
        LanguageOption { localeCode: 'en'; displayName: 'English' }])");
    EXPECT_EQ(Selector().spawnedLanguageCodes, QStringList({"pt", "en"}));
    EXPECT_EQ(Named<Label>("List_Language_pt").Text(), "Português");
    EXPECT_EQ(Selector().selectedLocaleCode, "en");
    EXPECT_EQ(Named("List_Language_en").Get<ChatLanguageListItemUI>()->LanguageKey(), "en");

    // Changed behind the selector's back. It still has to follow, and as its options do not list
    // this language, the name comes from the table.
    app.localization.Select("fil");
    Step();
    EXPECT_EQ(Named<Label>("Current").Text(), "Filipino") << "the table's own name";
    // For a code known nowhere, the part before the region is shown in capitals.
    EXPECT_EQ(Selector().GetLanguageDisplayName("xx_YY"), "XX");
}

class BadWords : public GameTest {
protected:
    using Filter = ChatBadWordsFilter;

    BadWords() {
        // Masks a text inside the signal, which shows that the new list already works when
        // listeners hear of it.
        QObject::connect(Filter::Instance(), &Filter::WordsChanged,
                         [this] { seenByListener << Filter::Mask("old new"); });
    }

    QString Cached() {
        return SettingsStore(folder.filePath("settings.json")).GetString("Kestrun.Chat.BadWords");
    }

    QStringList seenByListener;
    // Not empty at the start, so a test can see that success clears it.
    QString error = "stale";
};

TEST_F(BadWords, AreMaskedLongestFirstInAnyCaseAndPlace) {
    // Spaces around a word are cut, and empty, null and repeated entries do no harm. With "ca"
    // tried first, "CATTY" would end as "**TTY"; the longer word has to win. The cat sign takes
    // two UTF-16 units and so becomes two stars.
    ASSERT_TRUE(Filter::ApplyJson(
        R"({"status":"ok","words":["ca"," catty ","CATTY","",null," ","ĐỒ","🐱","**"]})", false, error));
    EXPECT_EQ(error, "");
    const std::pair<QString, QString> cases[] = {{"CATTY", "*****"},  {"caca", "****"}, {"scan", "s**n"},
                                                 {"đồ 🐱!", "** **!"}, {"dog", "dog"},   {{}, ""}};
    for (const auto& [text, masked] : cases) EXPECT_EQ(Filter::Mask(text), masked);
    // The second argument was false, so the list is used but not kept in the cache.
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
    // The cache holds the reply exactly as received, with its outer spaces, and none of the
    // refused ones.
    EXPECT_EQ(Cached(), accepted);

    EXPECT_TRUE(Filter::ApplyJson(R"({"status":"OK","words":[]})", true, error));
    // Two entries for two accepted lists: a refused reply sends no signal.
    EXPECT_THAT(seenByListener, testing::ElementsAre("*** new", "old new"));
}

TEST_F(BadWords, TheFirstMaskLoadsTheCacheOnce) {
    app.settings.SetString(Filter::CacheKey, R"({"status":"ok","words":["old"]})");
    // The listener calls Mask while the cache is being loaded. That inner call must not start
    // another load, and the second outer call must not either.
    EXPECT_EQ(Filter::Mask("old") + Filter::Mask("old"), "******");
    EXPECT_THAT(seenByListener, testing::ElementsAre("*** new"));
}

TEST_F(BadWords, TheCacheNeverReplacesAFresherList) {
    app.settings.SetString(Filter::CacheKey, R"({"status":"ok","words":["old"]})");
    // No Mask came before this, so the cache is still unread. The applied list has to count as
    // loaded, or the old word would come back.
    Filter::ApplyJson(R"({"status":"ok","words":["new"]})", true, error);
    EXPECT_EQ(Filter::Mask("old new"), "old ***");
}

TEST_F(BadWords, TheServersDefaultsMaskEachLanguagesWorstAndSpareOrdinaryText) {
    QStringList words;
    for (const std::string& word : DefaultBannedWords()) words << QString::fromStdString(word);
    const QJsonObject reply{{"status", "ok"}, {"words", QJsonArray::fromStringList(words)}};
    ASSERT_TRUE(Filter::ApplyJson(QJsonDocument(reply).toJson(), false, error));
    // Stars are counted in UTF-16 units, as the filter does. The greeting and the mark around the
    // word have to survive, so the match may not spread.
    for (const QString rude : {"mierda", "MERDE", "Scheisse", "scheiße", "блядь", "Fuck", "王八蛋", "개새끼"})
        EXPECT_EQ(Filter::Mask("oh " + rude + "!"), "oh " + QString(rude.size(), '*') + "!")
            << rude.toStdString();
    // Words are masked inside longer ones too, so a short entry in the list could spoil such
    // everyday texts.
    for (const QString ordinary :
         {"Pass the glass to the class", "Analysis of the document title", "Press the button", "Sussex",
          "Mi computadora ladra", "Classe de maths", "Klassenarbeit", "牛乳を飲む", "Классно сыграли!",
          "नमस्ते दोस्तों", "ขี้เกียจจัง", "13点见", "Bark at 13."}) {
        EXPECT_EQ(Filter::Mask(ordinary), ordinary);
    }
}

TEST_F(BadWords, TheIndexFindsWhatASearchForEachWordWouldFind) {
    // Overlapping words, one inside another, stars and single characters.
    const QStringList words{"barkbark", "bark", "ark", "rkb", "**x", "k", "Ä", "ärk"};
    QJsonObject reply{{"status", "ok"}, {"words", QJsonArray::fromStringList(words)}};
    ASSERT_TRUE(Filter::ApplyJson(QJsonDocument(reply).toJson(), false, error));
    QStringList longestFirst = words;
    // Words of equal length keep their order in the list, and that decides overlaps: in "xarkb",
    // "ark" comes before "rkb", which gives "x***b".
    std::ranges::stable_sort(longestFirst, std::greater(), &QString::size);
    // Built mostly from the words' own letters, so that overlaps turn up often in twelve
    // characters.
    const QString letters = "barkÄä*x ";
    for (int round = 0; round < 500; ++round) {
        QString text;
        for (int i = 0; i < 12; ++i)
            text += letters[app.random.RangeInt(0, static_cast<int>(letters.size()) - 1)];
        QString expected = text;
        // Stars from one word can complete a later one: "arkx" becomes "***x", and then "**x"
        // matches and leaves "****". The filter has to give the same result.
        for (const QString& word : longestFirst) {
            for (qsizetype at = 0; (at = expected.indexOf(word, at, Qt::CaseInsensitive)) >= 0;
                 at += word.size())
                expected.replace(at, word.size(), QString(word.size(), '*'));
        }
        ASSERT_EQ(Filter::Mask(text), expected) << text.toStdString();
    }
}

}  // namespace
}  // namespace kestrun
