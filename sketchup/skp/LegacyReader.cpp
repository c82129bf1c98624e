/*
 * Walks the MFC-style object archive of an older SketchUp file and fills a RawModel with
 * materials, layers, component definitions, faces and instances. ReadObject decodes each tag as
 * null, a class declaration, a back-reference or a new object, records it in entries_, and hands
 * new objects to Body. Body reads the class body and returns an index into one of the per-class
 * vectors, which becomes the entry's value. The region before the model is never walked, so
 * store-map numbering stays unknown until Calibrate fixes base_ from the first reference that can
 * be matched to a class declared here. Faces and instances wait in faces_ and instances_ until an
 * entity list that reads them fresh moves them out.
 */
#include "sketchup/skp/LegacyReader.h"

#include "sketchup/skp/ByteCursor.h"
#include "sketchup/skp/FaceLoops.h"
#include "sketchup/skp/ImageSize.h"
#include "sketchup/skp/MfcString.h"
#include "sketchup/skp/TextureMapping.h"

#include <algorithm>
#include <iterator>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace sk::skp {
namespace {

// Any is a wildcard for "whatever class stands here" and is never stored as an object's class; the
// other values also index declared_.
enum class Cls : std::uint8_t {
    Any,
    VersionMap,
    Material,
    Dib,
    Layer,
    AttributeContainer,
    AttributeNamed,
    FaceTextureCoords,
    Vertex,
    Edge,
    Curve,
    ArcCurve,
    Face,
    Loop,
    EdgeUse,
    ComponentDefinition,
    ComponentInstance,
    Group,
    Image,
    ConstructionPoint,
    ConstructionLine,
    SectionPlane,
    SkFont,
    DimensionLinear,
    Text,
    Relationship,
    Thumbnail,
    Camera,
};

struct ClassName {
    std::string_view name;
    Cls cls;
};

// Names as spelled in the archive's class declarations; ClassFromName refuses any other name, so
// an unknown class stops the read.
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
    {"CText", Cls::Text},
    {"CRelationship", Cls::Relationship},
    {"CThumbnail", Cls::Thumbnail},
    {"CCamera", Cls::Camera},
};

// Used for error text; Any has no row and prints as "object".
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

// kMaxIndex is the largest 31-bit value an escaped tag carries, kMaxDepth bounds nested object
// reads, kMaxImageBytes caps one embedded image at 256 MiB, and kMaxPins caps the texture pins per
// side.
constexpr std::uint32_t kMaxIndex = 0x7FFFFFFF;
constexpr int kMaxDepth = 200;
constexpr std::size_t kMaxImageBytes = 256u << 20;
constexpr std::size_t kMaxPins = 64;

// One store-map slot, either a class declaration or an object. For an object, value is what Body
// returned: usually an index into a per-class vector or a raw_ list, or -1 when the class keeps
// nothing.
struct Entry {
    bool isClass = false;
    Cls cls = Cls::Any;
    std::uint16_t schema = 0;
    std::int32_t value = -1;
};

// Opaque marks a back-reference into the unwalked region before the model, which has no entry to
// point at.
struct Ref {
    enum Kind { Null, Object, Opaque } kind = Null;
    std::size_t pos = 0;  // into entries_ when Object
    bool fresh = false;   // read here rather than referenced back
};

// The material, visibility and layer that drawable entities share; kNone means no material, and
// layer 0 is the default layer.
struct Draw {
    Index material = kNone;
    bool hidden = false;
    Index layer = 0;
};

struct EdgeRec {
    std::int32_t start = -1;
    std::int32_t end = -1;
};

struct EdgeUseRec {
    std::int32_t edge = -1;
    bool reversed = false;
};

// Where an image's bytes lie in the input; they are copied only when a textured material names the
// image.
struct DibRec {
    std::size_t offset = 0;
    std::size_t size = 0;
};

struct TexCoordsRec {
    SideMapping front;
    SideMapping back;
};

// Single-pass reader: objects refer only back to ones already read, so an index stored in an entry
// is valid as soon as that entry exists.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size, std::size_t archive, int major, RawModel& raw)
        : in_(data, size), archive_(archive), major_(major), raw_(raw)
    {
    }

    void Read();

private:
    // ---- store map ----
    Ref ReadObject(Cls expect, Cls fallback = Cls::Any);
    Ref NewObject(Cls cls, std::uint16_t schema, std::size_t at);
    Cls ResolveClass(std::uint32_t k, Cls expect, Cls fallback, std::size_t at);
    Ref BackReference(std::uint32_t v, Cls expect, std::size_t at);
    void Calibrate(std::int64_t base, std::size_t at);
    const Entry& ObjectAt(std::size_t pos) { return entries_[pos]; }
    std::optional<std::size_t> PositionOf(std::uint32_t index) const;
    std::int32_t Expect(const Ref& ref, Cls cls, std::size_t at);
    std::uint32_t EntityReference();

    // ---- building blocks ----
    std::int32_t Preamble();
    void PersistentId();
    Draw DrawingElement();
    Index MaterialIndex(std::uint16_t k, std::size_t at);
    Index LayerIndex(std::uint32_t k, std::size_t at);
    void ReadLayers(std::uint32_t count);
    void ZeroRun(std::size_t n, const char* what);
    void SkipZerosBeforeCount(std::size_t usual);
    void ReadEntityList(RawEntities& target);

    // ---- class bodies ----
    std::int32_t Body(Cls cls, std::size_t entryPos, std::size_t at);
    std::int32_t ReadMaterial();
    void ReadMaterialTail(bool textured, Material& m);
    std::int32_t ReadDib(std::size_t at);
    std::int32_t ReadLayer();
    std::int32_t ReadAttributeContainer();
    void ReadAttributeNamed(std::size_t at);
    void SkipAttributeValue(std::uint8_t type, std::size_t at, int depth);
    std::int32_t ReadFaceTextureCoords(std::size_t at);
    std::int32_t ReadVertex();
    std::int32_t ReadEdge(std::size_t at);
    std::int32_t ReadFace(std::size_t at);
    std::int32_t ReadLoop(std::size_t entryPos, std::size_t at);
    std::int32_t ReadEdgeUse(std::size_t at);
    std::int32_t ReadDefinition(std::size_t at);
    std::int32_t ReadInstance(bool group, std::uint16_t schema, std::size_t at);
    void ReadImage();
    void ReadThumbnail();
    void ReadCamera();
    void ReadSkFont();
    void ReadConstructionLine(std::size_t at);
    void ReadSectionPlane();
    void ReadDimensionLinear();
    void ReadText(std::size_t at);
    bool PlausibleTagAt(std::size_t pos) const;
    void SeekThumbnail(std::size_t at);

    ByteCursor in_;
    std::size_t archive_;
    int major_;
    RawModel& raw_;

    std::vector<Entry> entries_;
    std::optional<std::int64_t> base_;  // store-map index of entries_[0]
    std::unordered_map<std::uint32_t, Cls> outsideClasses_;  // declared in the region we skip
    std::array<std::optional<std::size_t>, 32> declared_{};  // class -> entries_ position

    std::vector<Point3> vertices_;
    std::vector<EdgeRec> edges_;
    std::vector<EdgeUseRec> edgeUses_;
    std::vector<std::vector<std::int32_t>> loops_;
    std::vector<DibRec> dibs_;
    std::vector<TexCoordsRec> texCoords_;
    std::vector<std::vector<Face>> faces_;  // a CFace may give more than one face
    std::vector<RawInstance> instances_;
    // Entry positions of the loops being read, innermost last, so each CEdgeUse can check that it
    // points back at its own loop.
    std::vector<std::size_t> loopStack_;
    // True only while the model's own layers are read; layers inside definitions are parsed but
    // not added to raw_.layers.
    bool modelLayers_ = false;
    // Counts the NewObject calls in progress, checked against kMaxDepth.
    int depth_ = 0;
};

// ---------------------------------------------------------------- store map

std::optional<std::size_t> Reader::PositionOf(std::uint32_t index) const
{
    // Before calibration no index has a position. Example: with base 40 and 10 entries, index 45
    // is position 5, while 39 and 50 have none.
    if (!base_ || index < *base_) {
        return std::nullopt;
    }
    auto pos = static_cast<std::size_t>(index - *base_);
    if (pos >= entries_.size()) {
        return std::nullopt;
    }
    return pos;
}

void Reader::Calibrate(std::int64_t base, std::size_t at)
{
    // Index 0 is the null tag, so base must be at least 1, and every class already placed in the
    // skipped region must number below base; otherwise the numbering contradicts earlier
    // references.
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

Cls Reader::ResolveClass(std::uint32_t k, Cls expect, Cls fallback, std::size_t at)
{
    // Where several classes may stand, the one the region before the model declares.
    if (expect == Cls::Any && (!base_ || k < *base_) && outsideClasses_.find(k) == outsideClasses_.end()) {
        expect = fallback;
    }
    // Once calibrated, a class number either names a class entry read here or lies below base_ in
    // the skipped region.
    if (base_) {
        if (auto pos = PositionOf(k)) {
            const Entry& e = entries_[*pos];
            if (!e.isClass) {
                throw SkpError("class reference " + std::to_string(k) + " names an object", at);
            }
            return e.cls;
        }
        // An index at or past base_ with no entry would be a class not yet declared.
        if (k >= *base_) {
            throw SkpError("class reference " + std::to_string(k) + " runs ahead of the file", at);
        }
    } else if (expect != Cls::Any) {
        // Example: CMaterial declared at entries_ position 3 and first used as class 45 gives base
        // 42.
        if (auto declaredAt = declared_[static_cast<std::size_t>(expect)]) {
            // First reference to a class we declared: it fixes the numbering.
            Calibrate(static_cast<std::int64_t>(k) - static_cast<std::int64_t>(*declaredAt), at);
            return expect;
        }
    }
    // A class declared in the region before the model: known by context only.
    auto it = outsideClasses_.find(k);
    // A class number met earlier in the skipped region must keep the same class each time.
    if (it != outsideClasses_.end()) {
        if (expect != Cls::Any && it->second != expect) {
            throw SkpError("class reference " + std::to_string(k) + " is " + std::string(NameOf(it->second)) +
                               " where " + std::string(NameOf(expect)) + " belongs",
                           at);
        }
        return it->second;
    }
    if (expect == Cls::Any) {
        throw SkpError("class reference " + std::to_string(k) + " cannot be resolved", at);
    }
    // The class the context implies is recorded, so later uses of the same number must agree with
    // it.
    outsideClasses_[k] = expect;
    return expect;
}

Ref Reader::BackReference(std::uint32_t v, Cls expect, std::size_t at)
{
    // Before calibration no index can be placed, so every back-reference is opaque.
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

Ref Reader::ReadObject(Cls expect, Cls fallback)
{
    std::size_t at = in_.fileOffset();
    // Tag 0 is null and 0xFFFF declares a class (schema, name length, name) followed by its first
    // object. Any other tag is a new object of the class numbered by its low 15 bits when bit 15
    // is set, otherwise a back-reference to an object.
    std::uint16_t tag = in_.u16();
    if (tag == 0) {
        return {};
    }
    if (tag == 0xFFFF) {
        std::uint16_t schema = in_.u16();
        std::uint16_t length = in_.u16();
        // Class names from 1 to 64 bytes are accepted.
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
        // Each class may be declared only once; declared_ keeps its entries_ position for
        // calibration and for the thumbnail search.
        if (declared_[static_cast<std::size_t>(*cls)]) {
            throw SkpError("class " + name + " declared twice", at);
        }
        declared_[static_cast<std::size_t>(*cls)] = entries_.size();
        // Classes and objects share one numbering, so the declaration takes its own slot before
        // its first object.
        entries_.push_back({true, *cls, schema, -1});
        return NewObject(*cls, schema, at);
    }
    std::uint32_t value = tag;
    bool newObject = (tag & 0x8000) != 0;
    // 0x7FFF escapes to a 32-bit value whose bit 31 is the new-object flag.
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
    std::uint16_t schema = 0;
    // A class declared in the skipped region has no entry, so its objects read with schema 0.
    if (auto pos = PositionOf(value)) {
        schema = entries_[*pos].schema;
    }
    return NewObject(cls, schema, at);
}

Ref Reader::NewObject(Cls cls, std::uint16_t schema, std::size_t at)
{
    // The entry count is capped so positions stay within 31-bit store-map indices.
    if (entries_.size() >= kMaxIndex) {
        throw SkpError("too many objects", at);
    }
    // Bounds recursion, since bodies read nested objects through ReadObject.
    if (++depth_ > kMaxDepth) {
        throw SkpError(std::string(NameOf(cls)) + " nested too deeply", at);
    }
    std::size_t pos = entries_.size();
    // The entry is pushed before the body so that references made inside the body, such as an edge
    // use naming its loop, resolve to this object; value is filled in only afterwards.
    entries_.push_back({false, cls, schema, -1});
    std::int32_t value = Body(cls, pos, at);
    entries_[pos].value = value;
    --depth_;
    return {Ref::Object, pos, true};
}

std::int32_t Reader::Expect(const Ref& ref, Cls cls, std::size_t at)
{
    // A null or opaque reference where this class is needed stops the read.
    if (ref.kind != Ref::Object || entries_[ref.pos].cls != cls) {
        throw SkpError(std::string("missing ") + std::string(NameOf(cls)), at);
    }
    return entries_[ref.pos].value;
}

std::uint32_t Reader::EntityReference()
{
    // Reads a 16-bit index, or the escaped 32-bit form, without resolving it against entries_.
    std::uint32_t v = in_.u16();
    if (v == 0x7FFF) {
        v = in_.u32();
    }
    return v;
}

// ---------------------------------------------------------- building blocks

void Reader::PersistentId()
{
    // From major version 17 a mask byte comes first and each set bit stands for one stored byte.
    // Example: mask 0x0B has three bits set, so three bytes are skipped.
    if (major_ >= 17) {
        std::uint8_t mask = in_.u8();
        in_.skip(static_cast<std::size_t>(std::popcount(mask)), "persistent id");
    }
}

std::int32_t Reader::Preamble()
{
    // Returns the container's entry value, which carries a CFaceTextureCoords index when the
    // container holds one; ReadFace relies on this.
    Ref attributes = ReadObject(Cls::AttributeContainer);
    PersistentId();
    if (attributes.kind == Ref::Object) {
        return entries_[attributes.pos].value;
    }
    return -1;
}

Index Reader::MaterialIndex(std::uint16_t k, std::size_t at)
{
    if (k == 0) {
        return kNone;
    }
    auto pos = PositionOf(k);
    // A material reference is a plain store-map index, so it resolves only after calibration and
    // only to a material object already read.
    if (!pos || entries_[*pos].isClass || entries_[*pos].cls != Cls::Material) {
        throw SkpError("material reference " + std::to_string(k) + " does not name a material", at);
    }
    return entries_[*pos].value;
}

Index Reader::LayerIndex(std::uint32_t k, std::size_t at)
{
    if (k == 0) {
        return 0;
    }
    auto pos = PositionOf(k);
    if (!pos || entries_[*pos].isClass || entries_[*pos].cls != Cls::Layer) {
        throw SkpError("layer reference " + std::to_string(k) + " does not name a layer", at);
    }
    return std::max<Index>(entries_[*pos].value, 0);  // a definition's own layer is the default one
}

Draw Reader::DrawingElement()
{
    std::size_t at = in_.fileOffset();
    Draw d;
    // Material, a hidden byte, five skipped bytes, then the layer.
    d.material = MaterialIndex(in_.u16(), at);
    d.hidden = in_.u8() != 0;
    in_.skip(5, "drawing element");
    std::size_t layerAt = in_.fileOffset();
    std::uint16_t layer = in_.peekU16();
    // The tag is peeked so that, in the object form, ReadObject can consume it itself; the index
    // form is consumed here.
    if ((layer & 0x8000) != 0 || layer == 0x7FFF) {
        // Some files store the layer as an object rather than an index.
        Ref ref = ReadObject(Cls::Layer);
        d.layer = ref.kind == Ref::Object ? std::max<Index>(entries_[ref.pos].value, 0) : 0;
    } else {
        in_.skip(2);
        d.layer = LayerIndex(layer, layerAt);
    }
    return d;
}

void Reader::ZeroRun(std::size_t n, const char* what)
{
    std::size_t at = in_.fileOffset();
    // The whole run is bounds-checked first, and a non-zero byte is reported at its own offset.
    in_.need(n, what);
    for (std::size_t i = 0; i < n; ++i) {
        if (in_.here()[i] != 0) {
            throw SkpError(std::string("unexpected bytes in ") + what, at + i);
        }
    }
    in_.skip(n);
}

// Zeros of a length that differs between builds, then a non-zero count of
// entities: the count must be followed by an object.
void Reader::SkipZerosBeforeCount(std::size_t usual)
{
    // Counts up to 64 zeros, then tries splits from the longest run down to three bytes short of
    // it, looking for a non-zero 32-bit count followed by a plausible tag. The count's low zero
    // bytes may lie inside the run. Example: a run of 21 tries 21, 20, 19 and 18.
    std::size_t start = in_.pos();
    std::size_t run = 0;
    while (start + run < in_.size() && in_.data()[start + run] == 0 && run < 64) {
        ++run;
    }
    // Each probe uses its own cursor, so in_ moves only when a split fits.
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
    // With no split found, only a run of at least usual zeros is accepted, and it is taken as an
    // empty definition.
    if (run < usual) {
        throw SkpError("unexpected bytes in CComponentDefinition", in_.fileOffset() + run);
    }
    in_.skip(usual);  // an empty definition
}

void Reader::ReadLayers(std::uint32_t count)
{
    std::uint32_t read = 0;
    while (true) {
        std::uint16_t tag = in_.peekU16();
        // From major version 20 zero words between layers are skipped, even once the count is met.
        if (tag == 0 && major_ >= 20) {
            in_.skip(2);  // separators after each layer
            continue;
        }
        // Stops once count is met, unless the next tag is a new object of an already-declared
        // class.
        if (read >= count && ((tag & 0x8000) == 0 || tag == 0xFFFF)) {
            break;  // further layers past the count come as new objects of the known class
        }
        std::size_t at = in_.fileOffset();
        Ref ref = ReadObject(Cls::Layer);
        if (ref.kind == Ref::Null) {
            // A null tag where a layer belongs means the count or layout was misread.
            throw SkpError("missing CLayer", at);
        }
        ++read;
    }
}

void Reader::ReadEntityList(RawEntities& target)
{
    // Each listed entity is read as an object of any class.
    std::uint32_t count = in_.count(2, "entity");
    for (std::uint32_t i = 0; i < count; ++i) {
        Ref ref = ReadObject(Cls::Any);
        // Back-references name entities already placed, and opaque ones have nothing here, so only
        // fresh objects are moved; faces are cleared after the move.
        if (ref.kind != Ref::Object || !ref.fresh) {
            continue;
        }
        const Entry& e = entries_[ref.pos];
        if (e.cls == Cls::Face) {
            auto& faces = faces_[static_cast<std::size_t>(e.value)];
            std::move(faces.begin(), faces.end(), std::back_inserter(target.faces));
            faces.clear();
        } else if (e.cls == Cls::ComponentInstance || e.cls == Cls::Group) {
            target.instances.push_back(std::move(instances_[static_cast<std::size_t>(e.value)]));
        }
    }
}

// ------------------------------------------------------------- the model walk

void Reader::Read()
{
    // archive is the object archive's offset in the input.
    in_.seek(archive_);
    // The CVersionMap class declaration with schema 0 that must open the archive.
    static const std::uint8_t kVersionMap[] = {0xFF, 0xFF, 0x00, 0x00, 0x0B, 0x00, 'C', 'V', 'e', 'r', 's', 'i', 'o', 'n', 'M', 'a', 'p'};
    in_.need(sizeof kVersionMap, "object archive");
    if (std::memcmp(in_.here(), kVersionMap, sizeof kVersionMap) != 0) {
        throw SkpError("object archive does not start with its version map", in_.fileOffset());
    }

    // The options, camera and styles before the model are not walked: the
    // model section starts at the first material class, or the first layer.
    auto find = [&](std::string_view name) -> std::optional<std::size_t> {
        // Looks for the name behind its 16-bit length with the 0xFFFF declaration tag four bytes
        // earlier, and returns the tag's offset; matches without the tag are passed over. The
        // search starts four bytes in, so p[-4] stays inside the input.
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
    // The material count sits in the four bytes before the CMaterial declaration.
    if (auto material = find("CMaterial"); material && *material >= archive_ + 4) {
        in_.seek(*material - 4);
        materialCount = in_.count(8, "material");
    } else if (auto layer = find("CLayer")) {
        // Without materials, the CLayer declaration follows a header that the reads after the
        // material loop consume: it is one byte longer from major version 17.
        std::size_t header = major_ >= 17 ? 9 : 8;
        if (*layer < archive_ + header) {
            throw SkpError("no model section", *layer);
        }
        in_.seek(*layer - header);
    } else {
        throw SkpError("no model section (no CMaterial or CLayer class)", archive_);
    }

    // Each counted material must be a fresh CMaterial, or the read stops.
    for (std::uint32_t i = 0; i < materialCount; ++i) {
        std::size_t at = in_.fileOffset();
        Ref ref = ReadObject(Cls::Material);
        if (ref.kind != Ref::Object) {
            throw SkpError("missing CMaterial", at);
        }
    }

    // An unused word, plus a byte from major version 17, before the layer count.
    in_.u32();
    if (major_ >= 17) {
        in_.u8();
    }
    std::uint32_t layerCount = in_.count(2, "layer");
    modelLayers_ = true;
    std::size_t firstLayer = entries_.size();
    ReadLayers(layerCount);
    modelLayers_ = false;
    // Layer 0 is the default for every entity, so a model without layers is refused.
    if (raw_.layers.empty()) {
        throw SkpError("model has no layers", in_.fileOffset());
    }

    std::size_t at = in_.fileOffset();
    std::uint16_t activeTag = in_.peekU16();
    // If nothing has fixed the numbering yet, the active-layer back-reference must name the only
    // layer just read: its index minus that layer's entries_ position gives base_. Example: the
    // layer at position 2 and tag 44 give base 42.
    if (!base_) {
        // One layer and nothing referenced yet: the active layer names it.
        if (activeTag == 0 || (activeTag & 0x8000) != 0 || raw_.layers.size() != 1) {
            throw SkpError("object numbering cannot be established", at);
        }
        // Skips the CLayer class entry that precedes its first object.
        std::size_t layerPos = firstLayer;
        while (layerPos < entries_.size() && (entries_[layerPos].isClass || entries_[layerPos].cls != Cls::Layer)) {
            ++layerPos;
        }
        // The short-form value here is used as the index as it stands.
        std::uint32_t v = activeTag == 0x7FFF ? 0 : activeTag;
        if (activeTag == 0x7FFF) {
            in_.skip(2);
            v = in_.u32();
            // Rewinds over the tag and its 32-bit value so the ReadObject below reads them again.
            in_.seek(in_.pos() - 6);
        }
        Calibrate(static_cast<std::int64_t>(v) - static_cast<std::int64_t>(layerPos), at);
    }
    // Consumes the active-layer reference itself.
    ReadObject(Cls::Layer);

    // From major version 20 a byte, a word and a string precede a run of zeros.
    if (major_ >= 20) {
        in_.u8();
        in_.u16();
        ReadMfcString(in_);
        // A run of zeros whose length differs between builds; the definition
        // count that follows must fit what comes after it.
        std::size_t preferred = major_ >= 21 ? 11 : 10;
        // The preferred zero run is 11 bytes from major version 21 and 10 before.
        std::size_t start = in_.pos();
        // Tests one split. A non-zero definition count must be followed by the
        // CComponentDefinition declaration; a zero count must be followed by a root count and a
        // plausible first entity. An empty root list passes only when usual is set.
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
                return roots == 0 ? usual : PlausibleTagAt(probe.pos());
            }
            // The class declaration: the 0xFFFF tag, a schema word, then the length-prefixed name.
            static const char kDecl[] = "\x14\x00" "CComponentDefinition";
            return probe.left() >= 26 && probe.here()[0] == 0xFF && probe.here()[1] == 0xFF &&
                   std::memcmp(probe.here() + 4, kDecl, 22) == 0;
        };
        std::optional<std::size_t> zeros;
        // The preferred length is tried first; the others are tried only if it fails.
        if (fits(preferred, false)) {
            zeros = preferred;
        } else {
            // Measures the actual zero run, capped at 64, and then tries lengths from the longest
            // down to seven bytes short of it, so a zero count and a count's low zero bytes can
            // lie inside the run.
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
        // The preferred length is tried again, now allowing an empty root list.
        if (!zeros && fits(preferred, true)) {
            zeros = preferred;  // an empty model
        }
        if (!zeros) {
            throw SkpError("unexpected bytes before the definitions", in_.fileOffset());
        }
        in_.skip(*zeros);
    }

    // Every definition comes before the root entities, so instances can refer back to definitions
    // already read.
    std::uint32_t definitionCount = in_.count(2, "definition");
    for (std::uint32_t i = 0; i < definitionCount; ++i) {
        std::size_t defAt = in_.fileOffset();
        Ref ref = ReadObject(Cls::ComponentDefinition);
        if (ref.kind != Ref::Object) {
            throw SkpError("missing CComponentDefinition", defAt);
        }
    }
    // The root list, last in the walk; its entities are moved into raw_.root.
    ReadEntityList(raw_.root);
}

// ------------------------------------------------------------------ bodies

std::int32_t Reader::Body(Cls cls, std::size_t entryPos, std::size_t at)
{
    // Dispatches by class and returns the value stored in the entry; classes whose contents the
    // model does not keep are read only far enough to reach the next object, and return -1.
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
    case Cls::ComponentInstance: return ReadInstance(false, entries_[entryPos].schema, at);
    case Cls::Group: return ReadInstance(true, entries_[entryPos].schema, at);
    case Cls::Image: ReadImage(); return -1;
    case Cls::ConstructionPoint:
        Preamble();
        DrawingElement();
        in_.skip(6 * 8 + 1, "CConstructionPoint");
        return -1;
    case Cls::ConstructionLine: ReadConstructionLine(at); return -1;
    case Cls::SectionPlane: ReadSectionPlane(); return -1;
    case Cls::SkFont: ReadSkFont(); return -1;
    case Cls::DimensionLinear: ReadDimensionLinear(); return -1;
    case Cls::Text: ReadText(at); return -1;
    case Cls::Relationship:
        Preamble();
        EntityReference();
        EntityReference();
        return -1;
    case Cls::Thumbnail: ReadThumbnail(); return -1;
    case Cls::Camera: ReadCamera(); return -1;
    case Cls::VersionMap:
    case Cls::Any: break;
    }
    throw SkpError("cannot read an object of class " + std::string(NameOf(cls)) + " here", at);
}

void Reader::ReadMaterialTail(bool textured, Material& m)
{
    std::size_t at = in_.fileOffset();
    if (textured) {
        // The textured tail skips one byte, or two from major version 17, before the image object.
        in_.skip(major_ >= 17 ? 2 : 1, "material");
        // The image may be a fresh CDib, a back-reference, or opaque when it lies in the skipped
        // region.
        Ref dib = ReadObject(Cls::Dib);
        Texture texture;
        texture.width = in_.f64();
        texture.height = in_.f64();
        texture.fileName = ReadMfcString(in_);
        m.red = in_.u8();
        m.green = in_.u8();
        m.blue = in_.u8();
        in_.skip(6, "material colour");
        // Copies the bytes from where ReadDib recorded them and sniffs the pixel size; an opaque
        // image leaves the texture without bytes.
        if (dib.kind == Ref::Object) {
            const DibRec& rec = dibs_[static_cast<std::size_t>(entries_[dib.pos].value)];
            texture.image.assign(in_.data() + rec.offset, in_.data() + rec.offset + rec.size);
            PixelSize px = SniffImageSize(texture.image.data(), texture.image.size());
            texture.pixelWidth = px.width;
            texture.pixelHeight = px.height;
        }
        // The tile size scales texture placements, so a zero, negative or non-finite size stops
        // the read.
        if (!(texture.width > 0) || !(texture.height > 0) || !std::isfinite(texture.width) ||
            !std::isfinite(texture.height)) {
            throw SkpError("texture tile size is not positive", at);
        }
        m.texture = std::move(texture);
    } else {
        m.red = in_.u8();
        m.green = in_.u8();
        m.blue = in_.u8();
        m.alpha = in_.u8();
    }
    // A string and the material type follow both tails.
    ReadMfcString(in_);
    std::uint32_t type = in_.u32();
    in_.u32();  // colourize type
    // Example: a stored alpha of 0.25 with its flag set gives opacity 0.75; without the flag,
    // opacity is 1.
    double alpha = in_.f64();
    bool useAlpha = in_.u8() != 0;
    if (m.texture) {
        // Type 2 marks a colourised texture; any other type on a textured material is a plain
        // texture.
        m.type = type == 2 ? MaterialType::ColorizedTexture : MaterialType::Textured;
    }
    // The stored value is the transparency; it counts only with its flag.
    m.opacity = useAlpha && std::isfinite(alpha) ? std::clamp(1.0 - alpha, 0.0, 1.0) : 1.0;
}

std::int32_t Reader::ReadMaterial()
{
    Preamble();
    Material m;
    m.name = ReadMfcString(in_);
    std::uint16_t texflag = in_.u16();
    ReadMaterialTail(texflag != 0, m);
    raw_.materials.push_back(std::move(m));
    return static_cast<std::int32_t>(raw_.materials.size() - 1);
}

std::int32_t Reader::ReadDib(std::size_t at)
{
    // Only formats 1 and 4 are accepted; format 1 also carries a trailing word.
    std::uint32_t format = in_.u32();
    if (format != 1 && format != 4) {
        throw SkpError("CDib image format " + std::to_string(format) + " is not supported", at);
    }
    std::uint32_t length = in_.u32();
    if (length > kMaxImageBytes) {
        throw SkpError("CDib image of " + std::to_string(length) + " bytes is too large", at);
    }
    in_.need(length, "CDib image");
    // Only the offset and length are kept; ReadMaterialTail copies the bytes when a material uses
    // them.
    dibs_.push_back({in_.pos(), length});
    in_.skip(length);
    if (format == 1) {
        in_.u32();  // JPEG quality
    }
    return static_cast<std::int32_t>(dibs_.size() - 1);
}

std::int32_t Reader::ReadLayer()
{
    Preamble();
    Layer layer;
    layer.name = ReadMfcString(in_);
    // A zero byte means visible.
    layer.visible = in_.u8() == 0;
    in_.skip(2, "CLayer");
    PersistentId();
    ReadMfcString(in_);
    std::uint16_t flags = in_.u16();
    Material colour;
    // The layer colour goes through the material tail only to step past it; the Material is then
    // discarded.
    ReadMaterialTail((flags & 0xFF) != 0, colour);
    in_.skip(4, "CLayer");
    // Definition layers return -1, which LayerIndex and DrawingElement clamp to the default layer
    // 0.
    if (!modelLayers_) {
        return -1;
    }
    raw_.layers.push_back(std::move(layer));
    return static_cast<std::int32_t>(raw_.layers.size() - 1);
}

std::int32_t Reader::ReadAttributeContainer()
{
    Preamble();
    std::int32_t texCoords = -1;
    while (true) {
        // CAttributeNamed is the fallback class for an undeclared class number standing here; a
        // CFaceTextureCoords child is picked up by its entry value.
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

void Reader::SkipAttributeValue(std::uint8_t type, std::size_t at, int depth)
{
    // Widths by type: 4, 8, 1 or 24 bytes, a self-sized string, or a counted array of typed items.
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

void Reader::ReadAttributeNamed(std::size_t)
{
    Preamble();
    // Four bytes and the dictionary name, then keys until an empty one, then a trailing word.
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
    in_.u32();
}

std::int32_t Reader::ReadFaceTextureCoords(std::size_t at)
{
    Preamble();
    // An unused word after the preamble.
    in_.u32();
    TexCoordsRec rec;
    // Front then back: nine matrix doubles and three projection doubles each, followed by each
    // side's pins and then both flag words.
    for (SideMapping* side : {&rec.front, &rec.back}) {
        for (double& v : side->matrix) {
            v = in_.f64();
        }
        side->projection = {in_.f64(), in_.f64(), in_.f64()};
    }
    for (int i = 0; i < 2; ++i) {
        // Each pin is 32 bytes; the 64-pin cap bounds the skip at 2048 bytes per side.
        std::uint32_t pins = in_.u32();
        if (pins > kMaxPins) {
            throw SkpError("CFaceTextureCoords with " + std::to_string(pins) + " pins", at);
        }
        in_.skip(pins * 32, "texture pins");
    }
    // Flags come last, front then back, and are read separately from their matrices.
    rec.front.flags = in_.u32();
    rec.back.flags = in_.u32();
    texCoords_.push_back(rec);
    return static_cast<std::int32_t>(texCoords_.size() - 1);
}

std::int32_t Reader::ReadVertex()
{
    Preamble();
    std::size_t at = in_.fileOffset();
    Point3 p{in_.f64(), in_.f64(), in_.f64()};
    // A non-finite position stops the read, so every stored vertex is finite.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        throw SkpError("CVertex position is not finite", at);
    }
    vertices_.push_back(p);
    return static_cast<std::int32_t>(vertices_.size() - 1);
}

std::int32_t Reader::ReadEdge(std::size_t at)
{
    Preamble();
    DrawingElement();
    EdgeRec edge;
    // Both ends must be CVertex objects read here; their values index vertices_.
    edge.start = Expect(ReadObject(Cls::Vertex), Cls::Vertex, at);
    edge.end = Expect(ReadObject(Cls::Vertex), Cls::Vertex, at);
    std::size_t curveAt = in_.fileOffset();
    Ref curve = ReadObject(Cls::Any);
    // The curve slot may be null, a reference, or a CCurve or CArcCurve; any other class here
    // stops the read.
    if (curve.kind == Ref::Object && entries_[curve.pos].cls != Cls::Curve && entries_[curve.pos].cls != Cls::ArcCurve) {
        throw SkpError(std::string(NameOf(entries_[curve.pos].cls)) + " where a curve belongs", curveAt);
    }
    edges_.push_back(edge);
    return static_cast<std::int32_t>(edges_.size() - 1);
}

std::int32_t Reader::ReadLoop(std::size_t entryPos, std::size_t at)
{
    Preamble();
    in_.skip(2, "CLoop");
    // Pushed before the uses are read, so each ReadEdgeUse can check its owner against the top.
    loopStack_.push_back(entryPos);
    std::vector<std::int32_t> uses;
    // Edge uses run until a zero tag, which the skip below consumes.
    while (in_.peekU16() != 0) {
        uses.push_back(Expect(ReadObject(Cls::EdgeUse), Cls::EdgeUse, at));
    }
    in_.skip(2);
    loopStack_.pop_back();
    if (uses.empty()) {
        throw SkpError("empty CLoop", at);
    }
    loops_.push_back(std::move(uses));
    return static_cast<std::int32_t>(loops_.size() - 1);
}

std::int32_t Reader::ReadEdgeUse(std::size_t at)
{
    Preamble();
    EdgeUseRec use;
    use.edge = Expect(ReadObject(Cls::Edge), Cls::Edge, at);
    use.reversed = in_.u8() != 0;
    Ref owner = ReadObject(Cls::Loop);
    // The owner must be a back-reference to the loop being read, the innermost one on loopStack_.
    if (owner.kind != Ref::Object || loopStack_.empty() || owner.pos != loopStack_.back()) {
        throw SkpError("CEdgeUse does not point back at its loop", at);
    }
    edgeUses_.push_back(use);
    return static_cast<std::int32_t>(edgeUses_.size() - 1);
}

std::int32_t Reader::ReadFace(std::size_t at)
{
    // The preamble's container gives the CFaceTextureCoords index, or -1 when there is none.
    std::int32_t texCoords = Preamble();
    Draw draw = DrawingElement();
    std::size_t planeAt = in_.fileOffset();
    Point3 normal{in_.f64(), in_.f64(), in_.f64()};
    // The plane's distance is read and not kept; only the normal is used.
    in_.f64();
    if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z)) {
        throw SkpError("CFace plane is not finite", planeAt);
    }
    // A face needs at least its outer loop.
    std::uint32_t loopCount = in_.count(2, "loop");
    if (loopCount == 0) {
        throw SkpError("CFace without loops", at);
    }
    Face face;
    std::vector<std::vector<std::int64_t>> loops;
    for (std::uint32_t i = 0; i < loopCount; ++i) {
        std::size_t loopAt = in_.fileOffset();
        const auto& uses = loops_[static_cast<std::size_t>(Expect(ReadObject(Cls::Loop), Cls::Loop, loopAt))];
        std::vector<std::int64_t> ids;
        ids.reserve(uses.size());
        std::int32_t first = -1, previousEnd = -1;
        // Each edge use contributes its start vertex in walking direction (the edge's end when
        // reversed); consecutive uses must share a vertex, and the last must return to the first.
        // Example: edges (1,2), (3,2) reversed and (3,1) give 1, 2, 3 and close at 1.
        for (std::int32_t u : uses) {
            const EdgeUseRec& use = edgeUses_[static_cast<std::size_t>(u)];
            const EdgeRec& edge = edges_[static_cast<std::size_t>(use.edge)];
            std::int32_t from = use.reversed ? edge.end : edge.start;
            std::int32_t to = use.reversed ? edge.start : edge.end;
            if (previousEnd >= 0 && from != previousEnd) {
                throw SkpError("face loop does not close", loopAt);
            }
            if (first < 0) {
                first = from;
            }
            previousEnd = to;
            ids.push_back(from);
        }
        // Also catches a loop that ends away from its first vertex.
        if (previousEnd != first) {
            throw SkpError("face loop does not close", loopAt);
        }
        loops.push_back(std::move(ids));
    }
    std::size_t backAt = in_.fileOffset();
    // The back material follows the loops; the front comes from the drawing element.
    face.back.material = MaterialIndex(in_.u16(), backAt);
    face.front.material = draw.material;
    face.hidden = draw.hidden;
    face.layer = draw.layer;
    if (texCoords >= 0) {
        const TexCoordsRec& rec = texCoords_[static_cast<std::size_t>(texCoords)];
        // Only a side whose material has a texture gets a placement, since the tile size is
        // needed.
        auto place = [&](FaceSide& side, const SideMapping& mapping) {
            if (side.material == kNone) {
                return;
            }
            const auto& texture = raw_.materials[static_cast<std::size_t>(side.material)].texture;
            if (texture) {
                side.placement = MakePlacement(mapping, normal, texture->width, texture->height, at);
                // textureRecords counts only the placements actually made.
                raw_.textureRecords += side.placement ? 1 : 0;
            }
        };
        place(face.front, rec.front);
        place(face.back, rec.back);
    }
    std::vector<Face> faces;
    // The outer loop may yield several faces or none; they are kept together so ReadEntityList can
    // move them all.
    AppendFaces(
        loops, [&](std::int64_t v) { return vertices_[static_cast<std::size_t>(v)]; }, normal, face, faces);
    faces_.push_back(std::move(faces));
    return static_cast<std::int32_t>(faces_.size() - 1);
}

std::int32_t Reader::ReadInstance(bool group, std::uint16_t schema, std::size_t at)
{
    Preamble();
    Draw draw = DrawingElement();
    std::size_t defAt = in_.fileOffset();
    std::int32_t definition = Expect(ReadObject(Cls::ComponentDefinition), Cls::ComponentDefinition, defAt);
    std::size_t transformAt = in_.fileOffset();
    // Thirteen doubles: a 3x3 block, a translation and a uniform scale, turned into a Transform by
    // MakeTransform.
    std::array<double, 13> m;
    for (double& v : m) {
        v = in_.f64();
    }
    RawInstance inst;
    inst.transform = MakeTransform(m, transformAt);
    inst.name = ReadMfcString(in_);
    // A GUID follows the name for groups from schema 1 and for components from schema 5.
    if (schema >= (group ? 1 : 5)) {
        in_.skip(16, "instance GUID");
    }
    inst.definition = definition;
    inst.hidden = draw.hidden;
    inst.layer = draw.layer;
    inst.group = group;
    inst.offset = at;
    // A group marks its definition, so that definition is treated as a group's contents.
    if (group) {
        raw_.definitions[static_cast<std::size_t>(definition)].kind = DefinitionKind::Group;
    }
    instances_.push_back(std::move(inst));
    return static_cast<std::int32_t>(instances_.size() - 1);
}

std::int32_t Reader::ReadDefinition(std::size_t at)
{
    Preamble();
    // The slot is taken before the contents are read, since an instance inside may introduce
    // another definition that takes the next slot.
    auto index = static_cast<std::int32_t>(raw_.definitions.size());
    raw_.definitions.emplace_back();
    // A fixed header of 20 bytes, or 22 from major version 17.
    in_.skip(major_ >= 17 ? 22 : 20, "CComponentDefinition");
    std::uint32_t layers = in_.count(2, "layer");
    ReadLayers(layers);
    ReadObject(Cls::Layer);
    if (major_ >= 20) {
        in_.u8();
        in_.u16();
        ReadMfcString(in_);
        // The zero run before the entity count is 19 bytes from major version 21 and 18 before.
        SkipZerosBeforeCount(major_ >= 21 ? 19 : 18);
    } else {
        // Older builds put exactly four zero bytes before the entity count.
        ZeroRun(4, "CComponentDefinition");
    }
    RawEntities entities;
    ReadEntityList(entities);
    // Relationship objects are read only to step past them.
    std::uint32_t relationships = in_.count(2, "relationship");
    for (std::uint32_t i = 0; i < relationships; ++i) {
        ReadObject(Cls::Relationship);
    }
    // Two more bytes in some files: the GUID is followed by the name string.
    std::size_t guid = in_.pos() + 2;
    // Tests for the FF FE FF bytes that begin the name string.
    auto stringAt = [&](std::size_t pos) {
        return pos + 3 <= in_.size() && in_.data()[pos] == 0xFF && in_.data()[pos + 1] == 0xFE &&
               in_.data()[pos + 2] == 0xFF;
    };
    // The longer layout is chosen only when the string start fits there and not at the usual
    // place.
    if (!stringAt(guid + 16) && stringAt(guid + 18)) {
        guid += 2;
    }
    // Clamped so the seek stays inside the input; the skip then reports the shortfall.
    in_.seek(std::min(guid, in_.size()));
    in_.skip(16, "definition GUID");
    // Taken only now because nested definitions may have grown raw_.definitions and moved its
    // elements.
    RawDefinition& def = raw_.definitions[static_cast<std::size_t>(index)];
    def.name = ReadMfcString(in_);
    def.entities = std::move(entities);
    // Two more strings and a word are stepped over.
    ReadMfcString(in_);
    ReadMfcString(in_);
    in_.u32();
    // The bytes up to the thumbnail vary, so the thumbnail object is searched for.
    SeekThumbnail(at);
    ReadObject(Cls::Thumbnail);
    return index;
}

void Reader::SeekThumbnail(std::size_t at)
{
    static const char kDecl[] = "\x0A\x00" "CThumbnail";
    std::optional<std::uint32_t> classIndex;
    // The thumbnail's class number is known only once CThumbnail has been declared and the
    // numbering is fixed.
    if (auto pos = declared_[static_cast<std::size_t>(Cls::Thumbnail)]; pos && base_) {
        classIndex = static_cast<std::uint32_t>(*base_ + static_cast<std::int64_t>(*pos));
    }
    const std::uint8_t* d = in_.data();
    // Looks up to 96 bytes ahead for the CThumbnail declaration or, once its number is known, a
    // new-object tag for it in short or escaped form.
    for (std::size_t p = in_.pos(); p <= in_.pos() + 96 && p + 2 <= in_.size(); ++p) {
        if (p + 16 <= in_.size() && d[p] == 0xFF && d[p + 1] == 0xFF && std::memcmp(d + p + 4, kDecl, 12) == 0) {
            in_.seek(p);
            return;
        }
        if (classIndex) {
            std::uint16_t tag = static_cast<std::uint16_t>(d[p] | d[p + 1] << 8);
            // Example: class number 0x120 gives the short tag 0x8120.
            if (*classIndex < 0x7FFF && tag == (0x8000 | *classIndex)) {
                in_.seek(p);
                return;
            }
            // A number of 0x7FFF or more needs the escaped form, with bit 31 as the new-object
            // flag.
            if (*classIndex >= 0x7FFF && tag == 0x7FFF && p + 6 <= in_.size()) {
                std::uint32_t v = static_cast<std::uint32_t>(d[p + 2] | d[p + 3] << 8 | d[p + 4] << 16) |
                                  static_cast<std::uint32_t>(d[p + 5]) << 24;
                if (v == (0x80000000u | *classIndex)) {
                    in_.seek(p);
                    return;
                }
            }
        }
    }
    throw SkpError("CComponentDefinition without its CThumbnail", at);
}

void Reader::ReadThumbnail()
{
    // A thumbnail is its camera and its image.
    Preamble();
    ReadObject(Cls::Camera);
    ReadObject(Cls::Dib);
}

void Reader::ReadCamera()
{
    // Fixed skips around a word and a string.
    in_.skip(137, "CCamera");
    in_.u16();
    ReadMfcString(in_);
    in_.skip(33, "CCamera");
}

void Reader::ReadImage()
{
    Preamble();
    DrawingElement();
    // The definition may be fresh, a reference or opaque; only a definition object read here can
    // be marked.
    Ref definition = ReadObject(Cls::ComponentDefinition);
    if (definition.kind == Ref::Object) {
        auto& def = raw_.definitions[static_cast<std::size_t>(entries_[definition.pos].value)];
        if (def.kind == DefinitionKind::Component) {
            def.kind = DefinitionKind::Image;  // pictures are not placed as components
        }
    }
    // Thirteen doubles, a string and 16 bytes follow.
    in_.skip(13 * 8, "CImage");
    ReadMfcString(in_);
    in_.skip(16, "CImage");
}

void Reader::ReadSkFont()
{
    // The same steps as Preamble, with the container ignored.
    ReadObject(Cls::AttributeContainer);
    PersistentId();
    ReadMfcString(in_);
    in_.skip(15, "CSkFont");
}

bool Reader::PlausibleTagAt(std::size_t pos) const
{
    // Judges whether the bytes at pos could open an object tag, without reading them.
    if (pos + 2 > in_.size()) {
        return false;
    }
    // The tag is read little-endian straight from the input.
    std::uint16_t tag = static_cast<std::uint16_t>(in_.data()[pos] | in_.data()[pos + 1] << 8);
    if (tag == 0) {
        return true;
    }
    // A declaration needs a name length from 1 to 64; the schema is not checked.
    if (tag == 0xFFFF) {
        return pos + 6 <= in_.size() && in_.data()[pos + 5] == 0 && in_.data()[pos + 4] > 0 && in_.data()[pos + 4] <= 64;
    }
    std::uint32_t k = tag & 0x7FFF;
    if (tag == 0x7FFF) {
        return pos + 6 <= in_.size();
    }
    // A short tag must name a class entry when it marks a new object, or an object entry when it
    // is a back-reference, so before calibration short tags never pass.
    auto p = PositionOf(k);
    if ((tag & 0x8000) != 0) {
        return p && entries_[*p].isClass;
    }
    return p && !entries_[*p].isClass;
}

void Reader::ReadConstructionLine(std::size_t at)
{
    Preamble();
    DrawingElement();
    in_.skip(8 * 8, "CConstructionLine");
    // The tail length varies: 7, 4 or 0 bytes, taken where a plausible tag follows.
    for (std::size_t tail : {7u, 4u, 0u}) {
        if (in_.left() >= tail && PlausibleTagAt(in_.pos() + tail)) {
            in_.skip(tail);
            return;
        }
    }
    throw SkpError("CConstructionLine of unknown layout", at);
}

void Reader::ReadSectionPlane()
{
    Preamble();
    DrawingElement();
    // Peeks at the next double without moving in_.
    ByteCursor probe(in_.data(), in_.size());
    probe.seek(in_.pos());
    double first = probe.f64();
    // When that value cannot be a normal component (non-finite, or magnitude above 1), an object
    // tag comes first and is read.
    if (!(std::isfinite(first) && std::abs(first) <= 1.0 + 1e-9)) {
        ReadObject(Cls::Any);
    }
    in_.skip(4 * 8, "CSectionPlane");
    // Two strings follow from major version 18.
    if (major_ >= 18) {
        ReadMfcString(in_);
        ReadMfcString(in_);
    }
}

void Reader::ReadDimensionLinear()
{
    // Fixed skips around a string, a font and two unresolved entity references.
    Preamble();
    DrawingElement();
    ReadMfcString(in_);
    ReadObject(Cls::SkFont);
    in_.skip(37, "CDimensionLinear");
    EntityReference();
    in_.skip(42, "CDimensionLinear");
    EntityReference();
    in_.skip(82, "CDimensionLinear");
}

void Reader::ReadText(std::size_t at)
{
    Preamble();
    DrawingElement();
    ReadObject(Cls::SkFont);
    // The middle varies; it ends with 01 00 00 00, six bytes, 01 before the text.
    const std::uint8_t* d = in_.data();
    // Searches up to 4096 bytes for the marker pattern, with the string starting 11 bytes in.
    for (std::size_t p = in_.pos(); p + 14 <= in_.size() && p <= in_.pos() + 4096; ++p) {
        if (d[p] == 1 && d[p + 1] == 0 && d[p + 2] == 0 && d[p + 3] == 0 && d[p + 10] == 1 && d[p + 11] == 0xFF &&
            d[p + 12] == 0xFE && d[p + 13] == 0xFF) {
            // Lands on the string, then skips the five bytes after it.
            in_.seek(p + 11);
            ReadMfcString(in_);
            in_.skip(5, "CText");
            return;
        }
    }
    throw SkpError("CText of unknown layout", at);
}

} // namespace

void ReadLegacySkp(const std::uint8_t* data, std::size_t size, std::size_t archive, int major, RawModel& raw)
{
    // major selects the version-dependent layouts; archive is the object archive's offset in data.
    Reader(data, size, archive, major, raw).Read();
}

} // namespace sk::skp
