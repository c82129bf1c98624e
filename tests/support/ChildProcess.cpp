/*
 * Runs a child process with its standard output and error on pipes and watches it until it ends or
 * a deadline passes. Two threads drain the pipes while the calling thread polls the child's
 * visible top-level windows every 20 ms, noting whether any showed and, when asked, posting a
 * cancel command to a dialog. A child still running at the deadline is terminated and waited for;
 * then the readers are joined and the exit code is collected.
 */
#include "ChildProcess.h"

#include "ProcessStart.h"

#include <functional>
#include <string>
#include <thread>

namespace {

struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
};

// A pipe whose write end the child inherits.
bool MakePipe(Pipe& pipe)
{
    // Both ends are made inheritable, then the read end is taken back, so the child holds only the
    // write end.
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
    // Reads until ReadFile fails or returns zero bytes, which happens once every write end is
    // closed.
    while (::ReadFile(from, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
        into.append(buffer, got);
    }
}

struct WindowSearch {
    DWORD processId;
    HWND found; // a visible top-level window of the process
    HWND dialog; // a visible dialog among them
};

BOOL CALLBACK NoteWindowOfProcess(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    // found keeps the last visible window of the process seen; #32770 is the standard Windows
    // dialog class, and finding one stops the enumeration early.
    if (owner == search->processId && ::IsWindowVisible(window)) {
        search->found = window;
        wchar_t name[16] = {};
        if (::GetClassNameW(window, name, 16) && std::wstring(name) == L"#32770") {
            search->dialog = window;
            return FALSE;
        }
    }
    return TRUE;
}

WindowSearch VisibleWindows(DWORD processId)
{
    WindowSearch search = {processId, nullptr, nullptr};
    ::EnumWindows(NoteWindowOfProcess, reinterpret_cast<LPARAM>(&search));
    return search;
}

} // namespace

// Probes with a tiny static window, destroyed at once.
bool CanMakeWindows()
{
    const HWND window =
        ::CreateWindowExW(0, L"STATIC", L"probe", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    if (!window) {
        return false;
    }
    ::DestroyWindow(window);
    return true;
}

ChildRun RunChild(const std::wstring& program, const std::wstring& commandLine, const std::wstring& workingFolder,
                  ChildStreams streams, DWORD timeoutMilliseconds, ChildDialogs dialogs)
{
    ChildRun run;
    Pipe output;
    Pipe error;
    if (!MakePipe(output) || !MakePipe(error)) {
        // When a pipe cannot be made, run comes back with started false.
        return run;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    // With ErrorOnly the child gets no standard output handle, while standard error still goes to
    // its pipe.
    startup.hStdOutput = streams == ChildStreams::OutputAndError ? output.write : nullptr;
    startup.hStdError = error.write;
    PROCESS_INFORMATION process = {};
    run.started = test_support::StartProcess(program.c_str(), commandLine, true, 0, nullptr, workingFolder.c_str(),
                                             startup, process);
    ::CloseHandle(output.write);
    ::CloseHandle(error.write);
    // The parent's write ends are closed just above, so that once the child ends, ReadFile sees
    // end of file and the reader threads finish.
    if (run.started) {
        // Readers drain both pipes so that a talkative child never blocks;
        // meanwhile the child's windows are looked for until it ends.
        std::thread outputReader(ReadAll, output.read, std::ref(run.output));
        std::thread errorReader(ReadAll, error.read, std::ref(run.error));
        // GetTickCount64 counts milliseconds, so the default 60000 gives the child one minute.
        const ULONGLONG deadline = ::GetTickCount64() + timeoutMilliseconds;
        for (;;) {
            const WindowSearch windows = VisibleWindows(process.dwProcessId);
            run.showedWindow = run.showedWindow || windows.found;
            if (windows.dialog && dialogs == ChildDialogs::Close) {
                // Posted: the dialog may be busy, and it answers when it can.
                ::PostMessageW(windows.dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                run.closedDialog = true;
            }
            // The 20 ms wait on the process is also the polling interval, so a dialog that stays
            // visible gets another cancel every 20 ms.
            if (::WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0) {
                run.endedByItself = true;
                break;
            }
            // Past the deadline the child is ended with exit code 1 and waited for, so its pipe
            // ends close and the readers can finish; endedByItself stays false.
            if (::GetTickCount64() > deadline) {
                ::TerminateProcess(process.hProcess, 1);
                ::WaitForSingleObject(process.hProcess, INFINITE);
                break;
            }
        }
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
