// The temporary file is created and moved through a handle on the folder, so
// that the folder stays the one the destination's links led to.
#include "platform/ReplacingFileNative.h"

#include "platform/NativePath.h"
#include "platform/posix/Descriptors.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::detail {

struct ReplaceSite {
    int folder = -1;
    std::string folderPath;
    std::string leaf; // the target's name in the folder
    mode_t mode = 0666;
    bool keepMode = false; // the bits are the replaced file's, which the umask would cut
};

void ReplaceSiteCloser::operator()(ReplaceSite* site) const
{
    if (site->folder >= 0) {
        ::close(site->folder);
    }
    delete site;
}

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

// Writes into an existing device or FIFO as it is. A FIFO without a reader
// fails at once instead of waiting for one.
std::FILE* OpenDirectly(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    return fd < 0 ? nullptr : posix::BlockingStream(fd, "wb");
}

} // namespace

ReplacePlan PlanReplacement(std::u16string_view destination)
{
    ReplacePlan plan;
    const auto path = ToNativePath(destination);
    const auto target = path ? FollowLinks(*path) : std::nullopt;
    if (!target) {
        return plan;
    }
    const std::size_t slash = target->find_last_of('/');
    ReplaceSitePtr site(new ReplaceSite);
    site->folderPath = slash == std::string::npos ? "." : slash == 0 ? "/" : target->substr(0, slash);
    site->leaf = slash == std::string::npos ? *target : target->substr(slash + 1);
    if (site->leaf.empty()) {
        return plan;
    }
    struct stat st {};
    const bool exists = ::stat(target->c_str(), &st) == 0;
    if ((!exists && errno != ENOENT) || (exists && S_ISDIR(st.st_mode))) {
        return plan;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        plan.direct = OpenDirectly(*target);
        return plan;
    }
    site->folder = ::open(site->folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (site->folder < 0) {
        return plan;
    }
    if (exists) {
        site->mode = st.st_mode & 07777;
        site->keepMode = true;
    }
    plan.site = std::move(site);
    plan.target = FromNativePath(*target);
    plan.replaces = exists;
    return plan;
}

Creation CreateTemporary(const ReplaceSite& site, const std::string& name, std::FILE*& file)
{
    const int fd = ::openat(site.folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, site.mode);
    if (fd < 0) {
        return errno == EEXIST ? Creation::Taken : Creation::Failed;
    }
    if (site.keepMode) {
        ::fchmod(fd, site.mode);
    }
    if (!(file = ::fdopen(fd, "wb"))) {
        ::close(fd);
        RemoveTemporary(site, name.c_str());
        return Creation::Failed;
    }
    return Creation::Created;
}

std::u16string TemporaryPath(const ReplaceSite& site, const std::string& name)
{
    return FromNativePath(site.folderPath + "/" + name);
}

void RemoveTemporary(const ReplaceSite& site, const char* name)
{
    ::unlinkat(site.folder, name, 0);
}

// A rename has no write-through form here; the file's own bytes were synced
// before it.
bool MoveIntoPlace(const ReplaceSite& site, const std::string& name, bool)
{
    return ::renameat(site.folder, name.c_str(), site.folder, site.leaf.c_str()) == 0;
}

std::optional<std::uint64_t> SystemRandomBits()
{
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != sizeof bits) {
        return std::nullopt;
    }
    return bits;
}

std::uint64_t MomentBits()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
           (static_cast<std::uint64_t>(::getpid()) << 40);
}

} // namespace platform::detail
