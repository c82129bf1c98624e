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
    if (m_pid > 0 && !m_ended) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    Close(m_pipe);
    Close(m_errors);
}

bool WorkerProcess::Start(const std::filesystem::path& program, const std::vector<std::string>& arguments)
{
    int ends[2];
    int errors[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return false;
    }
    if (::pipe2(errors, O_CLOEXEC) != 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return false;
    }
    std::string programText = program.string();
    std::vector<std::string> texts = arguments;
    std::vector<char*> argv{programText.data()};
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        // A worker never outlives the run: if trivconv itself is killed
        // outright, the worker gets SIGTERM (and removes its temporary file).
        if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent) {
            ::_exit(127);
        }
        // Only async-signal-safe calls from here on. dup2 leaves the copies
        // open across exec; the pipe is moved to its place last, so that no
        // other descriptor can land on 3 afterwards.
        const int null = ::open("/dev/null", O_RDWR);
        if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(errors[1], 1) < 0 || ::dup2(errors[1], 2) < 0) {
            ::_exit(127);
        }
        if (ends[1] == kWorkerPipe) {
            ::fcntl(kWorkerPipe, F_SETFD, 0);
        } else if (::dup2(ends[1], kWorkerPipe) < 0) {
            ::_exit(127);
        }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execv(programText.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    ::close(errors[1]);
    if (child < 0) {
        ::close(ends[0]);
        ::close(errors[0]);
        return false;
    }
    m_pid = child;
    m_pipe = ends[0];
    m_errors = errors[0];
    return true;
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
    const bool protocol = pipe == m_pipe;
    if (pipe < 0 || (!protocol && pipe != m_errors)) {
        return;
    }
    char buffer[4096];
    const ssize_t count = ::read(pipe, buffer, sizeof(buffer));
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
        return;
    }
    std::string& partial = protocol ? m_partial : m_partialError;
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
    partial.erase(0, start);
    // A worker writing an endless line must not fill the parent's memory.
    if (!protocol && partial.size() > kMaxMessageBytes) {
        KeepMessage(partial, state);
        partial.clear();
    }
}

void WorkerProcess::Drain(WorkerState& state)
{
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
    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    if (done != m_pid) {
        return false;
    }
    m_ended = true;
    if (WIFEXITED(status)) {
        m_exited = true;
        m_exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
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
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", code);
    return code ? std::filesystem::path() : self;
}
