#include "platform/PendingTemporaries.h"

#include "platform/win/Windows.h"

#include <mutex>
#include <string>

namespace platform {

namespace {

constexpr int kSlots = 64;

// The console handler runs on a thread of its own, so a lock is enough here;
// it is never held while calling into the console.
std::mutex g_slotsMutex;
std::wstring g_paths[kSlots];
bool g_used[kSlots] = {};

std::once_flag g_installed;

BOOL WINAPI RemoveTemporaries(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
        const std::lock_guard lock(g_slotsMutex);
        for (int i = 0; i < kSlots; ++i) {
            // The writer's handle shares deletion: the name goes now, the
            // file when the process ends.
            if (g_used[i]) {
                ::DeleteFileW(g_paths[i].c_str());
            }
        }
        break;
    }
    default:
        break;
    }
    return FALSE;
}

} // namespace

int RememberTemporary(const wchar_t* path)
{
    if (!path) {
        return -1;
    }
    std::call_once(g_installed, [] { ::SetConsoleCtrlHandler(RemoveTemporaries, TRUE); });
    const std::lock_guard lock(g_slotsMutex);
    for (int i = 0; i < kSlots; ++i) {
        if (!g_used[i]) {
            g_paths[i] = path;
            g_used[i] = true;
            return i;
        }
    }
    return -1;
}

void ForgetTemporary(int slot)
{
    if (slot < 0 || slot >= kSlots) {
        return;
    }
    const std::lock_guard lock(g_slotsMutex);
    g_used[slot] = false;
    g_paths[slot].clear();
}

} // namespace platform
