// Trivane.exe: the Windows entry of the program. A GUI-subsystem program, so
// that started from Explorer it opens no console; the rest is the program
// logic that the Linux main shares.
#include "frontend/TrivaneApp.h"
#include "frontend/TrivaneDlg.h"
#include "platform/CommandLine.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

bool HasStandardHandle(DWORD which)
{
    const HANDLE handle = ::GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// A GUI program has standard streams only when its starter handed some over
// (a redirection). Missing ones are taken from the console of the process
// that started it, if that has one, so that a failure in batch mode is still
// told on the command line. No console is ever created. (Wine attaches a GUI
// program to its parent's console by itself: attaching then fails as
// "access denied", and the console is there all the same.)
void HookUpStandardStreams()
{
    const bool hasOutput = HasStandardHandle(STD_OUTPUT_HANDLE);
    const bool hasError = HasStandardHandle(STD_ERROR_HANDLE);
    if (hasOutput && hasError) {
        return;
    }
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::GetLastError() != ERROR_ACCESS_DENIED) {
        return;
    }
    const HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) {
        return;
    }
    if (!hasOutput) {
        ::SetStdHandle(STD_OUTPUT_HANDLE, console);
    }
    if (!hasError) {
        ::SetStdHandle(STD_ERROR_HANDLE, console);
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    HookUpStandardStreams();
    CTrivaneApp app;
    app.InitInstance(platform::ProgramParameters(), RunConversionDialog);
    // Windows keeps all 32 bits of the exit code: -995 arrives as -995.
    return app.ExitInstance();
}
