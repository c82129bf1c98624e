#include "platform/FileCreation.h"

#include <atomic>
#include <thread>

namespace platform {

namespace {

// Only the thread that set the observer tells it: files another thread of the
// host writes meanwhile are not the observer's. An atomic id rather than a
// thread_local, which the leak checker cannot follow in a library loaded at
// run time.
std::atomic<std::thread::id> g_observingThread{};
FileObserver g_observer = nullptr;
void* g_observerUser = nullptr;

} // namespace

ScopedFileObserver::ScopedFileObserver(FileObserver observer, void* user)
    : m_previous(g_observer), m_previousUser(g_observerUser), m_previousThread(g_observingThread.load())
{
    g_observer = observer;
    g_observerUser = user;
    g_observingThread = std::this_thread::get_id();
}

ScopedFileObserver::~ScopedFileObserver()
{
    g_observingThread = m_previousThread;
    g_observer = m_previous;
    g_observerUser = m_previousUser;
}

void TellFileCreation(std::u16string_view path, FileRole role)
{
    if (g_observingThread.load() == std::this_thread::get_id() && g_observer != nullptr) {
        g_observer(g_observerUser, path, role);
    }
}

} // namespace platform
