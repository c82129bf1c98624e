// The operations over an opened model: what each accessor gives, and that
// bad handles and failures leave out-values alone.
#include "TestModels.h"

#include "sketchup/api/FaultInjection.h"
#include "sketchup/tools/ModelJsonWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

using namespace sktest;

namespace {

// Each test opens its own copy of the small model in a fresh scratch folder and keeps the model's
// top-level entities. SetUp asserts that the open succeeded, so a failed open stops the test
// before its body runs. Members are destroyed in reverse order of declaration, so the open model
// goes before the folder that holds its file.
class ApiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = m_folder.Write("small.json", SmallModelJson());
        m_model = std::make_unique<OpenModel>(m_path);
        ASSERT_EQ(m_model->result, SU_OK);
        m_top = m_model->TopLevel();
    }

    ScratchFolder m_folder;
    std::string m_path;
    std::unique_ptr<OpenModel> m_model;
    // Filled by SetUp from the open model; every walk in these tests starts here.
    SUEntitiesHandle m_top{};
};

TEST_F(ApiTest, WalksEntitiesNamesAndTransforms)
{
    // The small model's top level holds two component instances, one group and two faces. These
    // sizes are asserted so the indexing below never runs past the end of a list.
    const auto instances = Instances(m_top);
    ASSERT_EQ(instances.size(), 2u);
    ASSERT_EQ(Groups(m_top).size(), 1u);
    ASSERT_EQ(Faces(m_top).size(), 2u);

    Text name;
    // One Text is reused for every name read in this test, so each successful call must replace
    // what the previous one left. The first instance has an empty name of its own, while its
    // definition carries a non-ASCII name that must come back as the same UTF-16 text.
    ASSERT_EQ(SUComponentInstanceGetName(instances[0], name.handle), SU_OK);
    EXPECT_EQ(name.Value(), u"");
    SUComponentDefinitionHandle definition{};
    ASSERT_EQ(SUComponentInstanceGetDefinition(instances[0], &definition), SU_OK);
    ASSERT_EQ(SUComponentDefinitionGetName(definition, name.handle), SU_OK);
    EXPECT_EQ(name.Value(), u"部品");
    ASSERT_EQ(SUComponentInstanceGetName(instances[1], name.handle), SU_OK);
    EXPECT_EQ(name.Value(), u"Second");

    // Both instances share the definition and so its entities.
    SUComponentDefinitionHandle second{};
    ASSERT_EQ(SUComponentInstanceGetDefinition(instances[1], &second), SU_OK);
    // Sharing shows in the handles: both instances yield the same definition pointer, so the check
    // compares identity, not content.
    EXPECT_EQ(second.ptr, definition.ptr);
    SUEntitiesHandle inside{};
    ASSERT_EQ(SUComponentDefinitionGetEntities(definition, &inside), SU_OK);
    EXPECT_EQ(Faces(inside).size(), 1u);

    SUTransform transform{};
    ASSERT_EQ(SUComponentInstanceGetTransform(instances[0], &transform), SU_OK);
    // The instance's offset (10, 20, 30) is expected in values 12 to 14, with 1 in value 15. These
    // are the slots a column-major 4×4 matrix uses for translation and for its last corner.
    EXPECT_EQ(transform.values[12], 10.0);
    EXPECT_EQ(transform.values[13], 20.0);
    EXPECT_EQ(transform.values[14], 30.0);
    EXPECT_EQ(transform.values[15], 1.0);

    const auto groups = Groups(m_top);
    ASSERT_EQ(SUGroupGetName(groups[0], name.handle), SU_OK);
    EXPECT_EQ(name.Value(), u"Outer");
    SUEntitiesHandle groupEntities{};
    ASSERT_EQ(SUGroupGetEntities(groups[0], &groupEntities), SU_OK);
    const auto nested = Groups(groupEntities);
    ASSERT_EQ(nested.size(), 1u);
    ASSERT_EQ(SUGroupGetName(nested[0], name.handle), SU_OK);
    EXPECT_EQ(name.Value(), u"");
    // The reused transform is overwritten by the nested group's, which has 1 in its first diagonal
    // slot and 0 in value 12. The instance read into it above had 10 there, so the 0 also proves
    // that the write happened.
    ASSERT_EQ(SUGroupGetTransform(nested[0], &transform), SU_OK);
    EXPECT_EQ(transform.values[0], 1.0);
    EXPECT_EQ(transform.values[12], 0.0);
}

TEST_F(ApiTest, HiddenFlagsAndLayers)
{
    const auto instances = Instances(m_top);
    const auto faces = Faces(m_top);
    // Each row pairs an element with its own hidden flag and with the name and visibility of its
    // layer. The two are independent: the first face is not hidden, yet it sits on an invisible
    // layer.
    struct Case {
        SUDrawingElementHandle element;
        bool hidden;
        const char16_t* layer;
        bool visible;
    };
    const Case cases[] = {
        {SUComponentInstanceToDrawingElement(instances[0]), false, u"Shown", true},
        {SUComponentInstanceToDrawingElement(instances[1]), true, u"Layer0", false},
        {SUGroupToDrawingElement(Groups(m_top)[0]), false, u"Hidden", false},
        {SUFaceToDrawingElement(faces[0]), false, u"Layer0", false},
        {SUFaceToDrawingElement(faces[1]), true, u"Layer0", false},
    };
    for (const Case& c : cases) {
        // The out-value starts at the opposite of the expected answer. A call that returned SU_OK
        // without writing would therefore fail the next check.
        bool hidden = !c.hidden;
        ASSERT_EQ(SUDrawingElementGetHidden(c.element, &hidden), SU_OK);
        EXPECT_EQ(hidden, c.hidden);
        SULayerHandle layer{};
        ASSERT_EQ(SUDrawingElementGetLayer(c.element, &layer), SU_OK);
        Text name;
        ASSERT_EQ(SULayerGetName(layer, name.handle), SU_OK);
        EXPECT_EQ(name.Value(), c.layer);
        bool visible = !c.visible;
        ASSERT_EQ(SULayerGetVisibility(layer, &visible), SU_OK);
        EXPECT_EQ(visible, c.visible);
    }
}

// Instances and groups answer their paint as drawing elements, faces their
// front material; an unpainted element has none.
TEST(ApiPaint, DrawingElementsAnswerTheirMaterial)
{
    // Materials are referred to both by name and by index: index 0 is Red and index 1 is Blue. The
    // second instance names its definition by index, and index 0 is Box.
    ScratchFolder folder;
    OpenModel model(folder.Write("painted.json", R"({
        "materials": [{"name": "Red", "color": [200, 0, 0]}, {"name": "Blue", "color": [0, 0, 200]}],
        "definitions": [{"name": "Box", "entities": {}}],
        "entities": {
            "instances": [{"definition": "Box", "material": "Blue"}, {"definition": 0}],
            "groups": [{"material": 0, "entities": {}}, {"entities": {}}],
            "faces": [{"outer": [[0,0,0],[1,0,0],[0,1,0]], "back": "Red"},
                      {"outer": [[0,0,0],[1,0,0],[0,1,0]], "front": "Blue", "back": "Red"}]}})"));
    ASSERT_EQ(model.result, SU_OK);
    const SUEntitiesHandle top = model.TopLevel();
    const auto instances = Instances(top);
    const auto groups = Groups(top);
    const auto faces = Faces(top);
    struct Case {
        const char* what;
        SUDrawingElementHandle element;
        const char16_t* material;  // null: none
    };
    // A face answers only its front material as a drawing element. The first face is painted on
    // its back alone, so it counts as unpainted.
    const Case cases[] = {
        {"painted instance", SUComponentInstanceToDrawingElement(instances[0]), u"Blue"},
        {"unpainted instance", SUComponentInstanceToDrawingElement(instances[1]), nullptr},
        {"painted group", SUGroupToDrawingElement(groups[0]), u"Red"},
        {"unpainted group", SUGroupToDrawingElement(groups[1]), nullptr},
        {"face with a back material only", SUFaceToDrawingElement(faces[0]), nullptr},
        {"face with a front material", SUFaceToDrawingElement(faces[1]), u"Blue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SUMaterialHandle material{};
        // An unpainted element gives SU_ERROR_NO_DATA. The handle starts null on each pass and
        // must still be null afterwards.
        if (c.material == nullptr) {
            EXPECT_EQ(SUDrawingElementGetMaterial(c.element, &material), SU_ERROR_NO_DATA);
            EXPECT_EQ(material.ptr, nullptr);
            continue;
        }
        ASSERT_EQ(SUDrawingElementGetMaterial(c.element, &material), SU_OK);
        Text name;
        ASSERT_EQ(SUMaterialGetName(material, name.handle), SU_OK);
        EXPECT_EQ(name.Value(), c.material);
    }
    SUMaterialHandle material{};
    EXPECT_EQ(SUDrawingElementGetMaterial(SUDrawingElementHandle{}, &material), SU_ERROR_NULL_HANDLE);
    // An entities handle passed as a drawing element is a wrong-kind handle. The expected code for
    // it is the same SU_ERROR_NULL_HANDLE as for a null handle.
    EXPECT_EQ(SUDrawingElementGetMaterial(SUDrawingElementHandle{top.ptr}, &material), SU_ERROR_NULL_HANDLE);
    EXPECT_EQ(SUDrawingElementGetMaterial(SUGroupToDrawingElement(groups[0]), nullptr), SU_ERROR_NULL_OUTPUT);
    // The injected failure comes after every other check here, so only the final call meets it.
    // material has stayed null through the refused calls above, and the failure must leave it
    // null.
    sk::FaultScope faults;
    sk::FailOperation(sk::Operation::DrawingElementGetMaterial);
    EXPECT_EQ(SUDrawingElementGetMaterial(SUGroupToDrawingElement(groups[0]), &material), SU_ERROR_GENERIC);
    EXPECT_EQ(material.ptr, nullptr);
}

TEST_F(ApiTest, FaceLoopsEdgesAndMaterials)
{
    // Face 0 is a 4 by 4 square with a 2 by 2 square hole, so it has 4 + 4 = 8 vertices and 8
    // edges. The edges are numbered outer loop first.
    const SUFaceHandle face = Faces(m_top)[0];
    std::size_t vertices = 0;
    ASSERT_EQ(SUFaceGetNumVertices(face, &vertices), SU_OK);
    EXPECT_EQ(vertices, 8u);
    std::size_t edgeCount = 0;
    ASSERT_EQ(SUFaceGetNumEdges(face, &edgeCount), SU_OK);
    ASSERT_EQ(edgeCount, 8u);
    std::vector<SUEdgeHandle> edges(edgeCount);
    std::size_t got = 0;
    ASSERT_EQ(SUFaceGetEdges(face, edges.size(), edges.data(), &got), SU_OK);
    ASSERT_EQ(got, 8u);
    // Edge 3 closes the outer loop; edge 4 starts the hole.
    const double expected[][6] = {{0, 4, 0, 0, 0, 0}, {1, 1, 0, 1, 3, 0}};
    const std::size_t which[] = {3, 4};
    for (int k = 0; k < 2; ++k) {
        SUVertexHandle start{};
        SUVertexHandle end{};
        ASSERT_EQ(SUEdgeGetStartVertex(edges[which[k]], &start), SU_OK);
        ASSERT_EQ(SUEdgeGetEndVertex(edges[which[k]], &end), SU_OK);
        SUPoint3D a{};
        SUPoint3D b{};
        ASSERT_EQ(SUVertexGetPosition(start, &a), SU_OK);
        ASSERT_EQ(SUVertexGetPosition(end, &b), SU_OK);
        EXPECT_EQ(a.x, expected[k][0]);
        EXPECT_EQ(a.y, expected[k][1]);
        EXPECT_EQ(b.x, expected[k][3]);
        EXPECT_EQ(b.y, expected[k][4]);
    }

    SUMaterialHandle front{};
    SUMaterialHandle back{};
    ASSERT_EQ(SUFaceGetFrontMaterial(face, &front), SU_OK);
    ASSERT_EQ(SUFaceGetBackMaterial(face, &back), SU_OK);
    // type starts as SU_MATERIAL_COLORED, so only a real write can make it read as textured.
    SUMaterialType type = SU_MATERIAL_COLORED;
    ASSERT_EQ(SUMaterialGetType(front, &type), SU_OK);
    EXPECT_EQ(type, SU_MATERIAL_TEXTURED);
    Text name;
    ASSERT_EQ(SUMaterialGetName(front, name.handle), SU_OK);
    EXPECT_EQ(name.Value(), u"Wood:Oak");

    SUColor color{};
    // The back material is plain colour: red 255, green 0, alpha 128 and opacity exactly 0.5. It
    // has no texture, and asking for one must give SU_ERROR_NO_DATA and leave the handle null.
    ASSERT_EQ(SUMaterialGetColor(back, &color), SU_OK);
    EXPECT_EQ(color.red, 255);
    EXPECT_EQ(color.green, 0);
    EXPECT_EQ(color.alpha, 128);
    double opacity = 0;
    ASSERT_EQ(SUMaterialGetOpacity(back, &opacity), SU_OK);
    EXPECT_EQ(opacity, 0.5);
    SUTextureHandle texture{};
    EXPECT_EQ(SUMaterialGetTexture(back, &texture), SU_ERROR_NO_DATA);
    EXPECT_EQ(texture.ptr, nullptr);

    ASSERT_EQ(SUMaterialGetTexture(front, &texture), SU_OK);
    ASSERT_EQ(SUTextureGetFileName(texture, name.handle), SU_OK);
    // The file name comes back exactly as written in the model, backslashes included; no path
    // conversion is expected.
    EXPECT_EQ(name.Value(), u"C:\\tex\\wood.png");
    std::size_t pw = 0;
    std::size_t ph = 0;
    double tw = 0;
    double th = 0;
    // Both pairs are checked and they differ: 8 by 8 pixels against 10 by 20. So neither pair may
    // be reported in place of the other.
    ASSERT_EQ(SUTextureGetDimensions(texture, &pw, &ph, &tw, &th), SU_OK);
    EXPECT_EQ(pw, 8u);
    EXPECT_EQ(ph, 8u);
    EXPECT_EQ(tw, 10.0);
    EXPECT_EQ(th, 20.0);

    // A face without materials reports none and leaves the handle alone.
    SUEntitiesHandle groupEntities{};
    SUGroupGetEntities(Groups(m_top)[0], &groupEntities);
    SUEntitiesHandle innermost{};
    SUGroupGetEntities(Groups(groupEntities)[0], &innermost);
    // The handle is seeded with the address of an unrelated local, so the test can tell that a
    // NO_DATA answer leaves it alone rather than nulling it. The innermost group, two levels down,
    // holds a face with no materials.
    SUMaterialHandle none{&color};
    EXPECT_EQ(SUFaceGetFrontMaterial(Faces(innermost)[0], &none), SU_ERROR_NO_DATA);
    EXPECT_EQ(none.ptr, &color);
}

TEST_F(ApiTest, TextureWriterWritesStoredBytesAndFailsCleanly)
{
    SUMaterialHandle front{};
    ASSERT_EQ(SUFaceGetFrontMaterial(Faces(m_top)[0], &front), SU_OK);
    SUTextureHandle texture{};
    ASSERT_EQ(SUMaterialGetTexture(front, &texture), SU_OK);

    const std::string target = (m_folder.Path() / "out.png").string();
    // The written file must hold exactly the texture's stored image bytes.
    ASSERT_EQ(SUTextureWriteToFile(texture, target.c_str()), SU_OK);
    EXPECT_EQ(ReadFile(target), SmallModelImage());

    const std::string unwritable = (m_folder.Path() / "missing" / "out.png").string();
    // A target inside a folder that does not exist gives SU_ERROR_FILE_WRITE and leaves no file
    // behind. An empty path and a null path must each be refused with some error code.
    EXPECT_EQ(SUTextureWriteToFile(texture, unwritable.c_str()), SU_ERROR_FILE_WRITE);
    EXPECT_FALSE(std::filesystem::exists(unwritable));
    EXPECT_NE(SUTextureWriteToFile(texture, ""), SU_OK);
    EXPECT_NE(SUTextureWriteToFile(texture, nullptr), SU_OK);
}

TEST_F(ApiTest, TextureImageBytesAreTheStoredOnes)
{
    SUMaterialHandle front{};
    ASSERT_EQ(SUFaceGetFrontMaterial(Faces(m_top)[0], &front), SU_OK);
    SUTextureHandle texture{};
    ASSERT_EQ(SUMaterialGetTexture(front, &texture), SU_OK);

    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    // The bytes come back as a pointer and a size, and they must match the stored image. A null
    // data out-pointer and a null texture are each refused with their own code.
    ASSERT_EQ(SUTextureGetImageBytes(texture, &data, &size), SU_OK);
    EXPECT_EQ(std::vector<std::uint8_t>(data, data + size), SmallModelImage());
    EXPECT_EQ(SUTextureGetImageBytes(texture, nullptr, &size), SU_ERROR_NULL_OUTPUT);
    EXPECT_EQ(SUTextureGetImageBytes(SUTextureHandle{}, &data, &size), SU_ERROR_NULL_HANDLE);
}

TEST_F(ApiTest, MeshHelperOfFaceWithHole)
{
    const SUFaceHandle face = Faces(m_top)[0];
    Mesh mesh;
    ASSERT_EQ(SUMeshHelperCreate(face, &mesh.handle), SU_OK);
    const auto vertices = mesh.Vertices();
    const auto indices = mesh.Indices();
    ASSERT_EQ(vertices.size(), 8u);
    // A polygon of n points with h holes triangulates into n + 2h − 2 triangles. Here that is 8 +
    // 2·1 − 2 = 8 triangles, so 24 indices.
    ASSERT_EQ(indices.size(), 3u * (8 + 2 - 2));
    // The helper's vertices are the loops' vertices in loop order.
    EXPECT_EQ(vertices[1].x, 4.0);
    EXPECT_EQ(vertices[5].y, 3.0);
    std::vector<SUVector3D> normals(vertices.size());
    std::size_t got = 0;
    ASSERT_EQ(SUMeshHelperGetNormals(mesh.handle, normals.size(), normals.data(), &got), SU_OK);
    ASSERT_EQ(got, 8u);
    // The face lies in z = 0 and faces +z, so every normal must have z exactly 1.
    for (const auto& n : normals) {
        EXPECT_EQ(n.z, 1.0);
    }
    double area = 0;
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        const auto& a = vertices[indices[t]];
        const auto& b = vertices[indices[t + 1]];
        const auto& c = vertices[indices[t + 2]];
        // Half the 2D cross product of two sides is the triangle's signed area in the xy plane. A
        // positive value means counterclockwise, so every triangle must keep the face's winding.
        // The areas must sum to the 4 by 4 square minus the 2 by 2 hole: 16 − 4 = 12.
        const double signedArea = 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
        EXPECT_GT(signedArea, 0.0);
        area += signedArea;
    }
    EXPECT_DOUBLE_EQ(area, 16.0 - 4.0);
}

TEST_F(ApiTest, StringsCopyWhatFits)
{
    Text name;
    ASSERT_EQ(SUMaterialGetName(SUMaterialHandle{}, name.handle), SU_ERROR_NULL_HANDLE);
    const auto instances = Instances(m_top);
    ASSERT_EQ(SUComponentInstanceGetName(instances[1], name.handle), SU_OK);
    // The buffer is pre-filled with non-null units. The string read back therefore ends only where
    // the call writes a terminator.
    char16_t units[4] = {u'x', u'x', u'x', u'x'};
    std::size_t count = 99;
    // A capacity of 0 is refused with SU_ERROR_INVALID_ARGUMENT, and count keeps its seeded 99.
    EXPECT_EQ(SUStringGetUTF16(name.handle, 0, units, &count), SU_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(count, 99u);
    // With room for 4 units, the name "Second" is cut to 3 units plus a terminating null, giving
    // count 3 and the text "Sec".
    ASSERT_EQ(SUStringGetUTF16(name.handle, 4, units, &count), SU_OK);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(std::u16string(units), u"Sec");

    SUStringHandle existing = name.handle;
    // Creating a string into a handle that already points at one is refused, and the handle keeps
    // its old pointer.
    EXPECT_EQ(SUStringCreate(&existing), SU_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(existing.ptr, name.handle.ptr);
}

// Every operation refuses null and wrong-kind handles without touching its
// out-values.
TEST_F(ApiTest, NullAndWrongHandlesAreRefused)
{
    const SUFaceHandle face = Faces(m_top)[0];
    // A face pointer typed as an instance is the wrong-kind handle used throughout this test.
    // count, flag and transform[0] are seeded with 7, true and 42, so a write by any refused call
    // shows.
    const SUComponentInstanceHandle notAnInstance{face.ptr};
    std::size_t count = 7;
    bool flag = true;
    SUTransform transform{};
    transform.values[0] = 42;
    Text name;

    EXPECT_NE(SUEntitiesGetNumFaces(SUEntitiesHandle{}, &count), SU_OK);
    EXPECT_NE(SUEntitiesGetNumInstances(SUEntitiesHandle{face.ptr}, &count), SU_OK);
    EXPECT_NE(SUFaceGetNumVertices(SUFaceHandle{}, &count), SU_OK);
    EXPECT_NE(SUMeshHelperGetNumTriangles(SUMeshHelperHandle{}, &count), SU_OK);
    // This is checked once, after all four calls: a write by any one of them would change the 7.
    EXPECT_EQ(count, 7u);
    EXPECT_NE(SUComponentInstanceGetTransform(notAnInstance, &transform), SU_OK);
    EXPECT_NE(SUGroupGetTransform(SUGroupHandle{}, &transform), SU_OK);
    EXPECT_EQ(transform.values[0], 42.0);
    EXPECT_NE(SUDrawingElementGetHidden(SUDrawingElementHandle{}, &flag), SU_OK);
    EXPECT_NE(SULayerGetVisibility(SULayerHandle{}, &flag), SU_OK);
    EXPECT_TRUE(flag);
    // Converting a wrong-kind or null handle to a drawing element gives a null handle, not an
    // error code.
    EXPECT_EQ(SUComponentInstanceToDrawingElement(notAnInstance).ptr, nullptr);
    EXPECT_EQ(SUFaceToDrawingElement(SUFaceHandle{}).ptr, nullptr);
    EXPECT_NE(SUComponentInstanceGetName(notAnInstance, name.handle), SU_OK);
    // A null string handle as the out-value is refused, just like a wrong source handle.
    EXPECT_NE(SUComponentInstanceGetName(Instances(m_top)[1], SUStringHandle{}), SU_OK);
    EXPECT_NE(SUModelGetEntities(SUModelHandle{}, nullptr), SU_OK);
    EXPECT_NE(SUFaceGetNumVertices(face, nullptr), SU_OK);
    // Release refuses both a null pointer and a pointer to a handle that is already null.
    EXPECT_NE(SUModelRelease(nullptr), SU_OK);
    SUModelHandle none{};
    EXPECT_NE(SUModelRelease(&none), SU_OK);
    Mesh mesh;
    EXPECT_NE(SUMeshHelperCreate(SUFaceHandle{}, &mesh.handle), SU_OK);
    EXPECT_NE(SUMeshHelperCreateWithUVHelper(face, SUUVHelperHandle{}, &mesh.handle), SU_OK);
    // Both refused creations must leave the mesh handle null.
    EXPECT_EQ(mesh.handle.ptr, nullptr);
    SUUVHelperHandle otherFaces{};
    // A UV helper obtained from face 1 and then offered for face 0 is refused with
    // SU_ERROR_INVALID_ARGUMENT, and the mesh handle stays null.
    ASSERT_EQ(SUFaceGetUVHelper(Faces(m_top)[1], true, false, SUTextureWriterHandle{}, &otherFaces), SU_OK);
    EXPECT_EQ(SUMeshHelperCreateWithUVHelper(face, otherFaces, &mesh.handle), SU_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(mesh.handle.ptr, nullptr);
}

// Every edge of faces with holes, and of a face too large to share storage
// with its neighbours, starts and ends at its loop's points; asking again
// gives the same handles, and an edge is not a vertex.
TEST(ApiEdges, EveryEdgeOfEveryLoopFindsItsPoints)
{
    // Builds an axis-aligned square at z = 0, counterclockwise from (x0, y0). The order is
    // reversed when clockwise is set, as it is for the holes below.
    auto square = [](double x0, double y0, double side, bool clockwise) {
        std::vector<sk::Point3> loop = {{x0, y0, 0}, {x0 + side, y0, 0}, {x0 + side, y0 + side, 0}, {x0, y0 + side, 0}};
        if (clockwise) {
            std::reverse(loop.begin(), loop.end());
        }
        return loop;
    };
    sk::Model model;
    model.layers.push_back({u"Layer0", true});
    model.entities.emplace_back();
    sk::Face holes;
    holes.outer = square(0, 0, 10, false);
    // The two holes span 1 to 3 and 5 to 8 in x and y, both inside the 10 by 10 outer square.
    holes.inner = {square(1, 1, 2, true), square(5, 5, 3, true)};
    sk::Face large;
    constexpr int kPoints = 70000;  // more corners than one storage block holds
    for (int i = 0; i < kPoints; ++i) {
        const double a = 2 * std::numbers::pi * i / kPoints;
        // The points lie on a circle of radius 50 centred at (100, 0), well clear of the other
        // faces.
        large.outer.push_back({100 + 50 * std::cos(a), 50 * std::sin(a), 0});
    }
    sk::Face triangle;
    triangle.outer = {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}};
    // The holed face appears first and last, so two equal faces in one model must each get their
    // own edges right.
    model.entities[0].faces = {holes, large, triangle, holes};

    ScratchFolder folder;
    std::string error;
    const std::string path = (folder.Path() / "edges.json").string();
    // The model goes to disk through the JSON writer with default options. What is checked is what
    // the loader made of that written file.
    ASSERT_TRUE(sk::WriteModelJsonFile(model, path, {}, error)) << error;
    OpenModel open(path);
    ASSERT_EQ(open.result, SU_OK);
    const auto faces = Faces(open.TopLevel());
    ASSERT_EQ(faces.size(), 4u);
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const sk::Face& source = model.entities[0].faces[f];
        // Edges are numbered loop by loop: the outer loop first, then each hole in its order.
        std::vector<const std::vector<sk::Point3>*> loops = {&source.outer};
        for (const auto& hole : source.inner) {
            loops.push_back(&hole);
        }
        std::size_t count = 0;
        ASSERT_EQ(SUFaceGetNumEdges(faces[f], &count), SU_OK);
        std::vector<SUEdgeHandle> edges(count);
        std::vector<SUEdgeHandle> again(count);
        std::size_t got = 0;
        ASSERT_EQ(SUFaceGetEdges(faces[f], count, edges.data(), &got), SU_OK);
        // Reading the edges twice must give identical handles, which are compared pointer by
        // pointer below.
        ASSERT_EQ(SUFaceGetEdges(faces[f], count, again.data(), &got), SU_OK);
        std::size_t e = 0;
        for (const auto* loop : loops) {
            for (std::size_t i = 0; i < loop->size(); ++i, ++e) {
                ASSERT_LT(e, count);
                EXPECT_EQ(edges[e].ptr, again[e].ptr);
                SUVertexHandle start{};
                SUVertexHandle end{};
                ASSERT_EQ(SUEdgeGetStartVertex(edges[e], &start), SU_OK);
                ASSERT_EQ(SUEdgeGetEndVertex(edges[e], &end), SU_OK);
                SUPoint3D a{};
                SUPoint3D b{};
                ASSERT_EQ(SUVertexGetPosition(start, &a), SU_OK);
                ASSERT_EQ(SUVertexGetPosition(end, &b), SU_OK);
                const sk::Point3& p = (*loop)[i];
                // Edge i of a loop runs from point i to point i + 1, and the last edge wraps to
                // point 0; in a 4-point square, edge 3 ends at point 0. Exact equality is
                // required. ASSERT stops a face at its first wrong edge instead of flooding the
                // output on the 70000-edge face.
                const sk::Point3& q = (*loop)[(i + 1) % loop->size()];
                ASSERT_TRUE(a.x == p.x && a.y == p.y && a.z == p.z) << "face " << f << " edge " << e;
                ASSERT_TRUE(b.x == q.x && b.y == q.y && b.z == q.z) << "face " << f << " edge " << e;
            }
        }
        // The loops must account for every edge the face reports, no more and no fewer.
        EXPECT_EQ(e, count);
        SUVertexHandle wrong{};
        // Three refusals follow: a null edge, a vertex handle used as an edge, and an edge handle
        // used as a vertex. The last must leave the seeded point at 7.
        EXPECT_NE(SUEdgeGetStartVertex(SUEdgeHandle{SUVertexHandle{}.ptr}, &wrong), SU_OK);
        SUVertexHandle start{};
        ASSERT_EQ(SUEdgeGetStartVertex(edges[0], &start), SU_OK);
        EXPECT_NE(SUEdgeGetEndVertex(SUEdgeHandle{start.ptr}, &wrong), SU_OK);
        SUPoint3D unchanged{7, 7, 7};
        EXPECT_NE(SUVertexGetPosition(SUVertexHandle{edges[0].ptr}, &unchanged), SU_OK);
        EXPECT_EQ(unchanged.x, 7.0);
    }
}

TEST(ApiOpen, FailuresGiveCodesAndAReason)
{
    ScratchFolder folder;
    SUModelHandle model{};
    const std::string missing = (folder.Path() / "nothing.json").string();
    // A missing file gives SU_ERROR_FILE_NOT_FOUND and leaves the model handle null. It also
    // stores a reason that SUModelGetOpenError returns afterwards.
    EXPECT_EQ(SUModelCreateFromFile(missing.c_str(), &model), SU_ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(model.ptr, nullptr);
    Text reason;
    ASSERT_EQ(SUModelGetOpenError(reason.handle), SU_OK);
    EXPECT_NE(reason.Value().find(u"cannot read"), std::u16string::npos);

    const std::string bad = folder.Write("bad.json", R"({"entities": {"faces": [{"outer": [[0,0,0],[1,0,0]]}]}})");
    // The reason read after this second failure must name the new fault, so it follows the most
    // recent failed open.
    EXPECT_EQ(SUModelCreateFromFile(bad.c_str(), &model), SU_ERROR_MODEL_INVALID);
    EXPECT_EQ(model.ptr, nullptr);
    ASSERT_EQ(SUModelGetOpenError(reason.handle), SU_OK);
    EXPECT_NE(reason.Value().find(u"at least 3 points"), std::u16string::npos);

    // An empty path and a path naming a folder are both reported as not found.
    for (const std::string& path : {std::string(), folder.Path().string()}) {
        EXPECT_EQ(SUModelCreateFromFile(path.c_str(), &model), SU_ERROR_FILE_NOT_FOUND);
    }
    const std::string picture = folder.Write("picture.png", SmallModelImage());
    // Readable bytes that are not a model, here a PNG image, give SU_ERROR_MODEL_INVALID rather
    // than a file error.
    EXPECT_EQ(SUModelCreateFromFile(picture.c_str(), &model), SU_ERROR_MODEL_INVALID);
    EXPECT_EQ(model.ptr, nullptr);
    EXPECT_NE(SUModelCreateFromFile(nullptr, &model), SU_OK);
    EXPECT_NE(SUModelCreateFromFile(bad.c_str(), nullptr), SU_OK);
}

TEST(ApiSession, InitializeWriterLifetime)
{
    EXPECT_EQ(SUInitialize(), SU_OK);
    SUTextureWriterHandle writer{};
    ASSERT_EQ(SUTextureWriterCreate(&writer), SU_OK);
    EXPECT_NE(writer.ptr, nullptr);
    // Release sets the handle to null, so a second release of the same handle is refused.
    EXPECT_EQ(SUTextureWriterRelease(&writer), SU_OK);
    EXPECT_EQ(writer.ptr, nullptr);
    EXPECT_NE(SUTextureWriterRelease(&writer), SU_OK);
    EXPECT_EQ(SUTerminate(), SU_OK);
}

} // namespace
