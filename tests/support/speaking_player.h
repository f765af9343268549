#pragma once

#include "support/desktop_game.h"
#include "support/virtual_sound_card.h"

namespace kestrun {

/// The program kestrun on a sound card of its own, whose speaker's sound is recorded.
class SpeakingPlayer {
public:
    /// Starts it in its lobby, with ads allowed; throws when that fails.
    SpeakingPlayer(const QString& serverUrl, const QByteArray& settings = {});

    /// Both into a quick match, where they find each other, and on until voice is on.
    static bool EnterVoiceBattle(const SpeakingPlayer& first, const SpeakingPlayer& second);
    /// The pitch's strength in the last second that the speaker played.
    double Hears(double hertz) const;

    VirtualSoundCard card;
    DesktopGame game;
};

}  // namespace kestrun
