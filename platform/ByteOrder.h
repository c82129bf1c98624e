// Fixed byte-order loads and stores of file bytes, whatever the host's order.
// The caller has checked that the bytes are there. On little-endian hosts a
// little-endian store is one plain copy of the value.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform {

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

inline std::int32_t LoadLeI32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(LoadLe32(p));
}

inline std::uint16_t LoadBe16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

inline std::uint32_t LoadBe32(const std::uint8_t* p)
{
    return (std::uint32_t{LoadBe16(p)} << 16) | LoadBe16(p + 2);
}

template <class T>
inline void StoreLe(std::uint8_t* out, T v)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &v, sizeof v);
    } else {
        for (unsigned i = 0; i < sizeof v; ++i) {
            out[i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    }
}

inline void StoreLe16(std::uint8_t* out, std::uint16_t v) { StoreLe(out, v); }
inline void StoreLe32(std::uint8_t* out, std::uint32_t v) { StoreLe(out, v); }
inline void StoreLeI32(std::uint8_t* out, std::int32_t v) { StoreLe(out, static_cast<std::uint32_t>(v)); }
inline void StoreLe64(std::uint8_t* out, std::uint64_t v) { StoreLe(out, v); }
inline void StoreLeFloat(std::uint8_t* out, float v) { StoreLe32(out, std::bit_cast<std::uint32_t>(v)); }
inline void StoreLeDouble(std::uint8_t* out, double v) { StoreLe64(out, std::bit_cast<std::uint64_t>(v)); }

} // namespace platform
