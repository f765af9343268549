/*
 * Presses the lobby's real buttons to check how the microphone question decides whether a match
 * starts, what is stored, and what the player is told, and then checks the card that shows a
 * player. A test picks its starting point by writing the stored answer directly, then steps a few
 * frames so that the dialog or the effect of its answer can arrive. Both kinds of match depend on
 * that one stored answer, so a refusal given to one also holds for the other until the settings
 * undo it.
 */
#include "core/settings/manager_setting.h"
#include "matchmaking/lobby_test.h"
#include "matchmaking/permission/microphone_gate_ui.h"

namespace kestrun {
namespace {

class MicrophonePermission : public LobbyTest {
protected:
    // Reads the same key that AnswerMicrophone writes, so a test sees what the dialog or the
    // settings left there.
    QString Stored() {
        return app.settings.GetString(Permissions::KeyOf(MicrophonePermissionHelper::MicrophonePermission));
    }
    // The dialog need not exist in the scene, so it is looked up as a pointer and a missing one
    // counts as not shown.
    bool DialogShown() {
        const GameObject* dialog = app.scenes.FindByName("PermissionDialog");
        return dialog && dialog->IsActiveInHierarchy();
    }
};

TEST_F(MicrophonePermission, TheAnswerDecidesTheMatchAndAFinalOneIsRemembered) {
    struct Case {
        QString answer;
        bool matches;
        QString stored;
        bool asksAgain;
    };
    // Only Deny leaves the question open. Never and Allow are both final, one against the match
    // and one for it.
    const Case cases[] = {
        {"Deny", false, "", true},
        {"Never", false, "never", false},
        {"Allow", true, "allow", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.answer.toStdString());
        // Reset once for each answer and not for each press, so that the second press meets what
        // the first one left behind.
        AnswerMicrophone("");
        for (const bool again : {false, true}) {
            Tap("PvP");
            Step(3);
            // The first press asks in every case, the second only after Deny. For Never on the
            // second press this is false || false, so no dialog may appear.
            ASSERT_EQ(DialogShown(), !again || test.asksAgain);
            if (DialogShown()) Tap(test.answer);
            Step(2);
            EXPECT_FALSE(DialogShown());
            EXPECT_EQ(Stored(), test.stored);
            EXPECT_EQ(quick->IsMatching(), test.matches);
            // A refusal for good says where the microphone comes back.
            EXPECT_EQ(ShownToasts().join("").startsWith("Microphone is required to play"), !test.matches);
            // With no toast, joining gives an empty text for which both checks are false, which is
            // what Allow expects.
            EXPECT_EQ(ShownToasts().join("").contains("Microphone switch in Settings"),
                      test.stored == "never");
            // Ends the search that Allow started, so that the next press begins from an idle
            // lobby; the pause keeps this round's toast out of the next round's checks.
            quick->CancelMatching();
            RunFor(2.5);
        }
    }
}

TEST_F(MicrophonePermission, ARefusalForGoodIsUndoneInTheSettingsAndAMatchThenPlays) {
    AnswerMicrophone("");
    quick->randomMatchEnergyCost = 0;
    // A bot after one second and no energy cost let the match at the end reach its battle without
    // a second player.
    quick->botMinWaitTime = quick->botMaxWaitTime = 1;
    Tap("PvP");
    Step(3);
    ASSERT_TRUE(DialogShown());
    Tap("Never");
    Step(2);
    RunFor(2.5);
    for (const QString button : {"PvP", "FriendBattle"}) {
        Tap(button);
        Step(2);
        EXPECT_FALSE(DialogShown()) << "not asked again";
        // The whole list is compared, so an extra toast fails as much as a wrong one.
        EXPECT_EQ(ShownToasts(), QStringList{"Microphone is required to play. Turn it back on with the "
                                             "Microphone switch in Settings."});
        RunFor(2.5);
    }

    Tap("OpenSettings");
    ASSERT_TRUE(Shown("SettingsPopup"));
    // The switch is made of two buttons, each named for what a tap does: MicrophoneOn is there
    // while the permission is off, and MicrophoneOff takes its place after the tap.
    EXPECT_TRUE(Shown("MicrophoneOn")) << "the permission shows as off";
    Tap("MicrophoneOn");
    EXPECT_EQ(Stored(), "allow");
    EXPECT_TRUE(Shown("MicrophoneOff"));
    Tap("SettingsPopupClose");
    Step(2);

    Tap("PvP");
    Step(2);
    EXPECT_FALSE(DialogShown());
    EXPECT_TRUE(quick->IsMatching());
    EXPECT_TRUE(RunUntil([this] { return InGame(); }, 20)) << "a quick match against a bot";

    // Taking it back asks again at the next match, as a phone does after its settings withdrew it.
    ManagerSetting::SetMicrophoneAllowed(false);
    EXPECT_EQ(Stored(), "");
}

// The refusal sends the player to a switch by its name, so a translation that renames the switch
// or the settings must change this sentence too.
TEST_F(MicrophonePermission, EveryLanguageNamesTheSettingsMicrophoneSwitch) {
    for (const Locale& locale : app.localization.AvailableLocales()) {
        const auto& table = locale.tables.at("Table");
        SCOPED_TRACE(locale.code.toStdString());
        const QString text = table.at("mic.refused_for_good");
        EXPECT_TRUE(text.contains(table.at("settings.microphone"), Qt::CaseInsensitive))
            << text.toStdString();
        // The settings' own title, in whatever case the sentence wants it.
        EXPECT_TRUE(text.contains(table.at("settings.title"), Qt::CaseInsensitive)) << text.toStdString();
    }
}

TEST_F(MicrophonePermission, TheFriendBattleAsksTooAndOneDialogServesBoth) {
    Tap("FriendBattle");
    Step();
    ASSERT_TRUE(DialogShown());
    // Called directly while the dialog is still open, so that two requests wait for one answer.
    quick->StartPvpMatching();
    Step(3);
    EXPECT_EQ(app.scenes.FindAll<PermissionPrompt>().size(), 1);
    Tap("Allow");
    Step(2);
    EXPECT_TRUE(Shown("FriendBattlePopup"));
    EXPECT_TRUE(quick->IsMatching()) << "and then the search, whose popup comes on top";
    EXPECT_TRUE(Shown("Play_Matching"));
}

TEST_F(MicrophonePermission, TheGateHoldsItsButtonsOnlyWhenToldTo) {
    for (const bool holds : {false, true}) {
        SCOPED_TRACE(holds ? "holding" : "by default");
        AnswerMicrophone("");
        // The two flags are set opposite to each other: a holding gate waits to be told to ask,
        // the other asks by itself on its first frame.
        LoadScene(QString("Button { id: play; name: 'Play' } Button { id: gone; name: 'Gone' } Toasts {}"
                          "GameObject { name: 'Gate'; MicrophoneGateUI { gatedButtons: [play, gone];"
                          " disableButtonsWhileRequesting: %1; requestOnStart: %2 } }")
                      .arg(holds ? "true" : "false", holds ? "false" : "true"));
        Step();
        auto& gate = Named<MicrophoneGateUI>("Gate");
        auto& play = Named<Button>("Play");
        EXPECT_EQ(DialogShown(), !holds) << "asked on the first frame by default";
        // A holding gate disables its buttons from the start, before anything was requested, and
        // not only while the dialog is up.
        EXPECT_EQ(play.IsInteractable(), !holds);
        RunFor(1);
        EXPECT_EQ(play.IsInteractable(), !holds);

        // Makes the next call the second request in both passes: the default gate has already
        // asked by itself, the holding one has not.
        if (holds) gate.RequestMicrophonePermission();
        gate.RequestMicrophonePermission();
        Step();
        ASSERT_TRUE(DialogShown());
        EXPECT_EQ(app.scenes.FindAll<PermissionPrompt>().size(), 1) << "a second request is ignored";
        EXPECT_FALSE(play.IsInteractable() && holds);
        // A gated button that is gone is skipped.
        app.scenes.Destroy(&Named("Gone"));
        Step();
        // Either answer has to free the button and end the request; only the refusal brings a
        // toast.
        Tap(holds ? "Allow" : "Deny");
        Step(2);
        EXPECT_TRUE(play.IsInteractable());
        EXPECT_EQ(ShownToasts(), holds ? QStringList() : QStringList{"Microphone is required to play"});
        EXPECT_FALSE(gate.IsRequesting());
        RunFor(2.5);
    }
}

TEST_F(MicrophonePermission, AGrantedPermissionAnswersWithoutAFrame) {
    // There is no Step between the start and the checks, so an answer that needed even one frame
    // would fail here.
    AnswerMicrophone("allow");
    quick->randomMatchEnergyCost = 0;
    quick->StartPvpMatching();
    EXPECT_TRUE(quick->IsMatching()) << "within the press itself";
    EXPECT_FALSE(DialogShown());
}

class PlayerCard : public LobbyTest {};

TEST_F(PlayerCard, ShowsNameScoreRankAndAvatar) {
    auto& card = Named<MatchUserInfoUI>("LocalCard");
    const RankProgressionConfig* ranks = quick->rankConfig;
    const Sprite fallbackAvatar = card.avatarDatabase->GetAvatarSprite("avatar_01");
    struct Case {
        QString name;
        int score;
        const RankProgressionConfig* ranks;
        QString avatarId;
        QString shownName;
        Sprite rank;
        Sprite avatar;
    };
    // The second case replaces a blank name but shows the score of -1 as it is, without a rank.
    // The third has a score that earns a rank in the first case, yet shows none without a rank
    // config, and its unknown avatar falls back to avatar_01.
    const Case cases[] = {
        {"Rex", 400, ranks, "avatar_03", "Rex", "ranks/watchdog",
         card.avatarDatabase->GetAvatarSprite("avatar_03")},
        {"  ", -1, ranks, "", "Player", "", fallbackAvatar},
        {"Rex", 400, nullptr, "no_such_avatar", "Rex", "", fallbackAvatar},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name.toStdString());
        // Hidden first, so that Show has to bring the card back itself.
        card.Hide();
        card.Show(test.name, test.score, test.ranks, test.avatarId);
        EXPECT_TRUE(card.Object().IsActive());
        EXPECT_EQ(card.nameText->Text(), test.shownName);
        EXPECT_EQ(card.scoreText->Text(), QString::number(test.score));
        EXPECT_EQ(card.rankImage->IsActive(), !test.rank.isEmpty());
        if (!test.rank.isEmpty()) {
            EXPECT_EQ(card.rankImage->GetSprite(), test.rank);
        }
        EXPECT_EQ(card.avatarImage->GetSprite(), test.avatar);
        // Two empty sprites would also compare as equal, so the expected one must exist.
        EXPECT_FALSE(test.avatar.isEmpty());
    }
}

}  // namespace
}  // namespace kestrun
