#include "support/virtual_microphone.h"

#include <csignal>

#include "support/headless.h"

namespace kestrun {
namespace {

bool ControlServer(const QStringList& arguments) {
    return ChildProcess(QStringList{"pactl"} + arguments).Succeeds();
}

}  // namespace

VirtualMicrophone::VirtualMicrophone() {
    qputenv("PULSE_SERVER", "unix:" + folder.filePath("socket").toUtf8());
    qputenv("PULSE_SOURCE", "microphone");
    // With the server gone, cubeb must not find the machine's own sound card through ALSA.
    qputenv("ALSA_CONFIG_PATH", "/dev/null");
    Start();
}

void VirtualMicrophone::Start() {
    server.emplace(QStringList{
        "env", "PULSE_RUNTIME_PATH=" + folder.path(), "DBUS_SESSION_BUS_ADDRESS=disabled:", "pulseaudio",
        "-n", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes", "--realtime=no", "-L",
        "module-native-protocol-unix auth-anonymous=1 socket=" + folder.filePath("socket")});
    if (!WaitFor([] { return ControlServer({"info"}); }))
        throw std::runtime_error("PulseAudio did not start");
    SetPlugged(true);
}

void VirtualMicrophone::Stop() {
    player.reset();
    server.reset();
}

void VirtualMicrophone::SetFrozen(bool frozen) {
    server->Signal(frozen ? SIGSTOP : SIGCONT);
}

void VirtualMicrophone::SetPlugged(bool plugged) {
    if (!plugged) {
        player.reset();
        ControlServer({"unload-module", "module-remap-source"});
        ControlServer({"unload-module", "module-null-sink"});
        return;
    }
    // Without norewinds the first samples take two seconds.
    ControlServer({"load-module", "module-null-sink", "sink_name=air", "norewinds=1"});
    ControlServer({"load-module", "module-remap-source", "master=air.monitor", "source_name=microphone"});
    player.emplace(QStringList{"pacat", "--device=air", "--format=float32le", "--channels=1",
                               "--latency-msec=10", "--rate=" + QString::number(SoundRate)});
}

void VirtualMicrophone::Play(const Sound& sound) {
    player->Write(reinterpret_cast<const char*>(sound.data()), std::ssize(sound) * qint64{sizeof(float)});
}

}  // namespace kestrun
