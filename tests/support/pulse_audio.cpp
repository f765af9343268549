/*
 * Builds the command lines with which the audio helpers run a PulseAudio server, give it a virtual
 * microphone and stream raw samples, and feeds sound to a running player. Whatever is played into
 * the sink "air" comes out of its monitor, which the remapped source "microphone" offers as an
 * input.
 */
#include "support/pulse_audio.h"

namespace kestrun {

QStringList PulseAudioCommand(const QTemporaryDir& folder) {
    return {"env",
            "PULSE_RUNTIME_PATH=" + folder.path(),
            "DBUS_SESSION_BUS_ADDRESS=disabled:",
            "pulseaudio",
            "-n",
            "--exit-idle-time=-1",
            "--use-pid-file=no",
            "--disable-shm=yes",
            "--realtime=no",
            "-L",
            "module-native-protocol-unix auth-anonymous=1 socket=" + folder.filePath("socket")};
}

// Order matters: the remapped source names air.monitor as its master, which exists only once the
// null sink is loaded.
std::vector<QStringList> MicrophoneModules() {
    // Without norewinds the first samples take two seconds.
    return {{"load-module", "module-null-sink", "sink_name=air", "norewinds=1"},
            {"load-module", "module-remap-source", "master=air.monitor", "source_name=microphone"}};
}

QStringList SampleStreamCommand(const QString& program, const QString& device) {
    return {program,        "--device=" + device, "--format=float32le",
            "--channels=1", "--latency-msec=10",  "--rate=" + QString::number(SoundRate)};
}

void PlayInto(ChildProcess& player, const Sound& sound) {
    // The player takes bytes, so one second of 44100 floats is 176400 bytes.
    player.Write(reinterpret_cast<const char*>(sound.data()), std::ssize(sound) * qint64{sizeof(float)});
}

}  // namespace kestrun
