/*
 * Follows a new player name from the input field to the places that show or keep it. A confirm
 * trims the text, applies the name rules, asks the server whether the name is free, and then
 * stores, announces and submits it; a name equal to the stored one skips the question. The tests
 * replace the server's reply, hold it back or cut the connection to see which answers refuse a
 * name and which let it through. Every test starts as Rex with the popup open.
 */
#include "community/profile/profile_events.h"
#include "community/profile/profile_fixture.h"
#include "core/text/chat_bad_words_filter.h"
#include "services/rooms/game_rooms.h"

namespace kestrun {
namespace {

class NameChange : public ProfileTest {
protected:
    NameChange() {
        // Saved before Enter, so that the scene and the input field start with this name.
        MatchPlayerData::SavePlayerName("Rex");
        QObject::connect(&ProfileEvents::Instance(), &ProfileEvents::PlayerNameChanged,
                         [this](const QString& name) { announced << name; });
        Enter();
        names->OpenNameChangePopup();
    }
    // Calls the method and not the button, so a second confirm gets through even while the button
    // is disabled by a running check.
    void Confirm(const QString& typed) {
        Named<InputField>("NameInput").SetText(typed);
        names->ConfirmNameChange();
    }
    /// The name that the server has for this player.
    QString OnServer() {
        // A player the server does not know gives an empty string, so a comparison with a name
        // fails without reading a missing row.
        const auto row = http->server.players.Find(MatchPlayerData::PlayerUid().toStdString());
        return row ? QString::fromStdString(row->player_name) : QString();
    }
    int Checks() { return http->Count("check_player_name.php"); }

    QStringList announced;
};

TEST_F(NameChange, TheCounterFollowsTheInputAndTurnsRedPast24) {
    EXPECT_EQ(Named<InputField>("NameInput").Text(), "Rex");
    EXPECT_EQ(Text("NameCounter"), "3/24");
    Named<InputField>("NameInput").SetText(QString(24, 'w'));
    EXPECT_EQ(Text("NameCounter"), "24/24");
    Confirm(QString(25, 'w'));
    EXPECT_EQ(Text("NameCounter"), "<color=red>25</color>/24");
    // Without rich text the label would show the color tag as plain characters.
    EXPECT_TRUE(Named<Label>("NameCounter").IsRichText());
    EXPECT_EQ(ShownToasts(), QStringList{"Invalid name"});
    EXPECT_EQ(Checks(), 0);
    EXPECT_TRUE(IsShown("NameChangePopup"));
}

TEST_F(NameChange, ARefusedNameSendsNothingAndATrimmedOneIsAsked) {
    for (const QString bad : {"   ", "Rex.", "R*x", "Rex🐶"}) {
        Confirm(bad);
        RunFor(2.5);
    }
    EXPECT_EQ(Checks(), 0);
    EXPECT_EQ(MatchPlayerData::PlayerName(), "Rex");

    Confirm("  Rex the Second  ");
    EXPECT_FALSE(Named<Button>("NameConfirm").IsInteractable()) << "while the server is asked";
    Step(2);
    EXPECT_EQ(http->Count(R"("player_name":"Rex the Second")"), 2) << "the check, then the statistics";
    EXPECT_EQ(MatchPlayerData::GetOrCreatePlayerName(), "Rex the Second");
    EXPECT_EQ(Text("LobbyNameText"), "Rex the Second");
    EXPECT_EQ(Rooms().nickName, "Rex the Second");
    EXPECT_EQ(announced, QStringList{"Rex the Second"});
    EXPECT_EQ(OnServer(), "Rex the Second") << "so that the others see it";
    EXPECT_FALSE(IsShown("NameChangePopup"));
    EXPECT_TRUE(Named<Button>("NameConfirm").IsInteractable());
}

TEST_F(NameChange, TheUnchangedNameIsAppliedWithoutAsking) {
    // Trimmed, the text equals the stored name. The check is skipped, but the name is still
    // announced and submitted, so the server gets to know it.
    Confirm(" Rex ");
    Step(2);
    EXPECT_EQ(Checks(), 0);
    EXPECT_EQ(announced, QStringList{"Rex"});
    EXPECT_EQ(http->Count("submit_player_stats.php"), 1);
    EXPECT_EQ(OnServer(), "Rex");
}

TEST_F(NameChange, TheServersAnswerDecides) {
    // A stored name of Rex marks a refusal. The first reply has its own spelling of the name, and
    // that one is stored. A lower-case duplicate status refuses even with available 1, and
    // available 0 refuses even with status ok; the capitalised Duplicate does not refuse. An empty
    // body or an empty object lets the name through silently, while an unreadable body or an HTTP
    // error does so with one warning.
    const struct {
        HttpResponse reply;
        QString stored;
        int warnings;
    } cases[] = {
        {{"", R"({"status":"ok","available":1,"player_name":"Spot the Great"})"}, "Spot the Great", 0},
        {{"", R"({"status":"Duplicate","available":1})"}, "Spot", 0},
        {{"", R"({"status":"duplicate","available":1})"}, "Rex", 0},
        {{"", R"({"status":"ok","available":0})"}, "Rex", 0},
        {{"", ""}, "Spot", 0},
        {{"", "{}"}, "Spot", 0},
        {{"", "not json"}, "Spot", 1},
        {{"HTTP 503", "busy"}, "Spot", 1},
    };
    for (const auto& test : cases) {
        // An accepted case leaves Spot stored. Without the reset, the next Confirm would find the
        // name unchanged and never ask the server, so its reply would go untested.
        MatchPlayerData::SavePlayerName("Rex");
        names->RefreshFilteredName();
        http->scripted = {test.reply};
        Confirm("Spot");
        Step(2);
        EXPECT_EQ(MatchPlayerData::GetOrCreatePlayerName(), test.stored) << test.reply.body.toStdString();
        EXPECT_EQ(ShownToasts().contains("Name already taken"), test.stored == "Rex")
            << test.reply.body.toStdString();
        EXPECT_EQ(TakeWarnings("[PlayerName]"), test.warnings) << test.reply.body.toStdString();
        // Lets the toast run out. The fourth case shows one, and the fifth expects none.
        RunFor(2.5);
    }
    EXPECT_EQ(TakeLines("[PlayerName]"), 0);

    // With the flag off, a failed connection counts as a refusal: the popup stays open and keeps
    // the typed text, so the player can try again.
    names->allowNameChangeWhenServerUnavailable = false;
    http->isDown = true;
    names->OpenNameChangePopup();
    Confirm("Fido");
    Step(2);
    EXPECT_EQ(TakeWarnings("[PlayerName] Name check failed: Connection refused Body: "), 1);
    EXPECT_EQ(ShownToasts(), QStringList{"Name already taken"});
    EXPECT_TRUE(IsShown("NameChangePopup"));
    EXPECT_EQ(Named<InputField>("NameInput").Text(), "Fido");
    TakeWarnings("Submit stats failed");
}

TEST_F(NameChange, ANameTakenOnTheServerIsRefused) {
    Seed(9, "Spot");
    // Differs from the seeded name in case alone, and is still taken.
    Confirm("SPOT");
    Step(2);
    EXPECT_EQ(ShownToasts(), QStringList{"Name already taken"});
    EXPECT_EQ(MatchPlayerData::GetOrCreatePlayerName(), "Rex");
}

TEST_F(NameChange, ASecondConfirmAbandonsTheFirstAndLeavingAbandonsAny) {
    http->hold = "check_player_name.php";
    Confirm("First");
    Confirm("Second");
    // Both checks are unanswered up to here. The single announcement below shows that First was
    // not applied even for a moment.
    http->Release();
    Step(2);
    EXPECT_EQ(MatchPlayerData::GetOrCreatePlayerName(), "Second");
    EXPECT_EQ(announced, QStringList{"Second"});

    http->hold = "check_player_name.php";
    Confirm("Third");
    Named("LobbyProfile").SetActive(false);
    // Read before the release: deactivating the object frees the button at once, without waiting
    // for the reply.
    EXPECT_TRUE(Named<Button>("NameConfirm").IsInteractable());
    http->Release();
    Step(2);
    EXPECT_EQ(MatchPlayerData::GetOrCreatePlayerName(), "Second");
}

TEST_F(NameChange, WithoutACheckAddressEveryValidNameIsApplied) {
    // A blank address counts as none. The name is then applied inside the call, so no Step is
    // needed before the checks.
    names->checkNameUrl = " ";
    Confirm("Biscuit");
    EXPECT_EQ(MatchPlayerData::GetOrCreatePlayerName(), "Biscuit");
    EXPECT_EQ(http->Count("check_player_name"), 0);
}

TEST_F(NameChange, NewBannedWordsMaskTheShownNameAtOnce) {
    profile->OpenSelfProfile();
    Step(2);
    QString error;
    ASSERT_TRUE(ChatBadWordsFilter::ApplyJson(R"({"status":"ok","words":["rex"]})", false, error));
    // No Step lies between the new word list and these checks, so the mask must arrive within
    // ApplyJson. The word rex matches Rex regardless of case, with one star for each letter.
    EXPECT_EQ(Text("LobbyNameText"), "***");
    EXPECT_EQ(Rooms().nickName, "***");
    EXPECT_EQ(names->CurrentName(), "***");
    // The shown name cannot be confirmed as it stands: its stars are refused.
    names->OpenNameChangePopup();
    // Called directly, because the Confirm helper would overwrite the text that the popup filled
    // in.
    names->ConfirmNameChange();
    EXPECT_EQ(ShownToasts(), QStringList{"Invalid name"});
}

TEST_F(NameChange, TheOwnProfileShowsTheNewNameAndAnotherOneDoesNot) {
    profile->OpenSelfProfile();
    Step(2);
    Confirm("Pepper");
    Step(2);
    EXPECT_EQ(Text("ProfileName"), "Pepper");
    EXPECT_TRUE(IsShown("ProfilePopup"));

    // The open profile now belongs to somebody else, so a change of the own name must leave its
    // label alone.
    OpenOther(4);
    Step(2);
    TakeWarnings("[Profile] Load failed");
    names->OpenNameChangePopup();
    Confirm("Salt");
    Step(2);
    EXPECT_NE(Text("ProfileName"), "Salt");
}

}  // namespace
}  // namespace kestrun
