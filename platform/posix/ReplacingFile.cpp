#include "platform/ReplacingFile.h"

#include "platform/FileCreation.h"
#include "platform/NativePath.h"
#include "platform/PendingTemporaries.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// As the kernel allows before it gives up with ELOOP.
constexpr int kMaxLinkHops = 40;

// The file that `path` leads to: the end of its chain of symbolic links (which
// need not exist), or the path itself when it is not a link. Nothing for a
// loop of links or a link that cannot be read.
std::optional<std::string> FollowLinks(std::string path)
{
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return path;
        }
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
            return std::nullopt;
        }
        std::string next(target, static_cast<std::size_t>(length));
        const std::size_t slash = path.find_last_of('/');
        if (next.front() != '/' && slash != std::string::npos) {
            next.insert(0, path, 0, slash + 1);
        }
        path = std::move(next);
    }
    return std::nullopt;
}

std::uint64_t RandomBits()
{
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) == sizeof bits) {
        return bits;
    }
    // Without the system's random source: time, process and a counter, mixed.
    static std::atomic<std::uint64_t> counter{0};
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    bits = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
           (static_cast<std::uint64_t>(::getpid()) << 40) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    bits ^= bits >> 31;
    bits *= 0xBF58476D1CE4E5B9ull;
    return bits ^ (bits >> 29);
}

// Short, so that it fits wherever the destination's own name fits.
std::string TemporaryName()
{
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
    std::uint64_t bits = RandomBits();
    std::string name = ".~trv";
    for (int i = 0; i < 10; ++i, bits >>= 5) {
        name += kDigits[bits & 31];
    }
    return name + ".tmp";
}

} // namespace

struct ReplacingFile::Native {
    std::FILE* file = nullptr;
    int folder = -1;       // where the destination is; -1 when writing directly
    std::string leaf;      // the destination's name in it
    std::string temporary; // the file written, in the same folder
    std::string target;    // the destination's path, links followed
    std::string folderPath;
    bool replaces = false; // the destination exists
    int slot = -1;

    void DropTemporary()
    {
        if (!temporary.empty()) {
            ::unlinkat(folder, temporary.c_str(), 0);
        }
        ForgetTemporary(slot);
        slot = -1;
        temporary.clear();
    }

    void CloseFolder()
    {
        if (folder >= 0) {
            ::close(folder);
            folder = -1;
        }
    }

    // Writes into an existing device or FIFO as it is. A FIFO without a
    // reader fails at once instead of waiting for one.
    bool OpenDirectly(const std::string& path)
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || !(file = ::fdopen(fd, "wb"))) {
            ::close(fd);
            return false;
        }
        return true;
    }

    // Creates the temporary file exclusively, under a name of its own, so
    // that concurrent writers of one destination never share one.
    bool OpenTemporary(mode_t mode, bool keepMode)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            temporary = TemporaryName();
            // Watched before it exists, so no moment leaves it unwatched.
            slot = RememberTemporary(folder, temporary.c_str());
            const int fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd < 0) {
                const int error = errno;
                ForgetTemporary(slot);
                slot = -1;
                temporary.clear();
                if (error == EEXIST) {
                    continue;
                }
                return false;
            }
            // Exactly the earlier file's bits, which the umask would have cut.
            if (keepMode) {
                ::fchmod(fd, mode);
            }
            if (!(file = ::fdopen(fd, "wb"))) {
                ::close(fd);
                DropTemporary();
                return false;
            }
            TellFileCreation(FromNativePath(folderPath + "/" + temporary), FileRole::Temporary);
            return true;
        }
        return false;
    }

    bool Open(std::u16string_view destination)
    {
        const auto path = ToNativePath(destination);
        const auto target = path ? FollowLinks(*path) : std::nullopt;
        if (!target) {
            return false;
        }
        this->target = *target;
        const std::size_t slash = target->find_last_of('/');
        folderPath = slash == std::string::npos ? "." : slash == 0 ? "/" : target->substr(0, slash);
        leaf = slash == std::string::npos ? *target : target->substr(slash + 1);
        if (leaf.empty()) {
            return false;
        }
        struct stat st {};
        const bool exists = ::stat(target->c_str(), &st) == 0;
        if ((!exists && errno != ENOENT) || (exists && S_ISDIR(st.st_mode))) {
            return false;
        }
        if (exists && !S_ISREG(st.st_mode)) {
            return OpenDirectly(*target);
        }
        replaces = exists;
        folder = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0) {
            return false;
        }
        if (!(exists ? OpenTemporary(st.st_mode & 07777, true) : OpenTemporary(0666, false))) {
            CloseFolder();
            return false;
        }
        return true;
    }
};

ReplacingFile::ReplacingFile(std::u16string_view destination) : m_native(std::make_unique<Native>())
{
    m_native->Open(destination);
}

ReplacingFile::~ReplacingFile()
{
    Discard();
}

std::FILE* ReplacingFile::Get() const
{
    return m_native->file;
}

void ReplacingFile::Discard()
{
    Native& n = *m_native;
    if (n.file) {
        std::fclose(n.file);
        n.file = nullptr;
    }
    n.DropTemporary();
    n.CloseFolder();
}

bool ReplacingFile::Commit(Sync sync)
{
    Native& n = *m_native;
    if (!n.file) {
        return false;
    }
    bool ok = std::fflush(n.file) == 0 && !std::ferror(n.file);
    if (ok && sync == Sync::Yes && !n.temporary.empty()) {
        ok = ::fsync(::fileno(n.file)) == 0;
    }
    ok = std::fclose(n.file) == 0 && ok;
    n.file = nullptr;
    if (!n.temporary.empty() && ok) {
        TellFileCreation(FromNativePath(n.target), n.replaces ? FileRole::Replaced : FileRole::Created);
        ok = ::renameat(n.folder, n.temporary.c_str(), n.folder, n.leaf.c_str()) == 0;
        if (ok) {
            n.temporary.clear();
        }
    }
    Discard();
    return ok;
}

} // namespace platform
