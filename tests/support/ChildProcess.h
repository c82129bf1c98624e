// Starts a program with a raw command line, as CreateProcessW hands it over,
// and collects what a parent can see of it: the 32-bit exit code, its
// standard output and error, and whether it opened a window meanwhile.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

struct ChildRun {
    bool started = false;
    bool endedByItself = false; // false: still running at the deadline, then ended by force
    DWORD exitCode = 0;
    std::string output; // standard output
    std::string error;  // standard error
    bool showedWindow = false; // a visible top-level window of the child existed at some point
    bool closedDialog = false; // a dialog of the child was closed as by its Close button
};

// Which standard streams the child gets: both on pipes, or only standard
// error (it then has no standard output of its own).
enum class ChildStreams { OutputAndError, ErrorOnly };

// What the parent does when the child shows a dialog: leave it, or press its
// Close button (a cancel command) as a user would.
enum class ChildDialogs { Leave, Close };

// The command line goes to the child exactly as given, program name included;
// the child inherits this process's environment and starts in workingFolder.
ChildRun RunChild(const std::wstring& program, const std::wstring& commandLine, const std::wstring& workingFolder,
                  ChildStreams streams = ChildStreams::OutputAndError, DWORD timeoutMilliseconds = 60000,
                  ChildDialogs dialogs = ChildDialogs::Leave);

// Whether this session can make windows at all: under Wine without a display
// it cannot, so no child's window could be seen either.
bool CanMakeWindows();
