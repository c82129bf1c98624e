#include "platform/IniFile.h"

#include "platform/NativePath.h"
#include "platform/win/Paths.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace platform {

namespace {

// The file the profile reader opens for this name: a name without any folder
// is taken from the Windows folder, anything else as a path.
std::wstring ProfileFilePath(const std::wstring& name)
{
    const bool bare = name.find_first_of(L"\\/") == std::wstring::npos && !(name.size() >= 2 && name[1] == L':');
    if (!bare) {
        return name;
    }
    std::vector<wchar_t> folder(MAX_PATH + 1);
    const UINT length = ::GetWindowsDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    if (length == 0 || length >= folder.size()) {
        return {};
    }
    return std::wstring(folder.data(), length) + L'\\' + name;
}

// The size of the regular file the profile reader would open; nothing for a
// device or a pipe, which could keep the reader waiting for ever.
std::optional<std::uint64_t> RegularFileSize(const std::wstring& name)
{
    const std::wstring path = ProfileFilePath(name);
    if (path.empty()) {
        return std::nullopt;
    }
    const HANDLE file = win::OpenToInspect(path);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info {};
    const bool regular = ::GetFileType(file) == FILE_TYPE_DISK && ::GetFileInformationByHandle(file, &info) &&
                         !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    ::CloseHandle(file);
    if (!regular) {
        return std::nullopt;
    }
    return (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

bool IsReadableIniFile(const std::wstring& name)
{
    const std::optional<std::uint64_t> size = RegularFileSize(name);
    return size && *size <= kMaxIniFileBytes;
}

} // namespace

// The path goes to the profile reader exactly as given.
std::u16string ReadIniString(std::u16string_view iniPath, std::u16string_view section, std::u16string_view key,
                             std::u16string_view defaultValue, std::size_t bufferUnits)
{
    const std::optional<std::wstring> path = ToWidePath(iniPath);
    const std::optional<std::wstring> wideSection = ToWidePath(section);
    const std::optional<std::wstring> wideKey = ToWidePath(key);
    if (!path || !wideSection || !wideKey || bufferUnits < 2 || bufferUnits > 0xFFFFFFFFu ||
        !IsReadableIniFile(*path)) {
        return FindIniValue(u"", section, key, defaultValue, bufferUnits);
    }
    const std::wstring wideDefault(defaultValue.begin(), defaultValue.end());
    std::vector<wchar_t> buffer(bufferUnits, L'\0');
    const DWORD length = ::GetPrivateProfileStringW(wideSection->c_str(), wideKey->c_str(), wideDefault.c_str(),
                                                    buffer.data(), static_cast<DWORD>(buffer.size()), path->c_str());
    return std::u16string(buffer.data(), buffer.data() + std::min<std::size_t>(length, bufferUnits - 1));
}

bool IniFileTooLarge(std::u16string_view iniPath)
{
    const std::optional<std::wstring> path = ToWidePath(iniPath);
    const std::optional<std::uint64_t> size = path ? RegularFileSize(*path) : std::nullopt;
    return size && *size > kMaxIniFileBytes;
}

} // namespace platform
