// Little-endian encoding of the primitive values, independent of the host. On
// little-endian hosts each store is one plain copy of the value.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace script {

template <class T>
inline void StoreLE(unsigned char* out, T v)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &v, sizeof v);
    } else {
        for (unsigned i = 0; i < sizeof v; ++i) {
            out[i] = static_cast<unsigned char>(v >> (8 * i));
        }
    }
}

inline void StoreLE16(unsigned char* out, std::uint16_t v) { StoreLE(out, v); }
inline void StoreLE32(unsigned char* out, std::uint32_t v) { StoreLE(out, v); }
inline void StoreLE64(unsigned char* out, std::uint64_t v) { StoreLE(out, v); }
inline void StoreFloatLE(unsigned char* out, float v) { StoreLE32(out, std::bit_cast<std::uint32_t>(v)); }
inline void StoreDoubleLE(unsigned char* out, double v) { StoreLE64(out, std::bit_cast<std::uint64_t>(v)); }

} // namespace script
