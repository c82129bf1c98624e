// SIGTERM and SIGINT remove the files, then end the process as the signal
// would have.
#include "platform/PendingTemporariesNative.h"

#include <csignal>
#include <iterator>
#include <pthread.h>

namespace platform::detail {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

bool g_installed[std::size(kSignals)] = {};

void OnSignal(int signal)
{
    RemovePendingTemporaries();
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
    return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == OnSignal;
}

} // namespace

// Installs the handler where the disposition is the default one.
void WatchInterruptions()
{
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction current {};
        if (::sigaction(kSignals[i], nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
            current.sa_handler != SIG_DFL) {
            continue;
        }
        struct sigaction handler {};
        handler.sa_handler = OnSignal;
        sigemptyset(&handler.sa_mask);
        for (int other : kSignals) {
            sigaddset(&handler.sa_mask, other);
        }
        g_installed[i] = ::sigaction(kSignals[i], &handler, nullptr) == 0;
    }
}

// Puts back the default disposition, unless someone has changed it since.
void UnwatchInterruptions()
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

} // namespace platform::detail
