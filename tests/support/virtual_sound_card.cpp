#include "support/virtual_sound_card.h"

#include <QFile>

#include <cmath>
#include <numbers>

#include "support/headless.h"

namespace kestrun {

VirtualSoundCard::VirtualSoundCard() {
    server.emplace(QStringList{
        "env", "PULSE_RUNTIME_PATH=" + folder.path(), "DBUS_SESSION_BUS_ADDRESS=disabled:", "pulseaudio",
        "-n", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes", "--realtime=no", "-L",
        "module-native-protocol-unix auth-anonymous=1 socket=" + folder.filePath("socket")});
    if (!WaitFor([this] { return Control({"info"}); })) throw std::runtime_error("PulseAudio did not start");
    // Without norewinds the first samples take two seconds.
    Control({"load-module", "module-null-sink", "sink_name=air", "norewinds=1"});
    Control({"load-module", "module-remap-source", "master=air.monitor", "source_name=microphone"});
    Control({"load-module", "module-null-sink", "sink_name=speaker", "norewinds=1"});
    const QString format = "--format=float32le";
    const QString rate = "--rate=" + QString::number(SoundRate);
    player.emplace(QStringList{"pacat", "--device=air", format, "--channels=1", "--latency-msec=10", rate},
                   "/dev/null", Environment());
    recorder.emplace(
        QStringList{"parec", "--device=speaker.monitor", format, "--channels=1", "--latency-msec=10", rate},
        folder.filePath("heard.raw"), Environment());
}

QStringList VirtualSoundCard::Environment() const {
    // ALSA stays out, so that nothing reaches the machine's own sound card.
    return {"PULSE_SERVER=unix:" + folder.filePath("socket"), "PULSE_SOURCE=microphone", "PULSE_SINK=speaker",
            "ALSA_CONFIG_PATH=/dev/null"};
}

bool VirtualSoundCard::Control(const QStringList& arguments) const {
    return ChildProcess(QStringList{"pactl"} + arguments, "/dev/null", Environment()).Succeeds();
}

void VirtualSoundCard::Play(const Sound& sound) {
    player->Write(reinterpret_cast<const char*>(sound.data()), std::ssize(sound) * qint64{sizeof(float)});
}

Sound VirtualSoundCard::Heard() const {
    QFile file(folder.filePath("heard.raw"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    Sound heard(static_cast<std::size_t>(bytes.size()) / sizeof(float));
    std::memcpy(heard.data(), bytes.data(), heard.size() * sizeof(float));
    return heard;
}

double ToneAmplitude(const Sound& sound, double hertz, std::size_t start) {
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
