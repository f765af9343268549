#pragma once

#include "core/player/match_player_data.h"
#include "engine/application.h"
#include "engine/ui/button.h"

namespace kestrun {

/// Sends the player from the button that it sits on straight into a battle against a fixed bot.
class BotBattleButton : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    FIELD(QString, botName)
    FIELD(QString, avatarId)
    FIELD(int, strength, BotOpponentProfile::DefaultStrength)

protected:
    void OnEnable() override {
        ListenWhileEnabled(&Object(), &Button::Clicked, &BotBattleButton::StartBattle);
    }

private:
    void StartBattle() {
        const BotOpponentProfile bot({}, botName, MatchPlayerData::PlayerScore(), avatarId, strength);
        MatchPlayerData::SaveBotOpponent(&bot);
        App().scenes.Load("Game");
    }
};

}  // namespace kestrun
