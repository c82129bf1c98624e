/*
 * Builds the objects behind an open model and works out face geometry on demand. The ModelObject
 * constructor makes one wrapper per entities list, instance, group, face, definition, layer and
 * material, each pointing into the owned Model. A face's corners are placed lazily in the model's
 * CornerStore behind a header naming the face, so a vertex or edge finds its face and its
 * neighbours from its own address alone. Each side's texture map comes from the side's placement,
 * or else from a default map built from the face normal and the tile size.
 */
#include "sketchup/api/ModelObjects.h"

#include "sketchup/model/FaceGeometry.h"

#include <cstddef>
#include <cstdint>
#include <new>

namespace sk::objects {
namespace {

// Tile size of a side's texture; 1 x 1 inch when the side has none.
void TileSize(const ModelObject& model, const FaceSide& side, double& width, double& height)
{
    // These defaults stay when the side has no material, when its material has no texture, or when
    // either texture size is not positive.
    width = 1.0;
    height = 1.0;
    if (side.material == kNone) {
        return;
    }
    // The index is used only after the kNone check above.
    const Material& material = model.model->materials[static_cast<std::size_t>(side.material)];
    if (material.texture && material.texture->width > 0.0 && material.texture->height > 0.0) {
        width = material.texture->width;
        height = material.texture->height;
    }
}

TextureMap SideMap(const ModelObject& model, const FaceSide& side, Point3 normal)
{
    // A placement stored with the side wins over the default map.
    if (side.placement) {
        return side.placement->map;
    }
    double width = 1.0;
    double height = 1.0;
    TileSize(model, side, width, height);
    return DefaultTextureMap(normal, width, height);
}

} // namespace

FaceObject::FaceObject(const ModelObject* m, const Face& f)
    : ElementObject(Kind::Face, m, f.hidden, f.layer),
      data(&f),
      uvHelper(this)
{
}

// A copy points its helper at itself, since a helper naming the source would dangle once the
// source is gone. corners is not copied and starts null, so the copy builds its own corners on
// first use.
FaceObject::FaceObject(const FaceObject& other)
    : ElementObject(other),
      data(other.data),
      uvHelper(this)
{
}

Point3 FaceObject::Normal() const
{
    return FaceNormal(*data);
}

std::size_t FaceObject::VertexCount() const
{
    return FaceVertexCount(*data);
}

namespace {

// What precedes a face's corners in the model's corner store.
struct CornerHeader {
    const Face* face;
};
// Allocate returns pieces aligned for any object, and this keeps the corners that follow the
// header aligned as well.
static_assert(sizeof(CornerHeader) % alignof(FaceCorner) == 0);

} // namespace

const FaceCorner* FaceObject::Corners() const
{
    // Only the first call builds the corners; later calls return the kept pointer, which the
    // mutable member allows from a const method.
    if (corners == nullptr) {
        const std::size_t n = VertexCount();
        // n must fit the 32-bit vertex index, and the total byte count must not overflow size_t.
        if (n > UINT32_MAX || n > (SIZE_MAX - sizeof(CornerHeader)) / sizeof(FaceCorner)) {
            throw std::bad_alloc();
        }
        // One piece holds the header followed by n corners, so a corner can step back to the
        // header by its index.
        auto* at = static_cast<std::byte*>(model->cornerStore.Allocate(sizeof(CornerHeader) + n * sizeof(FaceCorner)));
        new (at) CornerHeader{data};
        auto* made = reinterpret_cast<FaceCorner*>(at + sizeof(CornerHeader));
        std::size_t first = 0;
        auto addLoop = [&](const std::vector<Point3>& loop) {
            const std::size_t size = loop.size();
            for (std::size_t i = 0; i < size; ++i) {
                FaceCorner* corner = new (made + first + i) FaceCorner();
                // Indices run across loops: an outer loop of 4 and a hole of 3 give indices 0 to
                // 6.
                corner->vertex.index = static_cast<std::uint32_t>(first + i);
                // The last corner of a loop points back to the loop's first corner, so a loop of 4
                // gets steps 1, 1, 1 and -3.
                corner->edge.endStep = i + 1 < size ? 1 : 1 - static_cast<std::int32_t>(size);
            }
            first += size;
        };
        addLoop(data->outer);
        for (const auto& hole : data->inner) {
            addLoop(hole);
        }
        corners = made;
    }
    return corners;
}

Point3 VertexObject::Position() const
{
    // The vertex starts its corner, so this address less index corners is the face's first corner,
    // and the header lies just before it.
    const auto* corner = reinterpret_cast<const FaceCorner*>(this);
    const auto* header = reinterpret_cast<const CornerHeader*>(reinterpret_cast<const std::byte*>(corner - index) -
                                                               sizeof(CornerHeader));
    const Face& face = *header->face;
    std::size_t at = index;
    // Loops are walked in the order Corners laid them out, outer first: with an outer loop of 4
    // and a hole of 3, index 5 gives hole[1].
    if (at < face.outer.size()) {
        return face.outer[at];
    }
    at -= face.outer.size();
    for (const auto& hole : face.inner) {
        if (at < hole.size()) {
            return hole[at];
        }
        at -= hole.size();
    }
    return {};  // not reached: the index was made from these loops
}

// The vertex comes first in a corner, the edge right after it.
const VertexObject* EdgeObject::Start() const
{
    return reinterpret_cast<const VertexObject*>(reinterpret_cast<const std::byte*>(this) - sizeof(VertexObject));
}

const VertexObject* EdgeObject::End() const
{
    // Steps endStep whole corners from the start, so corner 3 of a 4-corner loop steps -3 back to
    // corner 0.
    return &(reinterpret_cast<const FaceCorner*>(Start()) + endStep)->vertex;
}

TextureMap UVHelperObject::Front() const
{
    return SideMap(*face->model, face->data->front, face->Normal());
}

// The back uses the same plane frame as the front, with the back material's
// tile size.
TextureMap UVHelperObject::Back() const
{
    return SideMap(*face->model, face->data->back, face->Normal());
}

ModelObject::ModelObject(std::unique_ptr<Model> m) : Object(Kind::Model), model(std::move(m))
{
    const Model& source = *model;
    // entities is sized before any definition is made, since each DefinitionObject keeps a pointer
    // into it. These lists are not resized afterwards in this file.
    entities.resize(source.entities.size());
    for (std::size_t i = 0; i < source.entities.size(); ++i) {
        const Entities& from = source.entities[i];
        EntitiesObject& to = entities[i];
        to.instances.reserve(from.instances.size());
        for (const Instance& instance : from.instances) {
            to.instances.emplace_back(this, instance);
        }
        to.groups.reserve(from.groups.size());
        for (const Group& group : from.groups) {
            to.groups.emplace_back(this, group);
        }
        to.faces.reserve(from.faces.size());
        for (const Face& face : from.faces) {
            to.faces.emplace_back(this, face);
        }
    }
    definitions.reserve(source.definitions.size());
    for (const Definition& definition : source.definitions) {
        // definition.entities is used as an index without a range check here.
        definitions.emplace_back(definition, &entities[static_cast<std::size_t>(definition.entities)]);
    }
    layers.reserve(source.layers.size());
    for (const Layer& layer : source.layers) {
        layers.emplace_back(layer);
    }
    materials.reserve(source.materials.size());
    for (const Material& material : source.materials) {
        materials.emplace_back(material);
    }
}

} // namespace sk::objects
