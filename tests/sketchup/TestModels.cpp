/*
 * Test helpers that find fixture models, read SketchUp API lists into vectors, and build a small
 * JSON model with an embedded texture. Each list reader asks for a count, sizes a vector to it,
 * lets the API fill it, then trims the vector to the number actually written. Text::Value reads
 * UTF-16 strings the same way. SmallModelJson embeds SmallModelImage's bytes as base64, so tests
 * can compare against that image.
 */
#include "TestModels.h"

#include "SharedFixtures.h"

#include "sketchup/read/json/Base64.h"
#include "sketchup/tools/SimplePng.h"

#include <fstream>
#include <iterator>

namespace sktest {

std::string SharedModelPath(const std::string& name)
{
    const std::filesystem::path path = test_support::SharedFixture("models") / name;
    std::error_code ec;
    // The error_code overload keeps a missing or unreadable path from throwing; either case yields
    // an empty string.
    return std::filesystem::is_regular_file(path, ec) ? path.string() : std::string();
}

std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes; a file that fails to open gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

SUEntitiesHandle OpenModel::TopLevel() const
{
    SUEntitiesHandle entities{};
    SUModelGetEntities(model, &entities);
    return entities;
}

std::u16string Text::Value() const
{
    std::size_t length = 0;
    SUStringGetUTF16Length(handle, &length);
    // The buffer has one slot beyond the reported length, and the result is cut to the count the
    // API says it wrote.
    std::u16string text(length + 1, u'\0');
    std::size_t count = 0;
    SUStringGetUTF16(handle, text.size(), text.data(), &count);
    text.resize(count);
    return text;
}

namespace {

template <typename T, typename Count, typename Get>
std::vector<T> ReadList(SUMeshHelperHandle mesh, Count count, Get get)
{
    std::size_t n = 0;
    count(mesh, &n);
    std::vector<T> items(n);
    std::size_t got = 0;
    // With no items the fill call is skipped, so got stays 0 and an empty vector comes back.
    if (n > 0) {
        get(mesh, n, items.data(), &got);
    }
    // Trims to what the API actually wrote, which may be fewer than the count.
    items.resize(got);
    return items;
}

// Adapts the triangle count to the count signature ReadList expects: three indices per triangle,
// so 2 triangles give 6. The API result is passed back as a size_t.
std::size_t IndexCount(SUMeshHelperHandle mesh, std::size_t* n)
{
    std::size_t triangles = 0;
    const SUResult r = SUMeshHelperGetNumTriangles(mesh, &triangles);
    *n = triangles * 3;
    return static_cast<std::size_t>(r);
}

} // namespace

std::vector<SUPoint3D> Mesh::Vertices() const
{
    return ReadList<SUPoint3D>(handle, SUMeshHelperGetNumVertices, SUMeshHelperGetVertices);
}

std::vector<std::size_t> Mesh::Indices() const
{
    return ReadList<std::size_t>(handle, IndexCount, SUMeshHelperGetVertexIndices);
}

std::vector<SUSTQ> Mesh::Front() const
{
    // One STQ coordinate per vertex, so the vertex count sizes this list.
    return ReadList<SUSTQ>(handle, SUMeshHelperGetNumVertices, SUMeshHelperGetFrontSTQCoords);
}

std::vector<SUSTQ> Mesh::Back() const
{
    return ReadList<SUSTQ>(handle, SUMeshHelperGetNumVertices, SUMeshHelperGetBackSTQCoords);
}

namespace {

template <typename Handle, typename Count, typename Get>
std::vector<Handle> EntityList(SUEntitiesHandle entities, Count count, Get get)
{
    std::size_t n = 0;
    count(entities, &n);
    std::vector<Handle> items(n);
    std::size_t got = 0;
    get(entities, n, items.data(), &got);
    items.resize(got);
    return items;
}

} // namespace

std::vector<SUFaceHandle> Faces(SUEntitiesHandle entities)
{
    return EntityList<SUFaceHandle>(entities, SUEntitiesGetNumFaces, SUEntitiesGetFaces);
}

std::vector<SUGroupHandle> Groups(SUEntitiesHandle entities)
{
    return EntityList<SUGroupHandle>(entities, SUEntitiesGetNumGroups, SUEntitiesGetGroups);
}

std::vector<SUComponentInstanceHandle> Instances(SUEntitiesHandle entities)
{
    return EntityList<SUComponentInstanceHandle>(entities, SUEntitiesGetNumInstances, SUEntitiesGetInstances);
}

std::vector<std::uint8_t> SmallModelImage() { return sk::MakeCheckerPng(8, 2, 0xFF0000, 0x0000FF); }

std::string SmallModelJson()
{
    const auto image = SmallModelImage();
    // References use both names and indices: definition 0, layer 1 and material 1. The model also
    // has nested groups, a face with a hole, hidden entities, and two top-level faces. Tests rely
    // on that order, with the second face carrying an explicit projective placement.
    return R"({
  "format": "trivane-model",
  "version": 1,
  "layers": [{"name": "Layer0", "visible": false}, {"name": "Hidden", "visible": false}, {"name": "Shown"}],
  "materials": [
    {"name": "Red", "type": "colored", "color": [255, 0, 0, 128], "opacity": 0.5},
    {"name": "Wood:Oak", "type": "textured", "color": [10, 20, 30],
     "texture": {"fileName": "C:\\tex\\wood.png", "width": 10, "height": 20, "imageBase64": ")" +
           sk::EncodeBase64(image.data(), image.size()) + R"("}}
  ],
  "definitions": [
    {"name": "部品", "entities": {"faces": [{"outer": [[0,0,0],[10,0,0],[10,10,0],[0,10,0]], "front": "Red"}]}}
  ],
  "entities": {
    "instances": [
      {"definition": "部品", "transform": [1,0,0,0, 0,1,0,0, 0,0,1,0, 10,20,30,1], "layer": "Shown"},
      {"name": "Second", "definition": 0, "hidden": true}
    ],
    "groups": [
      {"name": "Outer", "layer": 1, "entities": {
        "groups": [{"entities": {"faces": [{"outer": [[0,0,5],[1,0,5],[0,1,5]]}]}}]
      }}
    ],
    "faces": [
      {"outer": [[0,0,0],[4,0,0],[4,4,0],[0,4,0]], "holes": [[[1,1,0],[1,3,0],[3,3,0],[3,1,0]]],
       "front": {"material": "Wood:Oak"}, "back": "Red", "layer": "Layer0"},
      {"outer": [[0,0,0],[0,0,10],[0,10,10],[0,10,0]], "hidden": true,
       "front": {"material": 1, "placement": [0.1,0,0,0, 0,0.1,0,0, 0,0,0.05,1]}}
    ]
  }
})";
}

} // namespace sktest
