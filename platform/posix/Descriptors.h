// File descriptors as the POSIX files share them.
#pragma once

#include <cstdio>

namespace platform::posix {

// The stream over `fd`, which was opened O_NONBLOCK so that the open itself
// could not wait (a FIFO): blocking comes back for its reads and writes.
// Closes fd and answers null when it cannot.
std::FILE* BlockingStream(int fd, const char* mode);

} // namespace platform::posix
