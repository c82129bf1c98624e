// A worker as seen from the parent: the child process and the read end of
// its pipe.
#pragma once

#include "batch/WorkerProtocol.h"

#include <filesystem>
#include <string>
#include <vector>

class WorkerProcess {
public:
    WorkerProcess() = default;
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;
    // Kills and waits for a child still running.
    ~WorkerProcess();

    // Starts `program` with the arguments, its pipe on descriptor 3 and its
    // standard streams on /dev/null (the converter's console lines would
    // break the progress line). False when no child could be started.
    bool Start(const std::filesystem::path& program, const std::vector<std::string>& arguments);

    // The pipe's read end, or -1 once it reached its end.
    int Pipe() const { return m_pipe; }

    // Reads what the pipe holds now and folds its whole lines into `state`.
    void Read(WorkerState& state);

    void Signal(int signal);

    // Whether the child has ended (without waiting); then how.
    bool Reap();
    bool Exited() const { return m_exited; }
    int ExitStatus() const { return m_exitStatus; }
    int TermSignal() const { return m_termSignal; }

private:
    void ClosePipe();

    int m_pid = -1;
    int m_pipe = -1;
    std::string m_partial;
    bool m_ended = false;
    bool m_exited = false;
    int m_exitStatus = 0;
    int m_termSignal = 0;
};

// This program's own file, for starting it again as a worker.
std::filesystem::path OwnProgram();
