/*
 * Starts a program under `setpriv`, with one end of a socket pair as its standard input and a log
 * file as its output, and reaps it when the object goes. `id` ties the methods together: it is
 * positive until the child has been waited for, and `Succeeds` then sets it to zero, so that
 * `Signal` does nothing afterwards.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>
#include <vector>

namespace kestrun {

ChildProcess::ChildProcess(const QStringList& command, const QString& logFile,
                           const QStringList& environment) {
    // A program that cannot be found makes `setpriv` itself fail after the spawn, so that shows in
    // `Succeeds` and not as an exception here.
    QByteArrayList words{"setpriv", "--pdeathsig=KILL"};
    for (const QString& word : command) words << word.toLocal8Bit();
    std::vector<char*> arguments;
    for (QByteArray& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);

    QByteArrayList settings;
    for (char** entry = environ; *entry; ++entry) {
        const QByteArray setting = *entry;
        const bool isReplaced = std::ranges::any_of(environment, [&](const QString& replacement) {
            // The added "=" keeps a new `HOME` from also dropping `HOMEPAGE`.
            return setting.startsWith(replacement.section('=', 0, 0).toLocal8Bit() + "=");
        });
        if (!isReplaced) settings << setting;
    }
    for (const QString& setting : environment) settings << setting.toLocal8Bit();
    std::vector<char*> variables;
    for (QByteArray& setting : settings) variables.push_back(setting.data());
    variables.push_back(nullptr);

    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::runtime_error("No socket pair");
    input.setSocketDescriptor(ends[0]);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, qPrintable(logFile), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    const int error = posix_spawnp(&id, arguments[0], &files, nullptr, arguments.data(), variables.data());
    posix_spawn_file_actions_destroy(&files);
    // Closed here, so that the connection ends when the child's side does.
    close(ends[1]);
    if (error != 0) throw std::runtime_error("Cannot start " + command.first().toStdString());
}

ChildProcess::~ChildProcess() {
    input.abort();
    Signal(SIGKILL);
    Succeeds();
}

void ChildProcess::Signal(int signal) const {
    if (id > 0) kill(id, signal);
}

bool ChildProcess::Succeeds() {
    int status = -1;
    // The id is cleared as it is used, so a second call waits for nothing and returns false.
    if (id > 0) waitpid(std::exchange(id, 0), &status, 0);
    return status == 0;
}

}  // namespace kestrun
