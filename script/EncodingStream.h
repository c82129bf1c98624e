// The primitive encodings shared by every stream: each write operation turns
// its value into little-endian bytes and hands them to Self::Put.
#pragma once

#include "script/ByteOrder.h"
#include "script/ZVStream.h"

namespace script {

template <class Self>
class EncodingStream : public ZVStream {
public:
    int WriteTag(char c0, char c1, char c2, char c3) override
    {
        const char tag[4] = {c0, c1, c2, c3};
        Sink().Put(tag, 4);
        return 4;
    }

    int WriteDouble(double value) override
    {
        unsigned char bytes[8];
        StoreDoubleLE(bytes, value);
        Sink().Put(bytes, 8);
        return 8;
    }

    int WriteFloat(float value) override
    {
        unsigned char bytes[4];
        StoreFloatLE(bytes, value);
        Sink().Put(bytes, 4);
        return 4;
    }

    int WriteUInt32(std::uint32_t value) override
    {
        unsigned char bytes[4];
        StoreLE32(bytes, value);
        Sink().Put(bytes, 4);
        return 4;
    }

    int WriteInt32(std::int32_t value) override { return WriteUInt32(static_cast<std::uint32_t>(value)); }

    int WriteUInt16(std::uint16_t value) override
    {
        unsigned char bytes[2];
        StoreLE16(bytes, value);
        Sink().Put(bytes, 2);
        return 2;
    }

    int WriteInt16(std::int16_t value) override { return WriteUInt16(static_cast<std::uint16_t>(value)); }

    int WriteUInt8(std::uint8_t value) override
    {
        Sink().Put(&value, 1);
        return 1;
    }

    int WriteInt8(char value) override
    {
        Sink().Put(&value, 1);
        return 1;
    }

    int WriteString(const char16_t* text, std::uint16_t length) override
    {
        const std::size_t count = StringCount(text, length);
        WriteUInt16(static_cast<std::uint16_t>(count));
        for (std::size_t i = 0; i < count; ++i) {
            WriteUInt16(static_cast<std::uint16_t>(text[i]));
        }
        return static_cast<int>(2 + 2 * count);
    }

    int WriteBlock(const void* data, std::int32_t size) override
    {
        const std::uint32_t count = BlockCount(data, size);
        WriteUInt32(count);
        if (count > 0) {
            Sink().Put(data, count);
        }
        return static_cast<int>(4 + count);
    }

private:
    Self& Sink() { return static_cast<Self&>(*this); }
};

} // namespace script
