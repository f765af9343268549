/*
 * Drives the loading of the Photon settings, the calls that wait for it and the disconnect of an
 * idle connection, all in a simulated game with a scripted web. The fetch is held, refused or
 * answered with chosen text, and the tests then read the settings, the connection and the log.
 * TakeLines counts the matching log lines and takes them out, so one message can be expected as 1
 * twice in a test. A Step lets pending replies and connection changes arrive, so checks come after
 * it.
 */
#include "core/realtime/photon_debug_log.h"
#include "core/realtime/photon_debug_panel.h"
#include "core/realtime/photon_pun_idle_disconnect.h"
#include "core/realtime/photon_runtime_config_loader.h"
#include "game_test.h"
#include "services/realtime/realtime_settings.h"
#include "services/rooms/game_rooms.h"

namespace kestrun {
namespace {

using RealtimeConfig = GameTest;
/// Each case is a run of its own.
class RealtimeReplies : public testing::Test, public LogCapture {};

constexpr auto Guid = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";

TEST_F(RealtimeReplies, OnlyAUsableReplyReplacesTheBuiltInSettings) {
    struct Case {
        const char* reply;
        const char* log;
        const char* realtimeId;
        const char* voiceId;
        const char* region;
    };
    const RealtimeSettings builtIn;
    const std::string guid = Guid;
    // The first reply has a blank realtime id, so the pun id is used, without its spaces. The
    // second shows that braces and capitals are accepted and kept as written, and that a bad voice
    // id costs only the voice id. In the fourth, enabled being false outweighs the id beside it.
    const Case cases[] = {
        {R"({"app_id_realtime":"","app_id_pun":"  0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0 ","fixed_region":"eu"})",
         "Photon config applied. Region=eu", Guid, api::VoiceAppId, "eu"},
        {R"({"app_id_realtime":"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}","app_id_voice":"nope"})",
         "Photon config applied. Region=home", "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}", api::VoiceAppId,
         "home"},
        {"{}", "Photon config realtime AppId invalid, using local IDs", api::RealtimeAppId, api::VoiceAppId,
         "home"},
        {R"({"enabled":false,"app_id_realtime":"0f1e2d3c4b5a69788796a5b4c3d2e1f0"})",
         "Photon config disabled or invalid, using local IDs", api::RealtimeAppId, api::VoiceAppId, "home"},
        {"  ", "Photon config empty, using local IDs", api::RealtimeAppId, api::VoiceAppId, "home"},
        {"{\"success\":", "Photon config parse failed, using local IDs. ", api::RealtimeAppId,
         api::VoiceAppId, "home"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.reply);
        // The later cases expect the built-in ids after the first two replaced them, so a new game
        // per case must start from those again.
        TestGame game;
        game.http->scripted.push_back({"", test.reply});
        PhotonRuntimeConfigLoader::Bootstrap();
        game.Step(2);
        EXPECT_EQ(TakeLines("[Photon] Loading Photon config from VPS"), 1);
        EXPECT_EQ(TakeLines(QString("[Photon] ") + test.log), 1);
        const RealtimeSettings& now = RealtimeSettings::Current();
        EXPECT_EQ(now.appIdRealtime, test.realtimeId);
        EXPECT_EQ(now.appIdVoice, test.voiceId);
        EXPECT_EQ(now.fixedRegion, test.region);
    }
}

TEST_F(RealtimeConfig, EveryWaitGoesOnOnceTheOneFetchHasEnded) {
    // A request whose address contains this text stays unanswered until Release, which keeps the
    // fetch open while the waits pile up.
    http->hold = "photon_config.php";
    PhotonRuntimeConfigLoader::Bootstrap();
    // Any behaviour can wait.
    LoadScene("GameObject { name: 'Searcher'; PhotonDebugPanel { showOnScreen: false } }");
    Behaviour& searcher = Named<PhotonDebugPanel>("Searcher");
    int ran = 0;
    bool wanted = false;
    PhotonRuntimeConfigLoader::RunAfterConfig(nullptr, [&] { ++ran; });
    PhotonRuntimeConfigLoader::RunAfterConfig(&searcher, [&] { ++ran; });
    // The condition is asked when the fetch has ended, not here. It is still false at that point,
    // so this call ends in the cancel line instead of a connection.
    PhotonRuntimeConfigLoader::ConnectUsingSettingsAfterConfig(&searcher, [&] { return wanted; });
    RunFor(1);
    EXPECT_EQ(ran, 0);

    http->Release();
    Step(2);
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(TakeLines("[Photon] Photon connect cancelled after config load"), 1);
    EXPECT_FALSE(Rooms().IsConnected());

    wanted = true;
    PhotonRuntimeConfigLoader::ConnectUsingSettingsAfterConfig(&searcher, [&] { return wanted; });
    // An empty condition does not stop the connect. The call before has already connected, so this
    // one is skipped with a line of its own.
    PhotonRuntimeConfigLoader::ConnectUsingSettingsAfterConfig(nullptr, {});
    Step(2);
    // Calls made after the fetch has ended go on with its result, without a second request.
    EXPECT_EQ(http->Count("photon_config.php"), 1);
    EXPECT_EQ(TakeLines("[Photon] Connecting to Photon with current app settings"), 1);
    EXPECT_EQ(TakeLines("[Photon] Photon connect skipped: already connected. Server=MasterServer State="), 1);
    EXPECT_TRUE(Rooms().IsConnected());
    TakeLines("[Photon]");
}

TEST_F(RealtimeConfig, AnUnansweredFetchKeepsTheBuiltInSettings) {
    http->isDown = true;
    PhotonRuntimeConfigLoader::Bootstrap();
    Step(2);
    EXPECT_EQ(TakeLines("[Photon] Photon config unavailable, using local IDs. Error=Connection refused"), 1);
    EXPECT_EQ(RealtimeSettings::Current().appIdRealtime, api::RealtimeAppId);
    TakeLines("[Photon]");
}

class IdleDisconnect : public GameTest {
protected:
    IdleDisconnect() {
        PhotonPunIdleDisconnect::Bootstrap();
        // The second call must add nothing: the idle line is later expected once for a load, and a
        // double registration would log it twice.
        PhotonPunIdleDisconnect::Bootstrap();
        Rooms().Connect({"app", "home", "1"});
        Step();
    }
};

TEST_F(IdleDisconnect, TheLobbyLetsGoOfAConnectionOutsideARoom) {
    LoadScene("", "Game");
    // An empty scene name is not taken for the lobby, so the connection stays.
    PhotonPunIdleDisconnect::DisconnectIfIdleInLobby("");
    EXPECT_TRUE(Rooms().IsConnected()) << "Only the lobby counts";

    Rooms().JoinRandomOrCreateRoom({}, {.maxPlayers = 2});
    Step();
    LoadScene("", "Sanh");
    EXPECT_TRUE(Rooms().InRoom()) << "A room is not idle";

    Rooms().LeaveRoom();
    Step();
    // Called directly, without a scene load. The name is in small letters, while the scene is
    // loaded as "Sanh", so case must not matter.
    PhotonPunIdleDisconnect::DisconnectIfIdleInLobby("sanh");
    EXPECT_EQ(TakeLines("[Photon] PUN idle in lobby, disconnecting to free CCU"), 1);
    // The line is there at once, while the disconnect itself is given 70 frames.
    Step(70);
    EXPECT_FALSE(Rooms().IsConnected());

    Rooms().Connect({"app", "home", "1"});
    Step();
    LoadScene("", "Sanh");
    EXPECT_EQ(TakeLines("[Photon] PUN idle in lobby, disconnecting to free CCU"), 1) << "Once for each load";
}

TEST_F(IdleDisconnect, ThePanelShowsTheConnection) {
    LoadScene("Label { name: 'Panel'; PhotonDebugPanel {} }");
    PhotonDebugLog::Log("Hello");
    EXPECT_EQ(PhotonDebugLog::LastMessage(), "[Photon] Hello");
    // The text is read after 0.3 seconds of running, so it need not follow a change in the same
    // frame. Outside a room, the room and the players show as a dash.
    RunFor(0.3);
    EXPECT_EQ(
        Named<Label>("Panel").Text(),
        "Photon\nConnected: True\nReady: True\nServer: MasterServer\nState: OnMasterServer\nRegion: home\n"
        "AppVersion: 1\nInRoom: False\nRoom: -\nPlayers: -\nLast: [Photon] Hello");
    TakeLines("[Photon]");
}

}  // namespace
}  // namespace kestrun
