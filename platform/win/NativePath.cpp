// A Windows file name may hold a lone surrogate, which travels as its own
// three bytes (the form UTF-8 itself does not allow) and comes back.
#include "platform/ForeignUnits.h"
#include "platform/NativePath.h"

#include <optional>

namespace platform {

namespace detail {

namespace {

// Accepts only ED followed by A0 to BF, the three-byte form of D800 to DFFF, and moves pos only on
// a match: ED A0 80 gives D000 | 0x20 << 6 = D800, and ED BF BF gives DFFF.
std::optional<char16_t> NextLoneSurrogate(std::string_view bytes, std::size_t& pos)
{
    // The size test assumes pos is at most bytes.size().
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

bool TakeForeignBytes(std::string_view bytes, std::size_t& pos, std::u16string& path)
{
    // Any byte that does not start a lone surrogate becomes U+FFFD and uses up one byte, so this
    // always returns true.
    if (const std::optional<char16_t> unit = NextLoneSurrogate(bytes, pos)) {
        path += *unit;
    } else {
        path += u'\uFFFD';
        ++pos;
    }
    return true;
}

bool PutForeignUnit(std::u16string_view path, std::size_t& pos, std::string& bytes)
{
    // Every unit takes three bytes: D800 gives E0|0xD = ED, 80|0x20 = A0 and 80, the form
    // NextLoneSurrogate reads back.
    const char32_t unit = path[pos++];
    bytes += static_cast<char>(0xE0 | (unit >> 12));
    bytes += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (unit & 0x3F));
    return true;
}

} // namespace detail

std::optional<std::wstring> ToWidePath(std::u16string_view path)
{
    // A NUL would cut the path short at the wide calls, so a path holding one is refused, as is an
    // empty path.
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
