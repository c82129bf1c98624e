// The output stream of ZVS files: one write operation per primitive value,
// all little-endian. Strings are a 16-bit unit count plus UTF-16LE units,
// blocks a 32-bit byte count plus the bytes.
#pragma once

#include <cstddef>
#include <cstdint>

class ZVStream {
public:
    // Asks WriteString to measure a zero-terminated text.
    static constexpr std::uint16_t kMeasure = 0xFFFF;

    virtual ~ZVStream() = default;
    // Each write returns the width of its value in bytes, whether or not the
    // bytes reached the destination; IsGood tells that.
    virtual int WriteTag(char c0, char c1, char c2, char c3) = 0;
    virtual int WriteDouble(double value) = 0;
    virtual int WriteFloat(float value) = 0;
    virtual int WriteUInt32(std::uint32_t value) = 0;
    virtual int WriteInt32(std::int32_t value) = 0;
    virtual int WriteUInt16(std::uint16_t value) = 0;
    virtual int WriteInt16(std::int16_t value) = 0;
    virtual int WriteUInt8(std::uint8_t value) = 0;
    virtual int WriteInt8(char value) = 0;
    // Count 0 for a null text; kMeasure measures the text (at most 65535 units
    // are written then). The text must hold `length` units otherwise.
    virtual int WriteString(const char16_t* text, std::uint16_t length) = 0;
    // A negative size, or a null pointer with a positive size, is written as
    // an empty block.
    virtual int WriteBlock(const void* data, std::int32_t size) = 0;
    // Kind of stream; 1 for files. Nothing depends on it.
    virtual int GetType() const = 0;
    // A destination is open and no write has failed.
    virtual bool IsGood() const = 0;

protected:
    // The unit count WriteString writes for these arguments.
    static std::size_t StringCount(const char16_t* text, std::uint16_t length);
    // The byte count WriteBlock writes for these arguments.
    static std::uint32_t BlockCount(const void* data, std::int32_t size);
};
