/*
 * Runs the game in a window on its own Xvfb display and drives it from outside: `xdotool` sends
 * pointer and keys, `import` takes the picture, and the log tells what the game has done. The
 * constructor needs the display's number before `Launch` can start the game, and the helper
 * programs are pointed at that same display. Since input gives no answer, the longer steps repeat
 * a tap or a window change until a line turns up in the current launch's log.
 */
#include "support/desktop_game.h"

#include <xcb/xcb.h>

#include <QDir>
#include <QRegularExpression>

#include <array>
#include <csignal>
#include <iostream>
#include <memory>
#include <set>

#include "support/headless.h"
#include "support/real_server.h"

namespace kestrun {
namespace {

// The first size of the window, which shows the canvas at half its size.
constexpr double CanvasScale = 0.5;

}  // namespace

DesktopGame::DesktopGame(const QStringList& options, const QStringList& environment,
                         const QByteArray& settings)
    : options(options), environment(environment) {
    // Written before the launch, so that the game finds the settings when it starts.
    if (!settings.isEmpty()) {
        QDir(folder.path()).mkpath("player");
        WriteFile(folder.filePath("player/settings.json"), settings);
    }
    const QString displayLog = folder.filePath("display.log");
    // With `-displayfd 1` Xvfb picks a free display and prints its number to standard output,
    // which goes to this log.
    display.emplace(QStringList{"Xvfb", "-displayfd", "1", "-screen", "0", "600x1000x24", "-nolisten", "tcp"},
                    displayLog);
    // The newline is part of the match, so that a half-written number is not taken: "12" is
    // refused while "123" is still being written.
    const QRegularExpression number(R"(^(\d+)\n)", QRegularExpression::MultilineOption);
    WaitFor([&] { return number.match(ReadFile(displayLog)).hasMatch(); });
    const auto found = number.match(ReadFile(displayLog));
    if (!found.hasMatch()) throw std::runtime_error("No display: " + ReadFile(displayLog).toStdString());
    displayName = ":" + found.captured(1);

    Launch();
}

void DesktopGame::Launch() {
    // The first launch logs to game.log, the second to game-2.log, so lines of an earlier run
    // never satisfy a wait in a later one.
    logFile = ++launches == 1 ? "game.log" : QString("game-%1.log").arg(launches);
    started = QDateTime::currentDateTime();
    game.emplace(QStringList{ProgramPath("kestrun"), "--data-dir", folder.filePath("player")} + options,
                 folder.filePath(logFile),
                 QStringList{"DISPLAY=" + displayName, "QT_QPA_PLATFORM=xcb"} + environment);
}

bool DesktopGame::Quit() {
    game->Signal(SIGTERM);
    return game->Succeeds();
}

void DesktopGame::Relaunch() {
    // Kills the old program, if it still runs, and waits for its end, so that two never use the
    // data folder at once.
    game.reset();
    Launch();
}

QString DesktopGame::Log() const {
    return ReadFile(folder.filePath(logFile));
}

bool DesktopGame::WaitForLine(const QString& text, int times, int timeoutSeconds) const {
    // Counts from the start of the log, so a line that came before the call counts too. To wait
    // for a new one, callers pass the count so far plus one.
    return WaitFor([&] { return Log().count(text) >= times; }, timeoutSeconds);
}

void DesktopGame::Tap(QPointF canvasPoint) const {
    // The canvas point 540, 1545 becomes 270, 773 on the screen. No offset is added, so the window
    // must sit in the screen's top left corner.
    const QPoint screen = (canvasPoint * CanvasScale).toPoint();
    Control({"mousemove", "--sync", QString::number(screen.x()), QString::number(screen.y()), "click", "1"});
}

void DesktopGame::Type(const QString& text) const {
    BindKeysFor(text);
    Control({"type", "--delay", "50", text});
}

void DesktopGame::BindKeysFor(const QString& text) const {
    const QString keymap = folder.filePath("keymap.txt");
    // `Succeeds` is called for its wait: the keymap file is complete only once `xmodmap` has
    // ended.
    ChildProcess({"xmodmap", "-pke"}, keymap, {"DISPLAY=" + displayName}).Succeeds();
    QStringList spare;
    // Matches keycodes with nothing after the equals sign, which are free to bind.
    const QRegularExpression unbound(R"(^keycode\s+(\d+) =\s*$)", QRegularExpression::MultilineOption);
    for (auto found = unbound.globalMatch(ReadFile(keymap)); found.hasNext();)
        spare << found.next().captured(1);
    QStringList bindings;
    const QList<uint> characters = text.toUcs4();
    // The set drops repeats, so a character that occurs twice in the text uses up one spare key.
    for (const uint character : std::set<uint>(characters.begin(), characters.end())) {
        // ASCII is left to the keymap as it is. Once the spare keys run out, the remaining
        // characters are left unbound.
        if (character < 0x80 || spare.isEmpty()) continue;
        // For é, 0xE9, this gives "UE9", X's way of naming a key symbol by its code point.
        const QString symbol = "U" + QString::number(character, 16).toUpper();
        bindings << "-e"
                 << "keycode " + spare.takeLast() + " = " + symbol;
    }
    if (!bindings.isEmpty()) {
        ChildProcess(QStringList{"xmodmap"} + bindings, "/dev/null", {"DISPLAY=" + displayName}).Succeeds();
    }
}

QImage DesktopGame::Grab() const {
    const QString file = folder.filePath("screen.png");
    ChildProcess({"import", "-window", "root", file}, "/dev/null", {"DISPLAY=" + displayName}).Succeeds();
    const QImage screen(file);
    // Doubles the 600 x 1000 screen to 1200 x 2000, so that a canvas point is also a pixel of the
    // picture.
    return screen.isNull() ? screen : screen.scaled(screen.size() / CanvasScale);
}

bool DesktopGame::IsWhiteAt(QPointF canvasPoint) const {
    return Grab().pixelColor(canvasPoint.toPoint()).lightness() > 245;
}

void DesktopGame::Press(const QString& key) const {
    Control({"key", key});
}

void DesktopGame::AllowAds() const {
    // The wait comes before each tap, so nothing is tapped if the line is there already, and a tap
    // made before the question was up is followed by another a second later.
    for (int tries = 0; tries < 20 && !WaitForLine("[AdMob] Mobile Ads initialized", 1, 1); ++tries)
        Tap(canvas::AllowAds);
    if (!WaitForLine("[AdMob] Banner loaded")) throw std::runtime_error("No banner after allowing ads");
}

void DesktopGame::BeginMatch(QPointF button, const QString& permissionLine) const {
    Tap(button);
    // Until the dialog has come up and taken the tap.
    for (int tries = 0; tries < 20 && !WaitForLine(permissionLine, 1, 1); ++tries)
        Tap(canvas::AllowMicrophone);
    // The loop ends on either answer to the permission, so the value after the line is checked
    // apart.
    if (!Log().contains(permissionLine + ": True")) throw std::runtime_error("No microphone for the match");
}

void DesktopGame::ReturnToLobby() const {
    // Each lobby's chat asks for its channel as it starts.
    constexpr auto LobbyLine = "[Photon] Chat subscribing: ";
    // Earlier lobbies have left the same line in this log, so only a count above this one means a
    // new lobby.
    const int before = static_cast<int>(Log().count(LobbyLine));
    // The result shows after the end of the battle's animation.
    for (int tries = 0; tries < 30 && !WaitForLine(LobbyLine, before + 1, 1); ++tries) {
        Tap(canvas::BackToLobbyButton);
    }
    if (Log().count(LobbyLine) <= before) throw std::runtime_error("Not back in the lobby");
}

bool DesktopGame::Minimise() const {
    return ShowAs(true);
}

bool DesktopGame::Restore() const {
    return ShowAs(false);
}

bool DesktopGame::ShowAs(bool minimised) const {
    const QString found = folder.filePath("windows.txt");
    // The display is the game's own, and it shows no other window.
    ChildProcess({"xdotool", "search", "--onlyvisible", "--class", "."}, found, {"DISPLAY=" + displayName})
        .Succeeds();
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(displayName.toUtf8().constData(), nullptr), &xcb_disconnect);
    // The reply is allocated by xcb and freed by the caller. It is null when the connection failed
    // too, so the one check below covers both.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
        xcb_intern_atom_reply(connection.get(), xcb_intern_atom(connection.get(), 0, 8, "WM_STATE"), nullptr),
        &free);
    if (!atom) throw std::runtime_error("No X connection to change the window with");
    const QString line = minimised ? "[App] Paused" : "[App] Resumed";
    const int before = static_cast<int>(Log().count(line));
    // A busy machine may lose the first change, so it is made again until the game follows. ICCCM's states,
    // without an icon window: the other state first, so that every try is a change.
    constexpr std::uint32_t Normal = 1, Iconic = 3;
    for (int tries = 0; tries < 5; ++tries) {
        for (const QString& window : ReadFile(found).split('\n', Qt::SkipEmptyParts)) {
            for (const std::uint32_t state :
                 minimised ? std::array{Normal, Iconic} : std::array{Iconic, Normal}) {
                // `WM_STATE` holds two 32-bit values, the state and the icon window, where 0
                // stands for none.
                const std::uint32_t value[] = {state, 0};
                xcb_change_property(connection.get(), XCB_PROP_MODE_REPLACE, window.toUInt(), atom->atom,
                                    atom->atom, 32, 2, value);
            }
        }
        // xcb keeps requests in a buffer, so without this the game might see no change during the
        // wait.
        xcb_flush(connection.get());
        // Two seconds a try, so about ten in all before this gives up and prints the window ids.
        if (WaitForLine(line, before + 1, 2)) return true;
    }
    std::cerr << "Windows to change: " << ReadFile(found).toStdString() << "\n";
    return false;
}

void DesktopGame::Control(const QStringList& arguments) const {
    ChildProcess(QStringList{"xdotool"} + arguments, "/dev/null", {"DISPLAY=" + displayName}).Succeeds();
}

}  // namespace kestrun
