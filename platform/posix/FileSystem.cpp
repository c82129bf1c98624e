/*
 * Carries out the portable file operations on POSIX, first turning each UTF-16 path into native
 * bytes; a path that does not convert makes the operation fail. Reading a regular file checks the
 * type by name before opening and again on the open descriptor, then hands that descriptor to
 * BlockingStream. Exclusive creation tells a name already taken apart from other failures.
 */
#include "platform/FileSystem.h"

#include "platform/FileSystemNative.h"
#include "platform/NativePath.h"
#include "platform/posix/Descriptors.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::FILE* OpenFile(std::u16string_view path, const char* mode)
{
    const std::optional<std::string> native = ToNativePath(path);
    if (!native || !mode) {
        return nullptr;
    }
    return std::fopen(native->c_str(), mode);
}

std::FILE* OpenRegularFile(std::u16string_view path, bool* notRegular)
{
    const std::optional<std::string> native = ToNativePath(path);
    return OpenRegularNativeFile(native ? std::string_view(*native) : std::string_view(), notRegular);
}

std::FILE* OpenRegularNativeFile(std::string_view nativePath, bool* notRegular)
{
    if (notRegular) {
        *notRegular = false;
    }
    // A failed conversion arrives here as empty; an embedded NUL would cut the path short at
    // c_str.
    if (nativePath.empty() || nativePath.find('\0') != std::string_view::npos) {
        return nullptr;
    }
    const std::string native(nativePath);
    // Not even opened when it is plainly something else; non-blocking so that
    // a FIFO put in its place since then does not hold the open either.
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0) {
        return nullptr;
    }
    bool regular = S_ISREG(st.st_mode);
    int fd = -1;
    if (regular) {
        fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            return nullptr;
        }
        // Checked again on the descriptor, because the name may have been swapped for something
        // else between stat and open.
        regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    }
    if (!regular) {
        if (fd >= 0) {
            ::close(fd);
        }
        if (notRegular) {
            *notRegular = true;
        }
        return nullptr;
    }
    return posix::BlockingStream(fd, "rb");
}

bool FileExists(std::u16string_view path)
{
    const std::optional<std::string> native = ToNativePath(path);
    struct stat st {};
    // stat follows links, so a dangling link counts as absent.
    return native && ::stat(native->c_str(), &st) == 0;
}

bool RemoveFile(std::u16string_view path)
{
    const std::optional<std::string> native = ToNativePath(path);
    return native && std::remove(native->c_str()) == 0;
}

bool ReplaceFile(std::u16string_view from, std::u16string_view to)
{
    const std::optional<std::string> nativeFrom = ToNativePath(from);
    const std::optional<std::string> nativeTo = ToNativePath(to);
    // rename puts `from` over an existing `to` in one step.
    return nativeFrom && nativeTo && std::rename(nativeFrom->c_str(), nativeTo->c_str()) == 0;
}

detail::Creation detail::CreateNewFile(std::u16string_view path)
{
    const std::optional<std::string> native = ToNativePath(path);
    if (!native) {
        return Creation::Failed;
    }
    // With O_EXCL the open fails with EEXIST when the name exists, even as a dangling link; the
    // new file is left empty.
    const int fd = ::open(native->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::close(fd);
        return Creation::Created;
    }
    return errno == EEXIST ? Creation::Taken : Creation::Failed;
}

std::optional<std::uint64_t> FileSize(std::FILE* file)
{
    if (!file) {
        return std::nullopt;
    }
    struct stat st {};
    // Pipes and devices have no size to give.
    if (::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(st.st_size);
}

bool SyncFile(std::FILE* file)
{
    // fflush moves stdio's buffer into the kernel first; fsync then pushes it to the disk.
    return file && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
}

} // namespace platform
