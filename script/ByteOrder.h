// Little-endian encoding of the primitive values, independent of the host.
#pragma once

#include <bit>
#include <cstdint>

namespace script {

inline void StoreLE16(unsigned char* out, std::uint16_t v)
{
    out[0] = static_cast<unsigned char>(v);
    out[1] = static_cast<unsigned char>(v >> 8);
}

inline void StoreLE32(unsigned char* out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<unsigned char>(v >> (8 * i));
    }
}

inline void StoreLE64(unsigned char* out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<unsigned char>(v >> (8 * i));
    }
}

inline void StoreFloatLE(unsigned char* out, float v) { StoreLE32(out, std::bit_cast<std::uint32_t>(v)); }
inline void StoreDoubleLE(unsigned char* out, double v) { StoreLE64(out, std::bit_cast<std::uint64_t>(v)); }

} // namespace script
