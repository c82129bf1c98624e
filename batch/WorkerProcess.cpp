#include "batch/WorkerProcess.h"

#include "batch/Worker.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

WorkerProcess::~WorkerProcess()
{
    if (m_pid > 0 && !m_ended) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    ClosePipe();
}

bool WorkerProcess::Start(const std::filesystem::path& program, const std::vector<std::string>& arguments)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return false;
    }
    std::string programText = program.string();
    std::vector<std::string> texts = arguments;
    std::vector<char*> argv{programText.data()};
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        const int null = ::open("/dev/null", O_RDWR);
        if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0) {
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
    if (child < 0) {
        ::close(ends[0]);
        return false;
    }
    m_pid = child;
    m_pipe = ends[0];
    return true;
}

void WorkerProcess::Read(WorkerState& state)
{
    if (m_pipe < 0) {
        return;
    }
    char buffer[4096];
    const ssize_t count = ::read(m_pipe, buffer, sizeof(buffer));
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
        return;
    }
    if (count <= 0) {
        ClosePipe();
        return;
    }
    m_partial.append(buffer, static_cast<std::size_t>(count));
    std::size_t start = 0;
    for (std::size_t end; (end = m_partial.find('\n', start)) != std::string::npos; start = end + 1) {
        ApplyWorkerLine(std::string_view(m_partial).substr(start, end - start), state);
    }
    m_partial.erase(0, start);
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

void WorkerProcess::ClosePipe()
{
    if (m_pipe >= 0) {
        ::close(m_pipe);
        m_pipe = -1;
    }
}

std::filesystem::path OwnProgram()
{
    std::error_code code;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", code);
    return code ? std::filesystem::path() : self;
}
