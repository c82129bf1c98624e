// Legacy attributes: the container on an entity, its named dictionaries and
// their typed values.
#include "sketchup/read/skp/LegacyWalker.h"

#include "sketchup/model/ModelLimits.h"
#include "sketchup/read/skp/MfcString.h"
#include "sketchup/read/skp/SkpError.h"

#include <algorithm>
#include <string>

namespace sk::skp::legacy {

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

namespace {

// Moves past one value; false when the type is one we do not know, whose
// length is then unknown too.
bool SkipValue(ByteCursor& in, std::uint8_t type, std::size_t at, int depth)
{
    switch (type) {
    case 0: return true;
    case 4:
    case 8:  // colour, RGBA
    case 9: in.skip(4, "attribute"); return true;
    case 6:
    case 12: in.skip(8, "attribute"); return true;
    case 7: in.skip(1, "attribute"); return true;
    case 10: SkipMfcString(in); return true;
    case 17:
    case 18: in.skip(24, "attribute"); return true;
    case 11: {
        if (depth > ModelLimits::kMaxAttributeNesting) {
            throw SkpError("attribute arrays nested too deeply", at);
        }
        std::uint32_t n = in.count(1, "attribute array");
        for (std::uint32_t i = 0; i < n; ++i) {
            std::uint8_t itemType = in.u8();
            if (!SkipValue(in, itemType, in.fileOffset(), depth + 1)) {
                return false;
            }
        }
        return true;
    }
    default: return false;
    }
}

// How far past a value of unknown type the dictionary is searched for its
// next key, and how many keys after it must read for it to count as found.
constexpr std::size_t kMaxUnknownValue = 1u << 16;
constexpr int kKeysToConfirm = 32;

} // namespace

bool LegacyWalker::DictionaryRestReadsFrom(std::size_t pos) const
{
    ByteCursor probe(in_.data(), in_.size());
    try {
        probe.seek(pos);
        for (int keys = 0; keys < kKeysToConfirm; ++keys) {
            if (SkipMfcString(probe) == 0) {
                probe.u32();
                return PlausibleTagAt(probe.pos());
            }
            std::uint8_t type = probe.u8();
            if (!SkipValue(probe, type, probe.fileOffset(), 0)) {
                return false;
            }
        }
        return true;
    } catch (const SkpError&) {
        return false;
    }
}

void LegacyWalker::ReadAttributeNamed(std::size_t)
{
    Preamble();
    in_.skip(4, "CAttributeNamed");
    SkipMfcString(in_);
    while (SkipMfcString(in_) != 0) {
        std::size_t valueAt = in_.fileOffset();
        std::uint8_t type = in_.u8();
        std::size_t value = in_.pos();
        if (SkipValue(in_, type, valueAt, 0)) {
            continue;
        }
        // Nothing gives the length of a value of unknown type: it ends where
        // the rest of the dictionary reads as keys and values of known types
        // up to its end marker, followed by an object.
        std::size_t limit = std::min(in_.size(), value + kMaxUnknownValue);
        std::size_t next = value;
        while (next + 3 <= limit && !(in_.data()[next] == 0xFF && in_.data()[next + 1] == 0xFE &&
                                      in_.data()[next + 2] == 0xFF && DictionaryRestReadsFrom(next))) {
            ++next;
        }
        if (next + 3 > limit) {
            throw SkpError("attribute value of unknown type " + std::to_string(type), valueAt);
        }
        in_.seek(next);
        raw_.skipped.Add(SkipReason::AttributeUnknownType);
    }
    in_.u32();
}

} // namespace sk::skp::legacy
