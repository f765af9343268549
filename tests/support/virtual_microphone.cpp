/*
 * Keeps a PulseAudio server and a pacat player as child processes and points this process's
 * environment at them. Sound given to `Play` goes through the player into the sink "air", whose
 * monitor feeds the microphone. `Play` needs the device plugged in, since the player exists only
 * then.
 */
#include "support/virtual_microphone.h"

#include <csignal>

#include "support/headless.h"
#include "support/pulse_audio.h"

namespace kestrun {
namespace {

bool ControlServer(const QStringList& arguments) {
    return ChildProcess(QStringList{"pactl"} + arguments).Succeeds();
}

}  // namespace

VirtualMicrophone::VirtualMicrophone() {
    // Set before `Start`, because the pactl and pacat children find the server through the
    // inherited environment.
    qputenv("PULSE_SERVER", "unix:" + folder.filePath("socket").toUtf8());
    qputenv("PULSE_SOURCE", "microphone");
    // With the server gone, cubeb must not find the machine's own sound card through ALSA.
    qputenv("ALSA_CONFIG_PATH", "/dev/null");
    Start();
}

void VirtualMicrophone::Start() {
    server.emplace(PulseAudioCommand(folder));
    // pactl fails until the server answers, so it is simply tried again.
    if (!WaitFor([] { return ControlServer({"info"}); }))
        throw std::runtime_error("PulseAudio did not start");
    SetPlugged(true);
}

void VirtualMicrophone::Stop() {
    player.reset();
    server.reset();
}

void VirtualMicrophone::SetFrozen(bool frozen) {
    // SIGSTOP halts the process without its help, and SIGCONT lets it go on where it was.
    server->Signal(frozen ? SIGSTOP : SIGCONT);
}

void VirtualMicrophone::SetPlugged(bool plugged) {
    if (!plugged) {
        player.reset();
        // The source goes before the sink, as it is built on that sink's monitor.
        ControlServer({"unload-module", "module-remap-source"});
        ControlServer({"unload-module", "module-null-sink"});
        return;
    }
    for (const QStringList& module : MicrophoneModules()) ControlServer(module);
    player.emplace(SampleStreamCommand("pacat", "air"));
}

void VirtualMicrophone::Play(const Sound& sound) {
    PlayInto(*player, sound);
}

}  // namespace kestrun
