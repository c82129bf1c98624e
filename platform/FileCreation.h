// Who wants to hear of each file this process creates, before it writes the
// file: a program running a conversion in a child process learns the names,
// so that it can remove them when the child dies with no chance to clean up.
#pragma once

#include <string_view>
#include <thread>

namespace platform {

enum class FileRole {
    Temporary,  // removed or moved into place before the operation ends
    Created,    // a file that stays, where none was before
    Replaced,   // a file that stays, in place of an earlier one
};

// Called on the thread that creates the file, after it was created under a
// name of its own and before anything is written into it (for Created and
// Replaced: before the file takes its final name).
using FileObserver = void (*)(void* user, std::u16string_view path, FileRole role);

// The observer of the files this thread creates while the object lives (one
// in the process at a time); the one before comes back after it.
class ScopedFileObserver {
public:
    ScopedFileObserver(FileObserver observer, void* user);
    ~ScopedFileObserver();
    ScopedFileObserver(const ScopedFileObserver&) = delete;
    ScopedFileObserver& operator=(const ScopedFileObserver&) = delete;

private:
    FileObserver m_previous;
    void* m_previousUser;
    std::thread::id m_previousThread;
};

// Tells the observer, if there is one.
void TellFileCreation(std::u16string_view path, FileRole role);

} // namespace platform
