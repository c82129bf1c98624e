// Bounded little-endian reading over a byte span. Every read checks the bytes
// left first and throws SkpError naming the offset when they run short.
#pragma once

#include "platform/ByteOrder.h"
#include "sketchup/read/skp/SkpError.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

namespace sk::skp {

class ByteCursor {
public:
    // `origin` is added to positions in messages (the span's place in the file).
    ByteCursor(const std::uint8_t* data, std::size_t size, std::size_t origin = 0)
        : data_(data), size_(size), origin_(origin)
    {
    }

    std::size_t pos() const { return pos_; }
    std::size_t size() const { return size_; }
    std::size_t left() const { return size_ - pos_; }
    std::size_t fileOffset() const { return origin_ + pos_; }
    const std::uint8_t* data() const { return data_; }
    const std::uint8_t* here() const { return data_ + pos_; }

    void need(std::size_t n, const char* what) const
    {
        if (n > left()) {
            throw SkpError(std::string("truncated ") + what, fileOffset());
        }
    }
    void seek(std::size_t pos)
    {
        if (pos > size_) {
            throw SkpError("seek past the end", origin_ + size_);
        }
        pos_ = pos;
    }
    void skip(std::size_t n, const char* what = "data")
    {
        need(n, what);
        pos_ += n;
    }

    std::uint8_t u8()
    {
        need(1, "byte");
        return data_[pos_++];
    }
    std::uint16_t u16()
    {
        need(2, "u16");
        std::uint16_t v = platform::LoadLe16(data_ + pos_);
        pos_ += 2;
        return v;
    }
    std::uint16_t peekU16() const
    {
        need(2, "u16");
        return platform::LoadLe16(data_ + pos_);
    }
    std::uint32_t u32()
    {
        need(4, "u32");
        std::uint32_t v = platform::LoadLe32(data_ + pos_);
        pos_ += 4;
        return v;
    }
    std::uint64_t uN(std::size_t n)  // 1..8 bytes
    {
        need(n, "integer");
        std::uint64_t v = platform::LoadLe(data_ + pos_, n);
        pos_ += n;
        return v;
    }
    double f64()
    {
        need(8, "double");
        auto v = std::bit_cast<double>(platform::LoadLe(data_ + pos_, 8));
        pos_ += 8;
        return v;
    }

    // Reads a count that announces items of at least `minItemSize` bytes each
    // and refuses it when the bytes left cannot hold them.
    std::uint32_t count(std::size_t minItemSize, const char* what)
    {
        std::size_t at = fileOffset();
        std::uint32_t n = u32();
        if (minItemSize > 0 && n > left() / minItemSize) {
            throw SkpError(std::string(what) + " count " + std::to_string(n) + " exceeds the bytes left", at);
        }
        return n;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t origin_;
    std::size_t pos_ = 0;
};

} // namespace sk::skp
