#include "platform/NativePath.h"

#include "platform/Utf.h"

namespace platform {

namespace {

// The three-byte form of a lone surrogate at bytes[pos], which UTF-8 itself
// does not allow but a Windows file name may hold.
std::optional<char16_t> NextLoneSurrogate(std::string_view bytes, std::size_t& pos)
{
    if (bytes.size() - pos < 3 || static_cast<unsigned char>(bytes[pos]) != 0xED) {
        return std::nullopt;
    }
    const auto b1 = static_cast<unsigned char>(bytes[pos + 1]);
    const auto b2 = static_cast<unsigned char>(bytes[pos + 2]);
    if (b1 < 0xA0 || b1 > 0xBF || (b2 & 0xC0) != 0x80) {
        return std::nullopt;
    }
    pos += 3;
    return static_cast<char16_t>(0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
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
        } else if (const std::optional<char16_t> unit = NextLoneSurrogate(bytes, i)) {
            path += *unit;
        } else {
            path += u'\uFFFD';
            ++i;
        }
    }
    return path;
}

std::optional<std::string> ToNativePath(std::u16string_view path)
{
    if (path.empty() || path.find(u'\0') != std::u16string_view::npos) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(path.size());
    std::size_t i = 0;
    while (i < path.size()) {
        if (const std::optional<char32_t> c = NextUtf16(path, i)) {
            AppendUtf8(bytes, *c);
        } else {
            // A lone surrogate keeps its own three bytes, so it comes back.
            const char32_t unit = path[i++];
            bytes += static_cast<char>(0xE0 | (unit >> 12));
            bytes += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return bytes;
}

std::optional<std::wstring> ToWidePath(std::u16string_view path)
{
    if (path.empty() || path.find(u'\0') != std::u16string_view::npos) {
        return std::nullopt;
    }
    return std::wstring(path.begin(), path.end());
}

std::u16string FromNativePath(std::wstring_view path)
{
    return std::u16string(path.begin(), path.end());
}

} // namespace platform
