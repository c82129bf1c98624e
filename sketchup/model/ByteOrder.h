// Fixed byte-order loads from file bytes, whatever the host's order. The
// caller has checked that the bytes are there.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sk {

// The n (1 to 8) bytes at p, least significant first.
inline std::uint64_t LoadLe(const std::uint8_t* p, std::size_t n)
{
    std::uint64_t v = 0;
    for (std::size_t i = n; i-- > 0;) {
        v = (v << 8) | p[i];
    }
    return v;
}

inline std::uint16_t LoadLe16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(LoadLe(p, 2));
}

inline std::uint32_t LoadLe32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(LoadLe(p, 4));
}

inline std::uint16_t LoadBe16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

inline std::uint32_t LoadBe32(const std::uint8_t* p)
{
    return (std::uint32_t{LoadBe16(p)} << 16) | LoadBe16(p + 2);
}

} // namespace sk
