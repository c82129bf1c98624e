// The walk over a legacy object archive, shared by the files that read its
// families of classes: LegacyArchive.cpp (object numbering and the model
// section), LegacyGeometry.cpp, LegacyComponents.cpp, LegacyMaterials.cpp,
// LegacyAttributes.cpp and LegacyAnnotations.cpp.
#pragma once

#include "sketchup/read/skp/ByteCursor.h"
#include "sketchup/read/skp/RawModel.h"
#include "sketchup/read/skp/TextureMapping.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sk::skp::legacy {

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
    DimensionRadial,
    Text,
    Relationship,
    Thumbnail,
    Camera,
    CustomLineStyle,
    Count,  // how many there are; not a class
};

inline constexpr std::size_t kClassCount = static_cast<std::size_t>(Cls::Count);

// The class's name in the archive, and the class of a name.
std::string_view NameOf(Cls cls);
std::optional<Cls> ClassFromName(std::string_view name);

inline constexpr std::uint32_t kMaxIndex = 0x7FFFFFFF;
inline constexpr std::size_t kMaxPins = 64;

struct Entry {
    bool isClass = false;
    Cls cls = Cls::Any;
    std::uint16_t schema = 0;
    std::int32_t value = -1;
    bool placed = false;  // taken by an entity list
};

struct Ref {
    enum Kind { Null, Object, Opaque } kind = Null;
    std::size_t pos = 0;  // into entries_ when Object
    bool fresh = false;   // read here rather than referenced back
};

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

struct DibRec {
    std::size_t offset = 0;
    std::size_t size = 0;
    bool usable = true;  // an image file we can decode
};

struct TexCoordsRec {
    SideMapping front;
    SideMapping back;
};

class LegacyWalker {
public:
    LegacyWalker(const std::uint8_t* data, std::size_t size, std::size_t archive, int major, RawModel& raw)
        : in_(data, size), archive_(archive), major_(major), raw_(raw)
    {
    }

    void Read();

private:
    // ---- what the file says of its own classes ----
    void ReadVersionMap();
    std::uint32_t ClassVersion(Cls cls, std::uint32_t otherwise) const;
    bool LayerFolders() const;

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
    // False when the material's image is in a form we cannot decode: it is
    // then left without its texture.
    bool ReadMaterialTail(bool textured, Material& m);
    std::int32_t ReadDib(std::size_t at);
    std::int32_t ReadLayer();
    void ReadCustomLineStyle();
    std::int32_t ReadAttributeContainer();
    void ReadAttributeNamed(std::size_t at);
    bool DictionaryRestReadsFrom(std::size_t pos) const;
    std::int32_t ReadFaceTextureCoords(std::size_t at);
    std::int32_t ReadVertex();
    std::int32_t ReadEdge(std::size_t at);
    std::int32_t ReadFace(std::size_t at);
    std::int32_t ReadLoop(std::size_t entryPos, std::size_t at);
    std::int32_t ReadEdgeUse(std::size_t at);
    std::int32_t ReadDefinition(std::size_t at);
    std::int32_t ReadInstance(bool group, std::size_t at);
    std::uint32_t InstanceVersion() const;
    std::u16string ReadPlacement(std::array<double, 13>& m);
    void ReadImage(std::size_t entryPos, std::size_t at);
    void ReadThumbnail();
    void ReadCamera();
    // Throws unless the class's version is the one whose layout we know.
    void RequireLayout(Cls cls, std::size_t entryPos, std::uint32_t known, std::size_t at) const;
    void RefuseLayoutUnless(bool known, Cls cls, std::uint32_t version, std::size_t at) const;
    void ReadSkFont(std::size_t entryPos, std::size_t at);
    void ReadConstructionPoint(std::size_t entryPos, std::size_t at);
    void ReadConstructionLine(std::size_t entryPos, std::size_t at);
    void ReadSectionPlane(std::size_t at);
    void DimensionHead();
    void ReadAttachment();
    void ReadDimensionLinear(std::size_t entryPos, std::size_t at);
    void ReadDimensionRadial(std::size_t entryPos, std::size_t at);
    void ReadText(std::size_t entryPos, std::size_t at);
    bool PlausibleTagAt(std::size_t pos) const;
    // The number a reference tag at pos holds, whether it brings a new object
    // (of the class so numbered), and its length; nothing for a null, a class
    // declaration, or a tag the bytes cut short.
    struct TagValue {
        std::uint32_t value;
        bool fresh;
        std::size_t size;
    };
    std::optional<TagValue> TagAt(std::size_t pos) const;
    void SeekThumbnail(std::size_t at);
    bool ThumbnailBodyAt(std::size_t pos) const;

    ByteCursor in_;
    std::size_t archive_;
    int major_;
    RawModel& raw_;

    std::vector<Entry> entries_;
    std::optional<std::int64_t> base_;  // store-map index of entries_[0]
    std::unordered_map<std::uint32_t, Cls> outsideClasses_;  // declared in the region we skip
    std::array<std::optional<std::size_t>, kClassCount> declared_{};  // class -> entries_ position
    std::array<std::optional<std::uint32_t>, kClassCount> versions_{};  // class -> version listed in the file
    std::optional<std::uint32_t> layerManagerVersion_;

    std::vector<Point3> vertices_;
    std::vector<EdgeRec> edges_;
    std::vector<EdgeUseRec> edgeUses_;
    std::vector<std::vector<std::int32_t>> loops_;
    std::vector<DibRec> dibs_;
    std::vector<TexCoordsRec> texCoords_;
    std::vector<std::vector<Face>> faces_;  // a CFace may give more than one face
    std::vector<RawInstance> instances_;
    std::vector<std::size_t> loopStack_;
    bool modelLayers_ = false;
    int depth_ = 0;
};

} // namespace sk::skp::legacy
