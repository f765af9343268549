#pragma once

#include <QStringList>
#include <QTemporaryDir>

#include <vector>

#include "support/child_process.h"
#include "support/sounds.h"

namespace kestrun {

/// A PulseAudio server of its own, which listens on the socket in `folder` and keeps nothing elsewhere.
QStringList PulseAudioCommand(const QTemporaryDir& folder);
/// The pactl arguments that give a server the sink "air" and the source "microphone", which hears it.
std::vector<QStringList> MicrophoneModules();
/// `program` (pacat or parec) streaming mono samples at `SoundRate` to or from `device`.
QStringList SampleStreamCommand(const QString& program, const QString& device);
/// Queues the sound behind what the player is still playing.
void PlayInto(ChildProcess& player, const Sound& sound);

}  // namespace kestrun
