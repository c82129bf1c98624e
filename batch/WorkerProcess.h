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

    // Starts `program` with the arguments, its pipe on descriptor 3, its
    // standard output and error on a second pipe (the converter's messages
    // and console lines, kept for the report rather than let through the
    // progress line) and its standard input on /dev/null. 0, or the errno
    // of what kept the child from starting as the program.
    int Start(const std::filesystem::path& program, const std::vector<std::string>& arguments);

    // The read ends still open (the pipe, the messages).
    std::vector<int> OpenPipes() const;

    // Reads what one of them holds now: the pipe's whole lines are folded
    // into `state`, the other's lines kept in its messages.
    void Read(int pipe, WorkerState& state);

    // Reads both to their ends (once the child has ended).
    void Drain(WorkerState& state);

    void Signal(int signal);

    // Whether the child has ended (without waiting); then how.
    bool Reap();
    bool Exited() const { return m_exited; }
    int ExitStatus() const { return m_exitStatus; }
    int TermSignal() const { return m_termSignal; }

private:
    void Close(int& pipe);

    int m_pid = -1;
    int m_pipe = -1;
    int m_errors = -1;
    std::string m_partial;
    std::string m_partialError;
    bool m_ended = false;
    bool m_exited = false;
    int m_exitStatus = 0;
    int m_termSignal = 0;
};

// Whether a start failed for want of descriptors, processes or memory,
// which workers that end give back.
bool IsShortOfResources(int error);

// This program's own file, for starting it again as a worker.
std::filesystem::path OwnProgram();
