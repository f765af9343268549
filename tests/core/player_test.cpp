/*
 * Covers the local player's saved identity, the saved opponent, the properties read from other
 * players, and the lookups of avatars and ranks. MatchPlayerData is called statically and keeps
 * its values in the settings, which the tests read back through a second SettingsStore on the same
 * file, so they see what reached the disk. Ban changes the word filter in the middle of a test,
 * which separates masking on save from masking on display. The later tests need no saved data:
 * they fill the databases by hand or load the catalogs from the Qt resources.
 */
#include "core/player/match_player_data.h"
#include "core/player/rank_progression_config.h"
#include "core/text/chat_bad_words_filter.h"
#include "game_test.h"

namespace kestrun {
namespace {

class PlayerData : public GameTest {
protected:
    using Data = MatchPlayerData;

    // The word goes into the JSON unescaped, so it must hold no quote or backslash. The error is
    // dropped; a list that was refused would show as names left unmasked.
    static void Ban(const QString& word) {
        QString error;
        ChatBadWordsFilter::ApplyJson(R"({"status":"ok","words":[")" + word + "\"]}", false, error);
    }

    /// What a restart would find.
    SettingsStore Saved() { return SettingsStore(folder.filePath("settings.json")); }

    // Joins the fields in the order of the key list, whether saved as text or as a number: the
    // number serves as the default of the text lookup. An empty text stays an empty field, and a
    // key that was never saved reads -99.
    QString SavedOpponent() {
        const SettingsStore saved = Saved();
        QStringList values;
        for (const QString key :
             {"IsBot", "Name", "Score", "AvatarId", "Uid", "BattleRulesVersion", "BotUid", "BotStrength"}) {
            values << saved.GetString("MatchOpponent" + key,
                                      QString::number(saved.GetInt("MatchOpponent" + key, -99)));
        }
        return values.join('|');
    }
};

TEST_F(PlayerData, AnIdentityIsMadeOnceAndSaved) {
    // A blank name counts as none, so a new one has to be made.
    app.settings.SetString("PlayerName", "  ");
    const QString uid = Data::PlayerUid();
    const QString name = Data::PlayerName();
    EXPECT_THAT(uid.toStdString(), testing::MatchesRegex("[0-9a-f]{32}"));
    EXPECT_THAT(name.toStdString(), testing::MatchesRegex("Player#[0-9]{5}"));
    // Reading again must give the same values, not make new ones.
    EXPECT_EQ(Data::PlayerUid() + Data::PlayerName(), uid + name);
    EXPECT_EQ(Saved().GetString("PlayerUid") + Saved().GetString("PlayerName"), uid + name);

    EXPECT_EQ(Data::CreateLocalPlayerProperties(), (Properties{{"uid", uid.toStdString()},
                                                               {"name", name.toStdString()},
                                                               {"score", 0},
                                                               {"avatarId", "avatar_01"},
                                                               {"battleRulesVersion", 3}}));
    EXPECT_FALSE(Data::IsPlayerBanned());
    EXPECT_EQ(Data::CurrentMatchType(), "quick");
}

TEST_F(PlayerData, AnIdThatTheServerWouldRefuseIsMadeAnew) {
    const QString kept = "0123456789abcdef0123456789abcdef";
    // Each value breaks one rule of the 32 lowercase hex digits: a space and a short length,
    // capitals, 33 characters, and a last character beyond f.
    for (const QString& mangled : {QString("a b"), kept.toUpper(), kept + "0", kept.left(31) + "g"}) {
        app.settings.SetString("PlayerUid", mangled);
        const QString uid = Data::PlayerUid();
        EXPECT_THAT(uid.toStdString(), testing::MatchesRegex("[0-9a-f]{32}")) << mangled.toStdString();
        EXPECT_EQ(Saved().GetString("PlayerUid"), uid);
    }
    // A well-formed id is left alone.
    app.settings.SetString("PlayerUid", kept);
    EXPECT_EQ(Data::PlayerUid(), kept);
}

TEST_F(PlayerData, NamesAreMaskedWhenSavedAndAgainWhenShown) {
    Ban("cat");
    Data::SavePlayerName("  Cat Rex ");
    // Banned after the save, so the file still holds "Rex" in the clear while reading the name
    // masks it. "Cat" was masked before it was written.
    Ban("rex");
    EXPECT_EQ(Saved().GetString("PlayerName"), "*** Rex");
    EXPECT_EQ(Data::PlayerName(), "*** ***");
    // Text that is not blank keeps its padding here; trimming takes place in SavePlayerName.
    EXPECT_EQ(Data::FilterPlayerName(" a "), " a ");
    EXPECT_EQ(Data::FilterPlayerName(" "), "Player");

    // An empty name is replaced by a generated one, which is saved at once.
    Data::SavePlayerName("");
    EXPECT_TRUE(Saved().GetString("PlayerName").startsWith("Player#"));
}

TEST_F(PlayerData, ValuesAreMadeValidBeforeTheyAreSaved) {
    // A negative score becomes 0, a blank avatar becomes the default one, and the flag is stored
    // as the number 1.
    Data::SavePlayerScore(-7);
    Data::SavePlayerAvatarId(" ");
    Data::SavePlayerBandStatus(true);
    EXPECT_EQ(Saved().GetInt("PlayerScore", -1), 0);
    EXPECT_EQ(Saved().GetString("PlayerAvatarId"), "avatar_01");
    EXPECT_EQ(Saved().GetInt("PlayerBand"), 1);
}

TEST_F(PlayerData, EachHandOverReplacesTheWholeOpponent) {
    Ban("cat");
    Data::SaveCurrentMatchType("friend");
    // Masking works inside words, so "Tomcat" becomes "Tom***". The empty avatar falls back, the
    // version -1 becomes 0, and the bot fields are written as empty and 0.
    Data::SaveHumanOpponent("Tomcat", 40, "", "abc", -1);
    EXPECT_EQ(SavedOpponent(), "0|Tom***|40|avatar_01|abc|0||0");
    EXPECT_EQ(Data::CurrentMatchType(), "friend");

    const BotOpponentProfile bot("bot7", "Catnip", 900, "avatar_05", -4);
    // The human's uid "abc" and the type "friend" must not survive: the uid is emptied and the
    // match type returns to "quick". The strength -4 comes out as 1.
    Data::SaveBotOpponent(&bot);
    EXPECT_EQ(SavedOpponent(), "1|***nip|900|avatar_05||0|bot7|1");
    EXPECT_EQ(Saved().GetString("CurrentMatchType"), "quick");

    Data::SaveBotOpponent(nullptr);
    EXPECT_EQ(SavedOpponent(), "1|Bot|0|avatar_01||0||5");
}

TEST_F(PlayerData, AnotherPlayersPropertiesAreReadByType) {
    // Integers are read whatever their width or sign, while text, floats and booleans read as 0
    // instead of being converted.
    const std::pair<Value, int> scores[] = {
        {70000, 70000}, {std::int16_t{-3}, -3}, {std::uint8_t{200}, 200}, {"12", 0}, {12.0f, 0}, {true, 0}};
    for (const auto& [sent, read] : scores) {
        const RoomPlayer player{"", {{"name", "Rex"}, {"score", sent}, {"battleRulesVersion", sent}}};
        EXPECT_EQ(Data::GetScore(&player), read);
        EXPECT_EQ(Data::GetBattleRulesVersion(&player), read);
        // Holds for the wrongly typed values as well, so being present is enough. Further down,
        // full has a uid, a name and an avatar but neither score nor rules version, and does not
        // count.
        EXPECT_TRUE(Data::HasMatchData(&player));
    }

    Ban("cat");
    const auto describe = [](const RoomPlayer* player) {
        return Data::GetUid(player) + '|' + Data::GetName(player) + '|' + Data::GetAvatarId(player);
    };
    const RoomPlayer full{"Nick", {{"uid", "u"}, {"name", "Cats"}, {"avatarId", "avatar_09"}}};
    // A blank uid reads as empty, and a name that is not text gives way to the nickname, which is
    // masked like any other name.
    const RoomPlayer odd{"Bobcat", {{"uid", " "}, {"name", 5}, {"avatarId", ""}}};
    EXPECT_EQ(describe(&full), "u|***s|avatar_09");
    EXPECT_EQ(describe(&odd), "|Bob***|avatar_01");
    EXPECT_EQ(describe(nullptr), "|Player|avatar_01");
    EXPECT_FALSE(Data::HasMatchData(&full));
    EXPECT_FALSE(Data::HasMatchData(nullptr));
}

TEST(Avatars, UnknownIdsFallBackToTheFirstEntryThatIsSet) {
    AvatarDatabase database;
    database.defaultAvatarId = "configured";
    // With no entries there is no sprite to fall back on, but an id is still given: the configured
    // default, or avatar_01 when that is blank.
    EXPECT_EQ(database.GetAvatarSprite("a"), "");
    EXPECT_EQ(database.GetValidAvatarId("a"), "configured");
    database.defaultAvatarId = " ";
    EXPECT_EQ(database.GetValidAvatarId("a"), "avatar_01");

    // The empty first slot is skipped, so "a" is the fallback entry. Ids are case-sensitive, which
    // is why "B" finds "a" and not "b".
    database.avatars = {std::nullopt, AvatarEntry{"a", "first"}, AvatarEntry{"b", "second"}};
    EXPECT_EQ(database.GetAvatarSprite("b"), "second");
    EXPECT_EQ(database.GetAvatarSprite("B"), "first");
    EXPECT_EQ(database.GetValidAvatarId("B"), "a");
    EXPECT_EQ(database.DefaultAvatarId(), "a");
}

TEST(Ranks, TheHighestMilestoneReachedWinsAndTheLaterOfATie) {
    RankProgressionConfig config;
    // Deliberately out of order and with a gap, as the lookup must not rely on sorting. At 700
    // both entries of 500 are reached and "late" wins by its place in the list; at 499 just "low"
    // is.
    config.ranks = {RankMilestone{"top", "", 1000, ""}, RankMilestone{"early", "", 500, ""}, std::nullopt,
                    RankMilestone{"late", "", 500, ""}, RankMilestone{"low", "", 0, ""}};
    for (const auto& [score, name] : {std::pair{499, "low"}, {700, "late"}, {1000, "top"}}) {
        EXPECT_EQ(config.GetRankForScore(score)->RankName(), name);
    }
    // Below the lowest milestone there is no rank at all, so callers have to check before using
    // the result.
    EXPECT_FALSE(config.GetRankForScore(-1));
}

TEST(Catalog, EveryAvatarAndRankHasItsOwnDrawing) {
    AvatarDatabase avatars;
    avatars.Load(":/avatars.json");
    RankProgressionConfig ranks;
    ranks.Load(":/ranks.json");
    // The default id in the code and the one in the catalog have to agree, so changing either
    // means changing both.
    ASSERT_EQ(avatars.DefaultAvatarId(), MatchPlayerData::DefaultAvatarId);
    ASSERT_TRUE(ranks.GetRankForScore(0));

    QStringList sprites;
    // Each entry is dereferenced, so the loaded catalogs must have no empty slots. Ranks are
    // looked up by their own score, so two with the same milestone would give one image twice and
    // fail the check for duplicates.
    for (const auto& avatar : avatars.Avatars()) sprites << avatars.GetAvatarSprite(avatar->AvatarId());
    for (const auto& rank : ranks.Ranks())
        sprites << ranks.GetRankForScore(rank->RequiredScore())->RankImage();
    // The call returns how many it removed, so 0 means that no drawing is shared, not even between
    // an avatar and a rank.
    EXPECT_EQ(sprites.removeDuplicates(), 0);
    for (const QString& sprite : sprites) {
        // QImage reads SVG through Qt's image format plugin, so a null image can mean a missing
        // plugin as well as a missing drawing.
        EXPECT_FALSE(QImage(":/art/" + sprite + ".svg").isNull()) << sprite.toStdString();
    }
}

using RankNames = GameTest;

TEST_F(RankNames, FollowTheLanguage) {
    RankProgressionConfig ranks;
    ranks.Load(":/ranks.json");
    // The language is chosen after the catalog was loaded, so names have to be looked up when
    // asked for and not fixed by Load.
    app.localization.Select("de");
    EXPECT_EQ(ranks.GetRankForScore(0)->RankName(), "Welpe");
    app.localization.Select("en");
    EXPECT_EQ(ranks.GetRankForScore(1200)->RankName(), "Top Dog");
}

}  // namespace
}  // namespace kestrun
