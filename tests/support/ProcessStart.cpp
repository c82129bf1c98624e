/*
 * Calls CreateProcessW up to three times, sleeping 500 ms before each retry, and reports whether
 * any attempt started the process; startup and process are shared across the attempts.
 */
#include "ProcessStart.h"

namespace test_support {

bool StartProcess(const wchar_t* program, const std::wstring& commandLine, bool inheritHandles, DWORD flags,
                  void* environment, const wchar_t* workingFolder, STARTUPINFOW& startup,
                  PROCESS_INFORMATION& process)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) {
            ::Sleep(500);
        }
        std::wstring line = commandLine;
        if (::CreateProcessW(program, line.data(), nullptr, nullptr, inheritHandles ? TRUE : FALSE, flags, environment,
                             workingFolder, &startup, &process)) {
            return true;
        }
    }
    return false;
}

} // namespace test_support
