#include "platform/PendingTemporaries.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kSlots = 64;
constexpr std::size_t kNameBytes = 64;

// A slot is written only while it is Filling and read by the handler only
// after it took it from Live, so the handler never sees a half-written name
// and a slot it reads is not refilled under it.
enum SlotState : int { kFree, kFilling, kLive, kRemoving };

struct Slot {
    std::atomic<int> state{kFree};
    int folder = -1;
    char name[kNameBytes] = {};
};

Slot g_slots[kSlots];

constexpr int kSignals[] = {SIGTERM, SIGINT};

std::mutex g_installMutex;
int g_live = 0;                   // remembered files, under g_installMutex
bool g_installed[std::size(kSignals)] = {};

void RemoveTemporaries(int signal)
{
    for (Slot& slot : g_slots) {
        int expected = kLive;
        if (slot.state.compare_exchange_strong(expected, kRemoving, std::memory_order_acquire)) {
            ::unlinkat(slot.folder, slot.name, 0);
        }
    }
    // Die as the signal would have made us die.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
}

bool IsOurs(const struct sigaction& action)
{
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == RemoveTemporaries;
}

// Installs the handler where the disposition is the default one.
void Install()
{
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction current {};
        if (::sigaction(kSignals[i], nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
            current.sa_handler != SIG_DFL) {
            continue;
        }
        struct sigaction handler {};
        handler.sa_handler = RemoveTemporaries;
        sigemptyset(&handler.sa_mask);
        for (int other : kSignals) {
            sigaddset(&handler.sa_mask, other);
        }
        g_installed[i] = ::sigaction(kSignals[i], &handler, nullptr) == 0;
    }
}

// Puts back the default disposition, unless someone has changed it since.
void Uninstall()
{
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        if (!g_installed[i]) {
            continue;
        }
        g_installed[i] = false;
        struct sigaction current {};
        if (::sigaction(kSignals[i], nullptr, &current) == 0 && IsOurs(current)) {
            struct sigaction standard {};
            standard.sa_handler = SIG_DFL;
            sigemptyset(&standard.sa_mask);
            ::sigaction(kSignals[i], &standard, nullptr);
        }
    }
}

} // namespace

int RememberTemporary(int folder, const char* name)
{
    if (std::strlen(name) >= kNameBytes) {
        return -1;
    }
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (g_slots[i].state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) {
            {
                const std::lock_guard lock(g_installMutex);
                if (g_live++ == 0) {
                    Install();
                }
            }
            g_slots[i].folder = folder;
            std::strcpy(g_slots[i].name, name);
            g_slots[i].state.store(kLive, std::memory_order_release);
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
    int expected = kLive;
    g_slots[slot].state.compare_exchange_strong(expected, kFree, std::memory_order_release);
    const std::lock_guard lock(g_installMutex);
    if (--g_live == 0) {
        Uninstall();
    }
}

} // namespace platform
