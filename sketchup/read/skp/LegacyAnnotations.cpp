// Legacy classes read only to get past them: guides, section planes, fonts,
// dimensions and texts.
#include "sketchup/read/skp/LegacyWalker.h"

#include "sketchup/read/skp/MfcString.h"
#include "sketchup/read/skp/SkpError.h"

#include <cmath>
#include <cstring>
#include <string>

namespace sk::skp::legacy {

void LegacyWalker::ReadSkFont()
{
    ReadObject(Cls::AttributeContainer);
    PersistentId();
    ReadMfcString(in_);
    in_.skip(15, "CSkFont");
}

void LegacyWalker::ReadConstructionLine(std::size_t at)
{
    Preamble();
    DrawingElement();
    in_.skip(8 * 8, "CConstructionLine");
    // Four bytes follow in the files seen; a null after the other lengths
    // proves little (a count of zero looks the same), so an object decides first.
    for (bool nullWillDo : {false, true}) {
        for (std::size_t tail : {4u, 7u, 0u}) {
            std::size_t next = in_.pos() + tail;
            if (in_.left() >= tail + 2 && PlausibleTagAt(next) &&
                (nullWillDo || in_.data()[next] != 0 || in_.data()[next + 1] != 0)) {
                in_.skip(tail);
                return;
            }
        }
    }
    throw SkpError("CConstructionLine of unknown layout", at);
}

void LegacyWalker::ReadSectionPlane()
{
    Preamble();
    DrawingElement();
    ByteCursor probe(in_.data(), in_.size());
    probe.seek(in_.pos());
    double first = probe.f64();
    if (!(std::isfinite(first) && std::abs(first) <= 1.0 + 1e-9)) {
        ReadObject(Cls::Any);
    }
    in_.skip(4 * 8, "CSectionPlane");
    if (ClassVersion(Cls::SectionPlane, major_ >= 18 ? 3 : 2) >= 3) {  // named planes
        ReadMfcString(in_);
        ReadMfcString(in_);
    }
}

// What every dimension starts with: its text, its font, a flag and a u32.
void LegacyWalker::DimensionHead()
{
    Preamble();
    DrawingElement();
    ReadMfcString(in_);
    ReadObject(Cls::SkFont);
    in_.skip(1 + 4, "dimension");
}

namespace {

std::uint32_t DeclaredOr(std::uint16_t schema, std::uint32_t known)
{
    return schema != 0 ? schema : known;
}

} // namespace

void LegacyWalker::ReadDimensionLinear(std::size_t entryPos, std::size_t at)
{
    std::uint32_t version = ClassVersion(Cls::DimensionLinear, DeclaredOr(entries_[entryPos].schema, 6));
    if (version != 6) {
        throw SkpError("CDimensionLinear version " + std::to_string(version) + " of unknown layout", at);
    }
    DimensionHead();
    ReadAttachment();
    ReadAttachment();
    // Plane normal and direction, a u32, offset and a second distance, a u32.
    in_.skip(6 * 8 + 4 + 2 * 8 + 4, "CDimensionLinear");
}

void LegacyWalker::ReadDimensionRadial(std::size_t entryPos, std::size_t at)
{
    std::uint32_t version = ClassVersion(Cls::DimensionRadial, DeclaredOr(entries_[entryPos].schema, 2));
    if (version != 2) {
        throw SkpError("CDimensionRadial version " + std::to_string(version) + " of unknown layout", at);
    }
    DimensionHead();
    ReadObject(Cls::Any);  // an edge of the arc or circle, maybe written here first
    in_.skip(2 * 8 + 1, "CDimensionRadial");
}

// Where an annotation or a dimension's end stands: a kind (1 a free point,
// 2 a vertex, 4 and 5 an edge, 7 a face, more for dimensions), a u32, the
// point or the parameters on the entity, up to two entities and, for each,
// the path of instances down to it. The objects are pointers: one not
// written yet is written there in full.
void LegacyWalker::ReadAttachment()
{
    in_.skip(4 + 4 + 3 * 8, "attachment");
    ReadObject(Cls::Any);
    ReadObject(Cls::Any);
    for (int entity = 0; entity < 2; ++entity) {
        std::uint32_t path = in_.count(2, "instance path");
        for (std::uint32_t i = 0; i < path; ++i) {
            std::size_t at = in_.fileOffset();
            Ref step = ReadObject(Cls::Any);
            Cls cls = step.kind == Ref::Object ? entries_[step.pos].cls : Cls::ComponentInstance;
            if (cls != Cls::ComponentInstance && cls != Cls::Group) {
                throw SkpError(std::string(NameOf(cls)) + " where an instance belongs", at);
            }
        }
    }
}

// CText version 9 (written by 2013 to 2017): the font; 16 bytes; the
// attachment (its second entity unused); the point and the leader vector; leader type, line weight, two
// bytes, arrow type and a flag; the text; five bytes.
void LegacyWalker::ReadText(std::size_t at)
{
    std::uint32_t version = ClassVersion(Cls::Text, 9);
    if (version != 9) {
        throw SkpError("CText version " + std::to_string(version) + " of unknown layout", at);
    }
    Preamble();
    DrawingElement();
    ReadObject(Cls::SkFont);
    in_.skip(16, "CText");
    ReadAttachment();
    in_.skip(6 * 8 + 4 + 4 + 2 + 4 + 1, "CText");
    ReadMfcString(in_);
    in_.skip(5, "CText");
}

} // namespace sk::skp::legacy
