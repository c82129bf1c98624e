#include "platform/NativePath.h"

#include "platform/Utf.h"

namespace platform {

namespace {

constexpr char16_t kCarriedByteBase = 0xDC00;

bool IsCarriedByte(char16_t unit)
{
    return unit >= kCarriedByteBase + 0x80 && unit <= kCarriedByteBase + 0xFF;
}

} // namespace

std::u16string FromNativePath(std::string_view bytes)
{
    std::u16string path;
    path.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (const std::optional<char32_t> c = NextUtf8(bytes, i)) {
            AppendUtf16(path, *c);
        } else {
            path += static_cast<char16_t>(kCarriedByteBase + static_cast<unsigned char>(bytes[i]));
            ++i;
        }
    }
    return path;
}

std::optional<std::string> ToNativePath(std::u16string_view path)
{
    std::string bytes;
    bytes.reserve(path.size());
    bool carried = false;
    std::size_t i = 0;
    while (i < path.size()) {
        if (path[i] == u'\0') {
            return std::nullopt;
        }
        if (const std::optional<char32_t> c = NextUtf16(path, i)) {
            AppendUtf8(bytes, *c);
        } else if (IsCarriedByte(path[i])) {
            bytes += static_cast<char>(path[i] - kCarriedByteBase);
            carried = true;
            ++i;
        } else {
            return std::nullopt;
        }
    }
    // Carried bytes that together read as UTF-8 name the file whose path
    // holds those characters instead.
    if (bytes.empty() || (carried && FromNativePath(bytes) != path)) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace platform
