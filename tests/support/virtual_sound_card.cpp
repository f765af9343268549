/*
 * Gives one program a private sound server with a microphone to hear and a speaker whose output is
 * recorded. `Play` feeds the microphone through pacat, while parec writes the speaker's monitor to
 * a raw file that `Heard` reads back. `ToneAmplitude` then tells how strongly a pitch is present
 * in such a recording.
 */
#include "support/virtual_sound_card.h"

#include <QFile>

#include <cmath>
#include <numbers>

#include "support/headless.h"
#include "support/pulse_audio.h"

namespace kestrun {

VirtualSoundCard::VirtualSoundCard() {
    server.emplace(PulseAudioCommand(folder));
    if (!WaitFor([this] { return Control({"info"}); })) throw std::runtime_error("PulseAudio did not start");
    for (const QStringList& module : MicrophoneModules()) Control(module);
    // A second sink, apart from "air", keeps what the program plays out of its own microphone.
    Control({"load-module", "module-null-sink", "sink_name=speaker", "norewinds=1"});
    player.emplace(SampleStreamCommand("pacat", "air"), "/dev/null", Environment());
    recorder.emplace(SampleStreamCommand("parec", "speaker.monitor"), folder.filePath("heard.raw"),
                     Environment());
}

// Handed to each child rather than set for this process, so that several cards can exist side by
// side.
QStringList VirtualSoundCard::Environment() const {
    // ALSA stays out, so that nothing reaches the machine's own sound card.
    return {"PULSE_SERVER=unix:" + folder.filePath("socket"), "PULSE_SOURCE=microphone", "PULSE_SINK=speaker",
            "ALSA_CONFIG_PATH=/dev/null"};
}

bool VirtualSoundCard::Control(const QStringList& arguments) const {
    return ChildProcess(QStringList{"pactl"} + arguments, "/dev/null", Environment()).Succeeds();
}

void VirtualSoundCard::Play(const Sound& sound) {
    PlayInto(*player, sound);
}

Sound VirtualSoundCard::Heard() const {
    QFile file(folder.filePath("heard.raw"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    // The recorder may still be writing, so the division drops a sample that is only partly there:
    // 4098 bytes give 1024 samples.
    Sound heard(static_cast<std::size_t>(bytes.size()) / sizeof(float));
    std::memcpy(heard.data(), bytes.data(), heard.size() * sizeof(float));
    return heard;
}

// Correlates the sound with a cosine and a sine of that pitch and joins both sums, so the tone's
// phase does not matter. Over whole periods a sine of amplitude 0.5 gives about 0.5, since each
// product averages half the amplitude and the factor 2 makes up for it.
double ToneAmplitude(const Sound& sound, double hertz, std::size_t start) {
    // Also covers an empty sound, for which the division below would be by zero.
    if (start >= sound.size()) return 0;
    double real = 0;
    double imaginary = 0;
    const double step = 2 * std::numbers::pi * hertz / SoundRate;
    for (std::size_t i = start; i < sound.size(); ++i) {
        real += sound[i] * std::cos(step * static_cast<double>(i));
        imaginary += sound[i] * std::sin(step * static_cast<double>(i));
    }
    return 2 * std::hypot(real, imaginary) / static_cast<double>(sound.size() - start);
}

}  // namespace kestrun
