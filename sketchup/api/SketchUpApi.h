// The SketchUp operations the converter reads models through, implemented by
// our own layer over the in-memory model (sketchup/Model.h).
//
// Conventions of every operation:
// - C linkage; each returns an SUResult (SU_OK, that is 0, on success), except
//   the conversions to a drawing element, which return a handle.
// - Objects are small opaque handle values; a handle whose ptr is null means
//   none. A null (or wrong-kind) input handle gives SU_ERROR_NULL_HANDLE, a
//   null out pointer SU_ERROR_NULL_OUTPUT; neither ever crashes.
// - A failing call leaves every out-value unchanged.
// - Names come out as UTF-16 (char16_t units) through a string object; paths
//   go in as the system's bytes for the file name (UTF-8 where the name is,
//   see platform/NativePath.h); counts are size_t (64-bit).
// - List getters fill the caller's array with at most `capacity` handles or
//   values and report in *count how many they filled.
// - Handles of model elements stay valid until SUModelRelease of their model;
//   the model behind them never changes after it was opened. Mesh helpers,
//   strings and texture writers are owned by the caller until released.
// - Not thread-safe: one conversion at a time per process.
#pragma once

#ifdef __cplusplus
#include <cstddef>
#include <cstdint>
#else
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t SUResult;

enum {
    SU_OK = 0,
    SU_ERROR_NULL_HANDLE = 1,        // an input handle is null or of another kind
    SU_ERROR_NULL_OUTPUT = 2,        // an out pointer is null
    SU_ERROR_INVALID_ARGUMENT = 3,   // e.g. a zero capacity, a UV helper of another face
    SU_ERROR_NO_DATA = 4,            // the asked-for thing does not exist (no material, no texture)
    SU_ERROR_FILE_NOT_FOUND = 5,     // the model file cannot be opened or read
    SU_ERROR_MODEL_INVALID = 6,      // the model file's content was refused
    SU_ERROR_FILE_WRITE = 7,         // a file could not be written
    SU_ERROR_OUT_OF_MEMORY = 8,
    SU_ERROR_GENERIC = 9             // any other failure (also the one tests inject)
};

// Opaque handles. Zero-initialise for "none".
typedef struct SUModelHandle { void* ptr; } SUModelHandle;
typedef struct SUEntitiesHandle { const void* ptr; } SUEntitiesHandle;
typedef struct SUComponentInstanceHandle { const void* ptr; } SUComponentInstanceHandle;
typedef struct SUComponentDefinitionHandle { const void* ptr; } SUComponentDefinitionHandle;
typedef struct SUGroupHandle { const void* ptr; } SUGroupHandle;
typedef struct SUDrawingElementHandle { const void* ptr; } SUDrawingElementHandle;
typedef struct SULayerHandle { const void* ptr; } SULayerHandle;
typedef struct SUFaceHandle { const void* ptr; } SUFaceHandle;
typedef struct SUEdgeHandle { const void* ptr; } SUEdgeHandle;
typedef struct SUVertexHandle { const void* ptr; } SUVertexHandle;
typedef struct SUMaterialHandle { const void* ptr; } SUMaterialHandle;
typedef struct SUTextureHandle { const void* ptr; } SUTextureHandle;
typedef struct SUTextureWriterHandle { void* ptr; } SUTextureWriterHandle;
typedef struct SUUVHelperHandle { const void* ptr; } SUUVHelperHandle;
typedef struct SUMeshHelperHandle { void* ptr; } SUMeshHelperHandle;
typedef struct SUStringHandle { void* ptr; } SUStringHandle;

typedef struct SUPoint3D { double x, y, z; } SUPoint3D;     // inches
typedef struct SUVector3D { double x, y, z; } SUVector3D;   // unit length
typedef struct SUSTQ { double s, t, q; } SUSTQ;              // texture coordinate is (s/q, t/q)
typedef struct SUColor { uint8_t red, green, blue, alpha; } SUColor;
// Column-major 4 x 4: values[4c + r] is row r of column c; the translation
// (inches) is in values[12..14].
typedef struct SUTransform { double values[16]; } SUTransform;

typedef enum SUMaterialType {
    SU_MATERIAL_COLORED = 0,
    SU_MATERIAL_TEXTURED = 1,
    SU_MATERIAL_COLORIZED_TEXTURE = 2
} SUMaterialType;

// ---- Lifetime ---------------------------------------------------------------

// Starts a session. Calls nest; opening models does not require it.
SUResult SUInitialize(void);
// Ends a session started by SUInitialize.
SUResult SUTerminate(void);

// Creates a texture writer (the token SUFaceGetUVHelper takes).
SUResult SUTextureWriterCreate(SUTextureWriterHandle* writer);
// Frees a texture writer and sets *writer to none.
SUResult SUTextureWriterRelease(SUTextureWriterHandle* writer);

// ---- Model ------------------------------------------------------------------

// Opens a model file (the path's bytes). The content decides the form: our open JSON
// model or a SketchUp .skp file. The model is checked completely before it is
// handed out; a refused file gives SU_ERROR_FILE_NOT_FOUND or
// SU_ERROR_MODEL_INVALID, and SUModelGetOpenError tells why.
SUResult SUModelCreateFromFile(const char* path, SUModelHandle* model);
// The one-line reason the last failed SUModelCreateFromFile gave (empty when
// the last open succeeded), into an existing string.
SUResult SUModelGetOpenError(SUStringHandle message);
// What the reader left out of the model because it could not use it, as one
// line ("2 faces (not planar), 1 texture image (unknown format)"); empty when
// nothing was left out.
SUResult SUModelGetSkipped(SUModelHandle model, SUStringHandle summary);
// The same, one line per element left out (ending in "\n"; at most 100 of a
// reason, then one "and N more" line): 'texture "Oak" (tile size not
// positive)'. Empty when nothing was left out.
SUResult SUModelGetSkippedNotes(SUModelHandle model, SUStringHandle notes);
// The model's top-level entities.
SUResult SUModelGetEntities(SUModelHandle model, SUEntitiesHandle* entities);
// Frees the model and every element handle of it; sets *model to none.
SUResult SUModelRelease(SUModelHandle* model);

// ---- Entities ---------------------------------------------------------------

// Numbers of component instances, groups and faces of an entities list.
SUResult SUEntitiesGetNumInstances(SUEntitiesHandle entities, size_t* count);
SUResult SUEntitiesGetNumGroups(SUEntitiesHandle entities, size_t* count);
SUResult SUEntitiesGetNumFaces(SUEntitiesHandle entities, size_t* count);
// Fill `items` with up to `capacity` handles in the list's stable order.
SUResult SUEntitiesGetInstances(SUEntitiesHandle entities, size_t capacity,
                                SUComponentInstanceHandle items[], size_t* count);
SUResult SUEntitiesGetGroups(SUEntitiesHandle entities, size_t capacity, SUGroupHandle items[],
                             size_t* count);
SUResult SUEntitiesGetFaces(SUEntitiesHandle entities, size_t capacity, SUFaceHandle items[],
                            size_t* count);

// ---- Nesting ----------------------------------------------------------------

SUResult SUComponentInstanceGetDefinition(SUComponentInstanceHandle instance,
                                          SUComponentDefinitionHandle* definition);
SUResult SUComponentDefinitionGetEntities(SUComponentDefinitionHandle definition,
                                          SUEntitiesHandle* entities);
SUResult SUGroupGetEntities(SUGroupHandle group, SUEntitiesHandle* entities);
// The placement in the parent's coordinates (translation in inches).
SUResult SUComponentInstanceGetTransform(SUComponentInstanceHandle instance, SUTransform* transform);
SUResult SUGroupGetTransform(SUGroupHandle group, SUTransform* transform);
// Names into an existing string; an unnamed element gives the empty string.
SUResult SUComponentInstanceGetName(SUComponentInstanceHandle instance, SUStringHandle name);
SUResult SUComponentDefinitionGetName(SUComponentDefinitionHandle definition, SUStringHandle name);
SUResult SUGroupGetName(SUGroupHandle group, SUStringHandle name);

// ---- Visibility ---------------------------------------------------------------

// The same element seen as a drawing element; none for a null input.
SUDrawingElementHandle SUComponentInstanceToDrawingElement(SUComponentInstanceHandle instance);
SUDrawingElementHandle SUGroupToDrawingElement(SUGroupHandle group);
SUDrawingElementHandle SUFaceToDrawingElement(SUFaceHandle face);
// The element's own hidden flag (its layer is not consulted).
SUResult SUDrawingElementGetHidden(SUDrawingElementHandle element, bool* hidden);
// The element's layer; every element has one (the default layer "Layer0").
SUResult SUDrawingElementGetLayer(SUDrawingElementHandle element, SULayerHandle* layer);
// The element's own material: an instance's or group's paint, a face's front
// material; SU_ERROR_NO_DATA when it has none.
SUResult SUDrawingElementGetMaterial(SUDrawingElementHandle element, SUMaterialHandle* material);
SUResult SULayerGetVisibility(SULayerHandle layer, bool* visible);
SUResult SULayerGetName(SULayerHandle layer, SUStringHandle name);

// ---- Faces --------------------------------------------------------------------

// Vertices of all loops (outer and holes), each counted once.
SUResult SUFaceGetNumVertices(SUFaceHandle face, size_t* count);
// The side's material; SU_ERROR_NO_DATA when the side has none.
SUResult SUFaceGetFrontMaterial(SUFaceHandle face, SUMaterialHandle* material);
SUResult SUFaceGetBackMaterial(SUFaceHandle face, SUMaterialHandle* material);
// The edges are the consecutive vertex pairs of every loop, outer loop first,
// each in its loop's direction (so as many edges as vertices).
SUResult SUFaceGetNumEdges(SUFaceHandle face, size_t* count);
SUResult SUFaceGetEdges(SUFaceHandle face, size_t capacity, SUEdgeHandle edges[], size_t* count);
SUResult SUEdgeGetStartVertex(SUEdgeHandle edge, SUVertexHandle* vertex);
SUResult SUEdgeGetEndVertex(SUEdgeHandle edge, SUVertexHandle* vertex);
// The point in the coordinates of the entities list holding the face (inches).
SUResult SUVertexGetPosition(SUVertexHandle vertex, SUPoint3D* position);

// ---- Texture coordinates and triangulation -------------------------------------

// The face's texture placement for both sides: the side's explicit placement
// when the model has one, else the default projection (the face-plane frame
// divided by the side's texture tile size, q = 1). `front` and `back` name the
// sides the caller needs; both are always available here. The writer may be
// none. The helper belongs to the face's model and is never released.
SUResult SUFaceGetUVHelper(SUFaceHandle face, bool front, bool back, SUTextureWriterHandle writer,
                           SUUVHelperHandle* helper);
// (s, t, q) of a point of the face's plane (inches, face coordinates).
SUResult SUUVHelperGetFrontUVQ(SUUVHelperHandle helper, const SUPoint3D* point, SUSTQ* stq);
SUResult SUUVHelperGetBackUVQ(SUUVHelperHandle helper, const SUPoint3D* point, SUSTQ* stq);

// Triangulates the face. The helper's vertices are the face's loop vertices,
// each once (outer loop first, then the holes, in loop order); its normals
// are the face normal at every vertex; its triangles are wound
// counter-clockwise seen from the front: V + 2H - 2 of them for V vertices and
// H holes. Front and back (s, t, q) per vertex come from the face's own
// placement, or with SUMeshHelperCreateWithUVHelper from that helper, which
// must be one of the same face.
SUResult SUMeshHelperCreate(SUFaceHandle face, SUMeshHelperHandle* mesh);
SUResult SUMeshHelperCreateWithUVHelper(SUFaceHandle face, SUUVHelperHandle uvHelper,
                                        SUMeshHelperHandle* mesh);
SUResult SUMeshHelperGetNumTriangles(SUMeshHelperHandle mesh, size_t* count);
SUResult SUMeshHelperGetNumVertices(SUMeshHelperHandle mesh, size_t* count);
SUResult SUMeshHelperGetVertices(SUMeshHelperHandle mesh, size_t capacity, SUPoint3D points[],
                                 size_t* count);
SUResult SUMeshHelperGetNormals(SUMeshHelperHandle mesh, size_t capacity, SUVector3D normals[],
                                size_t* count);
SUResult SUMeshHelperGetFrontSTQCoords(SUMeshHelperHandle mesh, size_t capacity, SUSTQ stq[],
                                       size_t* count);
SUResult SUMeshHelperGetBackSTQCoords(SUMeshHelperHandle mesh, size_t capacity, SUSTQ stq[],
                                      size_t* count);
// Three vertex indices a triangle, triangle after triangle.
SUResult SUMeshHelperGetVertexIndices(SUMeshHelperHandle mesh, size_t capacity, size_t indices[],
                                      size_t* count);
// Frees the mesh helper and sets *mesh to none.
SUResult SUMeshHelperRelease(SUMeshHelperHandle* mesh);

// ---- Materials and textures --------------------------------------------------------

SUResult SUMaterialGetType(SUMaterialHandle material, SUMaterialType* type);
SUResult SUMaterialGetName(SUMaterialHandle material, SUStringHandle name);
SUResult SUMaterialGetColor(SUMaterialHandle material, SUColor* color);
// 0 transparent .. 1 opaque.
SUResult SUMaterialGetOpacity(SUMaterialHandle material, double* opacity);
// SU_ERROR_NO_DATA for a material without a texture.
SUResult SUMaterialGetTexture(SUMaterialHandle material, SUTextureHandle* texture);
// The file name as SketchUp keeps it (often a full path from another machine).
SUResult SUTextureGetFileName(SUTextureHandle texture, SUStringHandle name);
// Pixel size of the stored image (0 when unknown) and real-world size of one
// tile in inches.
SUResult SUTextureGetDimensions(SUTextureHandle texture, size_t* pixelWidth, size_t* pixelHeight,
                                double* tileWidth, double* tileHeight);
// Writes the stored image bytes, unchanged, to the file (the path's bytes). Fails
// with SU_ERROR_FILE_WRITE, leaving no file, when the path cannot be written.
SUResult SUTextureWriteToFile(SUTextureHandle texture, const char* path);
// The stored image bytes, unchanged (what SUTextureWriteToFile writes), for a
// reader that has no use for a file: *data stays valid until SUModelRelease.
// An empty image gives *size 0.
SUResult SUTextureGetImageBytes(SUTextureHandle texture, const uint8_t** data, size_t* size);

// ---- Strings ------------------------------------------------------------------------

// Creates an empty string into *text, which must be none.
SUResult SUStringCreate(SUStringHandle* text);
// Number of UTF-16 units, without a terminator.
SUResult SUStringGetUTF16Length(SUStringHandle text, size_t* length);
// Copies up to capacity - 1 units and a terminating 0 (so pass length + 1);
// *count gets the number of units copied. A zero capacity is refused.
SUResult SUStringGetUTF16(SUStringHandle text, size_t capacity, char16_t units[], size_t* count);
// Frees the string and sets *text to none.
SUResult SUStringRelease(SUStringHandle* text);

#ifdef __cplusplus
} // extern "C"
#endif
