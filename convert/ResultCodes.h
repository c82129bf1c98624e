// Result codes of a conversion: 0 for success, negative for failure.
#pragma once

#include <cstdint>

namespace k2x {

inline constexpr std::int32_t kOk = 0;
inline constexpr std::int32_t kNullArgument = -999;
inline constexpr std::int32_t kNotLoaded = -995;          // model not opened, or a face list incomplete
inline constexpr std::int32_t kSaveFailed = -994;         // the ZVS file could not be written
inline constexpr std::int32_t kTextureNotWritten = -993;  // SketchUp did not write a texture image
inline constexpr std::int32_t kTextureUndecodable = -992;
inline constexpr std::int32_t kTextureEncodeFailed = -991;
inline constexpr std::int32_t kTexturePngFailed = -990;
inline constexpr std::int32_t kTextureUnsupported = -989;  // not an error for the walk
inline constexpr std::int32_t kNestedCall = -988;          // called from a callback of a conversion on its thread
inline constexpr std::int32_t kCancelled = -987;           // nothing saved, this conversion's bitmaps removed
inline constexpr std::int32_t kUnavailable = -986;         // missing argument, colour or entities
inline constexpr std::int32_t kFromPng = -800;             // internal: read as success

} // namespace k2x
