// The console handler runs on a thread of its own and only ever passes the
// event on.
#include "platform/PendingTemporariesNative.h"

#include "platform/win/Windows.h"

#include <mutex>

namespace platform::detail {

namespace {

std::once_flag g_installed;

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The writer's handle shares deletion: the name goes now, the file
        // when the process ends.
        RemovePendingTemporaries();
        break;
    default:
        break;
    }
    return FALSE;
}

} // namespace

// Stays installed: it does nothing while no file is remembered.
void WatchInterruptions()
{
    std::call_once(g_installed, [] { ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE); });
}

void UnwatchInterruptions()
{
}

} // namespace platform::detail
