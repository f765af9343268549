#pragma once

#include "engine/single_instance.h"

namespace kestrun {

/// Holds the game at 60 frames a second, also after the system has changed the rate behind its back.
class GameFrameRateManager : public Behaviour, public SingleInstance<GameFrameRateManager> {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr auto ObjectName = "Game Frame Rate Manager";

    static GameFrameRateManager& EnsureInstance();

protected:
    void Awake() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool isPaused) override;

private:
    static void ApplyFrameRate();
};

}  // namespace kestrun
