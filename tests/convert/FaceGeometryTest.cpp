// Faces as meshes: vertices in metres, normals, winding, hidden edges,
// grouping by material and side.
#include "ConversionRun.h"
#include "convert/K2XConvert.h"
#include "convert/ResultCodes.h"
#include "sketchup/api/FaultInjection.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace convert_test {
namespace {

zvs::Vec3 Sub(const zvs::Vec3& a, const zvs::Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

zvs::Vec3 Cross(const zvs::Vec3& a, const zvs::Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const zvs::Vec3& a, const zvs::Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The normal the written corner order gives (counter-clockwise is front).
zvs::Vec3 WindingNormal(const zvs::Mesh& mesh, const zvs::Face& face)
{
    const zvs::Vec3& a = mesh.vertices.at(face.vertexIndices.at(0));
    const zvs::Vec3& b = mesh.vertices.at(face.vertexIndices.at(1));
    const zvs::Vec3& c = mesh.vertices.at(face.vertexIndices.at(2));
    return Cross(Sub(b, a), Sub(c, a));
}

// A red quad with a front side only gives one POLY mesh with colour 0, no texture, and four shared
// corners split into two triangles.
TEST(FaceGeometry, OneSidedColouredQuad)
{
    sk::Model model = EmptyModel();
    sk::Face face = Square();
    face.front.material = AddColor(model, u"Red", 255, 0, 0);
    model.entities[0].faces.push_back(face);
    ConversionRun run;
    ASSERT_EQ(run.Convert(model), k2x::kOk);
    const zvs::File file = run.Read();
    ASSERT_EQ(file.parts.at(0).shapes.size(), 1u);
    const zvs::Mesh& mesh = file.parts[0].shapes[0];
    EXPECT_EQ(mesh.kind, "POLY");
    EXPECT_EQ(mesh.colorIndex, 0);
    EXPECT_EQ(mesh.textureIndex, -1);
    // One-sided meshes carry 'N' here, and two-sided ones carry 'C' in the tests below.
    EXPECT_EQ(mesh.flagC, 'N');
    EXPECT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(mesh.normals.size(), 4u);
    EXPECT_TRUE(mesh.texCoords.empty());
    ASSERT_EQ(mesh.faces.size(), 2u);
    for (const zvs::Face& f : mesh.faces) {
        // There is one normal per corner, so the normal indices equal the vertex indices.
        EXPECT_EQ(f.vertexIndices, f.normalIndices);
        // Only the diagonal is hidden.
        EXPECT_EQ(std::popcount(static_cast<unsigned>(f.edgeMask)), 1) << int(f.edgeMask);
        // Positive z means counter-clockwise seen from +z, matching the +z normals checked below.
        EXPECT_GT(WindingNormal(mesh, f).z, 0.0f);
    }
    for (const zvs::Vec3& n : mesh.normals) {
        EXPECT_FLOAT_EQ(n.z, 1.0f);
    }
}

TEST(FaceGeometry, TriangleFaceHasNoHiddenEdgeAndVerticesAreInMetres)
{
    sk::Model model = EmptyModel();
    sk::Face face;
    face.outer = {{1, 2, 3}, {2, 2, 3}, {1, 3, 3}};
    model.entities[0].faces.push_back(face);
    ConversionRun run;
    ASSERT_EQ(run.Convert(model), k2x::kOk);
    const zvs::File file = run.Read();
    const zvs::Mesh& mesh = file.parts.at(0).shapes.at(0);
    // A face without material is written plain.
    EXPECT_EQ(mesh.colorIndex, -1);
    EXPECT_EQ(mesh.textureIndex, -1);
    ASSERT_EQ(mesh.faces.size(), 1u);
    // A face that is already a triangle has all three edges real, so none is hidden.
    EXPECT_EQ(mesh.faces[0].edgeMask, 0);
    // Each coordinate is multiplied by 0.0254, so (1, 2, 3) becomes (0.0254, 0.0508, 0.0762).
    EXPECT_FLOAT_EQ(mesh.vertices.at(0).x, 0.0254f);
    EXPECT_FLOAT_EQ(mesh.vertices.at(0).y, 0.0508f);
    EXPECT_FLOAT_EQ(mesh.vertices.at(0).z, 0.0762f);
}

// A two-sided face gives a front and a back mesh even when both sides share one colour. The back
// reuses colour 0 in that case and gets index 1 when a second colour is added.
TEST(FaceGeometry, TwoSidedFacesGroupByColour)
{
    struct Case {
        const char* what;
        bool sameColour;
    };
    for (const Case& c : {Case{"same colour", true}, Case{"two colours", false}}) {
        SCOPED_TRACE(c.what);
        sk::Model model = EmptyModel();
        sk::Face face = Square();
        face.front.material = AddColor(model, u"Red", 255, 0, 0);
        face.back.material = c.sameColour ? face.front.material : AddColor(model, u"Blue", 0, 0, 255);
        model.entities[0].faces.push_back(face);
        ConversionRun run;
        ASSERT_EQ(run.Convert(model), k2x::kOk);
        const zvs::File file = run.Read();
        const auto& shapes = file.parts.at(0).shapes;
        ASSERT_EQ(shapes.size(), 2u);
        const zvs::Mesh& front = shapes[0];
        const zvs::Mesh& back = shapes[1];
        EXPECT_EQ(front.flagC, 'C');
        EXPECT_EQ(back.flagC, 'C');
        EXPECT_EQ(front.colorIndex, 0);
        EXPECT_EQ(back.colorIndex, c.sameColour ? 0 : 1);
        EXPECT_FLOAT_EQ(front.normals.at(0).z, 1.0f);
        // The back faces the other way: its normal is -z and its winding is clockwise seen from
        // +z.
        EXPECT_FLOAT_EQ(back.normals.at(0).z, -1.0f);
        for (const zvs::Face& f : back.faces) {
            EXPECT_LT(WindingNormal(back, f).z, 0.0f);
            // The back keeps the front's single hidden diagonal.
            EXPECT_EQ(std::popcount(static_cast<unsigned>(f.edgeMask)), 1);
        }
    }
}

struct TransformCase {
    const char* what;
    sk::Transform transform;
};

// Each case puts a two-coloured, two-sided square in a definition and places one instance of it
// with the case's transform.
class FaceUnderTransform : public ::testing::TestWithParam<TransformCase> {};

// The stored normals agree with the transformed geometry and its winding.
TEST_P(FaceUnderTransform, NormalsFollowTheGeometry)
{
    sk::Model model = EmptyModel();
    const sk::Index inner = AddEntities(model);
    sk::Face face = Square();
    face.front.material = AddColor(model, u"Red", 255, 0, 0);
    face.back.material = AddColor(model, u"Blue", 0, 0, 255);
    model.entities[inner].faces.push_back(face);
    sk::Instance instance;
    instance.definition = AddDefinition(model, u"D", inner);
    instance.transform = GetParam().transform;
    model.entities[0].instances.push_back(instance);
    ConversionRun run;
    ASSERT_EQ(run.Convert(model), k2x::kOk);
    const zvs::File file = run.Read();
    // The instance's meshes are in the root part's first child, not in the root.
    const auto& shapes = file.parts.at(0).children.at(0).shapes;
    ASSERT_EQ(shapes.size(), 2u);
    for (const zvs::Mesh& mesh : shapes) {
        for (const zvs::Face& f : mesh.faces) {
            const zvs::Vec3 winding = WindingNormal(mesh, f);
            const float length = std::sqrt(Dot(winding, winding));
            // Guards the division below against a degenerate triangle.
            ASSERT_GT(length, 0.0f);
            for (const std::uint16_t i : f.normalIndices) {
                const zvs::Vec3& n = mesh.normals.at(i);
                // Each stored normal must have unit length and point the way the winding does. Its
                // cosine with the normalised winding normal must be 1 within 1e-4.
                EXPECT_NEAR(Dot(n, n), 1.0f, 1e-5f);
                EXPECT_NEAR(Dot(n, winding) / length, 1.0f, 1e-4f);
            }
        }
    }
}

// Entries 0, 5 and 10 are the diagonal of the 4 × 4 matrix, so they scale x, y and z; a negative
// factor mirrors.
sk::Transform Scaled(double x, double y, double z)
{
    sk::Transform t = sk::kIdentityTransform;
    t[0] = x;
    t[5] = y;
    t[10] = z;
    return t;
}

// The mirrored cases flip the winding. In the tilted and stretched case, a normal moved like a
// point would lean off the face. Both must still agree with the geometry. Test names come from
// what, which therefore uses only letters and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FaceUnderTransform,
    ::testing::Values(TransformCase{"identity", sk::kIdentityTransform},
                      TransformCase{"mirrored_in_z", Scaled(1, 1, -1)},
                      TransformCase{"mirrored_in_x", Scaled(-1, 1, 1)},
                      // Tilted about x by 45 degrees, then stretched along y.
                      TransformCase{"tilted_and_stretched",
                                    {1, 0, 0, 0, 0, 3 * 0.70710678, 0.70710678, 0, 0, -3 * 0.70710678, 0.70710678, 0,
                                     5, 6, 7, 1}},
                      TransformCase{"mirrored_and_stretched", Scaled(-2, 1, 0.5)}),
    [](const auto& info) { return std::string(info.param.what); });

// Three faces, declared as plain, coloured and two-sided, come out ordered by kind rather than by
// declaration. That makes four meshes, because the two-sided face gives two.
TEST(FaceGeometry, KeyedGroupsComeBeforePlainFaces)
{
    sk::Model model = EmptyModel();
    const sk::Index red = AddColor(model, u"Red", 255, 0, 0);
    sk::Face coloured = Square(3, 0);
    coloured.front.material = red;
    sk::Face twoSided = Square(6, 0);
    twoSided.front.material = red;
    twoSided.back.material = red;
    model.entities[0].faces = {Triangle(), coloured, twoSided};
    ConversionRun run;
    ASSERT_EQ(run.Convert(model), k2x::kOk);
    const zvs::File file = run.Read();
    const auto& shapes = file.parts.at(0).shapes;
    ASSERT_EQ(shapes.size(), 4u);
    // Single-sided coloured, then two-sided coloured (front, back), then plain.
    EXPECT_EQ(shapes[0].flagC, 'N');
    EXPECT_EQ(shapes[0].colorIndex, 0);
    EXPECT_EQ(shapes[1].flagC, 'C');
    EXPECT_EQ(shapes[2].flagC, 'C');
    EXPECT_EQ(shapes[3].colorIndex, -1);
    EXPECT_EQ(shapes[3].faces.size(), 1u);
}

// When the face list comes back incomplete, the call returns kNotLoaded, yet an output is still
// written whose root part holds no meshes.
TEST(FaceGeometry, IncompleteFaceListStopsTheLevel)
{
    sk::Model model = EmptyModel();
    model.entities[0].faces = {Square(), Triangle()};
    ConversionRun run;
    const std::u16string path = run.WriteModel(model);
    sk::FaultScope faults;
    sk::ShortenList(sk::Operation::EntitiesGetFaces, 1);
    EXPECT_EQ(run.ConvertFile(path), k2x::kNotLoaded);
    EXPECT_TRUE(run.Read().parts.at(0).shapes.empty());
}

TEST(FaceGeometry, SideWithoutTrianglesSharesTheNextSidesMesh)
{
    // The first face's triangles cannot be read: its vertices stay in the
    // mesh and the next face of the same colour continues it, its corner
    // indices shifted past them.
    sk::Model model = EmptyModel();
    const sk::Index red = AddColor(model, u"Red", 255, 0, 0);
    sk::Face first = Square();
    first.front.material = red;
    sk::Face second = Square(3, 0);
    second.front.material = red;
    model.entities[0].faces = {first, second};
    ConversionRun run;
    const std::u16string path = run.WriteModel(model);
    sk::FaultScope faults;
    sk::FailOperation(sk::Operation::MeshHelperGetVertexIndices, 0, 1);
    ASSERT_EQ(run.ConvertFile(path), k2x::kOk);
    const zvs::File file = run.Read();
    const auto& shapes = file.parts.at(0).shapes;
    ASSERT_EQ(shapes.size(), 1u);
    // The 4 corners of the unreadable first square stay, plus 4 from the second, making 8; the
    // second's two triangles use indices 4 to 7.
    EXPECT_EQ(shapes[0].vertices.size(), 8u);
    ASSERT_EQ(shapes[0].faces.size(), 2u);
    for (const zvs::Face& f : shapes[0].faces) {
        for (const std::uint16_t i : f.vertexIndices) {
            EXPECT_GE(i, 4);
        }
    }
}

TEST(FaceGeometry, FacesWithoutVerticesOrHelperGiveNoMesh)
{
    // Each failing query on its own still converts with kOk but yields no triangles. Each pass
    // builds a fresh model and run, so the faults do not mix.
    for (const sk::Operation operation :
         {sk::Operation::FaceGetNumVertices, sk::Operation::MeshHelperCreate,
          sk::Operation::MeshHelperGetNumTriangles}) {
        sk::Model model = EmptyModel();
        model.entities[0].faces = {Square()};
        ConversionRun run;
        const std::u16string path = run.WriteModel(model);
        sk::FaultScope faults;
        sk::FailOperation(operation);
        ASSERT_EQ(run.ConvertFile(path), k2x::kOk);
        EXPECT_EQ(zvs::CountTriangles(run.Read()), 0u);
    }
}

TEST(FaceGeometry, EdgesThatCannotBeReadHideEveryEdge)
{
    sk::Model model = EmptyModel();
    model.entities[0].faces = {Triangle()};
    ConversionRun run;
    const std::u16string path = run.WriteModel(model);
    sk::FaultScope faults;
    sk::FailOperation(sk::Operation::FaceGetEdges);
    ASSERT_EQ(run.ConvertFile(path), k2x::kOk);
    // 7 sets all three edge bits of the triangle, so with no edges known every edge is hidden.
    EXPECT_EQ(run.Read().parts.at(0).shapes.at(0).faces.at(0).edgeMask, 7);
}

} // namespace
} // namespace convert_test

namespace convert_test {
namespace {

TEST(FaceGeometry, EdgesAreReadOncePerFace)
{
    // Only the first edge query of the run succeeds: both sides of the
    // two-sided quad still get their masks from it.
    sk::Model model = EmptyModel();
    sk::Face face = Square();
    face.front.material = AddColor(model, u"Red", 255, 0, 0);
    face.back.material = face.front.material;
    model.entities[0].faces.push_back(face);
    ConversionRun run;
    const std::u16string path = run.WriteModel(model);
    sk::FaultScope faults;
    // If the back side queried the edges again, that query would fail. One hidden bit per triangle
    // in both meshes shows the front's result is reused.
    sk::FailOperation(sk::Operation::FaceGetNumEdges, 1);
    ASSERT_EQ(run.ConvertFile(path), k2x::kOk);
    const zvs::File file = run.Read();
    ASSERT_EQ(file.parts.at(0).shapes.size(), 2u);
    for (const zvs::Mesh& mesh : file.parts[0].shapes) {
        ASSERT_EQ(mesh.faces.size(), 2u);
        for (const zvs::Face& f : mesh.faces) {
            EXPECT_EQ(std::popcount(static_cast<unsigned>(f.edgeMask)), 1);
        }
    }
}

} // namespace
} // namespace convert_test
