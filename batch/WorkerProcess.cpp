/*
 * Starts the worker as a child of this program and collects what it writes. Start makes three
 * close-on-exec pipes: the protocol on descriptor 3, standard output and error together, and one
 * that carries exec's errno back. It then forks and execs. The caller polls the descriptors from
 * OpenPipes, passes each ready one to Read and checks Reap, then calls Drain once the child has
 * ended to take what is left.
 */
#include "batch/WorkerProcess.h"

#include "batch/Worker.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

WorkerProcess::~WorkerProcess()
{
    // A child already reaped is not waited for again, and one never started still has m_pid -1.
    if (m_pid > 0 && !m_ended) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    Close(m_pipe);
    Close(m_errors);
}

namespace {

void CloseBoth(int ends[2])
{
    ::close(ends[0]);
    ::close(ends[1]);
}

// What the child wrote before exec failed: its errno, or 0 when exec closed
// the pipe.
int ExecError(int pipe)
{
    // Reading 0 bytes means exec succeeded and the close-on-exec end was closed. A read shorter
    // than a whole int also counts as success.
    int error = 0;
    ssize_t count;
    while ((count = ::read(pipe, &error, sizeof(error))) < 0 && errno == EINTR) {
    }
    return count == sizeof(error) ? error : 0;
}

} // namespace

int WorkerProcess::Start(const std::filesystem::path& program, const std::vector<std::string>& arguments)
{
    int ends[2];
    int errors[2];
    int exec[2];  // the child's errno when it could not become the worker
    // O_CLOEXEC keeps these ends out of the worker except where dup2 copies them.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return errno;
    }
    if (::pipe2(errors, O_CLOEXEC) != 0) {
        const int error = errno;
        CloseBoth(ends);
        return error;
    }
    if (::pipe2(exec, O_CLOEXEC) != 0) {
        const int error = errno;
        CloseBoth(ends);
        CloseBoth(errors);
        return error;
    }
    std::string programText = program.string();
    // The texts are copied because execv wants char*. The argument vector is built before fork, so
    // the child makes no allocation.
    std::vector<std::string> texts = arguments;
    std::vector<char*> argv{programText.data()};
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    // Kept so that the child can tell whether the parent died before PR_SET_PDEATHSIG took effect,
    // in which case getppid differs.
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        const auto fail = [&exec]() {
            const int error = errno;
            [[maybe_unused]] const ssize_t ignored = ::write(exec[1], &error, sizeof(error));
            ::_exit(127);
        };
        // A worker never outlives the run: if trivconv itself is killed
        // outright, the worker gets SIGTERM (and removes its temporary file).
        if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent) {
            ::_exit(127);
        }
        // dup2 leaves the copies open across exec; the pipe is moved to its
        // place last, so that no other descriptor can land on 3 afterwards.
        const int null = ::open("/dev/null", O_RDWR);
        // Standard output and error both go to the messages pipe, and standard input reads
        // nothing.
        if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(errors[1], 1) < 0 || ::dup2(errors[1], 2) < 0) {
            fail();
        }
        // When the pipe already sits on 3, dup2 would change nothing and leave close-on-exec set,
        // so the flag is cleared directly.
        if (ends[1] == kWorkerPipe) {
            ::fcntl(kWorkerPipe, F_SETFD, 0);
        } else if (::dup2(ends[1], kWorkerPipe) < 0) {
            fail();
        }
        sigset_t none;
        // The signal mask is inherited across fork and exec, so it is emptied for the worker.
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execv(programText.c_str(), argv.data());
        fail();
    }
    // Saved before the closes can change errno. It is used only when fork failed.
    const int forkError = errno;
    ::close(ends[1]);
    ::close(errors[1]);
    ::close(exec[1]);
    // Blocks until the child either execs, which closes its end, or writes its errno. The parent's
    // write end is closed just above, without which this read would never see the end of the pipe.
    const int execError = child < 0 ? forkError : ExecError(exec[0]);
    ::close(exec[0]);
    if (execError != 0) {
        // A child that failed is waited for here, so that it leaves no zombie.
        if (child > 0) {
            int status = 0;
            ::waitpid(child, &status, 0);
        }
        ::close(ends[0]);
        ::close(errors[0]);
        return execError;
    }
    m_pid = child;
    m_pipe = ends[0];
    m_errors = errors[0];
    return 0;
}

bool IsShortOfResources(int error)
{
    return error == EMFILE || error == ENFILE || error == EAGAIN || error == ENOMEM;
}

std::vector<int> WorkerProcess::OpenPipes() const
{
    std::vector<int> pipes;
    for (const int pipe : {m_pipe, m_errors}) {
        if (pipe >= 0) {
            pipes.push_back(pipe);
        }
    }
    return pipes;
}

void WorkerProcess::Read(int pipe, WorkerState& state)
{
    // A descriptor that is neither of the two open pipes is ignored.
    const bool protocol = pipe == m_pipe;
    if (pipe < 0 || (!protocol && pipe != m_errors)) {
        return;
    }
    char buffer[4096];
    const ssize_t count = ::read(pipe, buffer, sizeof(buffer));
    // An interrupted read, or one with nothing ready, leaves the pipe open for the next call.
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
        return;
    }
    std::string& partial = protocol ? m_partial : m_partialError;
    // End of file or an error closes that pipe. An unfinished protocol line is dropped, while an
    // unfinished message line is kept.
    if (count <= 0) {
        if (!protocol && !partial.empty()) {
            KeepMessage(partial, state);  // a last line without its end
        }
        partial.clear();
        Close(protocol ? m_pipe : m_errors);
        return;
    }
    partial.append(buffer, static_cast<std::size_t>(count));
    std::size_t start = 0;
    for (std::size_t end; (end = partial.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string_view line = std::string_view(partial).substr(start, end - start);
        if (protocol) {
            ApplyWorkerLine(line, state);
        } else {
            KeepMessage(line, state);
        }
    }
    // Only the unfinished tail is kept for the next read.
    partial.erase(0, start);
    // A worker writing an endless line must not fill the parent's memory.
    if (!protocol && partial.size() > kMaxMessageBytes) {
        KeepMessage(partial, state);
        partial.clear();
    }
}

void WorkerProcess::Drain(WorkerState& state)
{
    // Read blocks here, so Drain belongs after the child has ended. Each loop stops once Read
    // closes its pipe at end of file.
    while (m_pipe >= 0) {
        Read(m_pipe, state);
    }
    while (m_errors >= 0) {
        Read(m_errors, state);
    }
}

void WorkerProcess::Signal(int signal)
{
    if (m_pid > 0 && !m_ended) {
        ::kill(m_pid, signal);
    }
}

bool WorkerProcess::Reap()
{
    if (m_ended) {
        return true;
    }
    if (m_pid <= 0) {
        m_ended = true;
        return true;
    }
    int status = 0;
    // WNOHANG returns 0 while the child runs and -1 on error, and both give false.
    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    if (done != m_pid) {
        return false;
    }
    m_ended = true;
    if (WIFEXITED(status)) {
        m_exited = true;
        m_exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        // A status that is neither an exit nor a signal leaves both values at zero.
        m_termSignal = WTERMSIG(status);
    }
    return true;
}

void WorkerProcess::Close(int& pipe)
{
    if (pipe >= 0) {
        ::close(pipe);
        pipe = -1;
    }
}

std::filesystem::path OwnProgram()
{
    std::error_code code;
    // Reads the Linux /proc link. The path is empty when the link cannot be read.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", code);
    return code ? std::filesystem::path() : self;
}
