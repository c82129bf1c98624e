/*
 * Shared writers for the record code: a string with its checked 16-bit length, a four-character
 * tag, the nine transform floats and the lock chunk. Each one writes straight into the stream, in
 * the order the reader expects.
 */
#include "script/WriteHelpers.h"

#include "script/ErrorChain.h"
#include "script/Messages.h"
#include "script/ZVStream.h"
#include "script/ZVCoord.h"
#include "script/ZVString.h"

namespace script {

void RaiseCountOutOfRange()
{
    Raise(msg::kCountOutOfRange);
}

void WriteText(ZVStream& stream, const ZVString& text)
{
    // The check raises before WriteString runs, so a string longer than 0xFFFF leaves none of its
    // bytes in the stream.
    const std::uint16_t length = CheckedCount(text.GetLength());
    stream.WriteString(text.GetBuffer(), length);
}

void WriteTag(ZVStream& stream, const char (&tag)[5])
{
    stream.WriteTag(tag[0], tag[1], tag[2], tag[3]);
}

void WriteTransform(ZVStream& stream, const ZVCoord& position, const ZVCoord& rotation, const ZVCoord& scale)
{
    for (const ZVCoord* c : {&position, &rotation, &scale}) {
        stream.WriteFloat(c->x);
        stream.WriteFloat(c->y);
        stream.WriteFloat(c->z);
    }
}

void WriteLockFlags(ZVStream& stream, const char (&tag)[5], const std::int32_t (&flags)[3])
{
    if (flags[0] == 0 && flags[1] == 0 && flags[2] == 0) {
        return;
    }
    WriteTag(stream, tag);
    for (std::int32_t v : flags) {
        // Only the low three bits count, inverted: 5 (binary 101) writes 2 (binary 010), 0 writes
        // 7 and 8 writes 7.
        stream.WriteUInt16(static_cast<std::uint16_t>(~v & 7));
    }
}

} // namespace script
