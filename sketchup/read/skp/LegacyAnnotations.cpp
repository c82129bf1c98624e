// Legacy classes read only to get past them: guides, section planes, fonts,
// dimensions and texts.
#include "sketchup/read/skp/LegacyWalker.h"

#include "sketchup/read/skp/MfcString.h"
#include "sketchup/read/skp/SkpError.h"

#include <cmath>
#include <cstring>
#include <string>

namespace sk::skp::legacy {

namespace {

std::uint32_t DeclaredOr(std::uint16_t schema, std::uint32_t known)
{
    return schema != 0 ? schema : known;
}

} // namespace

// The version map decides; a class it leaves out keeps the version of its
// declaration. Layouts have no length, so a version we have not seen stops
// the walk rather than being guessed past.
void LegacyWalker::RequireLayout(Cls cls, std::size_t entryPos, std::uint32_t known, std::size_t at) const
{
    std::uint32_t version = ClassVersion(cls, DeclaredOr(entries_[entryPos].schema, known));
    RefuseLayoutUnless(version == known, cls, version, at);
}

void LegacyWalker::RefuseLayoutUnless(bool known, Cls cls, std::uint32_t version, std::size_t at) const
{
    if (!known) {
        throw SkpError(std::string(NameOf(cls)) + " version " + std::to_string(version) + " of unknown layout", at);
    }
}

// CSkFont 1: attributes, persistent id, face name; two bytes (the second 0
// or 1), a u32 size in points (10, 12, 14), a byte (0) and an f64 (10.0 in
// every file at hand). No count among them.
void LegacyWalker::ReadSkFont(std::size_t entryPos, std::size_t at)
{
    RequireLayout(Cls::SkFont, entryPos, 1, at);
    ReadObject(Cls::AttributeContainer);
    PersistentId();
    ReadMfcString(in_);
    in_.skip(1 + 1 + 4 + 1 + 8, "CSkFont");
}

// CConstructionPoint 0: the point, a second point (where the measure started)
// and a flag, 1 when that second point is in use.
void LegacyWalker::ReadConstructionPoint(std::size_t entryPos, std::size_t at)
{
    RequireLayout(Cls::ConstructionPoint, entryPos, 0, at);
    Preamble();
    DrawingElement();
    in_.skip(3 * 8 + 3 * 8 + 1, "CConstructionPoint");
}

// CConstructionLine 1: a point, a unit direction, the parameters of its two
// ends along it (-1e30 and 1e30 for an endless line) and a u32 whose meaning
// is unknown: 0 in files of 2013 to 2018, 0xFFFF in those of 2019 and 2020,
// for endless lines and segments alike.
void LegacyWalker::ReadConstructionLine(std::size_t entryPos, std::size_t at)
{
    RequireLayout(Cls::ConstructionLine, entryPos, 1, at);
    Preamble();
    DrawingElement();
    in_.skip(3 * 8 + 3 * 8 + 2 * 8 + 4, "CConstructionLine");
}

// No file at hand holds a section plane, so this layout is still a guess: an
// object when the first f64 cannot be a normal's component, 4 × f64 and, from
// version 3, the two names. Only the versions files list (2 and 3) are tried.
void LegacyWalker::ReadSectionPlane(std::size_t at)
{
    std::uint32_t version = ClassVersion(Cls::SectionPlane, major_ >= 18 ? 3 : 2);
    RefuseLayoutUnless(version == 2 || version == 3, Cls::SectionPlane, version, at);
    Preamble();
    DrawingElement();
    ByteCursor probe(in_.data(), in_.size());
    probe.seek(in_.pos());
    double first = probe.f64();
    if (!(std::isfinite(first) && std::abs(first) <= 1.0 + 1e-9)) {
        ReadObject(Cls::Any);
    }
    in_.skip(4 * 8, "CSectionPlane");
    if (version >= 3) {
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

void LegacyWalker::ReadDimensionLinear(std::size_t entryPos, std::size_t at)
{
    RequireLayout(Cls::DimensionLinear, entryPos, 6, at);
    DimensionHead();
    ReadAttachment();
    ReadAttachment();
    // Plane normal and direction, a u32, offset and a second distance, a u32.
    in_.skip(6 * 8 + 4 + 2 * 8 + 4, "CDimensionLinear");
}

void LegacyWalker::ReadDimensionRadial(std::size_t entryPos, std::size_t at)
{
    RequireLayout(Cls::DimensionRadial, entryPos, 2, at);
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
void LegacyWalker::ReadText(std::size_t entryPos, std::size_t at)
{
    RequireLayout(Cls::Text, entryPos, 9, at);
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
