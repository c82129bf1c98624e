// Windows: the bytes go to a temporary file beside the file the destination
// reaches and MoveFileExW puts it in place, a single rename. What the
// destination names decides how:
// - a symbolic link or junction is followed to its final file
//   (GetFinalPathNameByHandleW), which is replaced while the link stays; a
//   link whose target is missing is refused (its target cannot be told
//   without reading the reparse data, and replacing the link itself would
//   break it);
// - something that is not a disk file (NUL, CON, COM1, a named pipe) is
//   written into directly;
// - a read-only file is refused and stays as it is: the attribute is the
//   user's word that the file must not be overwritten, and MoveFileExW
//   refuses it too;
// - a replaced file keeps its hidden, system, archive and not-indexed
//   attributes; its security descriptor becomes the folder's inherited one,
//   as for any new file.
#include "platform/ReplacingFileNative.h"

#include "platform/NativePath.h"
#include "platform/win/Paths.h"
#include "platform/win/Windows.h"

#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>

namespace platform::detail {

struct ReplaceSite {
    std::wstring destination; // the file to replace, in the "\\?\" form where it is long
    std::wstring folder;      // its folder, with the trailing separator
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;

    std::wstring PathOf(const std::string& name) const { return folder + std::wstring(name.begin(), name.end()); }
};

void ReplaceSiteCloser::operator()(ReplaceSite* site) const
{
    delete site;
}

namespace {

constexpr std::size_t kMaxNameUnits = 255;

constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The folder part of a full path, with its trailing separator; empty when
// the path ends in one (no file name).
std::wstring FolderOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos || slash + 1 == path.size()) {
        return {};
    }
    return path.substr(0, slash + 1);
}

// Takes over a handle open for writing as the stream to write.
std::FILE* Adopt(HANDLE handle)
{
    if (handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = ::_fdopen(fd, "wb");
    if (!file) {
        ::_close(fd);
    }
    return file;
}

std::FILE* OpenDirectly(const std::wstring& path)
{
    return Adopt(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr));
}

// The site for the file at `full` (GetFullPathNameW's or the final path);
// null when it names no file in a folder.
ReplaceSitePtr SiteFor(const std::optional<std::wstring>& full, DWORD attributes)
{
    ReplaceSitePtr site(new ReplaceSite);
    site->destination = full ? win::WithoutLengthLimit(*full) : std::wstring();
    site->folder = FolderOf(site->destination);
    site->attributes = attributes;
    if (site->folder.empty()) {
        site.reset();
    }
    return site;
}

// The plan for a destination that does not exist yet.
ReplacePlan PlanCreation(const std::wstring& wide)
{
    ReplacePlan plan;
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return plan;
    }
    plan.site = SiteFor(win::FullPath(wide), FILE_ATTRIBUTE_NORMAL);
    return plan;
}

} // namespace

ReplacePlan PlanReplacement(std::u16string_view destination)
{
    const std::optional<std::wstring> wide = ToWidePath(destination);
    const std::size_t slash = wide ? wide->find_last_of(L"\\/") : 0;
    // Longer names than a folder entry holds would only fail at the move.
    if (!wide || wide->size() - (slash == std::wstring::npos ? 0 : slash + 1) > kMaxNameUnits) {
        return {};
    }
    ReplacePlan plan;
    const HANDLE probe = win::OpenToInspect(*wide);
    if (probe == INVALID_HANDLE_VALUE) {
        if (::GetLastError() == ERROR_FILE_NOT_FOUND) {
            plan = PlanCreation(*wide);
        }
    } else if (::GetFileType(probe) != FILE_TYPE_DISK) {
        ::CloseHandle(probe);
        plan.direct = OpenDirectly(*wide);
    } else {
        BY_HANDLE_FILE_INFORMATION info {};
        const bool replaceable = ::GetFileInformationByHandle(probe, &info) &&
                                 !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
        // Only a name that is itself a link needs the file it leads to.
        const DWORD own = ::GetFileAttributesW(wide->c_str());
        const bool link = own != INVALID_FILE_ATTRIBUTES && (own & FILE_ATTRIBUTE_REPARSE_POINT);
        const std::optional<std::wstring> full = !replaceable ? std::nullopt
                                                 : link       ? win::FinalPath(probe)
                                                              : win::FullPath(*wide);
        ::CloseHandle(probe);
        const DWORD kept = info.dwFileAttributes & kKeptAttributes;
        plan.site = SiteFor(full, kept ? kept : FILE_ATTRIBUTE_NORMAL);
        plan.replaces = true;
    }
    if (plan.site) {
        plan.target = FromNativePath(plan.site->destination);
    }
    return plan;
}

// The temporary file shares deletion, so that Ctrl-C can remove it while it
// is open.
Creation CreateTemporary(const ReplaceSite& site, const std::string& name, std::FILE*& file)
{
    const std::wstring path = site.PathOf(name);
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                        CREATE_NEW, site.attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Creation::Taken : Creation::Failed;
    }
    if (!(file = Adopt(handle))) {
        ::DeleteFileW(path.c_str());
        return Creation::Failed;
    }
    return Creation::Created;
}

std::u16string TemporaryPath(const ReplaceSite& site, const std::string& name)
{
    return FromNativePath(site.PathOf(name));
}

void RemoveTemporary(const ReplaceSite& site, const char* name)
{
    ::DeleteFileW(site.PathOf(name).c_str());
}

// MoveFileExW cannot replace a file while any other handle is open on it,
// even one that shares deletion: another run's look at the same destination
// or its own replacing. Such a refusal passes within moments, so it is tried
// again for up to about two seconds; anything else fails at once.
bool MoveIntoPlace(const ReplaceSite& site, const std::string& name, bool sync)
{
    const std::wstring from = site.PathOf(name);
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | (sync ? MOVEFILE_WRITE_THROUGH : 0);
    for (DWORD wait = 1;; wait *= 2) {
        if (::MoveFileExW(from.c_str(), site.destination.c_str(), flags)) {
            return true;
        }
        const DWORD error = ::GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || wait > 1024) {
            return false;
        }
        ::Sleep(wait);
    }
}

std::optional<std::uint64_t> SystemRandomBits()
{
    std::uint64_t bits = 0;
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&bits), sizeof bits,
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
        return std::nullopt;
    }
    return bits;
}

std::uint64_t MomentBits()
{
    LARGE_INTEGER now {};
    ::QueryPerformanceCounter(&now);
    return static_cast<std::uint64_t>(now.QuadPart) ^ (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 40);
}

} // namespace platform::detail
