// Files through the wide calls, so that any Unicode path works. Windows
// resolves device names (NUL, CON) itself, as it does for every program.
#include "platform/FileSystem.h"

#include "platform/FileSystemNative.h"
#include "platform/NativePath.h"
#include "platform/win/Windows.h"

#include <cstdio>
#include <io.h>

namespace platform {

// The mode is widened one char at a time, so "rb" becomes L"rb"; a null mode, or a path that
// ToWidePath turns down (empty or holding a NUL), gives null.
std::FILE* OpenFile(std::u16string_view path, const char* mode)
{
    const std::optional<std::wstring> wide = ToWidePath(path);
    if (!wide || !mode) {
        return nullptr;
    }
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return ::_wfopen(wide->c_str(), wideMode.c_str());
}

std::FILE* OpenRegularFile(std::u16string_view path, bool* notRegular)
{
    // Cleared first, so a caller sees true only when something was reached that is not a regular
    // disk file; a path that fails to convert or does not exist leaves it false.
    if (notRegular) {
        *notRegular = false;
    }
    const std::optional<std::wstring> wide = ToWidePath(path);
    if (!wide) {
        return nullptr;
    }
    // A folder or a device is refused before it is opened for reading; a
    // named pipe or a device name may still open, but its reads could wait
    // for ever, so the open file's type decides.
    const DWORD attributes = ::GetFileAttributesW(wide->c_str());
    // Without attributes, only a "\\.\" device path goes on to the open and the type check; any
    // other path counts as missing.
    if (attributes == INVALID_FILE_ATTRIBUTES && wide->rfind(L"\\\\.\\", 0) != 0) {
        return nullptr;
    }
    // A folder or a device attribute skips the open and falls through to the refusal; a plain file
    // is opened and its handle type still decides.
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) {
        std::FILE* file = ::_wfopen(wide->c_str(), L"rb");
        if (!file) {
            return nullptr;
        }
        // The Win32 handle stays owned by the stream, so the fclose below closes both.
        const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
        if (handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) == FILE_TYPE_DISK) {
            return file;
        }
        std::fclose(file);
    }
    // Reached for a folder or device attribute, or for an open file whose handle is not a disk
    // file.
    if (notRegular) {
        *notRegular = true;
    }
    return nullptr;
}

// FromNativePath converts the native path, and then the same checks as OpenRegularFile apply.
std::FILE* OpenRegularNativeFile(std::string_view nativePath, bool* notRegular)
{
    return OpenRegularFile(FromNativePath(nativePath), notRegular);
}

// True for anything with attributes, so a folder or a device counts too, not only a file.
bool FileExists(std::u16string_view path)
{
    const std::optional<std::wstring> wide = ToWidePath(path);
    return wide && ::GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool RemoveFile(std::u16string_view path)
{
    const std::optional<std::wstring> wide = ToWidePath(path);
    return wide && ::DeleteFileW(wide->c_str());
}

// MOVEFILE_REPLACE_EXISTING lets an existing `to` be overwritten; without MOVEFILE_COPY_ALLOWED a
// move to another volume fails.
bool ReplaceFile(std::u16string_view from, std::u16string_view to)
{
    const std::optional<std::wstring> wideFrom = ToWidePath(from);
    const std::optional<std::wstring> wideTo = ToWidePath(to);
    return wideFrom && wideTo && ::MoveFileExW(wideFrom->c_str(), wideTo->c_str(), MOVEFILE_REPLACE_EXISTING);
}

// CREATE_NEW fails when the name exists, so creation and the check are one step; the file is left
// empty and closed at once, keeping only its name.
detail::Creation detail::CreateNewFile(std::u16string_view path)
{
    const std::optional<std::wstring> wide = ToWidePath(path);
    if (!wide) {
        return Creation::Failed;
    }
    const HANDLE file = ::CreateFileW(wide->c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
        return Creation::Created;
    }
    const DWORD error = ::GetLastError();
    // Taken tells an existing name apart from any other failure.
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Creation::Taken : Creation::Failed;
}

std::optional<std::uint64_t> FileSize(std::FILE* file)
{
    if (!file) {
        return std::nullopt;
    }
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
    BY_HANDLE_FILE_INFORMATION info {};
    // The handle type is checked before the information is asked for, so a pipe or a console gives
    // no size.
    if (handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return std::nullopt;
    }
    // The two halves join as high << 32 | low: high 1 and low 5 give 4294967301.
    return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

bool SyncFile(std::FILE* file)
{
    // fflush first moves the stream's buffer to the system, and only then can FlushFileBuffers
    // push it to the disk; in the other order buffered bytes would stay unwritten.
    if (!file || std::fflush(file) != 0) {
        return false;
    }
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
    return handle != INVALID_HANDLE_VALUE && ::FlushFileBuffers(handle);
}

} // namespace platform
