#pragma once

#include <functional>

#include "app/startup.h"
#include "battle/game_battle_manager.h"
#include "engine/ui/picture.h"
#include "game_test.h"

namespace kestrun {

/// The real scene "Game" and the moments of a battle that tests run to.
class BattleScene : public GameTest {
protected:
    BattleScene() { StartGame(app); }

    /// After a load of "Game" has been asked for: takes the scene, and lets `beforeFirstFrame` tune it.
    void TakeScene(const std::function<void()>& beforeFirstFrame) {
        Step();
        battle = &Named<GameBattleManager>("Battle");
        beforeFirstFrame();
        Step();
    }

    double RunToFight() {
        return RunUntil([this] { return Named("Timer").IsActive(); }).value();
    }
    double RunToEnd() {
        return RunUntil([this] { return !Named("Timer").IsActive(); }).value();
    }
    double RunToResult() {
        return RunUntil([this] { return Named("ResultPopup").IsActive(); }).value();
    }
    float Bar() { return Named<Picture>("Bar").FillAmount(); }

    GameBattleManager* battle = nullptr;
};

}  // namespace kestrun
