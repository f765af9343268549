#pragma once

#include <QObject>

#include "engine/application.h"

namespace kestrun {

/// The run's notices of a changed name or avatar, raised once the change is stored.
class ProfileEvents : public QObject {
    Q_OBJECT

public:
    static ProfileEvents& Instance() { return App().State<ProfileEvents>(); }

signals:
    /// The new name as it is shown: masked.
    void PlayerNameChanged(const QString& playerName);
    void AvatarChanged(const QString& avatarId);
};

}  // namespace kestrun
