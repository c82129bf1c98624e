// The objects behind the operations' handles. An open model owns one object
// per element, built once after the model was checked; a handle is the
// address of its object. Every object starts with a kind tag, so a handle of
// the wrong kind is refused instead of misread.
#pragma once

#include "sketchup/api/CornerStore.h"
#include "sketchup/model/Model.h"
#include "sketchup/api/SketchUpApi.h"
#include "sketchup/model/TextureFrame.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sk::objects {

enum class Kind : std::uint32_t {
    Model = 0x53550001,
    Entities,
    Instance,
    Group,
    Definition,
    Face,
    Edge,
    Vertex,
    Layer,
    Material,
    Texture,
    UVHelper,
    MeshHelper,
    String,
    TextureWriter,
};

struct Object {
    explicit Object(Kind k) : kind(k) {}
    Kind kind;
};

struct ModelObject;
struct EntitiesObject;
struct FaceObject;

// A loop point of a face and the edge that starts at it. A face's corners
// (outer loop, then the holes) lie together after a pointer to their face, so
// a corner finds its position and its edge's end from its own address and
// index: 16 bytes per corner, as a big model has millions.
struct VertexObject : Object {
    VertexObject() : Object(Kind::Vertex) {}
    std::uint32_t index = 0;  // among the face's corners

    Point3 Position() const;
};

struct EdgeObject : Object {
    EdgeObject() : Object(Kind::Edge) {}
    std::int32_t endStep = 0;  // corners from this one to the edge's end

    const VertexObject* Start() const;
    const VertexObject* End() const;
};

struct FaceCorner {
    VertexObject vertex;
    EdgeObject edge;
};
static_assert(sizeof(FaceCorner) == sizeof(VertexObject) + sizeof(EdgeObject), "corners are packed");

// What instances, groups and faces share as drawing elements.
struct ElementObject : Object {
    ElementObject(Kind k, const ModelObject* m, bool h, Index l) : Object(k), model(m), hidden(h), layer(l) {}
    const ModelObject* model;
    bool hidden;
    Index layer;
};

struct InstanceObject : ElementObject {
    InstanceObject(const ModelObject* m, const Instance& i)
        : ElementObject(Kind::Instance, m, i.hidden, i.layer), data(&i)
    {
    }
    const Instance* data;
};

struct GroupObject : ElementObject {
    GroupObject(const ModelObject* m, const Group& g) : ElementObject(Kind::Group, m, g.hidden, g.layer), data(&g) {}
    const Group* data;
};

// A face's texture placement. It is part of its face and works the maps out
// on each use, so a model keeps no placement per face.
struct UVHelperObject : Object {
    explicit UVHelperObject(const FaceObject* f) : Object(Kind::UVHelper), face(f) {}
    const FaceObject* face;

    TextureMap Front() const;
    TextureMap Back() const;
};

struct FaceObject : ElementObject {
    FaceObject(const ModelObject* m, const Face& f);
    // The helper inside names the copy, not the original.
    FaceObject(const FaceObject& other);
    FaceObject& operator=(const FaceObject&) = delete;

    const Face* data;
    mutable const FaceCorner* corners = nullptr;  // made on first use, kept by the model
    UVHelperObject uvHelper;

    // Worked out on each use: a model holds many faces.
    Point3 Normal() const;
    std::size_t VertexCount() const;
    // VertexCount() corners, made on first use; throws std::bad_alloc.
    const FaceCorner* Corners() const;
    const UVHelperObject& UVHelper() const { return uvHelper; }
};

struct EntitiesObject : Object {
    EntitiesObject() : Object(Kind::Entities) {}
    std::vector<InstanceObject> instances;
    std::vector<GroupObject> groups;
    std::vector<FaceObject> faces;
};

struct DefinitionObject : Object {
    DefinitionObject(const Definition& d, const EntitiesObject* e) : Object(Kind::Definition), data(&d), entities(e) {}
    const Definition* data;
    const EntitiesObject* entities;
};

struct LayerObject : Object {
    explicit LayerObject(const Layer& l) : Object(Kind::Layer), data(&l) {}
    const Layer* data;
};

struct TextureObject : Object {
    explicit TextureObject(const Texture* t) : Object(Kind::Texture), data(t) {}
    const Texture* data;
};

struct MaterialObject : Object {
    explicit MaterialObject(const Material& m)
        : Object(Kind::Material), data(&m), texture(m.texture ? &*m.texture : nullptr)
    {
    }
    const Material* data;
    TextureObject texture;
};

struct ModelObject : Object {
    // Takes a model that ValidateModel accepted.
    explicit ModelObject(std::unique_ptr<Model> model);
    ModelObject(const ModelObject&) = delete;
    ModelObject& operator=(const ModelObject&) = delete;

    std::unique_ptr<const Model> model;
    // Fixed once built: handles are addresses into these lists.
    std::vector<EntitiesObject> entities;
    std::vector<DefinitionObject> definitions;
    std::vector<LayerObject> layers;
    std::vector<MaterialObject> materials;
    // Storage of the faces' corners, which live as long as the model.
    mutable CornerStore cornerStore;
};

struct MeshHelperObject : Object {
    MeshHelperObject() : Object(Kind::MeshHelper) {}
    std::vector<SUPoint3D> vertices;
    std::vector<SUVector3D> normals;
    std::vector<SUSTQ> front;
    std::vector<SUSTQ> back;
    std::vector<std::size_t> indices;
};

struct StringObject : Object {
    StringObject() : Object(Kind::String) {}
    std::u16string text;
};

struct TextureWriterObject : Object {
    TextureWriterObject() : Object(Kind::TextureWriter) {}
};

// The object behind a handle when it is of kind K, else null.
template <typename T>
T* As(const void* handle, Kind kind)
{
    if (handle == nullptr || static_cast<const Object*>(handle)->kind != kind) {
        return nullptr;
    }
    return static_cast<T*>(const_cast<Object*>(static_cast<const Object*>(handle)));
}

} // namespace sk::objects
