/*
 * Drives the avatar picker of the lobby profile through clicks and direct calls, then looks at
 * what a choice reaches: the stored player data, the lobby and profile pictures, the server's row
 * for the player and the properties in a room. A pick is provisional until it is confirmed, so the
 * tests read the checked items and the confirm button between the two steps. The saved avatar id
 * is the shared state that each opening starts from. Two tests load the scene themselves, because
 * the avatar database has to be replaced before the first Step.
 */
#include <QFile>

#include "community/profile/profile_events.h"
#include "community/profile/profile_fixture.h"
#include "services/rooms/game_rooms.h"

namespace kestrun {
namespace {

class AvatarSelection : public ProfileTest {
protected:
    AvatarSelection() {
        QObject::connect(&ProfileEvents::Instance(), &ProfileEvents::AvatarChanged,
                         [this](const QString& avatarId) { announced << avatarId; });
    }
    // Indexes count from zero while the ids count from one, so Pick(2) clicks avatar_03.
    void Pick(int index) { avatars->Items().at(index)->Object().Clicked({}); }
    bool ConfirmShown() { return IsShown("AvatarConfirm"); }
    // Collects every item with an active check, not the first one found, so comparing it with a
    // one-element list also proves that no second item is checked.
    QStringList Checked() {
        QStringList checked;
        for (const auto& item : avatars->Items()) {
            if (item->check->IsActive()) checked << item->AvatarId();
        }
        return checked;
    }

    QStringList announced;
};

TEST_F(AvatarSelection, TheConfirmShowsOnlyForAnotherAvatar) {
    MatchPlayerData::SavePlayerAvatarId("avatar_03");
    Enter();
    avatars->OpenPopup();
    ASSERT_EQ(avatars->Items().size(), 12);
    EXPECT_EQ(Checked(), QStringList{"avatar_03"});
    EXPECT_FALSE(ConfirmShown());
    // Index 2 is avatar_03, the saved one, so there is nothing to confirm. Index 6 below is
    // avatar_07 and differs; going back to index 2 hides the button again.
    Pick(2);
    EXPECT_FALSE(ConfirmShown());
    Pick(6);
    EXPECT_TRUE(ConfirmShown());
    EXPECT_EQ(Checked(), QStringList{"avatar_07"});
    Pick(2);
    EXPECT_FALSE(ConfirmShown());

    // Not confirmed, so forgotten; the grid is the same one.
    Pick(6);
    // A rebuilt grid would have twelve items as well, so the first item itself is kept for
    // comparison.
    const auto first = avatars->Items().front();
    Tap("AvatarPopupClose");
    avatars->OpenPopup();
    EXPECT_EQ(avatars->Items().size(), 12);
    EXPECT_EQ(avatars->Items().front(), first);
    EXPECT_EQ(Checked(), QStringList{"avatar_03"});
    EXPECT_FALSE(ConfirmShown());
}

TEST_F(AvatarSelection, ConfirmingStoresTellsTheLobbyAndTheServer) {
    Enter();
    profile->OpenSelfProfile();
    Step(2);
    Tap("ProfileAvatar");
    Pick(4);
    Tap("AvatarConfirm");
    EXPECT_EQ(MatchPlayerData::PlayerAvatarId(), "avatar_05");
    EXPECT_EQ(announced, QStringList{"avatar_05"});
    EXPECT_FALSE(IsShown("AvatarPopup"));
    EXPECT_EQ(Named("LobbyAvatar").FindInChildren<Picture>()->GetSprite(), "avatars/avatar_05");
    EXPECT_EQ(Named("ProfileAvatar").FindInChildren<Picture>()->GetSprite(), "avatars/avatar_05");
    EXPECT_FALSE(Rooms().IsConnected()) << "outside a room nothing is sent to one";

    // The statistics carry it to the server, where the others read it.
    Step(2);
    const auto row = http->server.players.Find(MatchPlayerData::PlayerUid().toStdString());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->avatar_id, "avatar_05");

    // With the popup left open, the state after a confirm can be read: avatar_09 is now the stored
    // one, so it stays checked and the confirm button goes.
    avatars->closePopupOnConfirm = false;
    avatars->OpenPopup();
    Pick(8);
    avatars->ConfirmAvatar();
    EXPECT_TRUE(IsShown("AvatarPopup"));
    EXPECT_EQ(Checked(), QStringList{"avatar_09"});
    EXPECT_FALSE(ConfirmShown());
    avatars->ConfirmAvatar();
    EXPECT_EQ(announced, (QStringList{"avatar_05", "avatar_09"})) << "an unchanged avatar is no change";
}

TEST_F(AvatarSelection, InARoomThePlayersPropertiesAreReplaced) {
    Enter();
    Rooms().Connect({"app", "home", "1"});
    Step();
    Rooms().JoinRandomOrCreateRoom({}, {.maxPlayers = 2});
    Step(2);
    ASSERT_TRUE(Rooms().CurrentRoom());
    avatars->OpenPopup();
    Pick(10);
    avatars->ConfirmAvatar();
    Step(2);
    const Room& room = *Rooms().CurrentRoom();
    // The projection compares each player's actorNumber with the local one. The assertion after it
    // stops the test before a missing player is dereferenced.
    const auto local = std::ranges::find(room.players, room.localActorNumber, &RoomPlayer::actorNumber);
    ASSERT_NE(local, room.players.end());
    // The whole set is compared, so a change of avatar that dropped another property would fail
    // here.
    EXPECT_EQ(local->properties, MatchPlayerData::CreateLocalPlayerProperties());
    EXPECT_EQ(*local->properties.FindString("avatarId"), "avatar_11");
}

TEST_F(AvatarSelection, AFirstRunStoresTheDatabasesDefaultAndAnUnknownIdShowsItsFallback) {
    QFile file(folder.filePath("avatars.json"));
    file.open(QIODevice::WriteOnly);
    file.write(R"([{"avatarId":"avatar_07","avatarImage":"avatars/avatar_07"},{"avatarId":"avatar_02"}])");
    file.close();
    AvatarDatabase database;
    database.Load(file.fileName());

    ASSERT_FALSE(app.settings.HasKey(MatchPlayerData::PlayerAvatarIdKey));
    // Enter would run two steps with the scene's own database before it could be replaced.
    LoadScene("PlayerCard { id: card } LobbyProfile { card: card }");
    avatars = &Named<AvatarSelectionUI>("LobbyProfile");
    avatars->avatarDatabase = &database;
    Step();
    // The default is the first entry of the file, not the lowest id: avatar_07 is listed before
    // avatar_02.
    EXPECT_EQ(MatchPlayerData::PlayerAvatarId(), "avatar_07");
    EXPECT_EQ(Named("LobbyAvatar").FindInChildren<Picture>()->GetSprite(), "avatars/avatar_07");

    MatchPlayerData::SavePlayerAvatarId("avatar_99");
    avatars->OpenPopup();
    // avatar_99 is not in the database, so the fallback avatar_07 is checked. It also counts as
    // the current choice, which is why Pick(0) hides the confirm button below.
    EXPECT_EQ(Checked(), QStringList{"avatar_07"});
    Pick(1);
    EXPECT_TRUE(ConfirmShown()) << "an avatar without a picture can be chosen";
    EXPECT_FALSE(avatars->Items().at(1)->avatarImage->isEnabled());
    Pick(0);
    EXPECT_FALSE(ConfirmShown());
}

TEST_F(AvatarSelection, WithoutADatabaseThePickerOpensEmptyAndSaysSoOnce) {
    LoadScene("PlayerCard { id: card } LobbyProfile { card: card }");
    avatars = &Named<AvatarSelectionUI>("LobbyProfile");
    avatars->avatarDatabase = nullptr;
    Step();
    avatars->OpenPopup();
    avatars->OpenPopup();
    // Counted over both openings, so the second one must stay silent.
    EXPECT_EQ(TakeWarnings("AvatarSelectionUI needs Avatar Database and Avatar Item Prefab."), 1);
    EXPECT_TRUE(avatars->Items().empty());
    EXPECT_TRUE(IsShown("AvatarPopup"));
}

}  // namespace
}  // namespace kestrun
