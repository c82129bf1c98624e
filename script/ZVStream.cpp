#include "script/ZVStream.h"

#include "script/TextBuffer.h"

std::size_t ZVStream::StringCount(const char16_t* text, std::uint16_t length)
{
    if (!text) {
        return 0;
    }
    if (length != kMeasure) {
        return length;
    }
    // A longer text cannot be counted in 16 bits; its head is written.
    const std::size_t measured = script::TextLength(text);
    return measured > 0xFFFF ? 0xFFFF : measured;
}

std::uint32_t ZVStream::BlockCount(const void* data, std::int32_t size)
{
    if (size < 0 || (!data && size > 0)) {
        return 0;
    }
    return static_cast<std::uint32_t>(size);
}
