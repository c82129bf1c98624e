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

// Where a linear dimension ends: how it is attached, the point, up to two
// entities and for each the instances down to it. All are objects and may be
// written here for the first time.
void LegacyWalker::ConnectionPoint()
{
    in_.skip(4 + 4 + 3 * 8, "dimension end");
    ReadObject(Cls::Any);
    ReadObject(Cls::Any);
    for (int entity = 0; entity < 2; ++entity) {
        std::uint32_t depth = in_.count(2, "instance path");
        for (std::uint32_t i = 0; i < depth; ++i) {
            ReadObject(Cls::Any);
        }
    }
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
    ConnectionPoint();
    ConnectionPoint();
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

void LegacyWalker::ReadText(std::size_t at)
{
    Preamble();
    DrawingElement();
    ReadObject(Cls::SkFont);
    // The middle varies; it ends with 01 00 00 00, six bytes, 01 before the text.
    const std::uint8_t* d = in_.data();
    for (std::size_t p = in_.pos(); p + 14 <= in_.size() && p <= in_.pos() + 4096; ++p) {
        if (d[p] == 1 && d[p + 1] == 0 && d[p + 2] == 0 && d[p + 3] == 0 && d[p + 10] == 1 && d[p + 11] == 0xFF &&
            d[p + 12] == 0xFE && d[p + 13] == 0xFF) {
            in_.seek(p + 11);
            ReadMfcString(in_);
            in_.skip(5, "CText");
            return;
        }
    }
    throw SkpError("CText of unknown layout", at);
}

} // namespace sk::skp::legacy
