// CreateProcessW for the tests' child processes on Windows. Wine now and then
// fails to start a process at all; that says nothing of the program, so the
// start is tried again before it counts as a failure.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

namespace test_support {

// The arguments as CreateProcessW takes them; the command line is copied for
// each attempt, since CreateProcessW may write into it.
bool StartProcess(const wchar_t* program, const std::wstring& commandLine, bool inheritHandles, DWORD flags,
                  void* environment, const wchar_t* workingFolder, STARTUPINFOW& startup,
                  PROCESS_INFORMATION& process);

} // namespace test_support
