/*
 * Reads a modern SKP file into a RawModel. The file is a ZIP archive whose model.dat is a tree of
 * records, each a u16 tag, a u32 payload length and the payload. Records parses that tree lazily
 * over the bytes. Reader reads, in order, layers, materials (from material.xml files and texture
 * images in the archive), definitions and then the root collection, keeping maps from file ids to
 * indices. Vertices and edges are gathered into id maps, and each face walks its co-edges to turn
 * loops into vertex ids. Instances are linked to definitions only after everything is read. Errors
 * are SkpErrors that carry a byte offset.
 */
#include "sketchup/skp/ModernReader.h"

#include "sketchup/skp/ByteCursor.h"
#include "sketchup/skp/FaceLoops.h"
#include "sketchup/skp/ImageSize.h"
#include "sketchup/skp/SkpError.h"
#include "sketchup/skp/TextureMapping.h"
#include "sketchup/skp/ZipArchive.h"

#include "platform/Utf.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory_resource>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace sk::skp {
namespace {

// Read limits: 1 << 30 is 1 GiB for model.dat, 16 << 20 is 16 MiB for each material.xml and 256 <<
// 20 is 256 MiB for each texture image.
constexpr std::size_t kMaxModelBytes = 1u << 30;
constexpr std::size_t kMaxXmlBytes = 16u << 20;
constexpr std::size_t kMaxImageBytes = 256u << 20;

// Tags of the model.dat records we read.
enum Tag : std::uint16_t {
    kModel = 500,
    kRoot = 502,
    kMaterials = 503,
    kLayers = 504,
    kDefinitions = 505,
    kEntityInfo = 1500,
    kAttributes = 1501,
    kId = 1502,
    kDrawing = 2000,
    kFrontMaterial = 2001,
    kLayerId = 2002,
    kFlags = 2003,
    kVertex = 2500,
    kPosition = 2501,
    kEdge = 3000,
    kEdgeStart = 3001,
    kEdgeEnd = 3002,
    kFace = 3500,
    kPlane = 3501,
    kLoops = 3502,
    kBackMaterial = 3503,
    kCoEdge = 4000,
    kCoEdgeEdge = 4001,
    kCoEdgeReversed = 4002,
    kLoop = 4500,
    kCoEdges = 4501,
    kCollection = 5000,
    kVertices = 5001,
    kEdges = 5002,
    kFaces = 5003,
    kInstances = 5005,
    kDefinition = 5500,
    kDefinitionName = 5502,
    kDefinitionKind = 5507,
    kDefinitionTable = 6000,
    kDefinitionList = 6001,
    kInstance = 6500,
    kInstanceName = 6501,
    kTransform = 6502,
    kInstanceDefinition = 6503,
    kInstanceWrapper = 7500,
    kTexturePositions = 10000,
    kFrontPosition = 10001,
    kBackPosition = 10002,
    kPosition3 = 10003,
    kPositionFlags = 10004,
    kPositionMatrix = 10005,
    kProjection = 10006,
    kMaterialTable = 12500,
    kMaterialList = 12501,
    kMaterial = 13000,
    kMaterialFolder = 13004,
    kDictionaries = 14001,
    kDictionaryList = 14002,
    kLayerTable = 15000,
    kLayerList = 15001,
    kLayer = 15500,
    kLayerName = 15501,
    kLayerHidden = 15502,
};

// Offsets are absolute positions in model.dat. The payload starts after the six header bytes, so
// begin equals at + 6.
struct Rec {
    std::uint16_t tag = 0;
    std::size_t begin = 0;  // payload offset in model.dat
    std::size_t size = 0;
    std::size_t at = 0;     // the record's own offset
};

// Holds only a reference to the bytes, so the vector must outlive it and must not be changed.
class Records {
public:
    explicit Records(const std::vector<std::uint8_t>& data) : d_(data) {}

    Rec Whole() const { return {0, 0, d_.size(), 0}; }

    // The record at the cursor, which is moved past it.
    static Rec Next(ByteCursor& in, const Rec& parent)
    {
        // The length is checked against the bytes left in the parent's payload, so a child can
        // never reach past its parent. For example, a 10-byte parent leaves 4 bytes after a 6-byte
        // header, so a length of 5 throws.
        Rec r;
        r.at = in.fileOffset();
        r.tag = in.u16();
        const std::uint32_t length = in.u32();
        if (length > in.left()) {
            throw SkpError("record " + std::to_string(r.tag) + " overruns record " + std::to_string(parent.tag), r.at);
        }
        r.begin = in.fileOffset();
        r.size = length;
        in.skip(length);
        return r;
    }

    // Calls f on each child in turn, without gathering them first (the lists
    // of vertices, edges and faces are long).
    template <class F>
    void EachChild(const Rec& parent, F&& f) const
    {
        // The cursor's base offset is parent.begin, so the offsets it reports and that errors
        // carry are positions in the whole of model.dat.
        ByteCursor in(d_.data() + parent.begin, parent.size, parent.begin);
        while (in.left() > 0) {
            f(Next(in, parent));
        }
    }

    // Used where the children are few or must be visited more than once.
    std::vector<Rec> Children(const Rec& parent) const
    {
        std::vector<Rec> out;
        EachChild(parent, [&](const Rec& r) { out.push_back(r); });
        return out;
    }

    // The first child with the tag; the children before it are checked on the way.
    std::optional<Rec> Find(const Rec& parent, std::uint16_t tag) const
    {
        // Stops at the first match, so children after it are not parsed and are not checked.
        ByteCursor in(d_.data() + parent.begin, parent.size, parent.begin);
        while (in.left() > 0) {
            const Rec r = Next(in, parent);
            if (r.tag == tag) {
                return r;
            }
        }
        return std::nullopt;
    }

    // Throws rather than returning nothing when the tag is absent.
    Rec Need(const Rec& parent, std::uint16_t tag) const { return Needed(parent, Find(parent, tag), tag); }

    // The child found, or the error naming what the parent lacks.
    static Rec Needed(const Rec& parent, const std::optional<Rec>& child, std::uint16_t tag)
    {
        // Static, so results from Pick can be checked with the same message.
        if (!child) {
            throw SkpError("record " + std::to_string(parent.tag) + " lacks record " + std::to_string(tag), parent.at);
        }
        return *child;
    }

    // The first child with each tag, in one pass over all the children.
    template <class T, std::size_t N>
    std::array<std::optional<Rec>, N> Pick(const Rec& parent, const std::array<T, N>& tags) const
    {
        // Every child is parsed, so later malformed siblings still throw. Later children with an
        // already found tag are ignored, keeping the first one as Find would.
        std::array<std::optional<Rec>, N> found;
        EachChild(parent, [&](const Rec& r) {
            for (std::size_t i = 0; i < N; ++i) {
                if (r.tag == tags[i] && !found[i]) {
                    found[i] = r;
                }
            }
        });
        return found;
    }

    // Descends one level per tag through the first match at each level. A missing step anywhere
    // gives nullopt rather than an error.
    std::optional<Rec> Path(Rec r, std::initializer_list<std::uint16_t> tags) const
    {
        for (std::uint16_t t : tags) {
            auto next = Find(r, t);
            if (!next) {
                return std::nullopt;
            }
            r = *next;
        }
        return r;
    }

    // Accepts payloads of 1 to 8 bytes and reads exactly that many as one unsigned integer, so
    // widths such as 1, 4 and 8 all work.
    std::uint64_t Int(const Rec& r) const
    {
        if (r.size == 0 || r.size > 8) {
            throw SkpError("record " + std::to_string(r.tag) + " holds " + std::to_string(r.size) +
                               " bytes where an integer belongs",
                           r.at);
        }
        ByteCursor in(d_.data() + r.begin, r.size, r.begin);
        return in.uN(r.size);
    }

    // N finite numbers; a fixed-size array since faces and vertices read them
    // by the hundred thousand.
    template <std::size_t N>
    std::array<double, N> Doubles(const Rec& r) const
    {
        // The size must be exactly N * 8, for example 24 bytes for a position. NaN or infinity
        // anywhere throws, so callers never see them.
        if (r.size != N * 8) {
            throw SkpError("record " + std::to_string(r.tag) + " holds " + std::to_string(r.size) + " bytes, not " +
                               std::to_string(N) + " numbers",
                           r.at);
        }
        ByteCursor in(d_.data() + r.begin, r.size, r.begin);
        std::array<double, N> out;
        for (double& v : out) {
            v = in.f64();
            if (!std::isfinite(v)) {
                throw SkpError("record " + std::to_string(r.tag) + " holds a number that is not finite", r.at);
            }
        }
        return out;
    }

    // The whole payload is taken as UTF-8 and converted to UTF-16.
    std::u16string Text(const Rec& r) const
    {
        return platform::FromUtf8(std::string_view(reinterpret_cast<const char*>(d_.data() + r.begin), r.size));
    }

private:
    const std::vector<std::uint8_t>& d_;
};

// Drops everything up to the first colon, so "x:material" matches "material" whatever namespace
// prefix the file uses.
std::string LocalName(const char* name)
{
    std::string_view n(name);
    auto colon = n.find(':');
    return std::string(colon == std::string_view::npos ? n : n.substr(colon + 1));
}

// Returns a null node when nothing matches. Because pugixml gives a null node no children, calls
// can be chained, as FindImage does.
pugi::xml_node Child(pugi::xml_node node, std::string_view local)
{
    for (pugi::xml_node c : node.children()) {
        if (c.type() == pugi::node_element && LocalName(c.name()) == local) {
            return c;
        }
    }
    return {};
}

// Joins a folder and a relative path, folding "." and ".." inside the archive.
std::optional<std::string> JoinArchivePath(const std::string& folder, std::string_view relative)
{
    // Both paths are split on either slash kind, and empty and "." parts are dropped. Since start
    // runs up to path.size(), the part after the last separator is kept. For example, folder
    // "materials/Wood" with "../Stone/a.png" gives "materials/Stone/a.png". A ".." with nothing
    // left to pop, or an empty result, gives nullopt.
    std::vector<std::string> parts;
    auto push = [&](std::string_view path) {
        std::size_t start = 0;
        while (start <= path.size()) {
            std::size_t end = path.find_first_of("/\\", start);
            if (end == std::string_view::npos) {
                end = path.size();
            }
            std::string_view part = path.substr(start, end - start);
            if (part == "..") {
                if (parts.empty()) {
                    return false;
                }
                parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.emplace_back(part);
            }
            start = end + 1;
        }
        return true;
    };
    if (!push(folder) || !push(relative) || parts.empty()) {
        return std::nullopt;
    }
    std::string out;
    for (const std::string& p : parts) {
        out += (out.empty() ? "" : "/") + p;
    }
    return out;
}

// One Reader reads one model.dat. Read must be called once, and it fills raw_ and the id maps in a
// fixed order that later steps depend on.
class Reader {
    // An instance whose definition id is resolved after all definitions are known. It holds its
    // collection and index rather than a pointer to the instance, because later pushes may move
    // the instances vector. The owner stays valid because every definition is pushed before any
    // collection is read.
    struct Pending {
        RawEntities* owner;
        std::size_t index;
        std::uint64_t id;
        std::size_t at;
    };

public:
    // The model bytes are moved in; rec_ refers to data_.
    Reader(const ZipArchive& zip, std::vector<std::uint8_t> model, RawModel& raw)
        : zip_(zip), data_(std::move(model)), rec_(data_), raw_(raw)
    {
    }

    // For each child tag, the last record in the top record wins. Layers must be read before
    // materials, which test layer names. Materials must be read before any collection, since faces
    // look them up. Definitions must be read before the root so their ids are known. The pending
    // instances are resolved last.
    void Read()
    {
        Rec top = rec_.Need(rec_.Whole(), kModel);
        std::optional<Rec> layers, materials, definitions, root;
        for (const Rec& r : rec_.Children(top)) {
            switch (r.tag) {
            case kLayers: layers = r; break;
            case kMaterials: materials = r; break;
            case kDefinitions: definitions = r; break;
            case kRoot: root = r; break;
            default: break;
            }
        }
        if (!root) {
            throw SkpError("record 500 lacks record 502", top.at);
        }
        if (layers) {
            ReadLayers(*layers);
        }
        if (materials) {
            ReadMaterials(*materials);
        }
        if (definitions) {
            ReadDefinitions(*definitions);
        }
        ReadCollection(rec_.Need(*root, kCollection), raw_.root);
        // Group or component is the kind of the definition placed.
        for (const Pending& p : pendingInstances_) {
            auto it = definitionIds_.find(p.id);
            if (it == definitionIds_.end()) {
                throw SkpError("instance refers to definition " + std::to_string(p.id) + ", which is not in the file",
                               p.at);
            }
            RawInstance& inst = p.owner->instances[p.index];
            inst.definition = it->second;
            inst.group = raw_.definitions[static_cast<std::size_t>(it->second)].kind == DefinitionKind::Group;
        }
    }

private:
    // Every entity is identified by the integer in the kId child of its entity-info record.
    std::uint64_t IdOf(const Rec& entityInfo) const { return rec_.Int(rec_.Need(entityInfo, kId)); }

    // Without a layer list, raw_.layers is left untouched. Layers without an entity info or with a
    // repeated id throw.
    void ReadLayers(const Rec& layers)
    {
        auto list = rec_.Path(layers, {kLayerTable, kLayerList});
        if (!list) {
            return;
        }
        for (const Rec& r : rec_.Children(*list)) {
            if (r.tag != kLayer) {
                continue;
            }
            std::uint64_t id = IdOf(rec_.Need(r, kEntityInfo));
            Layer layer;
            if (auto name = rec_.Find(r, kLayerName)) {
                layer.name = rec_.Text(*name);
            }
            if (auto hidden = rec_.Find(r, kLayerHidden)) {
                layer.visible = rec_.Int(*hidden) == 0;
            }
            if (!layerIds_.emplace(id, static_cast<Index>(raw_.layers.size())).second) {
                throw SkpError("layer id " + std::to_string(id) + " appears twice", r.at);
            }
            raw_.layers.push_back(std::move(layer));
        }
        // The default layer comes first.
        auto layer0 = std::find_if(raw_.layers.begin(), raw_.layers.end(), [](const Layer& l) { return l.name == u"Layer0"; });
        // Layer0 is moved to index 0 so that a drawing without a layer record, whose layer
        // defaults to 0, is on it. If Layer0 is missing, one is inserted and every mapped index
        // shifts up by one. If it is elsewhere, its slot is swapped with slot 0 in the vector and
        // in the map: with Layer0 at 2, ids mapped to 2 become 0 and those mapped to 0 become 2.
        Index from = layer0 == raw_.layers.end() ? kNone : static_cast<Index>(layer0 - raw_.layers.begin());
        if (from == kNone) {
            raw_.layers.insert(raw_.layers.begin(), Layer{u"Layer0", true});
            for (auto& [id, index] : layerIds_) {
                ++index;
            }
        } else if (from != 0) {
            std::swap(raw_.layers[0], raw_.layers[static_cast<std::size_t>(from)]);
            for (auto& [id, index] : layerIds_) {
                index = index == from ? 0 : index == 0 ? from : index;
            }
        }
    }

    // A material named "Layer_" plus an existing layer's name is not kept. Its id still maps, but
    // to kNone, so faces that use it get no material. Duplicate ids throw.
    void ReadMaterials(const Rec& materials)
    {
        auto list = rec_.Path(materials, {kMaterialTable, kMaterialList});
        if (!list) {
            return;
        }
        for (const Rec& r : rec_.Children(*list)) {
            if (r.tag != kMaterial) {
                continue;
            }
            std::uint64_t id = IdOf(rec_.Need(r, kEntityInfo));
            std::string folder = platform::ToUtf8(rec_.Text(rec_.Need(r, kMaterialFolder)));
            Material m = ReadMaterialXml(folder, r.at);
            bool layerColour = false;
            if (m.name.rfind(u"Layer_", 0) == 0) {
                std::u16string layerName = m.name.substr(6);
                layerColour = std::any_of(raw_.layers.begin(), raw_.layers.end(),
                                          [&](const Layer& l) { return l.name == layerName; });
            }
            Index index = kNone;
            if (!layerColour) {
                index = static_cast<Index>(raw_.materials.size());
                raw_.materials.push_back(std::move(m));
            }
            if (!materialIds_.emplace(id, index).second) {
                throw SkpError("material id " + std::to_string(id) + " appears twice", r.at);
            }
        }
    }

    // The folder comes from the record, and empty folders or any ".." in it are refused before the
    // archive is read. The document must hold materialDocument/material, matched by local name.
    // Colours are clamped to 0..255, and missing ones become 0. Opacity is 1 - trans only when
    // useTrans is set, for example trans 0.25 gives 0.75 and trans 1.5 gives 0; otherwise it is 1.
    Material ReadMaterialXml(const std::string& folder, std::size_t at)
    {
        std::string xmlPath = folder + "/material.xml";
        if (folder.empty() || folder.find("..") != std::string::npos) {
            throw SkpError("material folder \"" + folder + "\" is not usable", at);
        }
        xmlPath = "materials/" + xmlPath;
        std::vector<std::uint8_t> xml;
        std::string error;
        if (!zip_.Read(xmlPath, kMaxXmlBytes, xml, error)) {
            throw SkpError(xmlPath + ": " + error, at);
        }
        pugi::xml_document doc;
        pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
        if (!parsed) {
            throw SkpError(xmlPath + ": " + parsed.description() + " at byte " + std::to_string(parsed.offset), at);
        }
        pugi::xml_node node = Child(doc, "materialDocument");
        node = node ? Child(node, "material") : node;
        if (!node) {
            throw SkpError(xmlPath + ": no material element", at);
        }
        Material m;
        m.name = platform::FromUtf8(node.attribute("name").as_string());
        auto byte = [&](const char* name) {
            return static_cast<std::uint8_t>(std::clamp(node.attribute(name).as_int(0), 0, 255));
        };
        m.red = byte("colorRed");
        m.green = byte("colorGreen");
        m.blue = byte("colorBlue");
        m.alpha = 255;
        double trans = node.attribute("trans").as_double(0.0);
        bool useTrans = node.attribute("useTrans").as_int(0) != 0;
        m.opacity = useTrans && std::isfinite(trans) ? std::clamp(1.0 - trans, 0.0, 1.0) : 1.0;
        int type = node.attribute("type").as_int(0);
        pugi::xml_node texture = Child(node, "texture");
        // A texture element alone is not enough: the type must be 1 or 2, or hasTexture must be
        // set. Type 2 becomes ColorizedTexture, and everything else that gets here becomes
        // Textured.
        if (texture && (type == 1 || type == 2 || node.attribute("hasTexture").as_int(0) != 0)) {
            Texture t;
            t.fileName = platform::FromUtf8(texture.attribute("textureFilename").as_string());
            t.width = texture.attribute("xScale").as_double(0.0);
            t.height = texture.attribute("yScale").as_double(0.0);
            // The negated comparisons also reject NaN, which fails both > 0 tests.
            if (!(t.width > 0) || !(t.height > 0) || !std::isfinite(t.width) || !std::isfinite(t.height)) {
                throw SkpError(xmlPath + ": texture tile size is not positive", at);
            }
            std::string imagePath = FindImage(folder, texture);
            if (imagePath.empty()) {
                throw SkpError(xmlPath + ": texture image not found", at);
            }
            if (!zip_.Read(imagePath, kMaxImageBytes, t.image, error)) {
                throw SkpError(imagePath + ": " + error, at);
            }
            // Pixel sizes come from the image bytes themselves, not from the XML.
            PixelSize px = SniffImageSize(t.image.data(), t.image.size());
            t.pixelWidth = px.width;
            t.pixelHeight = px.height;
            m.type = type == 2 ? MaterialType::ColorizedTexture : MaterialType::Textured;
            m.texture = std::move(t);
        }
        return m;
    }

    // Three attempts, in order. First, the images/image path relative to the material's folder, if
    // that entry exists. Second, the last path part of textureFilename inside that folder. Third,
    // the only file directly in the folder other than material.xml and names starting with
    // "thumbnail". For example, a folder holding material.xml, thumbnail.png and wood.jpg yields
    // wood.jpg, while two candidates yield nothing and the caller throws.
    std::string FindImage(const std::string& folder, pugi::xml_node texture) const
    {
        std::string base = "materials/" + folder;
        pugi::xml_node image = Child(Child(texture, "images"), "image");
        if (image) {
            if (auto path = JoinArchivePath(base, image.attribute("path").as_string()); path && zip_.Has(*path)) {
                return *path;
            }
        }
        std::string_view original = texture.attribute("textureFilename").as_string();
        auto slash = original.find_last_of("/\\");
        std::string_view name = slash == std::string_view::npos ? original : original.substr(slash + 1);
        if (!name.empty() && name != ".." && zip_.Has(base + "/" + std::string(name))) {
            return base + "/" + std::string(name);
        }
        std::string only;
        int found = 0;
        for (const std::string& entry : zip_.Names()) {
            if (entry.rfind(base + "/", 0) != 0) {
                continue;
            }
            std::string_view rest = std::string_view(entry).substr(base.size() + 1);
            if (rest.find('/') != std::string_view::npos || rest == "material.xml" || rest.rfind("thumbnail", 0) == 0) {
                continue;
            }
            only = entry;
            ++found;
        }
        return found == 1 ? only : std::string();
    }

    // Two passes: the first assigns every id an index, a name and a kind, and the second reads the
    // collections in the same order. Instance links are resolved only after everything is read, so
    // definitions may place definitions that appear later. A kind of 1 is Group, 2 is Image, and 0
    // or a missing record is Component; anything above 2 throws.
    void ReadDefinitions(const Rec& definitions)
    {
        auto list = rec_.Path(definitions, {kDefinitionTable, kDefinitionList});
        if (!list) {
            return;
        }
        // Ids first, so that definitions may place one another in any order.
        std::vector<Rec> records;
        for (const Rec& r : rec_.Children(*list)) {
            if (r.tag != kDefinition) {
                continue;
            }
            Rec collection = rec_.Need(r, kCollection);
            std::uint64_t id = IdOf(rec_.Need(rec_.Need(collection, kDrawing), kEntityInfo));
            auto index = static_cast<Index>(raw_.definitions.size());
            if (!definitionIds_.emplace(id, index).second) {
                throw SkpError("definition id " + std::to_string(id) + " appears twice", r.at);
            }
            RawDefinition def;
            if (auto name = rec_.Find(r, kDefinitionName)) {
                def.name = rec_.Text(*name);
            }
            if (auto kind = rec_.Find(r, kDefinitionKind)) {
                std::uint64_t k = rec_.Int(*kind);
                def.kind = k == 1 ? DefinitionKind::Group : k == 2 ? DefinitionKind::Image : DefinitionKind::Component;
                if (k > 2) {
                    throw SkpError("definition of unknown kind " + std::to_string(k), kind->at);
                }
            }
            raw_.definitions.push_back(std::move(def));
            records.push_back(collection);
        }
        for (std::size_t i = 0; i < records.size(); ++i) {
            ReadCollection(records[i], raw_.definitions[i].entities);
        }
    }

    // The defaults apply when the drawing lacks a record: no material, layer index 0 (Layer0 after
    // ReadLayers) and visible. The entity info is kept for texture positions.
    struct DrawInfo {
        Index material = kNone;
        Index layer = 0;
        bool hidden = false;
        std::optional<Rec> info;
    };

    // A single pass over the children; a repeated tag overwrites the earlier value. Only bit 0 of
    // the flags is used, meaning hidden.
    DrawInfo ReadDrawing(const Rec& drawing)
    {
        DrawInfo d;
        rec_.EachChild(drawing, [&](const Rec& r) {
            switch (r.tag) {
            case kEntityInfo: d.info = r; break;
            case kFrontMaterial: d.material = MaterialOf(r); break;
            case kLayerId: {
                std::uint64_t id = rec_.Int(r);
                auto it = layerIds_.find(id);
                if (it == layerIds_.end()) {
                    throw SkpError("layer id " + std::to_string(id) + " is not in the file", r.at);
                }
                d.layer = it->second;
                break;
            }
            case kFlags: d.hidden = (rec_.Int(r) & 1u) != 0; break;
            default: break;
            }
        });
        return d;
    }

    // May return kNone, for layer-colour materials. Ids never seen throw.
    Index MaterialOf(const Rec& r) const
    {
        std::uint64_t id = rec_.Int(r);
        auto it = materialIds_.find(id);
        if (it == materialIds_.end()) {
            throw SkpError("material id " + std::to_string(id) + " is not in the file", r.at);
        }
        return it->second;
    }

    // Children are handled in file order. Vertices and edges go into reader-wide maps that persist
    // across collections, so a face can use only those read before it, in this or an earlier
    // collection. A repeated vertex or edge id overwrites the earlier entry.
    void ReadCollection(const Rec& collection, RawEntities& target)
    {
        for (const Rec& list : rec_.Children(collection)) {
            switch (list.tag) {
            case kVertices:
                // A vertex record takes well over 32 bytes: room enough, without rehashing.
                vertices_.reserve(vertices_.size() + list.size / 32);
                rec_.EachChild(list, [&](const Rec& v) {
                    if (v.tag == kVertex) {
                        const auto [position, info] = rec_.Pick(v, std::array{kPosition, kEntityInfo});
                        const auto p = rec_.Doubles<3>(Records::Needed(v, position, kPosition));
                        vertices_[IdOf(Records::Needed(v, info, kEntityInfo))] = {p[0], p[1], p[2]};
                    }
                });
                break;
            case kEdges:
                // For example, a 3,200,000-byte list reserves room for 100,000 more entries.
                edges_.reserve(edges_.size() + list.size / 32);
                rec_.EachChild(list, [&](const Rec& e) {
                    if (e.tag == kEdge) {
                        const auto [drawing, start, end] = rec_.Pick(e, std::array{kDrawing, kEdgeStart, kEdgeEnd});
                        // An edge's id is in its drawing's entity info. Its value is the pair of
                        // vertex ids (start, end), which are checked only when a face uses them.
                        std::uint64_t id = IdOf(rec_.Need(Records::Needed(e, drawing, kDrawing), kEntityInfo));
                        edges_[id] = {rec_.Int(Records::Needed(e, start, kEdgeStart)),
                                      rec_.Int(Records::Needed(e, end, kEdgeEnd))};
                    }
                });
                break;
            case kFaces:
                rec_.EachChild(list, [&](const Rec& f) {
                    if (f.tag == kFace) {
                        ReadFace(f, target.faces);
                    }
                });
                break;
            case kInstances:
                for (const Rec& w : rec_.Children(list)) {
                    // Wrappers without an instance record are skipped silently.
                    if (w.tag == kInstanceWrapper) {
                        if (auto inst = rec_.Find(w, kInstance)) {
                            ReadInstance(*inst, target);
                        }
                    }
                }
                break;
            default: break;
            }
        }
    }

    Point3 VertexAt(std::uint64_t id, std::size_t at) const
    {
        auto it = vertices_.find(id);
        if (it == vertices_.end()) {
            throw SkpError("vertex id " + std::to_string(id) + " is not in the file", at);
        }
        return it->second;
    }

    // The drawing, plane and loop list are required, and the back material is optional. The first
    // three plane numbers form the normal passed on; the fourth is not used here.
    void ReadFace(const Rec& f, std::vector<Face>& out)
    {
        Face face;
        const auto [drawing, back, planeRecord, loopList] =
            rec_.Pick(f, std::array{kDrawing, kBackMaterial, kPlane, kLoops});
        DrawInfo draw = ReadDrawing(Records::Needed(f, drawing, kDrawing));
        face.front.material = draw.material;
        face.layer = draw.layer;
        face.hidden = draw.hidden;
        if (back) {
            face.back.material = MaterialOf(*back);
        }
        const auto plane = rec_.Doubles<4>(Records::Needed(f, planeRecord, kPlane));
        Point3 normal{plane[0], plane[1], plane[2]};
        // The loops' buffers are kept from face to face.
        std::size_t loopCount = 0;
        rec_.EachChild(Records::Needed(f, loopList, kLoops), [&](const Rec& loop) {
            if (loop.tag != kLoop) {
                return;
            }
            // loops_ only grows, so buffers from earlier faces are reused; loopCount counts how
            // many belong to this face.
            if (loopCount == loops_.size()) {
                loops_.emplace_back();
            }
            std::vector<std::int64_t>& ids = loops_[loopCount];
            ids.clear();
            std::uint64_t first = 0, previousEnd = 0;
            bool started = false;
            rec_.EachChild(rec_.Need(loop, kCoEdges), [&](const Rec& co) {
                if (co.tag != kCoEdge) {
                    return;
                }
                const auto [edge, rev] = rec_.Pick(co, std::array{kCoEdgeEdge, kCoEdgeReversed});
                std::uint64_t edgeId = rec_.Int(Records::Needed(co, edge, kCoEdgeEdge));
                const bool reversed = rev && rec_.Int(*rev) != 0;
                auto it = edges_.find(edgeId);
                if (it == edges_.end()) {
                    throw SkpError("edge id " + std::to_string(edgeId) + " is not in the file", co.at);
                }
                // A reversed co-edge runs from the edge's end to its start. Each co-edge must
                // start where the last one ended, and only its start vertex is kept, so n co-edges
                // give n ids. For example, A(1→2), B(3→2) reversed and C(3→1) give [1, 2, 3], and
                // C ends at 1, which closes the loop.
                std::uint64_t from = reversed ? it->second.second : it->second.first;
                std::uint64_t to = reversed ? it->second.first : it->second.second;
                if (started && from != previousEnd) {
                    throw SkpError("face loop does not close", loop.at);
                }
                if (!started) {
                    first = from;
                    started = true;
                }
                previousEnd = to;
                // Called only so that an unknown vertex id throws here, at the co-edge's offset.
                VertexAt(from, co.at);
                ids.push_back(static_cast<std::int64_t>(from));
            });
            // A loop without co-edges also counts as not closed.
            if (!started || previousEnd != first) {
                throw SkpError("face loop does not close", loop.at);
            }
            ++loopCount;
        });
        if (loopCount == 0) {
            throw SkpError("face without loops", f.at);
        }
        // Texture positions are read only after the back material is set, since PlaceSide skips
        // sides without a textured material.
        if (draw.info) {
            if (auto positions = rec_.Path(*draw.info, {kAttributes, kDictionaries, kDictionaryList, kTexturePositions})) {
                PlaceSide(*positions, kFrontPosition, normal, face.front);
                PlaceSide(*positions, kBackPosition, normal, face.back);
            }
        }
        // Only the loops filled for this face are passed, with a lookup that turns each stored id
        // back into its point.
        AppendFaces(
            std::span(loops_.data(), loopCount), [&](std::int64_t v) { return VertexAt(static_cast<std::uint64_t>(v), f.at); }, normal, face, out);
    }

    // Nothing happens without a position record, a material or a texture on that material. Flag
    // bit 0 requires the nine-number matrix, and its absence throws. textureRecords counts the
    // sides for which MakePlacement gave a placement.
    void PlaceSide(const Rec& positions, std::uint16_t tag, const Point3& normal, FaceSide& side)
    {
        auto record = rec_.Path(positions, {tag, kPosition3});
        if (!record || side.material == kNone) {
            return;
        }
        const auto& texture = raw_.materials[static_cast<std::size_t>(side.material)].texture;
        if (!texture) {
            return;
        }
        SideMapping mapping;
        if (auto flags = rec_.Find(*record, kPositionFlags)) {
            mapping.flags = static_cast<std::uint32_t>(rec_.Int(*flags));
        }
        if (auto m = rec_.Find(*record, kPositionMatrix)) {
            const auto v = rec_.Doubles<9>(*m);
            std::copy(v.begin(), v.end(), mapping.matrix.begin());
        } else if ((mapping.flags & 1u) != 0) {
            throw SkpError("positioned texture without its matrix", record->at);
        }
        if (auto p = rec_.Find(*record, kProjection)) {
            const auto v = rec_.Doubles<3>(*p);
            mapping.projection = {v[0], v[1], v[2]};
        }
        side.placement = MakePlacement(mapping, normal, texture->width, texture->height, record->at);
        raw_.textureRecords += side.placement ? 1 : 0;
    }

    // The transform must be exactly 13 numbers. The definition id is only recorded here and is
    // linked in Read once all definitions are known.
    void ReadInstance(const Rec& r, RawEntities& target)
    {
        RawInstance inst;
        DrawInfo draw = ReadDrawing(rec_.Need(r, kDrawing));
        inst.hidden = draw.hidden;
        inst.layer = draw.layer;
        inst.offset = r.at;
        if (auto name = rec_.Find(r, kInstanceName)) {
            inst.name = rec_.Text(*name);
        }
        Rec transform = rec_.Need(r, kTransform);
        inst.transform = MakeTransform(rec_.Doubles<13>(transform), transform.at);
        std::uint64_t id = rec_.Int(rec_.Need(r, kInstanceDefinition));
        target.instances.push_back(std::move(inst));
        pendingInstances_.push_back({&target, target.instances.size() - 1, id, r.at});
    }

    const ZipArchive& zip_;
    std::vector<std::uint8_t> data_;
    // Declared after data_, so it is built once data_ already holds the moved-in bytes it refers
    // to.
    Records rec_;
    RawModel& raw_;
    std::unordered_map<std::uint64_t, Index> layerIds_;
    std::unordered_map<std::uint64_t, Index> materialIds_;
    std::unordered_map<std::uint64_t, Index> definitionIds_;
    // Vertices and edges come by the hundred thousand and live as long as the
    // reader: their map entries are carved from one pool.
    std::pmr::monotonic_buffer_resource pool_;
    // Uses pool_, which is declared before it and so is destroyed after it.
    std::pmr::unordered_map<std::uint64_t, Point3> vertices_{&pool_};
    std::vector<std::vector<std::int64_t>> loops_;  // of the face being read
    std::pmr::unordered_map<std::uint64_t, std::pair<std::uint64_t, std::uint64_t>> edges_{&pool_};
    std::vector<Pending> pendingInstances_;
};

} // namespace

// Archive and model.dat failures carry origin as their offset. Errors from the reader keep their
// model.dat offset and get " in model.dat" appended. Other exceptions pass through unchanged.
void ReadModernSkp(const std::uint8_t* zip, std::size_t size, std::size_t origin, RawModel& raw)
{
    ZipArchive archive;
    std::string error;
    if (!archive.Open(zip, size, error)) {
        throw SkpError("ZIP archive: " + error, origin);
    }
    std::vector<std::uint8_t> model;
    if (!archive.Read("model.dat", kMaxModelBytes, model, error)) {
        throw SkpError("model.dat: " + error, origin);
    }
    try {
        Reader(archive, std::move(model), raw).Read();
    } catch (const SkpError& e) {
        throw SkpError(std::string(e.what()) + " in model.dat", e.offset());
    }
}

} // namespace sk::skp
