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
#include "platform/ReplacingFile.h"

#include "platform/FileCreation.h"
#include "platform/NativePath.h"
#include "platform/PendingTemporaries.h"
#include "platform/win/Paths.h"
#include "platform/win/Windows.h"

#include <atomic>
#include <bcrypt.h>
#include <cstdint>
#include <fcntl.h>
#include <io.h>
#include <optional>
#include <string>

namespace platform {

namespace {

constexpr std::size_t kMaxNameUnits = 255;

constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

std::uint64_t RandomBits()
{
    std::uint64_t bits = 0;
    if (BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&bits), sizeof bits,
                                         BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
        return bits;
    }
    static std::atomic<std::uint64_t> counter{0};
    LARGE_INTEGER now {};
    ::QueryPerformanceCounter(&now);
    bits = static_cast<std::uint64_t>(now.QuadPart) ^ (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 40) ^
           (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    bits ^= bits >> 31;
    bits *= 0xBF58476D1CE4E5B9ull;
    return bits ^ (bits >> 29);
}

// Short, so that it fits wherever the destination's own name fits.
std::wstring TemporaryName()
{
    static constexpr wchar_t kDigits[] = L"0123456789abcdefghijklmnopqrstuv";
    std::uint64_t bits = RandomBits();
    std::wstring name = L".~trv";
    for (int i = 0; i < 10; ++i, bits >>= 5) {
        name += kDigits[bits & 31];
    }
    return name + L".tmp";
}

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

// MoveFileExW cannot replace a file while any other handle is open on it,
// even one that shares deletion: another run's look at the same destination
// or its own replacing. Such a refusal passes within moments, so it is tried
// again for up to about two seconds; anything else fails at once.
bool MoveIntoPlace(const std::wstring& from, const std::wstring& to, DWORD flags)
{
    for (DWORD wait = 1;; wait *= 2) {
        if (::MoveFileExW(from.c_str(), to.c_str(), flags)) {
            return true;
        }
        const DWORD error = ::GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || wait > 1024) {
            return false;
        }
        ::Sleep(wait);
    }
}

HANDLE HandleOf(std::FILE* file)
{
    return reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
}

} // namespace

struct ReplacingFile::Native {
    std::FILE* file = nullptr;
    std::wstring destination; // the file to replace; empty when writing directly
    std::wstring temporary;   // the file written, in the same folder
    bool replaces = false;    // the destination exists
    int slot = -1;

    void DropTemporary()
    {
        if (!temporary.empty()) {
            ::DeleteFileW(temporary.c_str());
        }
        ForgetTemporary(slot);
        slot = -1;
        temporary.clear();
    }

    // Takes over a handle open for writing as the stream to write.
    bool Adopt(HANDLE handle)
    {
        if (handle == INVALID_HANDLE_VALUE) {
            return false;
        }
        const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_BINARY);
        if (fd < 0) {
            ::CloseHandle(handle);
            return false;
        }
        if (!(file = ::_fdopen(fd, "wb"))) {
            ::_close(fd);
            return false;
        }
        return true;
    }

    bool OpenDirectly(const std::wstring& path)
    {
        return Adopt(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
    }

    // Creates the temporary file exclusively, under a name of its own, so
    // that concurrent writers of one destination never share one. It shares
    // deletion, so that Ctrl-C can remove it while it is open.
    bool OpenTemporary(const std::wstring& folder, DWORD attributes)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            temporary = folder + TemporaryName();
            // Watched before it exists, so no moment leaves it unwatched.
            slot = RememberTemporary(temporary.c_str());
            const HANDLE handle = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                               nullptr, CREATE_NEW, attributes, nullptr);
            if (handle == INVALID_HANDLE_VALUE) {
                const DWORD error = ::GetLastError();
                ForgetTemporary(slot);
                slot = -1;
                temporary.clear();
                if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
                    continue;
                }
                return false;
            }
            if (!Adopt(handle)) {
                DropTemporary();
                return false;
            }
            TellFileCreation(FromNativePath(temporary), FileRole::Temporary);
            return true;
        }
        return false;
    }

    bool Open(std::u16string_view path)
    {
        const std::optional<std::wstring> wide = ToWidePath(path);
        const std::size_t slash = wide ? wide->find_last_of(L"\\/") : 0;
        // Longer names than a folder entry holds would only fail at Commit.
        if (!wide || wide->size() - (slash == std::wstring::npos ? 0 : slash + 1) > kMaxNameUnits) {
            return false;
        }
        const HANDLE probe = win::OpenToInspect(*wide);
        if (probe == INVALID_HANDLE_VALUE) {
            if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
                return false;
            }
            const DWORD attributes = ::GetFileAttributesW(wide->c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                return false;
            }
            const std::optional<std::wstring> full = win::FullPath(*wide);
            destination = full ? win::WithoutLengthLimit(*full) : std::wstring();
            const std::wstring folder = FolderOf(destination);
            if (folder.empty()) {
                return false;
            }
            return OpenTemporary(folder, FILE_ATTRIBUTE_NORMAL);
        }
        if (::GetFileType(probe) != FILE_TYPE_DISK) {
            ::CloseHandle(probe);
            return OpenDirectly(*wide);
        }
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
        destination = full ? win::WithoutLengthLimit(*full) : std::wstring();
        const std::wstring folder = FolderOf(destination);
        if (folder.empty()) {
            return false;
        }
        const DWORD kept = info.dwFileAttributes & kKeptAttributes;
        replaces = true;
        return OpenTemporary(folder, kept ? kept : FILE_ATTRIBUTE_NORMAL);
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
}

bool ReplacingFile::Commit(Sync sync)
{
    Native& n = *m_native;
    if (!n.file) {
        return false;
    }
    bool ok = std::fflush(n.file) == 0 && !std::ferror(n.file);
    if (ok && sync == Sync::Yes && !n.temporary.empty()) {
        ok = ::FlushFileBuffers(HandleOf(n.file)) != 0;
    }
    ok = std::fclose(n.file) == 0 && ok;
    n.file = nullptr;
    if (!n.temporary.empty() && ok) {
        const DWORD flags = MOVEFILE_REPLACE_EXISTING | (sync == Sync::Yes ? MOVEFILE_WRITE_THROUGH : 0);
        TellFileCreation(FromNativePath(n.destination), n.replaces ? FileRole::Replaced : FileRole::Created);
        ok = MoveIntoPlace(n.temporary, n.destination, flags);
        if (ok) {
            n.temporary.clear();
        }
    }
    Discard();
    return ok;
}

} // namespace platform
