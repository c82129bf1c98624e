/*
 * Turns a descriptor opened non-blocking into a blocking stdio stream; on any failure it closes
 * the descriptor and answers null.
 */
#include "platform/posix/Descriptors.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform::posix {

std::FILE* BlockingStream(int fd, const char* mode)
{
    const int flags = ::fcntl(fd, F_GETFL);
    std::FILE* file = nullptr;
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || !(file = ::fdopen(fd, mode))) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

} // namespace platform::posix
