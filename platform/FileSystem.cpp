#include "platform/FileSystem.h"

#include "platform/FileSystemNative.h"
#include "platform/NativePath.h"

#include <cstdio>

#if !defined(_WIN32)
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

// Windows: platform/win/FileSystem.cpp.
#if !defined(_WIN32)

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
    const int flags = ::fcntl(fd, F_GETFL);
    std::FILE* file = nullptr;
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || !(file = ::fdopen(fd, "rb"))) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

bool FileExists(std::u16string_view path)
{
    const std::optional<std::string> native = ToNativePath(path);
    struct stat st {};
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
    return nativeFrom && nativeTo && std::rename(nativeFrom->c_str(), nativeTo->c_str()) == 0;
}

detail::Creation detail::CreateNewFile(std::u16string_view path)
{
    const std::optional<std::string> native = ToNativePath(path);
    if (!native) {
        return Creation::Failed;
    }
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
    if (::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(st.st_size);
}

bool SyncFile(std::FILE* file)
{
    return file && std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
}

#endif

namespace {

// `path` with "~n" before its extension ("a.bmp" -> "a~1.bmp"); n = 0 gives
// the path itself.
std::u16string SiblingName(std::u16string_view path, int n)
{
    if (n == 0) {
        return std::u16string(path);
    }
    const std::size_t slash = path.find_last_of(u"/\\");
    std::size_t dot = path.find_last_of(u'.');
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash)) {
        dot = path.size();
    }
    const std::string digits = std::to_string(n);
    std::u16string name(path.substr(0, dot));
    name += u'~';
    name.append(digits.begin(), digits.end());
    name += path.substr(dot);
    return name;
}

constexpr int kMaxSiblings = 10000;

} // namespace

std::u16string CreateUniqueFile(std::u16string_view path, bool suffixed)
{
    for (int n = suffixed ? 1 : 0; n < kMaxSiblings; ++n) {
        std::u16string candidate = SiblingName(path, n);
        const detail::Creation creation = detail::CreateNewFile(candidate);
        if (creation == detail::Creation::Created) {
            return candidate;
        }
        if (creation == detail::Creation::Failed) {
            return {};
        }
    }
    return {};
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(std::u16string_view path, std::uint64_t maxBytes)
{
    std::FILE* file = OpenRegularFile(path);
    if (!file) {
        return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> result;
    const auto size = FileSize(file);
    if (size && *size <= maxBytes) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(*size));
        if (bytes.empty() || std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size()) {
            result = std::move(bytes);
        }
    }
    std::fclose(file);
    return result;
}

bool WriteWholeFile(std::u16string_view path, const void* data, std::size_t size)
{
    std::FILE* file = OpenFile(path, "wb");
    if (!file) {
        return false;
    }
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

} // namespace platform
