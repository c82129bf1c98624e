/*
 * Wraps a loaded Model in object views. ModelObject owns the Model and builds one EntitiesObject
 * per entities list, whose instance, group and face objects point back to it, plus definition,
 * layer and material objects. A face builds its corner array on first use, and each edge finds its
 * end vertex by a step within that array. The UV helper gives a side's texture map from its
 * placement or, without one, a default map from the face normal and the material's tile size.
 */
#include "sketchup/ModelObjects.h"

#include "sketchup/FaceGeometry.h"

namespace sk::objects {
namespace {

// Tile size of a side's texture; 1 x 1 inch when the side has none.
void TileSize(const ModelObject& model, const FaceSide& side, double& width, double& height)
{
    // The 1 x 1 default stands when the side has no material, the material has no texture, or
    // either texture dimension is not positive.
    width = 1.0;
    height = 1.0;
    if (side.material == kNone) {
        return;
    }
    const Material& material = model.model->materials[static_cast<std::size_t>(side.material)];
    if (material.texture && material.texture->width > 0.0 && material.texture->height > 0.0) {
        width = material.texture->width;
        height = material.texture->height;
    }
}

TextureMap SideMap(const ModelObject& model, const FaceSide& side, Point3 normal)
{
    // An explicit placement is used as is; only a side without one gets the default map.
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

// The copy shares the face data but starts with no corners, which are rebuilt on demand; its UV
// helper points at the copy, not the original.
FaceObject::FaceObject(const FaceObject& other)
    : ElementObject(other),
      data(other.data),
      corners(),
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

// Built on the first call and reused afterwards. There is one corner per vertex, outer loop first,
// then each hole in order. The positions point into the face's loops, so they follow those
// vectors' storage.
const FaceCorner* FaceObject::Corners() const
{
    if (!corners) {
        auto made = std::make_unique<FaceCorner[]>(VertexCount());
        std::size_t first = 0;
        auto addLoop = [&](const std::vector<Point3>& loop) {
            const std::size_t n = loop.size();
            for (std::size_t i = 0; i < n; ++i) {
                made[first + i].vertex.position = &loop[i];
                made[first + i].edge.corner = &made[first + i];
                // endStep leads to the next corner of the same loop: +1, or back to the loop's
                // first corner for the last one. In a 4-point loop the last corner steps 1 - 4 =
                // -3.
                made[first + i].edge.endStep = i + 1 < n ? 1 : 1 - static_cast<std::int32_t>(n);
            }
            first += n;
        };
        addLoop(data->outer);
        for (const auto& hole : data->inner) {
            addLoop(hole);
        }
        corners = std::move(made);
    }
    return corners.get();
}

const VertexObject* EdgeObject::Start() const
{
    return &corner->vertex;
}

// Relies on the corners lying in one array, so the step stays inside the corner's loop.
const VertexObject* EdgeObject::End() const
{
    return &(corner + endStep)->vertex;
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
    // The entities are sized before definitions are made, because each definition keeps a pointer
    // to an element of this vector.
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
        // definition.entities is an index into the entities lists, and the definition object
        // points at the matching EntitiesObject.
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
