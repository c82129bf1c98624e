/*
 * Forks the program onto a new pseudo-terminal that serves as all its standard streams, collects
 * everything read from the master side until that side closes, then reaps the child; exitStatus
 * stays -1 if forkpty fails or the child does not exit normally.
 */
#include "TerminalRun.h"

#include "ProgramRun.h"

#include <cerrno>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

TerminalOutput RunOnTerminal(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                             const std::filesystem::path& workingFolder)
{
    const ArgumentVector argv(program, arguments);
    const std::string folder = workingFolder.string();

    TerminalOutput output;
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0) {
        return output;
    }
    if (child == 0) {
        // No translation of "\n" into "\r\n": the test reads the bytes as written.
        termios settings{};
        if (::tcgetattr(STDOUT_FILENO, &settings) == 0) {
            settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
            ::tcsetattr(STDOUT_FILENO, TCSANOW, &settings);
        }
        // Exit code 126 (the folder cannot be entered) and 127 (the program cannot be run) come
        // back as exitStatus like any other.
        if (::chdir(folder.c_str()) != 0) {
            ::_exit(126);
        }
        ::execv(argv.Program(), argv.Get());
        ::_exit(127);
    }
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(master, buffer, sizeof(buffer));
        if (count > 0) {
            output.text.append(buffer, static_cast<std::size_t>(count));
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EIO once the child and its streams are gone
        }
    }
    ::close(master);
    int status = 0;
    // The child is reaped only after reading ends, so the whole of its output has been collected
    // by then.
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        output.exitStatus = WEXITSTATUS(status);
    }
    return output;
}
