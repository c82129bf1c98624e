#include "platform/PendingTemporaries.h"

#include "platform/PendingTemporariesNative.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace platform {

namespace {

constexpr int kSlots = 64;

// A slot is written only while it is Filling and read by the handler only
// after it took it from Live, so the handler never sees a half-written slot
// and a slot it reads is not refilled under it. No lock: a signal handler
// may run in the middle of any of this on the same thread.
enum SlotState : int { kFree, kFilling, kLive, kRemoving };

struct Slot {
    std::atomic<int> state{kFree};
    const detail::ReplaceSite* site = nullptr;
    const char* name = nullptr;
};

Slot g_slots[kSlots];

std::mutex g_watchMutex;
int g_live = 0; // remembered files, under g_watchMutex

} // namespace

int RememberTemporary(const detail::ReplaceSite& site, const char* name)
{
    for (Slot& slot : g_slots) {
        int expected = kFree;
        if (slot.state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) {
            {
                const std::lock_guard lock(g_watchMutex);
                if (g_live++ == 0) {
                    detail::WatchInterruptions();
                }
            }
            slot.site = &site;
            slot.name = name;
            slot.state.store(kLive, std::memory_order_release);
            return static_cast<int>(&slot - g_slots);
        }
    }
    return -1;
}

void ForgetTemporary(int slot)
{
    if (slot < 0 || slot >= kSlots) {
        return;
    }
    // A handler on a thread of its own (Windows) may be removing the file
    // right now; it finishes with the slot first.
    int expected = kLive;
    while (!g_slots[slot].state.compare_exchange_weak(expected, kFree, std::memory_order_release)) {
        if (expected != kLive && expected != kRemoving) {
            break;
        }
        expected = kLive;
        std::this_thread::yield();
    }
    const std::lock_guard lock(g_watchMutex);
    if (--g_live == 0) {
        detail::UnwatchInterruptions();
    }
}

void detail::RemovePendingTemporaries()
{
    for (Slot& slot : g_slots) {
        int expected = kLive;
        if (slot.state.compare_exchange_strong(expected, kRemoving, std::memory_order_acquire)) {
            RemoveTemporary(*slot.site, slot.name);
            slot.state.store(kLive, std::memory_order_release);
        }
    }
}

} // namespace platform
