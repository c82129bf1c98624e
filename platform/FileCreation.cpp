#include "platform/FileCreation.h"

namespace platform {

namespace {

FileObserver g_observer = nullptr;
void* g_observerUser = nullptr;

} // namespace

ScopedFileObserver::ScopedFileObserver(FileObserver observer, void* user)
    : m_previous(g_observer), m_previousUser(g_observerUser)
{
    g_observer = observer;
    g_observerUser = user;
}

ScopedFileObserver::~ScopedFileObserver()
{
    g_observer = m_previous;
    g_observerUser = m_previousUser;
}

void TellFileCreation(std::u16string_view path, FileRole role)
{
    if (g_observer != nullptr) {
        g_observer(g_observerUser, path, role);
    }
}

} // namespace platform
