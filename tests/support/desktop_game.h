#pragma once

#include <QDateTime>
#include <QImage>
#include <QPointF>
#include <QTemporaryDir>

#include <optional>

#include "support/child_process.h"

namespace kestrun {

/// The middles of buttons and fields on the 1080 x 1920 canvas.
namespace canvas {
constexpr QPointF PvpButton{540, 1545};
constexpr QPointF FriendButton{540, 1770};
constexpr QPointF AllowMicrophone{540, 1215};
constexpr QPointF CreateRoomButton{540, 960};
constexpr QPointF JoinRoomButton{540, 1240};
constexpr QPointF RoomNumberField{540, 890};
constexpr QPointF EnterRoomButton{540, 1160};
constexpr QPointF BackToLobbyButton{540, 1456};
constexpr QPointF OpenChatButton{960, 745};
constexpr QPointF CloseChatButton{968, 146};
constexpr QPointF ChatInputField{450, 1658};
constexpr QPointF AllowAds{540, 1290};
constexpr QPointF LobbyAvatar{99, 267};
constexpr QPointF LeaderboardButton{104, 420};
constexpr QPointF ProfilePencil{910, 585};
constexpr QPointF ProfileAvatar{260, 660};
constexpr QPointF CloseProfileButton{968, 424};
constexpr QPointF NameField{540, 805};
// Left of the centred name, and left of the first cell's check mark: both white only in their popup.
constexpr QPointF NameFieldMargin{140, 805};
constexpr QPointF FirstCheckMark{277, 564};
constexpr QPointF NameConfirm{540, 1145};
constexpr QPointF SixthAvatar{435, 859};
constexpr QPointF AvatarConfirm{540, 1335};
// Beside the texts, to see what is up: the first message's white card in the chat popup, the
// leaderboard's yellow row of the player, and the coloured edges of buttons.
constexpr QPointF FirstChatMessage{800, 590};
constexpr QPointF OwnLeaderboardRow{140, 1544};
constexpr QPointF AllowAdsEdge{230, 1290};
constexpr QPointF CloseProfileEdge{940, 464};
constexpr QPointF BackToLobbyEdge{240, 1490};
}  // namespace canvas

/// The program kestrun as a player sees it: in a real window on an X display of its own, with its own
/// data folder, tapped with a real pointer. It hears nothing unless a sound server is given.
class DesktopGame {
public:
    /// Throws when the display does not come up. `settings` is the player's settings file to start with.
    explicit DesktopGame(const QStringList& options, const QStringList& environment = {},
                         const QByteArray& settings = {});

    /// The whole log so far.
    QString Log() const;
    /// Waits until the log has had `text` this many times, in all; false when that took too long.
    bool WaitForLine(const QString& text, int times = 1, int timeoutSeconds = 60) const;
    /// A click on a point of the 1080 x 1920 canvas.
    void Tap(QPointF canvasPoint) const;
    /// What the screen shows, at the canvas's scale; null when it cannot be read.
    QImage Grab() const;
    /// Whether the screen is white at a canvas point, as a card or a field is once it is up.
    bool IsWhiteAt(QPointF canvasPoint) const;
    /// Keys, as typed on a keyboard.
    void Type(const QString& text) const;
    /// One key by its X name, such as "Return".
    void Press(const QString& key) const;

    /// Allows ads on the first run, whose question covers the lobby until then; throws when that fails.
    void AllowAds() const;
    /// Taps a way into a match, and allows the microphone, which the first match asks for.
    void BeginMatch(QPointF button, const QString& permissionLine) const;
    /// From the result back into a new lobby.
    void ReturnToLobby() const;
    /// What a window manager does to a window that is minimised, until the game has stopped its frames;
    /// false when it has not.
    bool Minimise() const;
    /// What a window manager does to bring it back, until the game runs its frames again.
    bool Restore() const;
    void Signal(int signal) const { game->Signal(signal); }
    pid_t Id() const { return game->Id(); }
    bool Succeeds() { return game->Succeeds(); }
    /// Ends the program as SIGTERM does; false unless it ended cleanly.
    bool Quit();
    /// The program again, on the same display and data folder, with a log of its own.
    void Relaunch();

    QTemporaryDir folder;
    /// Just before the program was last started.
    QDateTime started;

private:
    bool ShowAs(bool minimised) const;
    void Control(const QStringList& arguments) const;
    void Launch();
    /// xdotool binds a spare key to each character that the keymap lacks and unbinds it right after; a busy
    /// game that reads the keymap only then takes that key for nothing. So such keys stay bound.
    void BindKeysFor(const QString& text) const;

    QStringList options;
    QStringList environment;
    QString logFile = "game.log";
    int launches = 0;
    std::optional<ChildProcess> display;
    QString displayName;
    std::optional<ChildProcess> game;
};

}  // namespace kestrun
