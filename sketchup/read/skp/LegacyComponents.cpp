// Legacy components: definitions with their entity lists, instances and
// groups, images, and the thumbnails that close a definition.
#include "sketchup/read/skp/LegacyWalker.h"

#include "platform/ByteOrder.h"
#include "sketchup/read/skp/MfcString.h"
#include "sketchup/read/skp/SkpError.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <utility>

namespace sk::skp::legacy {

void LegacyWalker::SkipZerosBeforeCount(std::size_t usual)
{
    std::size_t start = in_.pos();
    std::size_t run = 0;
    while (start + run < in_.size() && in_.data()[start + run] == 0 && run < 64) {
        ++run;
    }
    for (std::size_t z = run; z + 4 > run && z + 4 <= in_.size() - start; --z) {
        ByteCursor probe(in_.data(), in_.size());
        probe.seek(start + z);
        if (probe.u32() != 0 && PlausibleTagAt(probe.pos())) {
            in_.seek(start + z);
            return;
        }
        if (z == 0) {
            break;
        }
    }
    if (run < usual) {
        throw SkpError("unexpected bytes in CComponentDefinition", in_.fileOffset() + run);
    }
    in_.skip(usual);  // an empty definition
}

std::int32_t LegacyWalker::ReadDefinition(std::size_t at)
{
    Preamble();
    auto index = static_cast<std::int32_t>(raw_.definitions.size());
    raw_.definitions.emplace_back();
    in_.skip(major_ >= 17 ? 22 : 20, "CComponentDefinition");
    std::uint32_t layers = in_.count(2, "layer");
    ReadLayers(layers);
    ReadObject(Cls::Layer);
    if (LayerFolders()) {
        in_.u8();
        in_.u16();
        ReadMfcString(in_);
        SkipZerosBeforeCount(major_ >= 21 ? 19 : 18);
    } else {
        ZeroRun(4, "CComponentDefinition");
    }
    RawEntities entities;
    ReadEntityList(entities);
    std::uint32_t relationships = in_.count(2, "relationship");
    for (std::uint32_t i = 0; i < relationships; ++i) {
        ReadObject(Cls::Relationship);
    }
    // Two more bytes in some files: the GUID is followed by the name string.
    std::size_t guid = in_.pos() + 2;
    auto stringAt = [&](std::size_t pos) {
        return pos + 3 <= in_.size() && in_.data()[pos] == 0xFF && in_.data()[pos + 1] == 0xFE &&
               in_.data()[pos + 2] == 0xFF;
    };
    if (!stringAt(guid + 16) && stringAt(guid + 18)) {
        guid += 2;
    }
    in_.seek(std::min(guid, in_.size()));
    in_.skip(16, "definition GUID");
    RawDefinition& def = raw_.definitions[static_cast<std::size_t>(index)];
    def.name = ReadMfcString(in_);
    def.entities = std::move(entities);
    ReadMfcString(in_);
    ReadMfcString(in_);
    in_.u32();
    SeekThumbnail(at);
    ReadObject(Cls::Thumbnail);
    return index;
}

void LegacyWalker::SeekThumbnail(std::size_t at)
{
    static const char kDecl[] = "\x0A\x00" "CThumbnail";
    std::optional<std::uint32_t> classIndex;
    if (auto pos = declared_[static_cast<std::size_t>(Cls::Thumbnail)]; pos && base_) {
        classIndex = static_cast<std::uint32_t>(*base_ + static_cast<std::int64_t>(*pos));
    }
    const std::uint8_t* d = in_.data();
    for (std::size_t p = in_.pos(); p <= in_.pos() + 96 && p + 2 <= in_.size(); ++p) {
        if (p + 16 <= in_.size() && d[p] == 0xFF && d[p + 1] == 0xFF && std::memcmp(d + p + 4, kDecl, 12) == 0) {
            in_.seek(p);
            return;
        }
        if (classIndex) {
            auto tag = TagAt(p);
            if (tag && tag->fresh && tag->value == *classIndex && ThumbnailBodyAt(p + tag->size)) {
                in_.seek(p);
                return;
            }
        }
    }
    throw SkpError("CComponentDefinition without its CThumbnail", at);
}

// The bytes before the thumbnail hold doubles that may contain its class tag;
// a true one is followed by the thumbnail's attributes (null or a new object)
// and, when these are null, by its camera as a new object.
bool LegacyWalker::ThumbnailBodyAt(std::size_t pos) const
{
    // A class of the walk or one declared before it; not an object's number.
    auto newObjectAt = [&](std::size_t p) {
        if (p + 2 <= in_.size() && platform::LoadLe16(in_.data() + p) == 0xFFFF) {
            return PlausibleTagAt(p);
        }
        auto tag = TagAt(p);
        if (!tag || !tag->fresh) {
            return false;
        }
        auto known = PositionOf(tag->value);
        return known ? entries_[*known].isClass : base_ && tag->value < *base_;
    };
    if (pos + 2 > in_.size()) {
        return false;
    }
    std::uint16_t attributes = platform::LoadLe16(in_.data() + pos);
    if (attributes != 0) {
        return newObjectAt(pos);
    }
    std::size_t camera = pos + 2;
    if (major_ >= 17) {
        if (camera >= in_.size()) {
            return false;
        }
        camera += 1 + static_cast<std::size_t>(std::popcount(in_.data()[camera]));
    }
    return newObjectAt(camera);
}

void LegacyWalker::ReadThumbnail()
{
    Preamble();
    ReadObject(Cls::Camera);
    ReadObject(Cls::Dib);
}

void LegacyWalker::ReadCamera()
{
    in_.skip(137, "CCamera");
    in_.u16();
    ReadMfcString(in_);
    in_.skip(33, "CCamera");
}

// Groups and images write the layout of a component instance before anything
// of their own, so all three carry the instance GUID from the same version
// on: 5 (2014). 2013 files list 4 and end each at its name; the group's and
// the image's own classes are version 1 in every release, so they cannot tell.
// The map decides; without it the declaration, and without that the release.
std::uint32_t LegacyWalker::InstanceVersion() const
{
    std::uint32_t otherwise = major_ >= 14 ? 5 : 4;
    if (auto pos = declared_[static_cast<std::size_t>(Cls::ComponentInstance)]) {
        otherwise = entries_[*pos].schema;
    }
    return ClassVersion(Cls::ComponentInstance, otherwise);
}

// What an instance and a picture end with: the 13 numbers of the
// transformation, the name and, from instance version 5, a GUID. A picture
// keeps its own class version (1) but follows the instance's here.
std::u16string LegacyWalker::ReadPlacement(std::array<double, 13>& m)
{
    for (double& v : m) {
        v = in_.f64();
    }
    std::u16string name = ReadMfcString(in_);
    if (InstanceVersion() >= 5) {
        in_.skip(16, "instance GUID");
    }
    return name;
}

std::int32_t LegacyWalker::ReadInstance(bool group, std::size_t at)
{
    Preamble();
    Draw draw = DrawingElement();
    std::size_t defAt = in_.fileOffset();
    std::int32_t definition = Expect(ReadObject(Cls::ComponentDefinition), Cls::ComponentDefinition, defAt);
    std::size_t transformAt = in_.fileOffset();
    std::array<double, 13> m;
    RawInstance inst;
    inst.name = ReadPlacement(m);
    inst.transform = MakeTransform(m, transformAt);
    inst.definition = definition;
    inst.hidden = draw.hidden;
    inst.layer = draw.layer;
    inst.material = draw.material;
    inst.group = group;
    inst.offset = at;
    if (group) {
        raw_.definitions[static_cast<std::size_t>(definition)].kind = DefinitionKind::Group;
    }
    instances_.push_back(std::move(inst));
    return static_cast<std::int32_t>(instances_.size() - 1);
}

// CImage 1: its definition, then what an instance holds after it.
void LegacyWalker::ReadImage(std::size_t entryPos, std::size_t at)
{
    RequireLayout(Cls::Image, entryPos, 1, at);
    Preamble();
    DrawingElement();
    std::size_t defAt = in_.fileOffset();
    Ref definition = ReadObject(Cls::ComponentDefinition);
    if (definition.kind == Ref::Object) {
        // Expect refuses a definition still being read: the picture inside its own.
        auto& def = raw_.definitions[static_cast<std::size_t>(Expect(definition, Cls::ComponentDefinition, defAt))];
        if (def.kind == DefinitionKind::Component) {
            def.kind = DefinitionKind::Image;  // pictures are not placed as components
        }
    }
    std::array<double, 13> m;
    ReadPlacement(m);
}

} // namespace sk::skp::legacy
