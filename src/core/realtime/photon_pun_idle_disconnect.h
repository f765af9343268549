#pragma once

#include <QObject>

#include "engine/application.h"

namespace kestrun {

/// A player who sits in the lobby outside any room does not hold one of the server's connections.
class PhotonPunIdleDisconnect : public QObject {
    Q_OBJECT

public:
    static constexpr auto DefaultLobbySceneName = "Sanh";

    /// From now on every load of the lobby is checked.
    static void Bootstrap();

    /// Checks now; `sceneName` is what counts as the lobby from here on.
    static void DisconnectIfIdleInLobby(const QString& sceneName = DefaultLobbySceneName);
    static void RequestDisconnectOnNextLobby(const QString& sceneName) { DisconnectIfIdleInLobby(sceneName); }

    static PhotonPunIdleDisconnect& Notices() { return App().State<PhotonPunIdleDisconnect>(); }

signals:
    /// Just before the idle connection is closed: match voice stops first.
    void IdleDisconnecting();

private:
    bool IsLobbyScene(const QString& sceneName) const;
    void TryDisconnectIfIdle(const QString& sceneName) const;

    QString lobbySceneName = DefaultLobbySceneName;
};

}  // namespace kestrun
