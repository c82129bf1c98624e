// Links on Windows are reparse points (symbolic links, junctions); opening a
// path follows them, and GetFinalPathNameByHandleW names the file reached.
#include "platform/ContainedPath.h"

#include "platform/NativePath.h"
#include "platform/win/Paths.h"

namespace platform {

namespace {

// The final path of the file or folder `path` reaches, in the "\\?\" form;
// nothing when it does not exist or is not on a disk (a device such as NUL).
std::optional<std::wstring> DiskFinalPath(const std::wstring& path)
{
    const HANDLE file = win::OpenToInspect(path);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    const std::optional<std::wstring> result =
        ::GetFileType(file) == FILE_TYPE_DISK ? win::FinalPath(file) : std::nullopt;
    ::CloseHandle(file);
    return result;
}

bool SameText(std::wstring_view a, std::wstring_view b)
{
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// The usual form of a final path where it is short enough to need no prefix.
std::u16string Plain(const std::wstring& path)
{
    std::wstring plain = path;
    if (path.starts_with(L"\\\\?\\UNC\\")) {
        plain = L"\\" + path.substr(7);
    } else if (path.starts_with(L"\\\\?\\") && path.size() >= 7 && path[5] == L':') {
        plain = path.substr(4);
    }
    return plain.size() < MAX_PATH ? FromNativePath(plain) : FromNativePath(path);
}

} // namespace

ContainedPath ResolveInside(std::u16string_view folder, std::u16string_view relative)
{
    ContainedPath result;
    std::u16string base = folder.empty() ? std::u16string(u".") : std::u16string(folder);
    const std::optional<std::wstring> wideBase = ToWidePath(base);
    const auto root = wideBase ? DiskFinalPath(*wideBase) : std::nullopt;
    if (!root || relative.empty()) {
        return result;
    }
    if (base.back() != u'\\' && base.back() != u'/') {
        base += u'\\';
    }
    const std::optional<std::wstring> widePath = ToWidePath(base + std::u16string(relative));
    const auto target = widePath ? DiskFinalPath(*widePath) : std::nullopt;
    if (!target || SameText(*target, *root)) {
        return result;
    }
    // Names differ only in case on Windows; a drive's root ends in "\".
    const std::wstring prefix = root->back() == L'\\' ? *root : *root + L'\\';
    if (target->size() <= prefix.size() || !SameText(std::wstring_view(*target).substr(0, prefix.size()), prefix)) {
        result.where = Containment::Outside;
        return result;
    }
    result.where = Containment::Inside;
    result.path = Plain(*target);
    return result;
}

} // namespace platform
