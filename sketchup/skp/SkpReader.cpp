/*
 * Recognises a .skp file by its header bytes and provides the .skp read entry point, which rejects
 * every input by setting error and returning false.
 */
#include "sketchup/skp/SkpReader.h"

#include <cstring>

namespace sk::skp {

bool LooksLikeSkp(const std::uint8_t* data, std::size_t size)
{
    // "\xFF\xFE\xFF" then a length byte and "SketchUp Model" in UTF-16LE.
    static const char16_t kMagic[] = u"SketchUp Model";
    // Needs 32 bytes: three marker bytes, the length byte at index 3 (which is not compared) and
    // 14 UTF-16LE units of two bytes each.
    if (!data || size < 4 + 28 || data[0] != 0xFF || data[1] != 0xFE || data[2] != 0xFF) {
        return false;
    }
    for (std::size_t i = 0; i < 14; ++i) {
        if (data[4 + 2 * i] != static_cast<std::uint8_t>(kMagic[i]) || data[5 + 2 * i] != 0) {
            return false;
        }
    }
    return true;
}

bool ReadSkp(const std::uint8_t*, std::size_t, Model&, std::string& error)
{
    error = "SketchUp .skp files are not supported yet";
    return false;
}

} // namespace sk::skp
