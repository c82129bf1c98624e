// Legacy object archive: class names, the store map and its numbering, the
// blocks every entity starts with, and the walk over the model section.
#include "sketchup/read/skp/LegacyWalker.h"

#include "platform/ByteOrder.h"
#include "sketchup/model/ModelLimits.h"
#include "sketchup/read/skp/LegacyReader.h"
#include "sketchup/read/skp/MfcString.h"
#include "sketchup/read/skp/SkpError.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

namespace sk::skp::legacy {

struct ClassName {
    std::string_view name;
    Cls cls;
};

// Serves lookups both ways by linear scan, so order does not matter; a declared name missing here
// makes ReadObject throw "unknown class".
constexpr ClassName kClasses[] = {
    {"CVersionMap", Cls::VersionMap},
    {"CMaterial", Cls::Material},
    {"CDib", Cls::Dib},
    {"CLayer", Cls::Layer},
    {"CAttributeContainer", Cls::AttributeContainer},
    {"CAttributeNamed", Cls::AttributeNamed},
    {"CFaceTextureCoords", Cls::FaceTextureCoords},
    {"CVertex", Cls::Vertex},
    {"CEdge", Cls::Edge},
    {"CCurve", Cls::Curve},
    {"CArcCurve", Cls::ArcCurve},
    {"CFace", Cls::Face},
    {"CLoop", Cls::Loop},
    {"CEdgeUse", Cls::EdgeUse},
    {"CComponentDefinition", Cls::ComponentDefinition},
    {"CComponentInstance", Cls::ComponentInstance},
    {"CGroup", Cls::Group},
    {"CImage", Cls::Image},
    {"CConstructionPoint", Cls::ConstructionPoint},
    {"CConstructionLine", Cls::ConstructionLine},
    {"CSectionPlane", Cls::SectionPlane},
    {"CSkFont", Cls::SkFont},
    {"CDimensionLinear", Cls::DimensionLinear},
    {"CDimensionRadial", Cls::DimensionRadial},
    {"CText", Cls::Text},
    {"CRelationship", Cls::Relationship},
    {"CThumbnail", Cls::Thumbnail},
    {"CCamera", Cls::Camera},
    {"CCustomLineStyle", Cls::CustomLineStyle},
};

// Cls values with no row here (Any, Count) come back as "object", which keeps error messages
// readable.
std::string_view NameOf(Cls cls)
{
    for (const ClassName& c : kClasses) {
        if (c.cls == cls) {
            return c.name;
        }
    }
    return "object";
}

std::optional<Cls> ClassFromName(std::string_view name)
{
    for (const ClassName& c : kClasses) {
        if (c.name == name) {
            return c.cls;
        }
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- store map

std::optional<std::size_t> LegacyWalker::PositionOf(std::uint32_t index) const
{
    // Archive numbers map onto entries_ by subtracting base_: with base 5, number 7 is
    // entries_[2]. Before calibration no number resolves.
    if (!base_ || index < *base_) {
        return std::nullopt;
    }
    auto pos = static_cast<std::size_t>(index - *base_);
    if (pos >= entries_.size()) {
        return std::nullopt;
    }
    return pos;
}

void LegacyWalker::Calibrate(std::int64_t base, std::size_t at)
{
    // Every number recorded from the region before the model belongs to something stored before
    // entries_[0], so it must lie below the base.
    if (base < 1 || base > kMaxIndex) {
        throw SkpError("object numbering does not fit the references", at);
    }
    for (const auto& [k, cls] : outsideClasses_) {
        if (k >= base) {
            throw SkpError("object numbering does not fit the references", at);
        }
    }
    base_ = base;
}

Cls LegacyWalker::ResolveClass(std::uint32_t k, Cls expect, Cls fallback, std::size_t at)
{
    // Where several classes may stand, the one the region before the model declares.
    if (expect == Cls::Any && (!base_ || k < *base_) && outsideClasses_.find(k) == outsideClasses_.end()) {
        // The fallback then lets a number unknown so far be recorded under the class the caller
        // names.
        expect = fallback;
    }
    // Once calibrated, a number inside the walk must be a class entry, and one past the end cannot
    // have been declared yet.
    if (base_) {
        if (auto pos = PositionOf(k)) {
            const Entry& e = entries_[*pos];
            if (!e.isClass) {
                throw SkpError("class reference " + std::to_string(k) + " names an object", at);
            }
            return e.cls;
        }
        if (k >= *base_) {
            throw SkpError("class reference " + std::to_string(k) + " runs ahead of the file", at);
        }
    } else if (expect != Cls::Any) {
        // Example: CLayer declared at entries_[3] and first used as class 10 gives base 7.
        if (auto declaredAt = declared_[static_cast<std::size_t>(expect)]) {
            // First reference to a class we declared: it fixes the numbering.
            Calibrate(static_cast<std::int64_t>(k) - static_cast<std::int64_t>(*declaredAt), at);
            return expect;
        }
    }
    // A class declared in the region before the model: known by context only.
    auto it = outsideClasses_.find(k);
    if (it != outsideClasses_.end()) {
        if (expect != Cls::Any && it->second != expect) {
            throw SkpError("class reference " + std::to_string(k) + " is " + std::string(NameOf(it->second)) +
                               " where " + std::string(NameOf(expect)) + " belongs",
                           at);
        }
        return it->second;
    }
    // With no class expected there is nothing to record the number as.
    if (expect == Cls::Any) {
        throw SkpError("class reference " + std::to_string(k) + " cannot be resolved", at);
    }
    // The number is taken to be the expected class; Calibrate later insists it lies below the
    // base.
    outsideClasses_[k] = expect;
    return expect;
}

Ref LegacyWalker::BackReference(std::uint32_t v, Cls expect, std::size_t at)
{
    // Before calibration every back reference counts as opaque, since no number can be placed in
    // entries_ yet.
    if (!base_ || v < *base_) {
        return {Ref::Opaque, 0, false};  // into the region before the model
    }
    auto pos = PositionOf(v);
    if (!pos) {
        throw SkpError("reference to object " + std::to_string(v) + " runs ahead of the file", at);
    }
    const Entry& e = entries_[*pos];
    if (e.isClass) {
        throw SkpError("reference to object " + std::to_string(v) + " names a class", at);
    }
    if (expect != Cls::Any && e.cls != expect) {
        throw SkpError("reference to object " + std::to_string(v) + " is " + std::string(NameOf(e.cls)) + " where " +
                           std::string(NameOf(expect)) + " belongs",
                       at);
    }
    return {Ref::Object, *pos, false};
}

// Tag forms: 0 null; 0xFFFF declares a class and its first object follows; a set top bit starts a
// new object of the numbered class; a clear one refers back to an object already read. 0x7FFF
// escapes to a u32 carrying the same top bit.
Ref LegacyWalker::ReadObject(Cls expect, Cls fallback)
{
    std::size_t at = in_.fileOffset();
    std::uint16_t tag = in_.u16();
    if (tag == 0) {
        return {};
    }
    if (tag == 0xFFFF) {
        std::uint16_t schema = in_.u16();
        std::uint16_t length = in_.u16();
        // Names are limited to 1 to 64 bytes, the same bound PlausibleTagAt checks.
        if (length == 0 || length > 64) {
            throw SkpError("class name of " + std::to_string(length) + " bytes", at);
        }
        in_.need(length, "class name");
        std::string name(reinterpret_cast<const char*>(in_.here()), length);
        in_.skip(length);
        auto cls = ClassFromName(name);
        if (!cls) {
            throw SkpError("unknown class " + name, at);
        }
        // declared_ records where each class's entry sits, which ResolveClass needs to fix the
        // numbering, so a second declaration is refused.
        if (declared_[static_cast<std::size_t>(*cls)]) {
            throw SkpError("class " + name + " declared twice", at);
        }
        declared_[static_cast<std::size_t>(*cls)] = entries_.size();
        entries_.push_back({true, *cls, schema, -1});
        return NewObject(*cls, schema, at);
    }
    std::uint32_t value = tag;
    bool newObject = (tag & 0x8000) != 0;
    if (tag == 0x7FFF) {
        value = in_.u32();
        newObject = (value & 0x80000000u) != 0;
        value &= 0x7FFFFFFFu;
    } else {
        value &= 0x7FFFu;
    }
    if (!newObject) {
        return BackReference(value, expect, at);
    }
    Cls cls = ResolveClass(value, expect, fallback, at);
    if (expect != Cls::Any && cls != expect) {
        throw SkpError(std::string(NameOf(cls)) + " where " + std::string(NameOf(expect)) + " belongs", at);
    }
    // A class from the region before the model has no entry here, so its schema stays 0, which
    // RequireLayout turns into the version it knows.
    std::uint16_t schema = 0;
    if (auto pos = PositionOf(value)) {
        schema = entries_[*pos].schema;
    }
    return NewObject(cls, schema, at);
}

Ref LegacyWalker::NewObject(Cls cls, std::uint16_t schema, std::size_t at)
{
    // The entry is pushed before the body is read, so objects nested in the body take later
    // numbers, matching the archive's numbering. Its value stays -1 until the body returns, which
    // is how Expect spots self-reference.
    if (entries_.size() >= kMaxIndex) {
        throw SkpError("too many objects", at);
    }
    // Bounds how deeply nested objects may recurse.
    if (++depth_ > ModelLimits::kMaxArchiveNesting) {
        throw SkpError(std::string(NameOf(cls)) + " nested too deeply", at);
    }
    std::size_t pos = entries_.size();
    entries_.push_back({false, cls, schema, -1});
    std::int32_t value = Body(cls, pos, at);
    entries_[pos].value = value;
    --depth_;
    return {Ref::Object, pos, true};
}

std::int32_t LegacyWalker::Expect(const Ref& ref, Cls cls, std::size_t at)
{
    // Opaque and null references fail here as well, since they carry no entry.
    if (ref.kind != Ref::Object || entries_[ref.pos].cls != cls) {
        throw SkpError(std::string("missing ") + std::string(NameOf(cls)), at);
    }
    // An object takes its value when its body has been read: a reference back
    // to one still being read (a definition placed inside itself) has none.
    if (entries_[ref.pos].value < 0) {
        throw SkpError(std::string(NameOf(cls)) + " refers to itself", at);
    }
    return entries_[ref.pos].value;
}

// Returns the number as stored, with the 0x7FFF escape expanded but neither resolved nor stripped
// of its top bit.
std::uint32_t LegacyWalker::EntityReference()
{
    std::uint32_t v = in_.u16();
    if (v == 0x7FFF) {
        v = in_.u32();
    }
    return v;
}

// ---------------------------------------------------------- building blocks

void LegacyWalker::PersistentId()
{
    // From major version 17: a mask byte, then one byte per set bit; for example, mask 0x05 is
    // followed by 2 bytes.
    if (major_ >= 17) {
        std::uint8_t mask = in_.u8();
        in_.skip(static_cast<std::size_t>(std::popcount(mask)), "persistent id");
    }
}

// Gives the attribute container's value, or -1 when the reference is null or opaque.
std::int32_t LegacyWalker::Preamble()
{
    Ref attributes = ReadObject(Cls::AttributeContainer);
    PersistentId();
    if (attributes.kind == Ref::Object) {
        return entries_[attributes.pos].value;
    }
    return -1;
}

Index LegacyWalker::MaterialIndex(std::uint16_t k, std::size_t at)
{
    // 0 means no material; any other number must name a material object already read in this walk.
    if (k == 0) {
        return kNone;
    }
    auto pos = PositionOf(k);
    if (!pos || entries_[*pos].isClass || entries_[*pos].cls != Cls::Material) {
        throw SkpError("material reference " + std::to_string(k) + " does not name a material", at);
    }
    return entries_[*pos].value;
}

Index LegacyWalker::LayerIndex(std::uint32_t k, std::size_t at)
{
    // 0 stands for the default layer, index 0.
    if (k == 0) {
        return 0;
    }
    auto pos = PositionOf(k);
    if (!pos || entries_[*pos].isClass || entries_[*pos].cls != Cls::Layer) {
        throw SkpError("layer reference " + std::to_string(k) + " does not name a layer", at);
    }
    return std::max<Index>(entries_[*pos].value, 0);  // a definition's own layer is the default one
}

Draw LegacyWalker::DrawingElement()
{
    std::size_t at = in_.fileOffset();
    Draw d;
    // Layout: material number (u16), hidden flag byte, 5 bytes passed over, then the layer.
    d.material = MaterialIndex(in_.u16(), at);
    d.hidden = in_.u8() != 0;
    in_.skip(5, "drawing element");
    std::size_t layerAt = in_.fileOffset();
    // Only peeked, so the object branch can let ReadObject read the whole tag.
    std::uint16_t layer = in_.peekU16();
    if ((layer & 0x8000) != 0 || layer == 0x7FFF) {
        // Some files store the layer as an object rather than an index.
        Ref ref = ReadObject(Cls::Layer);
        // A null or opaque layer object falls back to layer 0.
        d.layer = ref.kind == Ref::Object ? std::max<Index>(entries_[ref.pos].value, 0) : 0;
    } else {
        in_.skip(2);
        d.layer = LayerIndex(layer, layerAt);
    }
    return d;
}

void LegacyWalker::ZeroRun(std::size_t n, const char* what)
{
    std::size_t at = in_.fileOffset();
    in_.need(n, what);
    for (std::size_t i = 0; i < n; ++i) {
        if (in_.here()[i] != 0) {
            // Reports the offset of the first nonzero byte, not the start of the run.
            throw SkpError(std::string("unexpected bytes in ") + what, at + i);
        }
    }
    in_.skip(n);
}

// Guesses, without moving the cursor, whether a tag at pos could be read by ReadObject; used to
// choose between candidate layouts.
bool LegacyWalker::PlausibleTagAt(std::size_t pos) const
{
    if (pos + 2 > in_.size()) {
        return false;
    }
    std::uint16_t tag = platform::LoadLe16(in_.data() + pos);
    if (tag == 0) {
        return true;
    }
    if (tag == 0xFFFF) {
        // A class declaration needs a name length from 1 to 64 with a zero high byte.
        return pos + 6 <= in_.size() && in_.data()[pos + 5] == 0 && in_.data()[pos + 4] > 0 && in_.data()[pos + 4] <= 64;
    }
    std::uint32_t k = tag & 0x7FFF;
    if (tag == 0x7FFF) {
        // An escaped number is not checked further.
        return pos + 6 <= in_.size();
    }
    auto p = PositionOf(k);
    if ((tag & 0x8000) != 0) {
        // A class of the walk, or one the region before the model declared.
        return p ? entries_[*p].isClass : outsideClasses_.count(k) != 0;
    }
    // A back reference must name an object entry of the walk.
    return p && !entries_[*p].isClass;
}

// Decodes a number, its new-object bit and its size in bytes (2 or 6); null tags and class
// declarations give nothing.
std::optional<LegacyWalker::TagValue> LegacyWalker::TagAt(std::size_t pos) const
{
    if (pos + 2 > in_.size()) {
        return std::nullopt;
    }
    std::uint16_t tag = platform::LoadLe16(in_.data() + pos);
    if (tag == 0 || tag == 0xFFFF) {
        return std::nullopt;
    }
    if (tag == 0x7FFF) {
        if (pos + 6 > in_.size()) {
            return std::nullopt;
        }
        std::uint32_t v = platform::LoadLe32(in_.data() + pos + 2);
        return TagValue{v & 0x7FFFFFFFu, (v & 0x80000000u) != 0, 6};
    }
    return TagValue{tag & 0x7FFFu, (tag & 0x8000) != 0, 2};
}

// ------------------------------------------------- the classes of the file

// The version map lists each class with the version of its layout; where a
// layout changed between releases the listed version decides, since files
// stamped with one release may carry the classes of another.
void LegacyWalker::ReadVersionMap()
{
    // Bounds the loop when the end marker never comes.
    constexpr std::size_t kMaxClasses = 4096;
    for (std::size_t n = 0;; ++n) {
        std::size_t at = in_.fileOffset();
        if (n == kMaxClasses) {
            throw SkpError("version map without its end", at);
        }
        std::u16string name = ReadMfcString(in_);
        if (name == u"End-Of-Version-Map") {
            return;
        }
        std::uint32_t version = in_.u32();
        // Characters outside ASCII become '?', so such names match no class.
        std::string ascii(name.size(), '?');
        std::transform(name.begin(), name.end(), ascii.begin(),
                       [](char16_t c) { return c < 0x80 ? static_cast<char>(c) : '?'; });
        // The layer manager has no Cls of its own; its version is kept only for LayerFolders.
        if (ascii == "CLayerManager") {
            layerManagerVersion_ = version;
        } else if (auto cls = ClassFromName(ascii)) {
            versions_[static_cast<std::size_t>(*cls)] = version;
        }
    }
}

std::uint32_t LegacyWalker::ClassVersion(Cls cls, std::uint32_t otherwise) const
{
    return versions_[static_cast<std::size_t>(cls)].value_or(otherwise);
}

// Layer folders came with the layer manager of 2020 (version 7; 2019 and
// earlier list 4). Their block follows the active layer of the model and of
// every definition.
bool LegacyWalker::LayerFolders() const
{
    // Without a listed layer-manager version, the file's major version decides.
    return layerManagerVersion_ ? *layerManagerVersion_ >= 7 : major_ >= 20;
}

// ------------------------------------------------------------- the model walk

void LegacyWalker::Read()
{
    in_.seek(archive_);
    static const std::uint8_t kVersionMap[] = {0xFF, 0xFF, 0x00, 0x00, 0x0B, 0x00, 'C', 'V', 'e', 'r', 's', 'i', 'o', 'n', 'M', 'a', 'p'};
    in_.need(sizeof kVersionMap, "object archive");
    // The archive must open with the version map's class declaration, in the form ReadObject
    // parses: tag, schema, name length, name.
    if (std::memcmp(in_.here(), kVersionMap, sizeof kVersionMap) != 0) {
        throw SkpError("object archive does not start with its version map", in_.fileOffset());
    }
    in_.skip(sizeof kVersionMap);
    ReadVersionMap();

    // The options, camera and styles before the model are not walked: the
    // model section starts at the first material class, or the first layer.
    auto find = [&](std::string_view name) -> std::optional<std::size_t> {
        const std::uint8_t* begin = in_.data() + archive_;
        const std::uint8_t* end = in_.data() + in_.size();
        std::string pattern = std::string(1, static_cast<char>(name.size())) + '\0' + std::string(name);
        for (const std::uint8_t* p = begin + 4;;) {
            p = std::search(p, end, pattern.begin(), pattern.end(),
                            [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
            if (p == end) {
                return std::nullopt;
            }
            if (p[-4] == 0xFF && p[-3] == 0xFF) {
                return static_cast<std::size_t>(p - 4 - in_.data());
            }
            ++p;
        }
    };
    std::uint32_t materialCount = 0;
    // The u32 material count sits just before the first declaration, so after reading it the
    // cursor is on the tag the loop below reads.
    if (auto material = find("CMaterial"); material && *material >= archive_ + 4) {
        in_.seek(*material - 4);
        materialCount = in_.count(8, "material");
    } else if (auto layer = find("CLayer")) {
        // Steps back over what follows the materials (a u32, from version 17 a flag byte, then the
        // layer count), so they are read as though an empty material list came first.
        std::size_t header = major_ >= 17 ? 9 : 8;
        if (*layer < archive_ + header) {
            throw SkpError("no model section", *layer);
        }
        in_.seek(*layer - header);
    } else {
        throw SkpError("no model section (no CMaterial or CLayer class)", archive_);
    }

    for (std::uint32_t i = 0; i < materialCount; ++i) {
        std::size_t at = in_.fileOffset();
        Ref ref = ReadObject(Cls::Material);
        if (ref.kind != Ref::Object) {
            throw SkpError("missing CMaterial", at);
        }
    }

    in_.u32();
    // The flag byte is read only from version 17, since && skips the read otherwise.
    bool secondList = major_ >= 17 && in_.u8() == 1;
    std::uint32_t layerCount = in_.count(2, "layer");
    modelLayers_ = true;
    std::size_t firstLayer = entries_.size();
    ReadLayers(layerCount);
    if (secondList) {
        // A flag of 1 (2018): 12 bytes and a second list follow, new layers
        // (Layer0) and references back to those of the first.
        in_.skip(12, "layers");
        ReadLayers(in_.count(2, "layer"));
    }
    modelLayers_ = false;
    if (raw_.layers.empty()) {
        throw SkpError("model has no layers", in_.fileOffset());
    }
    // Every layer entry read so far is remapped through the order, so later layer references get
    // the reordered index; -1 values are left as they are.
    LayerOrder order = DefaultLayerFirst(raw_.layers);
    for (Entry& e : entries_) {
        if (!e.isClass && e.cls == Cls::Layer && e.value >= 0) {
            e.value = order(e.value);
        }
    }

    std::size_t at = in_.fileOffset();
    std::uint16_t activeTag = in_.peekU16();
    if (!base_) {
        // One layer and nothing referenced yet: the active layer names it.
        if (activeTag == 0 || (activeTag & 0x8000) != 0 || raw_.layers.size() != 1) {
            throw SkpError("object numbering cannot be established", at);
        }
        std::size_t layerPos = firstLayer;
        while (layerPos < entries_.size() && (entries_[layerPos].isClass || entries_[layerPos].cls != Cls::Layer)) {
            ++layerPos;
        }
        std::uint32_t v = activeTag == 0x7FFF ? 0 : activeTag;
        // An escaped number is read from its u32; rewinding 6 bytes lets ReadObject below read the
        // tag again.
        if (activeTag == 0x7FFF) {
            in_.skip(2);
            v = in_.u32();
            in_.seek(in_.pos() - 6);
        }
        Calibrate(static_cast<std::int64_t>(v) - static_cast<std::int64_t>(layerPos), at);
    }
    ReadObject(Cls::Layer);

    if (LayerFolders()) {
        in_.u8();
        in_.u16();
        ReadMfcString(in_);
        // A run of zeros whose length differs between builds; the definition
        // count that follows must fit what comes after it.
        std::size_t preferred = major_ >= 21 ? 11 : 10;
        std::size_t start = in_.pos();
        // A zero-run length fits when the bytes are zero and the definition count after them is
        // followed by a CComponentDefinition declaration or, when it is zero, by a root count and
        // a plausible entity tag.
        auto fits = [&](std::size_t zeros, bool usual) {
            if (start + zeros + 4 > in_.size()) {
                return false;
            }
            for (std::size_t i = 0; i < zeros; ++i) {
                if (in_.data()[start + i] != 0) {
                    return false;
                }
            }
            ByteCursor probe(in_.data(), in_.size());
            probe.seek(start + zeros);
            std::uint32_t n = probe.u32();
            if (n == 0) {
                // No definitions: the root count follows, then the first entity.
                std::uint32_t roots = probe.left() >= 4 ? probe.u32() : 0;
                // Zero definitions and zero roots are accepted only on the last, `usual` try, so
                // an empty model is assumed only after every other length fails.
                return roots == 0 ? usual : PlausibleTagAt(probe.pos());
            }
            static const char kDecl[] = "\x14\x00" "CComponentDefinition";
            // The comparison starts 4 bytes in, past the 0xFFFF tag and the schema, and covers the
            // name length and the 20-byte name.
            return probe.left() >= 26 && probe.here()[0] == 0xFF && probe.here()[1] == 0xFF &&
                   std::memcmp(probe.here() + 4, kDecl, 22) == 0;
        };
        std::optional<std::size_t> zeros;
        if (fits(preferred, false)) {
            zeros = preferred;
        } else {
            std::size_t run = 0;
            while (start + run < in_.size() && in_.data()[start + run] == 0 && run < 64) {
                ++run;
            }
            // The zeros may swallow an empty definition count and low zero bytes of a count.
            for (std::size_t z = run + 1; z-- > 0 && z + 8 > run && !zeros;) {
                if (fits(z, false)) {
                    zeros = z;
                }
            }
        }
        if (!zeros && fits(preferred, true)) {
            zeros = preferred;  // an empty model
        }
        if (!zeros) {
            throw SkpError("unexpected bytes before the definitions", in_.fileOffset());
        }
        in_.skip(*zeros);
    }

    std::uint32_t definitionCount = in_.count(2, "definition");
    for (std::uint32_t i = 0; i < definitionCount; ++i) {
        std::size_t defAt = in_.fileOffset();
        Ref ref = ReadObject(Cls::ComponentDefinition);
        if (ref.kind != Ref::Object) {
            throw SkpError("missing CComponentDefinition", defAt);
        }
    }
    ReadEntityList(raw_.root);
}

// ------------------------------------------------------------------ bodies

std::int32_t LegacyWalker::Body(Cls cls, std::size_t entryPos, std::size_t at)
{
    // The value returned becomes the entry's value, which later references read; classes read only
    // to get past them give -1.
    switch (cls) {
    case Cls::Material: return ReadMaterial();
    case Cls::Dib: return ReadDib(at);
    case Cls::Layer: return ReadLayer();
    case Cls::AttributeContainer: return ReadAttributeContainer();
    case Cls::AttributeNamed: ReadAttributeNamed(at); return -1;
    case Cls::FaceTextureCoords: return ReadFaceTextureCoords(at);
    case Cls::Vertex: return ReadVertex();
    case Cls::Edge: return ReadEdge(at);
    case Cls::Curve:
        Preamble();
        in_.skip(5, "CCurve");
        return -1;
    case Cls::ArcCurve:
        Preamble();
        in_.skip(5 + 14 * 8, "CArcCurve");
        return -1;
    case Cls::Face: return ReadFace(at);
    case Cls::Loop: return ReadLoop(entryPos, at);
    case Cls::EdgeUse: return ReadEdgeUse(at);
    case Cls::ComponentDefinition: return ReadDefinition(at);
    case Cls::ComponentInstance: return ReadInstance(false, at);
    case Cls::Group: return ReadInstance(true, at);
    case Cls::Image: ReadImage(entryPos, at); return -1;
    case Cls::ConstructionPoint: ReadConstructionPoint(entryPos, at); return -1;
    case Cls::ConstructionLine: ReadConstructionLine(entryPos, at); return -1;
    case Cls::SectionPlane: ReadSectionPlane(at); return -1;
    case Cls::SkFont: ReadSkFont(entryPos, at); return -1;
    case Cls::DimensionLinear: ReadDimensionLinear(entryPos, at); return -1;
    case Cls::DimensionRadial: ReadDimensionRadial(entryPos, at); return -1;
    case Cls::Text: ReadText(entryPos, at); return -1;
    case Cls::Relationship:
        Preamble();
        EntityReference();
        EntityReference();
        return -1;
    case Cls::Thumbnail: ReadThumbnail(); return -1;
    case Cls::Camera: ReadCamera(); return -1;
    case Cls::CustomLineStyle: ReadCustomLineStyle(); return -1;
    // These cannot stand as objects in the model walk and fall through to the throw.
    case Cls::VersionMap:
    case Cls::Any:
    case Cls::Count: break;
    }
    throw SkpError("cannot read an object of class " + std::string(NameOf(cls)) + " here", at);
}

} // namespace sk::skp::legacy

namespace sk::skp {

// The walker lives only for this call; `archive` is the offset where the object archive begins,
// `major` the file's major version.
void ReadLegacySkp(const std::uint8_t* data, std::size_t size, std::size_t archive, int major, RawModel& raw)
{
    legacy::LegacyWalker(data, size, archive, major, raw).Read();
}

} // namespace sk::skp
