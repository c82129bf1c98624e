/*
 * Splits a UTF-16 path into drive, folder, name and extension by finding a drive colon, the last
 * slash or backslash, and the last dot after it. It refuses any part that would not fit its fixed
 * buffer.
 */
#include "image/PathParts.h"

#include "platform/AsciiCase.h"

namespace image {

std::optional<PathParts> SplitPath(std::u16string_view path)
{
    PathParts parts;
    // The drive is taken only when the second unit is a colon, so it is always two units.
    if (path.size() >= 2 && path[1] == u':') {
        parts.drive = path.substr(0, 2);
        path.remove_prefix(2);
    }
    const std::size_t slash = path.find_last_of(u"/\\");
    const std::size_t nameStart = slash == std::u16string_view::npos ? 0 : slash + 1;
    parts.folder = path.substr(0, nameStart);
    std::u16string_view file = path.substr(nameStart);
    // Dots in the folder are ignored: "C:\a.b\c" yields folder "\a.b\" and no extension.
    const std::size_t dot = file.find_last_of(u'.');
    if (dot != std::u16string_view::npos) {
        parts.extension = file.substr(dot);
        file = file.substr(0, dot);
    }
    parts.name = file;
    // The >= comparison leaves room for a terminator; the drive is never checked because it is at
    // most two units.
    if (parts.folder.size() >= kMaxPartUnits || parts.name.size() >= kMaxPartUnits ||
        parts.extension.size() >= kMaxPartUnits) {
        return std::nullopt;
    }
    return parts;
}

bool FitsPathBuffer(std::u16string_view path)
{
    return path.size() < kMaxPathUnits;
}

bool IsExtension(std::u16string_view extension, std::u16string_view expected)
{
    return platform::EqualsIgnoringAsciiCase(extension, expected);
}

} // namespace image
