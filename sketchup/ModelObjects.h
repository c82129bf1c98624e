// The objects behind the operations' handles. An open model owns one object
// per element, built once after the model was checked; a handle is the
// address of its object. Every object starts with a kind tag, so a handle of
// the wrong kind is refused instead of misread.
#pragma once

#include "sketchup/Model.h"
#include "sketchup/SketchUpApi.h"
#include "sketchup/TextureFrame.h"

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

struct VertexObject : Object {
    VertexObject() : Object(Kind::Vertex) {}
    Point3 position;
};

struct EdgeObject : Object {
    EdgeObject() : Object(Kind::Edge) {}
    const VertexObject* start = nullptr;
    const VertexObject* end = nullptr;
};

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

struct UVHelperObject : Object {
    UVHelperObject() : Object(Kind::UVHelper) {}
    const FaceObject* face = nullptr;
    TextureMap front{};
    TextureMap back{};
};

// Vertices and edges of a face, made on first use.
struct FaceTopology {
    std::vector<VertexObject> vertices;  // outer loop, then the holes
    std::vector<EdgeObject> edges;
};

struct FaceObject : ElementObject {
    FaceObject(const ModelObject* m, const Face& f);
    const Face* data;
    Point3 normal;
    std::size_t vertexCount;
    mutable std::unique_ptr<FaceTopology> topology;
    mutable std::unique_ptr<UVHelperObject> uvHelper;

    const FaceTopology& Topology() const;
    const UVHelperObject& UVHelper() const;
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
