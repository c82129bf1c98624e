// The operations over the model objects (ModelObjects.h).
#include "sketchup/api/SketchUpApi.h"

#include "sketchup/api/FaultHooks.h"
#include "sketchup/model/ImageInfo.h"
#include "sketchup/read/ModelFile.h"
#include "sketchup/api/ModelObjects.h"
#include "sketchup/model/Triangulate.h"
#include "sketchup/model/Vector3.h"

#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/Utf.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

using namespace sk;
using namespace sk::objects;

namespace {

// Counts SUInitialize calls not yet matched by SUTerminate. Only those two functions touch it, and
// it never drops below zero.
int g_sessions = 0;
// Holds the message from the latest SUModelCreateFromFile: it is set on each failure and cleared
// on success. It is shared by the whole process, so every open overwrites it.
std::string g_openError;

// Gives const access to the object behind a handle, or null when the handle is null or tags
// another kind.
template <typename T>
const T* Get(const void* handle, Kind kind)
{
    return As<const T>(handle, kind);
}

// Accepts the three kinds that derive from ElementObject, so the drawing-element operations work
// on instances, groups and faces alike.
const ElementObject* GetElement(const void* handle)
{
    if (handle == nullptr) {
        return nullptr;
    }
    // The kind is read before the type is known; this works because every object begins with its
    // Object tag.
    const Kind kind = static_cast<const Object*>(handle)->kind;
    if (kind != Kind::Instance && kind != Kind::Group && kind != Kind::Face) {
        return nullptr;
    }
    return static_cast<const ElementObject*>(static_cast<const Object*>(handle));
}

// One value of `object` into *out: a missing object (null or wrong-kind
// handle) and a null out pointer are refused, an injected fault fails the
// call, and `read` gives the value.
template <typename T, typename Out, typename Read>
SUResult ReadFrom(const T* object, Out* out, Operation operation, Read read)
{
    // The checks run in this order so that a bad argument is reported before any fault, and a
    // fault's skip count is used up only by calls whose arguments are valid.
    if (object == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    if (out == nullptr) {
        return SU_ERROR_NULL_OUTPUT;
    }
    if (FaultHit(operation)) {
        return SU_ERROR_GENERIC;
    }
    *out = read(*object);
    return SU_OK;
}

template <typename T, typename Out, typename Read>
SUResult ReadValue(const void* handle, Kind kind, Out* out, Operation operation, Read read)
{
    return ReadFrom(Get<T>(handle, kind), out, operation, read);
}

// The same for drawing elements (instances, groups and faces).
template <typename Out, typename Read>
SUResult ReadElement(const void* handle, Out* out, Operation operation, Read read)
{
    return ReadFrom(GetElement(handle), out, operation, read);
}

// Copies the values of t, in order, into out.values, which starts zeroed.
SUTransform ToTransform(const Transform& t)
{
    SUTransform out{};
    std::copy(t.begin(), t.end(), out.values);
    return out;
}

SUResult SetName(const std::u16string& name, SUStringHandle target, Operation operation)
{
    // Taken as writable, since the string's text is replaced.
    StringObject* text = As<StringObject>(target.ptr, Kind::String);
    if (text == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    // The fault is checked only after the target is known to be a string, so a wrong handle still
    // reports SU_ERROR_NULL_HANDLE.
    if (FaultHit(operation)) {
        return SU_ERROR_GENERIC;
    }
    try {
        text->text = name;
    } catch (const std::bad_alloc&) {
        return SU_ERROR_OUT_OF_MEMORY;
    }
    return SU_OK;
}

// A count, shortened when a test asks for it.
template <typename T>
SUResult GetCount(const T* object, std::size_t value, std::size_t* out, Operation operation)
{
    // The caller works out value before the handle is checked and passes 0 for a null object.
    // ReadFrom then refuses that call, so the 0 is never reported.
    return ReadFrom(object, out, operation, [&](const T&) { return FaultShorten(operation, value); });
}

// Fills up to `capacity` items made by `make(i)` and reports how many.
template <typename Item, typename Make>
SUResult FillList(std::size_t available, std::size_t capacity, Item items[], std::size_t* count,
                  Operation operation, Make make)
{
    // A null array is allowed only with capacity 0. That call succeeds and reports 0 items, not
    // how many are available.
    if ((items == nullptr && capacity > 0) || count == nullptr) {
        return SU_ERROR_NULL_OUTPUT;
    }
    if (FaultHit(operation)) {
        return SU_ERROR_GENERIC;
    }
    // The count is clamped to capacity first and shortened after: 5 available, capacity 3 and a
    // shortening of 1 fill 2 items.
    const std::size_t n = FaultShorten(operation, std::min(available, capacity));
    for (std::size_t i = 0; i < n; ++i) {
        // Items from n up to capacity are left untouched.
        items[i] = make(i);
    }
    *count = n;
    return SU_OK;
}

// The s, t and q values take x, y and z.
SUSTQ ToStq(Point3 p) { return {p.x, p.y, p.z}; }

SUResult CreateMeshHelper(const FaceObject& face, const UVHelperObject& uv, SUMeshHelperHandle* mesh)
{
    std::vector<std::uint32_t> triangles;
    // The helper stays owned here until the release at the end, so an early return or a bad_alloc
    // from a push_back frees the unfinished helper.
    auto made = std::make_unique<MeshHelperObject>();
    // Each side's map is worked out once here, not once per point.
    const TextureMap front = uv.Front();
    const TextureMap back = uv.Back();
    const Point3 normal = face.Normal();
    // A failed triangulation leaves *mesh unchanged.
    if (!TriangulateFace(*face.data, normal, triangles)) {
        return SU_ERROR_GENERIC;
    }
    // Points are added outer loop first and then each hole, the same order Corners uses. The front
    // and back lists grow alongside, one STQ per point.
    made->vertices.reserve(face.VertexCount());
    auto addLoop = [&](const std::vector<Point3>& loop) {
        for (const Point3& p : loop) {
            made->vertices.push_back({p.x, p.y, p.z});
            made->front.push_back(ToStq(ApplyTextureMap(front, p)));
            made->back.push_back(ToStq(ApplyTextureMap(back, p)));
        }
    };
    addLoop(face.data->outer);
    for (const auto& hole : face.data->inner) {
        addLoop(hole);
    }
    // Every vertex gets the face's single normal.
    made->normals.assign(made->vertices.size(), SUVector3D{normal.x, normal.y, normal.z});
    // Widens each 32-bit index from TriangulateFace to size_t.
    made->indices.assign(triangles.begin(), triangles.end());
    // The caller now owns the helper and returns it with SUMeshHelperRelease. The helper holds its
    // own copies of the lists by value.
    mesh->ptr = made.release();
    return SU_OK;
}

// A null point is treated as an invalid input and a null stq as a missing output. No fault can be
// put on this call, because Operation has no entry for it.
SUResult GetUVQ(SUUVHelperHandle helper, const SUPoint3D* point, SUSTQ* stq, bool front)
{
    const UVHelperObject* uv = Get<UVHelperObject>(helper.ptr, Kind::UVHelper);
    if (uv == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    if (point == nullptr) {
        return SU_ERROR_INVALID_ARGUMENT;
    }
    if (stq == nullptr) {
        return SU_ERROR_NULL_OUTPUT;
    }
    *stq = ToStq(ApplyTextureMap(front ? uv->Front() : uv->Back(), {point->x, point->y, point->z}));
    return SU_OK;
}

// The member pointer picks one of the helper's five lists, so all five getters share one path.
template <typename T>
SUResult GetMeshList(SUMeshHelperHandle mesh, std::size_t capacity, T items[], std::size_t* count,
                     Operation operation, const std::vector<T> MeshHelperObject::*member)
{
    const MeshHelperObject* helper = Get<MeshHelperObject>(mesh.ptr, Kind::MeshHelper);
    if (helper == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    const std::vector<T>& list = helper->*member;
    // Each item is copied out of the list; the helper keeps its own.
    return FillList(list.size(), capacity, items, count, operation, [&](std::size_t i) { return list[i]; });
}

SUResult GetSideMaterial(SUFaceHandle face, SUMaterialHandle* material, bool front)
{
    const FaceObject* f = Get<FaceObject>(face.ptr, Kind::Face);
    if (f == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    if (material == nullptr) {
        return SU_ERROR_NULL_OUTPUT;
    }
    // Front and back have separate fault entries, so a test can fail one side only.
    if (FaultHit(front ? Operation::FaceGetFrontMaterial : Operation::FaceGetBackMaterial)) {
        return SU_ERROR_GENERIC;
    }
    const Index index = front ? f->data->front.material : f->data->back.material;
    // A side without a material gives SU_ERROR_NO_DATA and leaves *material unchanged.
    if (index == kNone) {
        return SU_ERROR_NO_DATA;
    }
    // The handle is the address of the MaterialObject in the model's list and stays valid until
    // the model is released.
    material->ptr = &f->model->materials[static_cast<std::size_t>(index)];
    return SU_OK;
}

// Puts text about what the reader left out of the model into a string.
template <class Describe>
SUResult WriteSkipText(SUModelHandle model, SUStringHandle string, Describe describe)
{
    // Both handles are checked together and reported the same way. No fault can be put on this
    // call.
    const ModelObject* m = Get<ModelObject>(model.ptr, Kind::Model);
    StringObject* text = As<StringObject>(string.ptr, Kind::String);
    if (m == nullptr || text == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    try {
        // If describe throws, the assignment is never reached and the string keeps its old text.
        text->text = describe(m->model->skipped);
    } catch (const std::bad_alloc&) {
        return SU_ERROR_OUT_OF_MEMORY;
    }
    return SU_OK;
}

} // namespace

extern "C" {

// Only counts the call and always succeeds; no operation in this file reads the count.
SUResult SUInitialize(void)
{
    ++g_sessions;
    return SU_OK;
}

SUResult SUTerminate(void)
{
    // Extra terminate calls keep the count at zero.
    if (g_sessions > 0) {
        --g_sessions;
    }
    return SU_OK;
}

SUResult SUTextureWriterCreate(SUTextureWriterHandle* writer)
{
    if (writer == nullptr) {
        return SU_ERROR_NULL_OUTPUT;
    }
    // No fault entry exists for this call. The nothrow allocation turns running out of memory into
    // a result without a try block.
    auto* made = new (std::nothrow) TextureWriterObject();
    if (made == nullptr) {
        return SU_ERROR_OUT_OF_MEMORY;
    }
    writer->ptr = made;
    return SU_OK;
}

SUResult SUTextureWriterRelease(SUTextureWriterHandle* writer)
{
    if (writer == nullptr) {
        return SU_ERROR_NULL_OUTPUT;
    }
    // A handle of another kind is refused, so it is never deleted as a writer.
    TextureWriterObject* object = As<TextureWriterObject>(writer->ptr, Kind::TextureWriter);
    if (object == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    delete object;
    // Nulls the caller's handle, so a second release reports SU_ERROR_NULL_HANDLE.
    writer->ptr = nullptr;
    return SU_OK;
}

SUResult SUModelCreateFromFile(const char* path, SUModelHandle* model)
{
    if (path == nullptr) {
        return SU_ERROR_INVALID_ARGUMENT;
    }
    if (model == nullptr) {
        return SU_ERROR_NULL_OUTPUT;
    }
    // Arguments are checked before the fault and the load. Each failure from here on sets
    // g_openError, so SUModelGetOpenError can describe it.
    if (FaultHit(Operation::ModelCreateFromFile)) {
        g_openError = "the model could not be opened";
        return SU_ERROR_GENERIC;
    }
    try {
        // The load may throw std::bad_alloc, which is caught below. A load that returns no model
        // reports file-not-found when the file could not be read, and invalid-model otherwise.
        LoadResult loaded = LoadModelFile(path);
        if (!loaded.model) {
            g_openError = loaded.error;
            return loaded.fileUnreadable ? SU_ERROR_FILE_NOT_FOUND : SU_ERROR_MODEL_INVALID;
        }
        // The new ModelObject takes the loaded model; *model is written only on success.
        model->ptr = new ModelObject(std::move(loaded.model));
        // After a success, SUModelGetOpenError gives an empty string.
        g_openError.clear();
        return SU_OK;
    } catch (const std::bad_alloc&) {
        g_openError = "out of memory while opening the model";
        return SU_ERROR_OUT_OF_MEMORY;
    }
}

// Needs no model, since the message outlives failed opens. The UTF-8 message is turned into
// UTF-16.
SUResult SUModelGetOpenError(SUStringHandle message)
{
    StringObject* text = As<StringObject>(message.ptr, Kind::String);
    if (text == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    try {
        text->text = platform::FromUtf8(g_openError);
    } catch (const std::bad_alloc&) {
        return SU_ERROR_OUT_OF_MEMORY;
    }
    return SU_OK;
}

SUResult SUModelGetSkipped(SUModelHandle model, SUStringHandle summary)
{
    // The summary comes from SkipCounts::Describe, turned from UTF-8 into UTF-16.
    return WriteSkipText(model, summary,
                         [](const SkipCounts& skipped) { return platform::FromUtf8(skipped.Describe()); });
}

SUResult SUModelGetSkippedNotes(SUModelHandle model, SUStringHandle notes)
{
    return WriteSkipText(model, notes, [](const SkipCounts& skipped) {
        // Each note ends with a newline: notes "a" and "b" give "a\nb\n", and no notes give an
        // empty string.
        std::u16string lines;
        for (const std::u16string& note : skipped.Notes()) {
            lines += note + u"\n";
        }
        return lines;
    });
}

SUResult SUModelGetEntities(SUModelHandle model, SUEntitiesHandle* entities)
{
    // The handle returned is the first entry of the model's entities list.
    return ReadValue<ModelObject>(model.ptr, Kind::Model, entities, Operation::ModelGetEntities,
                                  [](const ModelObject& m) { return SUEntitiesHandle{&m.entities.front()}; });
}

SUResult SUModelRelease(SUModelHandle* model)
{
    if (model == nullptr) {
        return SU_ERROR_NULL_OUTPUT;
    }
    // A handle of another kind is refused, so it is never deleted as a model.
    ModelObject* m = As<ModelObject>(model->ptr, Kind::Model);
    if (m == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    // Deleting the model frees every object behind its handles, including entities, faces, corners
    // with their edges and vertices, layers, materials, textures and UV helpers, so none may be
    // used afterwards. Strings and mesh helpers are separate allocations.
    delete m;
    model->ptr = nullptr;
    return SU_OK;
}

SUResult SUEntitiesGetNumInstances(SUEntitiesHandle entities, size_t* count)
{
    const EntitiesObject* e = Get<EntitiesObject>(entities.ptr, Kind::Entities);
    // The count is 0 for a null handle, but it is never reported, because GetCount refuses that
    // call first.
    return GetCount(e, e ? e->instances.size() : 0, count, Operation::EntitiesGetNumInstances);
}

SUResult SUEntitiesGetNumGroups(SUEntitiesHandle entities, size_t* count)
{
    const EntitiesObject* e = Get<EntitiesObject>(entities.ptr, Kind::Entities);
    return GetCount(e, e ? e->groups.size() : 0, count, Operation::EntitiesGetNumGroups);
}

SUResult SUEntitiesGetNumFaces(SUEntitiesHandle entities, size_t* count)
{
    const EntitiesObject* e = Get<EntitiesObject>(entities.ptr, Kind::Entities);
    return GetCount(e, e ? e->faces.size() : 0, count, Operation::EntitiesGetNumFaces);
}

SUResult SUEntitiesGetInstances(SUEntitiesHandle entities, size_t capacity, SUComponentInstanceHandle items[],
                                size_t* count)
{
    const EntitiesObject* e = Get<EntitiesObject>(entities.ptr, Kind::Entities);
    // The handle is checked here; FillList then checks the outputs and the fault.
    if (e == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    // Each handle is the address of an InstanceObject in this list, which stays fixed while the
    // model is open.
    return FillList(e->instances.size(), capacity, items, count, Operation::EntitiesGetInstances,
                    [e](std::size_t i) { return SUComponentInstanceHandle{&e->instances[i]}; });
}

SUResult SUEntitiesGetGroups(SUEntitiesHandle entities, size_t capacity, SUGroupHandle items[], size_t* count)
{
    const EntitiesObject* e = Get<EntitiesObject>(entities.ptr, Kind::Entities);
    if (e == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    // Each handle is the address of a GroupObject in this list.
    return FillList(e->groups.size(), capacity, items, count, Operation::EntitiesGetGroups,
                    [e](std::size_t i) { return SUGroupHandle{&e->groups[i]}; });
}

SUResult SUEntitiesGetFaces(SUEntitiesHandle entities, size_t capacity, SUFaceHandle items[], size_t* count)
{
    const EntitiesObject* e = Get<EntitiesObject>(entities.ptr, Kind::Entities);
    if (e == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    // Each handle is the address of a FaceObject in this list.
    return FillList(e->faces.size(), capacity, items, count, Operation::EntitiesGetFaces,
                    [e](std::size_t i) { return SUFaceHandle{&e->faces[i]}; });
}

SUResult SUComponentInstanceGetDefinition(SUComponentInstanceHandle instance, SUComponentDefinitionHandle* definition)
{
    return ReadValue<InstanceObject>(
        instance.ptr, Kind::Instance, definition, Operation::ComponentInstanceGetDefinition,
        [](const InstanceObject& i) {
            // The definition index from the instance's data is used without a range check here.
            return SUComponentDefinitionHandle{&i.model->definitions[static_cast<std::size_t>(i.data->definition)]};
        });
}

SUResult SUComponentDefinitionGetEntities(SUComponentDefinitionHandle definition, SUEntitiesHandle* entities)
{
    // The definition's entities pointer was set when the model's objects were built.
    return ReadValue<DefinitionObject>(definition.ptr, Kind::Definition, entities,
                                       Operation::ComponentDefinitionGetEntities,
                                       [](const DefinitionObject& d) { return SUEntitiesHandle{d.entities}; });
}

SUResult SUGroupGetEntities(SUGroupHandle group, SUEntitiesHandle* entities)
{
    return ReadValue<GroupObject>(group.ptr, Kind::Group, entities, Operation::GroupGetEntities,
                                  [](const GroupObject& g) {
                                      // A group's contents are another entry of the model's
                                      // entities list, picked by index.
                                      return SUEntitiesHandle{&g.model->entities[static_cast<std::size_t>(g.data->entities)]};
                                  });
}

SUResult SUComponentInstanceGetTransform(SUComponentInstanceHandle instance, SUTransform* transform)
{
    // The transform's values are copied into the caller's SUTransform.
    return ReadValue<InstanceObject>(instance.ptr, Kind::Instance, transform, Operation::ComponentInstanceGetTransform,
                                     [](const InstanceObject& i) { return ToTransform(i.data->transform); });
}

SUResult SUGroupGetTransform(SUGroupHandle group, SUTransform* transform)
{
    return ReadValue<GroupObject>(group.ptr, Kind::Group, transform, Operation::GroupGetTransform,
                                  [](const GroupObject& g) { return ToTransform(g.data->transform); });
}

SUResult SUComponentInstanceGetName(SUComponentInstanceHandle instance, SUStringHandle name)
{
    // The element handle is checked first; SetName then checks the target string and the fault.
    const InstanceObject* i = Get<InstanceObject>(instance.ptr, Kind::Instance);
    if (i == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    return SetName(i->data->name, name, Operation::ComponentInstanceGetName);
}

SUResult SUComponentDefinitionGetName(SUComponentDefinitionHandle definition, SUStringHandle name)
{
    const DefinitionObject* d = Get<DefinitionObject>(definition.ptr, Kind::Definition);
    if (d == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    return SetName(d->data->name, name, Operation::ComponentDefinitionGetName);
}

SUResult SUGroupGetName(SUGroupHandle group, SUStringHandle name)
{
    const GroupObject* g = Get<GroupObject>(group.ptr, Kind::Group);
    if (g == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    return SetName(g->data->name, name, Operation::GroupGetName);
}

SUDrawingElementHandle SUComponentInstanceToDrawingElement(SUComponentInstanceHandle instance)
{
    const InstanceObject* i = Get<InstanceObject>(instance.ptr, Kind::Instance);
    // A null or wrong-kind handle gives a null element handle, which every drawing-element
    // operation refuses with SU_ERROR_NULL_HANDLE.
    return SUDrawingElementHandle{static_cast<const ElementObject*>(i)};
}

SUDrawingElementHandle SUGroupToDrawingElement(SUGroupHandle group)
{
    const GroupObject* g = Get<GroupObject>(group.ptr, Kind::Group);
    return SUDrawingElementHandle{static_cast<const ElementObject*>(g)};
}

SUDrawingElementHandle SUFaceToDrawingElement(SUFaceHandle face)
{
    const FaceObject* f = Get<FaceObject>(face.ptr, Kind::Face);
    return SUDrawingElementHandle{static_cast<const ElementObject*>(f)};
}

SUResult SUDrawingElementGetHidden(SUDrawingElementHandle element, bool* hidden)
{
    return ReadElement(element.ptr, hidden, Operation::DrawingElementGetHidden,
                       [](const ElementObject& e) { return e.hidden; });
}

SUResult SUDrawingElementGetLayer(SUDrawingElementHandle element, SULayerHandle* layer)
{
    return ReadElement(element.ptr, layer, Operation::DrawingElementGetLayer, [](const ElementObject& e) {
        // The element's layer index picks the LayerObject from the model's list, without a range
        // check here.
        return SULayerHandle{&e.model->layers[static_cast<std::size_t>(e.layer)]};
    });
}

SUResult SUDrawingElementGetMaterial(SUDrawingElementHandle element, SUMaterialHandle* material)
{
    const ElementObject* e = GetElement(element.ptr);
    if (e == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    if (material == nullptr) {
        return SU_ERROR_NULL_OUTPUT;
    }
    if (FaultHit(Operation::DrawingElementGetMaterial)) {
        return SU_ERROR_GENERIC;
    }
    Index index = kNone;
    // Instances and groups use their own material. The default case is reached only by faces,
    // which use their front material, because GetElement admits no other kind.
    switch (e->kind) {
    case Kind::Instance:
        index = static_cast<const InstanceObject*>(e)->data->material;
        break;
    case Kind::Group:
        index = static_cast<const GroupObject*>(e)->data->material;
        break;
    default:
        index = static_cast<const FaceObject*>(e)->data->front.material;
        break;
    }
    // An element without a material gives SU_ERROR_NO_DATA and leaves *material unchanged.
    if (index == kNone) {
        return SU_ERROR_NO_DATA;
    }
    material->ptr = &e->model->materials[static_cast<std::size_t>(index)];
    return SU_OK;
}

SUResult SULayerGetVisibility(SULayerHandle layer, bool* visible)
{
    return ReadValue<LayerObject>(layer.ptr, Kind::Layer, visible, Operation::LayerGetVisibility,
                                  [](const LayerObject& l) { return l.data->visible; });
}

SUResult SULayerGetName(SULayerHandle layer, SUStringHandle name)
{
    const LayerObject* l = Get<LayerObject>(layer.ptr, Kind::Layer);
    if (l == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    return SetName(l->data->name, name, Operation::LayerGetName);
}

SUResult SUFaceGetNumVertices(SUFaceHandle face, size_t* count)
{
    const FaceObject* f = Get<FaceObject>(face.ptr, Kind::Face);
    // A fault can shorten the reported count while the face itself is unchanged.
    return GetCount(f, f ? f->VertexCount() : 0, count, Operation::FaceGetNumVertices);
}

SUResult SUFaceGetFrontMaterial(SUFaceHandle face, SUMaterialHandle* material)
{
    return GetSideMaterial(face, material, true);
}

SUResult SUFaceGetBackMaterial(SUFaceHandle face, SUMaterialHandle* material)
{
    return GetSideMaterial(face, material, false);
}

SUResult SUFaceGetNumEdges(SUFaceHandle face, size_t* count)
{
    const FaceObject* f = Get<FaceObject>(face.ptr, Kind::Face);
    // One edge starts at each corner, so a face has as many edges as vertices: a square with a
    // triangular hole has 7 of each.
    return GetCount(f, f ? f->VertexCount() : 0, count, Operation::FaceGetNumEdges);
}

SUResult SUFaceGetEdges(SUFaceHandle face, size_t capacity, SUEdgeHandle edges[], size_t* count)
{
    const FaceObject* f = Get<FaceObject>(face.ptr, Kind::Face);
    if (f == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    try {
        // The corners are built on the first request, before FillList checks the outputs or the
        // fault, and building them may throw std::bad_alloc.
        const FaceCorner* all = f->Corners();
        // Each handle is the address of an edge inside a corner, kept by the model's corner store
        // until the model is released.
        return FillList(f->VertexCount(), capacity, edges, count, Operation::FaceGetEdges,
                        [all](std::size_t i) { return SUEdgeHandle{&all[i].edge}; });
    } catch (const std::bad_alloc&) {
        return SU_ERROR_OUT_OF_MEMORY;
    }
}

SUResult SUEdgeGetStartVertex(SUEdgeHandle edge, SUVertexHandle* vertex)
{
    // Start finds its corner from the edge's own address.
    return ReadValue<EdgeObject>(edge.ptr, Kind::Edge, vertex, Operation::EdgeGetStartVertex,
                                 [](const EdgeObject& e) { return SUVertexHandle{e.Start()}; });
}

SUResult SUEdgeGetEndVertex(SUEdgeHandle edge, SUVertexHandle* vertex)
{
    // End steps endStep corners from the start, so the last edge of a loop ends at the loop's
    // first corner.
    return ReadValue<EdgeObject>(edge.ptr, Kind::Edge, vertex, Operation::EdgeGetEndVertex,
                                 [](const EdgeObject& e) { return SUVertexHandle{e.End()}; });
}

SUResult SUVertexGetPosition(SUVertexHandle vertex, SUPoint3D* position)
{
    return ReadValue<VertexObject>(vertex.ptr, Kind::Vertex, position, Operation::VertexGetPosition,
                                   [](const VertexObject& v) {
                                       // The position is found by walking from the vertex's index
                                       // through its face's loops.
                                       const Point3 p = v.Position();
                                       return SUPoint3D{p.x, p.y, p.z};
                                   });
}

SUResult SUFaceGetUVHelper(SUFaceHandle face, bool front, bool back, SUTextureWriterHandle writer,
                           SUUVHelperHandle* helper)
{
    (void)front;
    (void)back;
    const FaceObject* f = Get<FaceObject>(face.ptr, Kind::Face);
    if (f == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    // A null writer is accepted; a non-null writer must be a texture writer.
    if (writer.ptr != nullptr && Get<TextureWriterObject>(writer.ptr, Kind::TextureWriter) == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    if (helper == nullptr) {
        return SU_ERROR_NULL_OUTPUT;
    }
    if (FaultHit(Operation::FaceGetUVHelper)) {
        return SU_ERROR_GENERIC;
    }
    try {
        // The helper is part of the face, so every call returns the same handle. It needs no
        // release and lives as long as the model.
        helper->ptr = &f->UVHelper();
    } catch (const std::bad_alloc&) {
        return SU_ERROR_OUT_OF_MEMORY;
    }
    return SU_OK;
}

SUResult SUUVHelperGetFrontUVQ(SUUVHelperHandle helper, const SUPoint3D* point, SUSTQ* stq)
{
    return GetUVQ(helper, point, stq, true);
}

SUResult SUUVHelperGetBackUVQ(SUUVHelperHandle helper, const SUPoint3D* point, SUSTQ* stq)
{
    return GetUVQ(helper, point, stq, false);
}

SUResult SUMeshHelperCreate(SUFaceHandle face, SUMeshHelperHandle* mesh)
{
    const FaceObject* f = Get<FaceObject>(face.ptr, Kind::Face);
    if (f == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    if (mesh == nullptr) {
        return SU_ERROR_NULL_OUTPUT;
    }
    if (FaultHit(Operation::MeshHelperCreate)) {
        return SU_ERROR_GENERIC;
    }
    try {
        // Uses the face's own helper, so the result matches passing that helper to
        // SUMeshHelperCreateWithUVHelper.
        return CreateMeshHelper(*f, f->UVHelper(), mesh);
    } catch (const std::bad_alloc&) {
        return SU_ERROR_OUT_OF_MEMORY;
    }
}

SUResult SUMeshHelperCreateWithUVHelper(SUFaceHandle face, SUUVHelperHandle uvHelper, SUMeshHelperHandle* mesh)
{
    const FaceObject* f = Get<FaceObject>(face.ptr, Kind::Face);
    const UVHelperObject* uv = Get<UVHelperObject>(uvHelper.ptr, Kind::UVHelper);
    if (f == nullptr || uv == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    // A helper that belongs to another face is refused.
    if (uv->face != f) {
        return SU_ERROR_INVALID_ARGUMENT;
    }
    if (mesh == nullptr) {
        return SU_ERROR_NULL_OUTPUT;
    }
    // Both creation paths share one fault entry.
    if (FaultHit(Operation::MeshHelperCreate)) {
        return SU_ERROR_GENERIC;
    }
    try {
        return CreateMeshHelper(*f, *uv, mesh);
    } catch (const std::bad_alloc&) {
        return SU_ERROR_OUT_OF_MEMORY;
    }
}

SUResult SUMeshHelperGetNumTriangles(SUMeshHelperHandle mesh, size_t* count)
{
    const MeshHelperObject* m = Get<MeshHelperObject>(mesh.ptr, Kind::MeshHelper);
    // Each triangle has three indices, so 12 indices give 4 triangles.
    return GetCount(m, m ? m->indices.size() / 3 : 0, count, Operation::MeshHelperGetNumTriangles);
}

SUResult SUMeshHelperGetNumVertices(SUMeshHelperHandle mesh, size_t* count)
{
    const MeshHelperObject* m = Get<MeshHelperObject>(mesh.ptr, Kind::MeshHelper);
    return GetCount(m, m ? m->vertices.size() : 0, count, Operation::MeshHelperGetNumVertices);
}

SUResult SUMeshHelperGetVertices(SUMeshHelperHandle mesh, size_t capacity, SUPoint3D points[], size_t* count)
{
    // All five list getters go through GetMeshList and therefore FillList's capacity and
    // shortening rules.
    return GetMeshList(mesh, capacity, points, count, Operation::MeshHelperGetVertices, &MeshHelperObject::vertices);
}

SUResult SUMeshHelperGetNormals(SUMeshHelperHandle mesh, size_t capacity, SUVector3D normals[], size_t* count)
{
    return GetMeshList(mesh, capacity, normals, count, Operation::MeshHelperGetNormals, &MeshHelperObject::normals);
}

SUResult SUMeshHelperGetFrontSTQCoords(SUMeshHelperHandle mesh, size_t capacity, SUSTQ stq[], size_t* count)
{
    return GetMeshList(mesh, capacity, stq, count, Operation::MeshHelperGetFrontSTQCoords, &MeshHelperObject::front);
}

SUResult SUMeshHelperGetBackSTQCoords(SUMeshHelperHandle mesh, size_t capacity, SUSTQ stq[], size_t* count)
{
    return GetMeshList(mesh, capacity, stq, count, Operation::MeshHelperGetBackSTQCoords, &MeshHelperObject::back);
}

SUResult SUMeshHelperGetVertexIndices(SUMeshHelperHandle mesh, size_t capacity, size_t indices[], size_t* count)
{
    return GetMeshList(mesh, capacity, indices, count, Operation::MeshHelperGetVertexIndices,
                       &MeshHelperObject::indices);
}

SUResult SUMeshHelperRelease(SUMeshHelperHandle* mesh)
{
    if (mesh == nullptr) {
        return SU_ERROR_NULL_OUTPUT;
    }
    // A handle of another kind is refused, so it is never deleted as a mesh helper.
    MeshHelperObject* m = As<MeshHelperObject>(mesh->ptr, Kind::MeshHelper);
    if (m == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    delete m;
    // Nulls the caller's handle, so a second release reports SU_ERROR_NULL_HANDLE.
    mesh->ptr = nullptr;
    return SU_OK;
}

SUResult SUMaterialGetType(SUMaterialHandle material, SUMaterialType* type)
{
    // The stored type is cast straight to SUMaterialType.
    return ReadValue<MaterialObject>(material.ptr, Kind::Material, type, Operation::MaterialGetType,
                                     [](const MaterialObject& m) { return static_cast<SUMaterialType>(m.data->type); });
}

SUResult SUMaterialGetName(SUMaterialHandle material, SUStringHandle name)
{
    const MaterialObject* m = Get<MaterialObject>(material.ptr, Kind::Material);
    if (m == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    return SetName(m->data->name, name, Operation::MaterialGetName);
}

SUResult SUMaterialGetColor(SUMaterialHandle material, SUColor* color)
{
    return ReadValue<MaterialObject>(material.ptr, Kind::Material, color, Operation::MaterialGetColor,
                                     [](const MaterialObject& m) {
                                         // The four colour channels are copied as stored.
                                         return SUColor{m.data->red, m.data->green, m.data->blue, m.data->alpha};
                                     });
}

SUResult SUMaterialGetOpacity(SUMaterialHandle material, double* opacity)
{
    return ReadValue<MaterialObject>(material.ptr, Kind::Material, opacity, Operation::MaterialGetOpacity,
                                     [](const MaterialObject& m) { return m.data->opacity; });
}

SUResult SUMaterialGetTexture(SUMaterialHandle material, SUTextureHandle* texture)
{
    const MaterialObject* m = Get<MaterialObject>(material.ptr, Kind::Material);
    if (m == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    if (texture == nullptr) {
        return SU_ERROR_NULL_OUTPUT;
    }
    if (FaultHit(Operation::MaterialGetTexture)) {
        return SU_ERROR_GENERIC;
    }
    // A material without a texture gives SU_ERROR_NO_DATA and leaves *texture unchanged.
    if (m->texture.data == nullptr) {
        return SU_ERROR_NO_DATA;
    }
    // The handle is the TextureObject inside the material, with no allocation of its own.
    texture->ptr = &m->texture;
    return SU_OK;
}

SUResult SUTextureGetFileName(SUTextureHandle texture, SUStringHandle name)
{
    const TextureObject* t = Get<TextureObject>(texture.ptr, Kind::Texture);
    if (t == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    const Texture& kept = *t->data;
    // A stored file name is used as it is.
    if (!kept.fileName.empty()) {
        return SetName(kept.fileName, name, Operation::TextureGetFileName);
    }
    // An image kept without a name (embedded in a JSON model) is named after
    // its kind, so that it is written and converted as a named one would be.
    try {
        // The name is made from the image bytes by UnnamedImageFileName, which may throw
        // std::bad_alloc.
        return SetName(UnnamedImageFileName(kept.image.data(), kept.image.size()), name,
                       Operation::TextureGetFileName);
    } catch (const std::bad_alloc&) {
        return SU_ERROR_OUT_OF_MEMORY;
    }
}

SUResult SUTextureGetDimensions(SUTextureHandle texture, size_t* pixelWidth, size_t* pixelHeight, double* tileWidth,
                                double* tileHeight)
{
    const TextureObject* t = Get<TextureObject>(texture.ptr, Kind::Texture);
    if (t == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    // All four outputs are required, and no fault can be put on this call. Negative pixel sizes
    // are reported as 0, so -5 becomes 0.
    if (pixelWidth == nullptr || pixelHeight == nullptr || tileWidth == nullptr || tileHeight == nullptr) {
        return SU_ERROR_NULL_OUTPUT;
    }
    *pixelWidth = static_cast<std::size_t>(std::max(0, t->data->pixelWidth));
    *pixelHeight = static_cast<std::size_t>(std::max(0, t->data->pixelHeight));
    *tileWidth = t->data->width;
    *tileHeight = t->data->height;
    return SU_OK;
}

SUResult SUTextureWriteToFile(SUTextureHandle texture, const char* path)
{
    const TextureObject* t = Get<TextureObject>(texture.ptr, Kind::Texture);
    if (t == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    // An empty path is refused as well as a null one.
    if (path == nullptr || *path == '\0') {
        return SU_ERROR_INVALID_ARGUMENT;
    }
    // An injected fault reports SU_ERROR_FILE_WRITE, the same result as a real failed write.
    if (FaultHit(Operation::TextureWriteToFile)) {
        return SU_ERROR_FILE_WRITE;
    }
    try {
        // The path is converted from its native form to UTF-16 before writing; the conversion may
        // throw std::bad_alloc.
        const std::u16string target = platform::FromNativePath(path);
        const std::vector<std::uint8_t>& bytes = t->data->image;
        if (!platform::WriteWholeFile(target, bytes.data(), bytes.size())) {
            // After a failed write, the target file is removed.
            platform::RemoveFile(target);
            return SU_ERROR_FILE_WRITE;
        }
    } catch (const std::bad_alloc&) {
        return SU_ERROR_OUT_OF_MEMORY;
    }
    return SU_OK;
}

SUResult SUTextureGetImageBytes(SUTextureHandle texture, const uint8_t** data, size_t* size)
{
    const TextureObject* t = Get<TextureObject>(texture.ptr, Kind::Texture);
    if (t == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    if (data == nullptr || size == nullptr) {
        return SU_ERROR_NULL_OUTPUT;
    }
    // On success the pointer points into the model's texture data and is valid until the model is
    // released. An empty image gives size 0.
    if (FaultHit(Operation::TextureGetImageBytes)) {
        return SU_ERROR_GENERIC;
    }
    *data = t->data->image.data();
    *size = t->data->image.size();
    return SU_OK;
}

SUResult SUStringCreate(SUStringHandle* text)
{
    if (text == nullptr) {
        return SU_ERROR_NULL_OUTPUT;
    }
    // The handle must be null on entry, so a handle that already holds a string is not overwritten
    // and lost.
    if (text->ptr != nullptr) {
        return SU_ERROR_INVALID_ARGUMENT;
    }
    if (FaultHit(Operation::StringCreate)) {
        return SU_ERROR_GENERIC;
    }
    auto* made = new (std::nothrow) StringObject();
    if (made == nullptr) {
        return SU_ERROR_OUT_OF_MEMORY;
    }
    text->ptr = made;
    return SU_OK;
}

SUResult SUStringGetUTF16Length(SUStringHandle text, size_t* length)
{
    const StringObject* s = Get<StringObject>(text.ptr, Kind::String);
    // The length counts UTF-16 units without a terminator.
    return GetCount(s, s ? s->text.size() : 0, length, Operation::StringGetUTF16Length);
}

SUResult SUStringGetUTF16(SUStringHandle text, size_t capacity, char16_t units[], size_t* count)
{
    const StringObject* s = Get<StringObject>(text.ptr, Kind::String);
    if (s == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    if (units == nullptr || count == nullptr) {
        return SU_ERROR_NULL_OUTPUT;
    }
    // capacity includes the terminator, so a capacity of 0 leaves no room even for it.
    if (capacity == 0) {
        return SU_ERROR_INVALID_ARGUMENT;
    }
    if (FaultHit(Operation::StringGetUTF16)) {
        return SU_ERROR_GENERIC;
    }
    // Copies at most capacity - 1 units and always adds a terminator: 5 units with capacity 4 copy
    // 3, set units[3] to 0 and report 3, cutting the text short.
    const std::size_t n = std::min(s->text.size(), capacity - 1);
    std::copy_n(s->text.data(), n, units);
    units[n] = u'\0';
    *count = n;
    return SU_OK;
}

SUResult SUStringRelease(SUStringHandle* text)
{
    if (text == nullptr) {
        return SU_ERROR_NULL_OUTPUT;
    }
    // A handle of another kind is refused, so it is never deleted as a string.
    StringObject* s = As<StringObject>(text->ptr, Kind::String);
    if (s == nullptr) {
        return SU_ERROR_NULL_HANDLE;
    }
    delete s;
    // Nulls the caller's handle, so a second release reports SU_ERROR_NULL_HANDLE.
    text->ptr = nullptr;
    return SU_OK;
}

} // extern "C"
