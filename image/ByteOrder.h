// Little-endian loads and stores for the bitmap and file headers.
#pragma once

#include <cstdint>

namespace image {

inline std::uint16_t LoadU16(const std::uint8_t* p)
{
    // Low byte first: the bytes 42 4D give 0x4D42.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t LoadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::int32_t LoadI32(const std::uint8_t* p)
{
    // The bit pattern is kept: the bytes FF FF FF FF give -1.
    return static_cast<std::int32_t>(LoadU32(p));
}

inline void StoreU16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void StoreU32(std::uint8_t* p, std::uint32_t v)
{
    // Stores mirror the loads with the low byte at p[0], so StoreU32 followed by LoadU32 returns
    // the same value.
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

inline void StoreI32(std::uint8_t* p, std::int32_t v)
{
    StoreU32(p, static_cast<std::uint32_t>(v));
}

} // namespace image
