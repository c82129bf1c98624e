// A byte 0x80-0xFF that is not part of UTF-8 travels as the lone surrogate
// U+DC80-U+DCFF and comes back as the same byte.
#include "platform/ForeignUnits.h"

namespace platform::detail {

namespace {

constexpr char16_t kCarriedByteBase = 0xDC00;

} // namespace

bool TakeForeignBytes(std::string_view bytes, std::size_t& pos, std::u16string& path)
{
    path += static_cast<char16_t>(kCarriedByteBase + static_cast<unsigned char>(bytes[pos++]));
    return true;
}

bool PutForeignUnit(std::u16string_view path, std::size_t& pos, std::string& bytes)
{
    const char16_t unit = path[pos];
    if (unit < kCarriedByteBase + 0x80 || unit > kCarriedByteBase + 0xFF) {
        return false;
    }
    bytes += static_cast<char>(unit - kCarriedByteBase);
    ++pos;
    return true;
}

} // namespace platform::detail
