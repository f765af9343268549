/*
 * Runs the desktop game against a virtual sound card and measures what its speaker plays. The card
 * is built before the game, whose process needs the card's environment to find its sound server.
 */
#include "support/speaking_player.h"

namespace kestrun {

SpeakingPlayer::SpeakingPlayer(const QString& serverUrl, const QByteArray& settings)
    : game(QStringList{"--server", serverUrl}, card.Environment(), settings) {
    if (!game.WaitForLine("Kestrun is running")) throw std::runtime_error("The game did not start");
    game.AllowAds();
}

bool SpeakingPlayer::EnterVoiceBattle(const SpeakingPlayer& first, const SpeakingPlayer& second) {
    // Both start matching before either is waited for, since each needs the other as opponent.
    for (const SpeakingPlayer* player : {&first, &second})
        player->game.BeginMatch(canvas::PvpButton, "PvP microphone permission");
    return first.game.WaitForLine("Match voice enabled for room ") &&
           second.game.WaitForLine("Match voice enabled for room ");
}

double SpeakingPlayer::Hears(double hertz) const {
    const Sound heard = card.Heard();
    return ToneAmplitude(heard, hertz, heard.size() > SoundRate ? heard.size() - SoundRate : 0);
}

}  // namespace kestrun
