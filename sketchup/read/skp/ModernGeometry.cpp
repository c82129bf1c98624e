// Geometry of a 2021+ file: entity collections (record 5000) with their
// vertices, edges and faces, and the drawing element every entity starts with.
#include "sketchup/read/skp/ModernWalker.h"

#include "sketchup/read/skp/SkpFinishing.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace sk::skp::modern {

// Gathers a drawing element's entity info, front material, layer and hidden flag from its
// children. If a tag appears twice, the last one read wins. Layers must be read first so that
// layerIds_ is filled.
ModernWalker::DrawInfo ModernWalker::ReadDrawing(const Rec& drawing)
{
    DrawInfo d;
    rec_.EachChild(drawing, [&](const Rec& r) {
        switch (r.tag) {
        case kEntityInfo: d.info = r; break;
        case kFrontMaterial: d.material = MaterialOf(r); break;
        case kLayerId: {
            auto it = layerIds_.find(rec_.Int(r));
            if (it == layerIds_.end()) {
                raw_.skipped.Add(SkipReason::ReferenceMissing);  // on the default layer then
            } else {
                d.layer = it->second;
            }
            break;
        }
        // Only bit 0 of the flags means hidden; the other bits are ignored.
        case kFlags: d.hidden = (rec_.Int(r) & 1u) != 0; break;
        default: break;
        }
    });
    return d;
}

// Maps a material id record to its index in raw_.materials. Ids that ReadMaterials stored as kNone
// (layer colours, unreadable XML) return kNone here without being counted again.
Index ModernWalker::MaterialOf(const Rec& r)
{
    auto it = materialIds_.find(rec_.Int(r));
    if (it == materialIds_.end()) {
        raw_.skipped.Add(SkipReason::ReferenceMissing);  // the default material then
        return kNone;
    }
    return it->second;
}

namespace {

// Room for `more` entries, the map at least doubled when it must grow: the
// maps span every collection, and reserving just what each adds would rehash
// them whole for every definition (a smaller reserve may even shrink them).
template <class Map>
void MakeRoom(Map& map, std::size_t more)
{
    const std::size_t wanted = map.size() + more;
    if (static_cast<double>(wanted) > static_cast<double>(map.bucket_count()) * map.max_load_factor()) {
        map.reserve(std::max(wanted, 2 * map.size()));
    }
}

} // namespace

// Vertices and edges go into maps keyed by entity id that span every collection. Faces look them
// up as filled so far, so the vertex and edge lists must come before the faces list, in this
// collection or one read earlier.
void ModernWalker::ReadCollection(const Rec& collection, RawEntities& target)
{
    for (const Rec& list : rec_.Children(collection)) {
        switch (list.tag) {
        case kVertices:
            // A vertex record takes well over 32 bytes: room enough, without rehashing.
            MakeRoom(vertices_, list.size / 32);
            rec_.EachChild(list, [&](const Rec& v) {
                if (v.tag == kVertex) {
                    const auto [position, info] = rec_.Pick(v, std::array{kPosition, kEntityInfo});
                    const auto p = rec_.Doubles<3>(Records::Needed(v, position, kPosition));
                    // A later vertex with the same id overwrites the earlier position.
                    vertices_[IdOf(Records::Needed(v, info, kEntityInfo))] = {p[0], p[1], p[2]};
                }
            });
            break;
        case kEdges:
            MakeRoom(edges_, list.size / 32);
            rec_.EachChild(list, [&](const Rec& e) {
                if (e.tag == kEdge) {
                    const auto [drawing, start, end] = rec_.Pick(e, std::array{kDrawing, kEdgeStart, kEdgeEnd});
                    std::uint64_t id = IdOf(rec_.Need(Records::Needed(e, drawing, kDrawing), kEntityInfo));
                    // Stores the edge's start and end vertex ids unchecked; ReadFace checks them
                    // when the edge is used.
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
        case kComponentInstances:
        case kGroups:
            // Component instances stand in 5004 as they are, groups in 5005
            // inside a wrapper each; either form is taken in either list. The
            // list, not the definition's kind, tells a group: files place
            // groups' definitions as component instances too.
            for (const Rec& w : rec_.Children(list)) {
                if (w.tag == kInstance) {
                    ReadInstance(w, list.tag == kGroups, target);
                } else if (w.tag == kInstanceWrapper) {
                    if (auto inst = rec_.Find(w, kInstance)) {
                        ReadInstance(*inst, list.tag == kGroups, target);
                    }
                }
            }
            break;
        default: break;
        }
    }
}

// Unlike the lookups in ReadFace, a missing id here throws and fails the whole read.
Point3 ModernWalker::VertexAt(std::uint64_t id, std::size_t at) const
{
    auto it = vertices_.find(id);
    if (it == vertices_.end()) {
        throw SkpError("vertex id " + std::to_string(id) + " is not in the file", at);
    }
    return it->second;
}

// Builds one face. The drawing gives the front material, layer and hidden flag, and record 3503
// gives the back material. Each loop's co-edges are fed to chain_ as vertex-id pairs, oriented by
// their reversed flag. FinishFace then takes the chain, face and plane with out as its
// destination, resolving ids through VertexAt, and its callback places textures from the entity's
// attributes.
void ModernWalker::ReadFace(const Rec& f, std::vector<Face>& out)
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
    const auto stored = rec_.Doubles<4>(Records::Needed(f, planeRecord, kPlane));
    const Plane plane{{stored[0], stored[1], stored[2]}, stored[3]};
    const Point3& normal = plane.normal;
    rec_.EachChild(Records::Needed(f, loopList, kLoops), [&](const Rec& loop) {
        // Once chain_ is broken, the remaining loops and co-edges are passed over.
        if (chain_.Broken() || loop.tag != kLoop) {
            return;
        }
        chain_.StartLoop();
        rec_.EachChild(rec_.Need(loop, kCoEdges), [&](const Rec& co) {
            if (chain_.Broken() || co.tag != kCoEdge) {
                return;
            }
            const auto [edge, rev] = rec_.Pick(co, std::array{kCoEdgeEdge, kCoEdgeReversed});
            std::uint64_t edgeId = rec_.Int(Records::Needed(co, edge, kCoEdgeEdge));
            // A missing reversed record means not reversed.
            const bool reversed = rev && rec_.Int(*rev) != 0;
            auto it = edges_.find(edgeId);
            if (it == edges_.end()) {
                chain_.Break();
                return;
            }
            // For example, edge {7, 9} used reversed gives the pair 9 → 7.
            std::uint64_t from = reversed ? it->second.second : it->second.first;
            std::uint64_t to = reversed ? it->second.first : it->second.second;
            // Only the start vertex is checked here; an unknown id breaks the chain instead of
            // throwing.
            if (!vertices_.contains(from)) {
                chain_.Break();
                return;
            }
            chain_.Add(static_cast<std::int64_t>(from), static_cast<std::int64_t>(to));
        });
    });
    FinishFace(
        chain_, std::move(face), plane,
        [&](std::int64_t v) { return VertexAt(static_cast<std::uint64_t>(v), f.at); },
        [&](Face& placed) {
            // Without entity info there are no attributes, so there are no texture positions to
            // place.
            if (!draw.info) {
                return;
            }
            // The positions sit at entity info, attributes, dictionaries, dictionary list, then
            // 10000; each side is placed only if its own record is there.
            if (auto positions =
                    rec_.Path(*draw.info, {kAttributes, kDictionaries, kDictionaryList, kTexturePositions})) {
                PlaceSide(*positions, kFrontPosition, normal, placed.front);
                PlaceSide(*positions, kBackPosition, normal, placed.back);
            }
        },
        raw_, out);
}

} // namespace sk::skp::modern
