// The primitive encodings shared by every stream: each write operation encodes
// its value as little-endian bytes straight into room given by Self::Grab(n)
// (at most kMaxGrab bytes at a time); long blocks go through Self::Put. The
// writes are final, so code that knows the concrete stream calls them directly.
#pragma once

#include "platform/ByteOrder.h"
#include "script/ZVStream.h"

#include <cstddef>
#include <cstdint>

namespace script {

inline constexpr std::size_t kMaxGrab = 256;

template <class Self>
class EncodingStream : public ZVStream {
public:
    int WriteTag(char c0, char c1, char c2, char c3) final
    {
        unsigned char* out = Sink().Grab(4);
        out[0] = static_cast<unsigned char>(c0);
        out[1] = static_cast<unsigned char>(c1);
        out[2] = static_cast<unsigned char>(c2);
        out[3] = static_cast<unsigned char>(c3);
        return 4;
    }

    int WriteDouble(double value) final
    {
        platform::StoreLeDouble(Sink().Grab(8), value);
        return 8;
    }

    int WriteFloat(float value) final
    {
        platform::StoreLeFloat(Sink().Grab(4), value);
        return 4;
    }

    int WriteUInt32(std::uint32_t value) final
    {
        platform::StoreLe32(Sink().Grab(4), value);
        return 4;
    }

    int WriteInt32(std::int32_t value) final { return WriteUInt32(static_cast<std::uint32_t>(value)); }

    int WriteUInt16(std::uint16_t value) final
    {
        platform::StoreLe16(Sink().Grab(2), value);
        return 2;
    }

    int WriteInt16(std::int16_t value) final { return WriteUInt16(static_cast<std::uint16_t>(value)); }

    int WriteUInt8(std::uint8_t value) final
    {
        *Sink().Grab(1) = value;
        return 1;
    }

    int WriteInt8(char value) final
    {
        *Sink().Grab(1) = static_cast<unsigned char>(value);
        return 1;
    }

    int WriteString(const char16_t* text, std::uint16_t length) final
    {
        const std::size_t count = StringCount(text, length);
        WriteUInt16(static_cast<std::uint16_t>(count));
        WriteRun<2>(text, count, [](unsigned char* out, char16_t c) { platform::StoreLe16(out, static_cast<std::uint16_t>(c)); });
        return static_cast<int>(2 + 2 * count);
    }

    int WriteBlock(const void* data, std::int32_t size) final
    {
        const std::uint32_t count = BlockCount(data, size);
        WriteUInt32(count);
        if (count > 0) {
            Sink().Put(data, count);
        }
        return static_cast<int>(4 + count);
    }

    // Runs of values encoded in chunks: one Put per chunk instead of one per
    // value, for the long arrays of mesh records.
    void WriteUInt16Run(const std::uint16_t* values, std::size_t count)
    {
        WriteRun<2>(values, count, [](unsigned char* out, std::uint16_t v) { platform::StoreLe16(out, v); });
    }

    void WriteFloatRun(const float* values, std::size_t count)
    {
        WriteRun<4>(values, count, [](unsigned char* out, float v) { platform::StoreLeFloat(out, v); });
    }

private:
    Self& Sink() { return static_cast<Self&>(*this); }

    template <std::size_t Width, class T, class Store>
    void WriteRun(const T* values, std::size_t count, Store store)
    {
        constexpr std::size_t kChunk = kMaxGrab / Width;
        while (count > 0) {
            const std::size_t n = count < kChunk ? count : kChunk;
            unsigned char* out = Sink().Grab(n * Width);
            for (std::size_t i = 0; i < n; ++i) {
                store(out + i * Width, values[i]);
            }
            values += n;
            count -= n;
        }
    }
};

// The same runs on any stream, one typed write per value.
inline void WriteUInt16Run(ZVStream& stream, const std::uint16_t* values, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        stream.WriteUInt16(values[i]);
    }
}

inline void WriteFloatRun(ZVStream& stream, const float* values, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        stream.WriteFloat(values[i]);
    }
}

template <class Self>
void WriteUInt16Run(EncodingStream<Self>& stream, const std::uint16_t* values, std::size_t count)
{
    stream.WriteUInt16Run(values, count);
}

template <class Self>
void WriteFloatRun(EncodingStream<Self>& stream, const float* values, std::size_t count)
{
    stream.WriteFloatRun(values, count);
}

} // namespace script
