// Links on Windows are reparse points (symbolic links, junctions); opening a
// path follows them, and GetFinalPathNameByHandleW names the file reached.
#include "platform/ContainedPathNative.h"

#include "platform/NativePath.h"
#include "platform/win/Paths.h"

namespace platform::detail {

std::optional<std::u16string> FinalPath(std::u16string_view path)
{
    const std::optional<std::wstring> wide = ToWidePath(path);
    const HANDLE file = wide ? win::OpenToInspect(*wide) : INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    // A device such as NUL has no resolved path on a disk.
    const std::optional<std::wstring> resolved =
        ::GetFileType(file) == FILE_TYPE_DISK ? win::FinalPath(file) : std::nullopt;
    ::CloseHandle(file);
    if (!resolved) {
        return std::nullopt;
    }
    return FromNativePath(*resolved);
}

bool SamePathText(std::u16string_view a, std::u16string_view b)
{
    return ::CompareStringOrdinal(reinterpret_cast<const wchar_t*>(a.data()), static_cast<int>(a.size()),
                                  reinterpret_cast<const wchar_t*>(b.data()), static_cast<int>(b.size()),
                                  TRUE) == CSTR_EQUAL;
}

bool IsPathSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

char16_t PathSeparator()
{
    return u'\\';
}

// The usual form of a resolved path ("\\?\" form) where it is short enough to
// need no prefix.
std::u16string ShownPath(std::u16string resolved)
{
    std::u16string plain = resolved;
    if (resolved.starts_with(u"\\\\?\\UNC\\")) {
        plain = u"\\" + resolved.substr(7);
    } else if (resolved.starts_with(u"\\\\?\\") && resolved.size() >= 7 && resolved[5] == u':') {
        plain = resolved.substr(4);
    }
    return plain.size() < MAX_PATH ? plain : resolved;
}

} // namespace platform::detail
