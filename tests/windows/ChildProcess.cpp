/*
 * Runs a child with its standard error, and optionally its output, on pipes, and collects what it
 * writes. It also watches whether the child shows a visible window before it ends or is killed at
 * the timeout. RunChild makes the pipes with MakePipe and drains them with ReadAll on two threads.
 * Meanwhile it polls HasVisibleWindow, which walks the top-level windows through
 * NoteWindowOfProcess.
 */
#include "ChildProcess.h"

#include <functional>
#include <thread>

namespace {

struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
};

// A pipe whose write end the child inherits.
bool MakePipe(Pipe& pipe)
{
    // Only the write end is left inheritable; the parent keeps the read end to itself.
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    if (!::CreatePipe(&pipe.read, &pipe.write, &inherit, 0)) {
        return false;
    }
    ::SetHandleInformation(pipe.read, HANDLE_FLAG_INHERIT, 0);
    return true;
}

void ReadAll(HANDLE from, std::string& into)
{
    char buffer[4096];
    DWORD got = 0;
    // ReadFile fails or returns 0 bytes once every write handle is closed, which ends the loop.
    while (::ReadFile(from, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
        into.append(buffer, got);
    }
}

struct WindowSearch {
    DWORD processId;
    bool found;
};

BOOL CALLBACK NoteWindowOfProcess(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && ::IsWindowVisible(window)) {
        search->found = true;
        // Returning FALSE stops EnumWindows at the first visible window.
        return FALSE;
    }
    return TRUE;
}

bool HasVisibleWindow(DWORD processId)
{
    WindowSearch search = {processId, false};
    ::EnumWindows(NoteWindowOfProcess, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace

ChildRun RunChild(const std::wstring& program, const std::wstring& commandLine, const std::wstring& workingFolder,
                  ChildStreams streams, DWORD timeoutMilliseconds)
{
    ChildRun run;
    Pipe output;
    Pipe error;
    if (!MakePipe(output) || !MakePipe(error)) {
        return run;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    // With ErrorOnly the child gets no standard output handle.
    startup.hStdOutput = streams == ChildStreams::OutputAndError ? output.write : nullptr;
    startup.hStdError = error.write;
    PROCESS_INFORMATION process = {};
    std::wstring line = commandLine; // CreateProcessW may write into it
    run.started = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                   workingFolder.c_str(), &startup, &process) != FALSE;
    ::CloseHandle(output.write);
    ::CloseHandle(error.write);
    // The parent closed its write ends above. Once the child ends, no writer is left, the readers
    // see the end of the pipe, and the joins return.
    if (run.started) {
        // Readers drain both pipes so that a talkative child never blocks;
        // meanwhile the child's windows are looked for until it ends.
        std::thread outputReader(ReadAll, output.read, std::ref(run.output));
        std::thread errorReader(ReadAll, error.read, std::ref(run.error));
        // The deadline is in milliseconds on the system tick count.
        const ULONGLONG deadline = ::GetTickCount64() + timeoutMilliseconds;
        for (;;) {
            // Once a window has been seen, the flag stays set.
            run.showedWindow = run.showedWindow || HasVisibleWindow(process.dwProcessId);
            if (::WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0) {
                run.endedByItself = true;
                break;
            }
            // Past the deadline the child is terminated with code 1, and endedByItself stays
            // false.
            if (::GetTickCount64() > deadline) {
                ::TerminateProcess(process.hProcess, 1);
                ::WaitForSingleObject(process.hProcess, INFINITE);
                break;
            }
        }
        // The joins come after the child has ended, so output and error are complete.
        outputReader.join();
        errorReader.join();
        ::GetExitCodeProcess(process.hProcess, &run.exitCode);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    ::CloseHandle(output.read);
    ::CloseHandle(error.read);
    return run;
}
