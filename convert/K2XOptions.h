// The options of the converter's extended export, K2X_ConvertWithOptions:
// a plain C structure shared by the library and the programs that load it.
#pragma once

#include <cstdint>

// The extended export's options. The structure starts with its own size, so
// that it can grow: fields past `size` count as absent.
extern "C" {
typedef void (*K2XProgressFunc)(void* user, std::uint64_t facesDone, std::uint64_t facesTotal);

struct K2XConvertOptions {
    std::uint32_t size;   // sizeof (K2XConvertOptions) as the caller knows it
    std::uint32_t flags;  // K2X_INHERIT_MATERIALS
    // Called now and then (a few hundred times at most) with the faces done
    // so far, never fewer than at the call before; may be null.
    K2XProgressFunc progress;
    void* progressUser;
    // The conversion stops with -987 once this points to 1; may be null.
    const volatile std::uint8_t* cancel;
};
}

// A face side without a material of its own takes the paint of the nearest
// enclosing instance or group that has one.
inline constexpr std::uint32_t K2X_INHERIT_MATERIALS = 1;
