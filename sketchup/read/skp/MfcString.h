// The length-prefixed UTF-16 strings of SketchUp's archives: FF FE FF, a length
// in characters (u8, or FF then u16, or FF FF FF then u32), UTF-16LE text.
#pragma once

#include "sketchup/read/skp/ByteCursor.h"

#include <string>

namespace sk::skp {

// Longest string accepted; names and paths are far shorter.
constexpr std::size_t kMaxMfcStringChars = 1u << 20;

std::u16string ReadMfcString(ByteCursor& in);

// Moves past a string without decoding it; its length in characters.
std::size_t SkipMfcString(ByteCursor& in);

// True when an MFC string marker starts at the cursor.
bool AtMfcString(const ByteCursor& in);

} // namespace sk::skp
