// The walk over model.dat and the material files beside it, shared by the
// files that read its families of records: ModernReader.cpp (the model),
// ModernLayers.cpp, ModernMaterials.cpp, ModernComponents.cpp and
// ModernGeometry.cpp.
#pragma once

#include "sketchup/read/skp/FaceLoops.h"
#include "sketchup/read/skp/ModernRecords.h"
#include "sketchup/read/skp/RawModel.h"
#include "sketchup/read/skp/ZipArchive.h"

#include <pugixml.hpp>

#include <cstdint>
#include <memory_resource>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sk::skp::modern {

class ModernWalker {
    struct Pending {
        RawEntities* owner;
        std::size_t index;
        std::uint64_t id;
        std::size_t at;
    };

public:
    ModernWalker(const ZipArchive& zip, ZipArchive::Bytes model, RawModel& raw)
        : zip_(zip), data_(std::move(model)), rec_({data_.data.get(), data_.size}), raw_(raw)
    {
    }

    void Read();

private:
    std::uint64_t IdOf(const Rec& entityInfo) const { return rec_.Int(rec_.Need(entityInfo, kId)); }

    // ---- layers ----
    void ReadLayers(const Rec& layers);

    // ---- materials and their images ----
    void ReadMaterials(const Rec& materials);
    // Nothing when the material's XML cannot be used.
    std::optional<Material> ReadMaterialXml(const std::string& folder);
    // The archive entry of the texture's image, or an empty string.
    std::string FindImage(const std::string& base, pugi::xml_node texture) const;
    void PlaceSide(const Rec& positions, std::uint16_t tag, const Point3& normal, FaceSide& side);

    // ---- definitions and instances ----
    void ReadDefinitions(const Rec& definitions);
    void ReadInstance(const Rec& r, bool group, RawEntities& target);

    // ---- drawing elements and geometry ----
    struct DrawInfo {
        Index material = kNone;
        Index layer = 0;
        bool hidden = false;
        std::optional<Rec> info;
    };

    DrawInfo ReadDrawing(const Rec& drawing);
    Index MaterialOf(const Rec& r);
    void ReadCollection(const Rec& collection, RawEntities& target);
    Point3 VertexAt(std::uint64_t id, std::size_t at) const;
    void ReadFace(const Rec& f, std::vector<Face>& out);

    const ZipArchive& zip_;
    ZipArchive::Bytes data_;
    Records rec_;
    RawModel& raw_;
    std::unordered_map<std::uint64_t, Index> layerIds_;
    std::unordered_map<std::uint64_t, Index> materialIds_;
    std::unordered_map<std::uint64_t, Index> definitionIds_;
    // Vertices and edges come by the hundred thousand and live as long as the
    // reader: their map entries are carved from one pool.
    std::pmr::monotonic_buffer_resource pool_;
    std::pmr::unordered_map<std::uint64_t, Point3> vertices_{&pool_};
    LoopChain chain_;  // of the face being read
    std::pmr::unordered_map<std::uint64_t, std::pair<std::uint64_t, std::uint64_t>> edges_{&pool_};
    std::vector<Pending> pendingInstances_;
};

} // namespace sk::skp::modern
