/*
 * Wrappers the Windows files share: OpenToInspect opens what a path names only to look at it,
 * FinalPath and FullPath ask the system for a path into a buffer that grows once to the size the
 * system asked for, and WithoutLengthLimit prefixes a full path.
 */
#include "platform/win/Paths.h"

#include <vector>

namespace platform::win {

namespace {

// Calls `get` with a buffer that grows until the answer fits.
template <typename Get>
std::optional<std::wstring> GrowingAnswer(Get get)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    DWORD length = get(buffer.data(), static_cast<DWORD>(buffer.size()));
    // A too-small buffer gets back the size needed with its terminator, so length + 1 leaves room;
    // an answer that grew again between the two calls gives nothing.
    if (length >= buffer.size()) {
        buffer.resize(length + 1);
        length = get(buffer.data(), static_cast<DWORD>(buffer.size()));
    }
    if (length == 0 || length >= buffer.size()) {
        return std::nullopt;
    }
    return std::wstring(buffer.data(), length);
}

} // namespace

HANDLE OpenToInspect(const std::wstring& path)
{
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder open too, and full sharing lets the look succeed
    // while others hold the file.
    return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::optional<std::wstring> FinalPath(HANDLE file)
{
    return GrowingAnswer([file](wchar_t* buffer, DWORD size) {
        return ::GetFinalPathNameByHandleW(file, buffer, size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    });
}

std::optional<std::wstring> FullPath(const std::wstring& path)
{
    return GrowingAnswer(
        [&path](wchar_t* buffer, DWORD size) { return ::GetFullPathNameW(path.c_str(), size, buffer, nullptr); });
}

std::wstring WithoutLengthLimit(const std::wstring& full)
{
    // "C:\a" becomes "\\?\C:\a", and "\\srv\share\x" becomes "\\?\UNC\srv\share\x"; "\\?\" and
    // "\\.\" paths are kept as they are.
    if (full.size() >= 3 && full[1] == L':' && (full[2] == L'\\' || full[2] == L'/')) {
        return L"\\\\?\\" + full;
    }
    if (full.starts_with(L"\\\\") && !full.starts_with(L"\\\\?\\") && !full.starts_with(L"\\\\.\\")) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return full;
}

} // namespace platform::win
