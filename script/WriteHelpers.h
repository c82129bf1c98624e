// Helpers shared by the record writers. Every count and string length must fit
// its 16-bit field, or the record fails instead of writing a wrapped count.
#pragma once

#include <cstddef>
#include <cstdint>

class ZVCoord;
class ZVStream;
class ZVString;

namespace script {

[[noreturn]] void RaiseCountOutOfRange();

// The count as 16 bits; raises "要素数が範囲外" when it does not fit.
inline std::uint16_t CheckedCount(std::size_t count)
{
    if (count > 0xFFFF) {
        RaiseCountOutOfRange();
    }
    return static_cast<std::uint16_t>(count);
}

// Writes the string with its length, checked as above.
void WriteText(ZVStream& stream, const ZVString& text);

void WriteTag(ZVStream& stream, const char (&tag)[5]);

// Position, rotation and scale, x, y, z each: nine floats.
void WriteTransform(ZVStream& stream, const ZVCoord& position, const ZVCoord& rotation, const ZVCoord& scale);

// The lock chunk: the tag and, per value, the complement of its low three
// bits; nothing when all three values are 0.
void WriteLockFlags(ZVStream& stream, const char (&tag)[5], const std::int32_t (&flags)[3]);

} // namespace script
