// Legacy attributes: the container on an entity, its named dictionaries and
// their typed values.
#include "sketchup/skp/LegacyWalker.h"

#include "sketchup/skp/MfcString.h"
#include "sketchup/skp/SkpError.h"

#include <string>

namespace sk::skp::legacy {

// Reads the container's children until a null tag; an undeclared class number standing here
// defaults to CAttributeNamed. Returns the entry value of the last CFaceTextureCoords child, or -1
// when there is none.
std::int32_t LegacyWalker::ReadAttributeContainer()
{
    Preamble();
    std::int32_t texCoords = -1;
    while (true) {
        Ref child = ReadObject(Cls::Any, Cls::AttributeNamed);
        if (child.kind == Ref::Null) {
            break;
        }
        if (child.kind == Ref::Object && entries_[child.pos].cls == Cls::FaceTextureCoords) {
            texCoords = entries_[child.pos].value;
        }
    }
    return texCoords;
}

// Skips one value by its type byte: fixed-width types by their size, a string by its own length,
// and type 11 as a counted array of typed items read recursively. Any other type stops the read,
// because its length is unknown.
void LegacyWalker::SkipAttributeValue(std::uint8_t type, std::size_t at, int depth)
{
    switch (type) {
    case 0: return;
    case 4:
    case 9: in_.skip(4, "attribute"); return;
    case 6:
    case 12: in_.skip(8, "attribute"); return;
    case 7: in_.skip(1, "attribute"); return;
    case 10: ReadMfcString(in_); return;
    case 17:
    case 18: in_.skip(24, "attribute"); return;
    case 11: {
        // The cap of 16 nesting levels bounds recursion on arrays of arrays.
        if (depth > 16) {
            throw SkpError("attribute arrays nested too deeply", at);
        }
        std::uint32_t n = in_.count(1, "attribute array");
        for (std::uint32_t i = 0; i < n; ++i) {
            std::uint8_t itemType = in_.u8();
            SkipAttributeValue(itemType, in_.fileOffset(), depth + 1);
        }
        return;
    }
    default: break;
    }
    throw SkpError("attribute value of unknown type " + std::to_string(type), at);
}

// Skips a named dictionary: four bytes, its name, then key and value pairs until an empty key.
// Values are only stepped over, never stored.
void LegacyWalker::ReadAttributeNamed(std::size_t)
{
    Preamble();
    in_.skip(4, "CAttributeNamed");
    ReadMfcString(in_);
    while (true) {
        std::u16string key = ReadMfcString(in_);
        if (key.empty()) {
            break;
        }
        std::size_t valueAt = in_.fileOffset();
        std::uint8_t type = in_.u8();
        SkipAttributeValue(type, valueAt, 0);
    }
    // The trailing 32-bit word after the empty key.
    in_.u32();
}

} // namespace sk::skp::legacy
