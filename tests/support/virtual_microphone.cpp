#include "support/virtual_microphone.h"

#include <sys/prctl.h>

#include <csignal>

#include "support/headless.h"

namespace kestrun {
namespace {

bool ControlServer(const QStringList& arguments) {
    QProcess pactl;
    pactl.start("pactl", arguments);
    return pactl.waitForFinished() && pactl.exitCode() == 0;
}

}  // namespace

VirtualMicrophone::VirtualMicrophone() {
    qputenv("PULSE_SERVER", "unix:" + folder.filePath("socket").toUtf8());
    qputenv("PULSE_SOURCE", "microphone");
    // With the server gone, cubeb must not find the machine's own sound card through ALSA.
    qputenv("ALSA_CONFIG_PATH", "/dev/null");

    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PULSE_RUNTIME_PATH", folder.path());
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    server.setProcessEnvironment(environment);
    for (QProcess* process : {&server, &player}) {
        // They end with this process, even when it crashes.
        process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    }
    Start();
}

void VirtualMicrophone::Start() {
    server.start("pulseaudio",
                 {"-n", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes", "--realtime=no",
                  "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + folder.filePath("socket")});
    if (!WaitFor([] { return ControlServer({"info"}); })) {
        throw std::runtime_error("PulseAudio did not start: " + server.readAllStandardError().toStdString());
    }
    SetPlugged(true);
}

void VirtualMicrophone::Stop() {
    StopPlayer();
    server.kill();
    server.waitForFinished();
}

void VirtualMicrophone::StopPlayer() {
    player.kill();
    player.waitForFinished();
}

void VirtualMicrophone::SetFrozen(bool frozen) {
    if (server.processId() > 0) kill(static_cast<pid_t>(server.processId()), frozen ? SIGSTOP : SIGCONT);
}

void VirtualMicrophone::SetPlugged(bool plugged) {
    if (!plugged) {
        StopPlayer();
        ControlServer({"unload-module", "module-remap-source"});
        ControlServer({"unload-module", "module-null-sink"});
        return;
    }
    // Without norewinds the first samples take two seconds.
    ControlServer({"load-module", "module-null-sink", "sink_name=air", "norewinds=1"});
    ControlServer({"load-module", "module-remap-source", "master=air.monitor", "source_name=microphone"});
    player.start("pacat", {"--device=air", "--format=float32le", "--channels=1", "--latency-msec=10",
                           "--rate=" + QString::number(SoundRate)});
    player.waitForStarted();
}

void VirtualMicrophone::Play(const Sound& sound) {
    player.write(reinterpret_cast<const char*>(sound.data()), std::ssize(sound) * qint64{sizeof(float)});
}

}  // namespace kestrun
