// Whole files written by the library and read back by the test reader; every
// shorter length of a valid file must be refused cleanly.
#include "ScriptTestSupport.h"
#include "ZvsReader.h"

#include "script/Script.h"

#include <gtest/gtest.h>

using namespace script_test;

namespace {

// Builds one right triangle at x = offset with three +z normals and one face whose vertex and
// normal indices are both 0, 1, 2, so the reader sees three normal indices per face; the color
// index goes on the mesh as given.
ZVMesh MakeTriangle(float offset, std::int16_t color)
{
    ZVMesh mesh;
    mesh.AddVertex(offset, 0, 0);
    mesh.AddVertex(offset + 1, 0, 0);
    mesh.AddVertex(offset, 1, 0);
    for (int i = 0; i < 3; ++i) {
        mesh.AddNormal(0, 0, 1);
    }
    ZVFace face;
    for (std::uint16_t i = 0; i < 3; ++i) {
        face.AddVertexIndex(i);
        face.AddNormalIndex(i);
    }
    // Edge mask 2 is an arbitrary nonzero value that the reader test expects back unchanged in
    // faces[0].edgeMask.
    face.SetEdgeMask(2);
    mesh.AddFace(face);
    mesh.SetColorIndex(color);
    return mesh;
}

// A scene using every section this system can read back.
Bytes WriteRichScene(const test_support::ScratchFolder& dir)
{
    // A texture whose file is missing makes a save fail (see SceneTest), so a one-byte file is
    // created before its path is used.
    WriteFileBytes(dir.Path() / "t.bmp", {0});
    ZVScene scene;
    ZVMaterial red;
    red.SetColor1(255, 0, 0);
    // One data block under key 2 holding two bytes; the reader test checks only that a single
    // block with key 2 comes back on the first color.
    red.m_dataBlocks.Set(2, "cd", 2);
    // Red has no name, so adding it gives it the scene's numbered default color name, which the
    // reader expects at colors[0]; the second color keeps its own name.
    scene.AddColor(&red);
    ZVMaterial named;
    named.SetName(u"緑");
    scene.AddColor(&named);
    ZVTexture texture;
    const std::u16string path = dir.U16("t.bmp");
    texture.SetFileName(path.c_str());
    scene.AddTexture(&texture);
    // The same texture object is added as a texture and as a background, so each list gets one
    // entry.
    scene.AddBackground(&texture);
    ZVSensorUnit sensor;
    sensor.SetPosition(1, 2, 3);
    sensor.m_sensorValue = -4;
    scene.AddSensor(&sensor);
    // Only list 2 of the grdw lists gets a value; the reader must still return the list at index 2
    // as {1.5}.
    scene.m_grdwLists[2] = {1.5f};
    scene.m_gintValue = 2.0f;
    scene.m_thckValues[0] = 1.0f;
    scene.m_thckValues[2] = 3.0f;
    // Setting the envm value makes the reader see envm[0] == 1 and envm[1] == 7, where an
    // untouched scene writes 0 and -1 (see FileTail in SceneTest).
    scene.m_envmValue = 7;

    ZVFrame root;
    root.SetName(u"root");
    root.m_pmid[0] = -1;
    ZVMesh textured = MakeTriangle(0, 0);
    for (int i = 0; i < 3; ++i) {
        // Texture coordinates u = 0, 0.25 and 0.5 with v = -0.5 for each; there is one per vertex,
        // as needed for the mesh to be written textured (see ShapeTest).
        textured.AddTexCoord(0.25f * static_cast<float>(i), -0.5f);
    }
    textured.SetTextureIndex(0);
    // The alpha mark is read back inside textureParams, and SetFlagC(1) is read back as the
    // character 'C'.
    textured.SetAlphaMark('A');
    textured.SetFlagC(1);
    root.AddShapeCopy(&textured);
    ZVFrame child;
    child.SetName(u"子");
    child.SetPosition(1, 2, 3);
    ZVMesh plain = MakeTriangle(5, 1);
    child.AddShapeCopy(&plain);
    ZVActionUnit action;
    action.AddParam(ZVActionParam());
    // The reader test expects this text at texts[3] of the child's action.
    action.SetText(13, u"last");
    child.SetAction(&action);
    child.AddSprmFirst(3);
    // m_show = 0 is read back as child.hidden being true.
    child.m_show = 0;
    root.AddChildCopy(&child);
    // The root becomes parts[0]; the unnamed extra part added next becomes parts[1] and gets the
    // default part name.
    scene.SetRootPart(&root);
    ZVFrame extra;
    scene.AddPart(&extra);

    MemoryStream stream;
    scene.Write(stream);
    return stream.Bytes();
}

// Decodes the written bytes with the test reader and checks one or more fields from each section,
// part, mesh and face set up by WriteRichScene.
TEST(RoundTrip, ReaderGetsBackWhatTheSceneHolds)
{
    test_support::ScratchFolder dir;
    const Bytes bytes = WriteRichScene(dir);
    zvs::File file;
    std::string error;
    ASSERT_TRUE(zvs::ReadZvs(bytes, file, &error)) << error;

    // Format number 10 and unit 2 are what an unconfigured scene writes first, as FileHead in
    // SceneTest spells out.
    EXPECT_EQ(file.formatNumber, 10);
    EXPECT_EQ(file.unit, 2);
    ASSERT_EQ(file.colors.size(), 2u);
    EXPECT_EQ(file.colors[0].name, u"新規色1");
    EXPECT_EQ(file.colors[0].values[0], 255);
    ASSERT_EQ(file.colors[0].blocks.size(), 1u);
    EXPECT_EQ(file.colors[0].blocks[0].key, 2);
    EXPECT_EQ(file.colors[1].name, u"緑");
    ASSERT_EQ(file.textures.size(), 1u);
    EXPECT_EQ(file.textures[0], dir.U16("t.bmp"));
    ASSERT_EQ(file.backgrounds.size(), 1u);
    ASSERT_EQ(file.sensors.size(), 1u);
    EXPECT_EQ(file.sensors[0].name, u"新規センサー1");
    EXPECT_EQ(file.sensors[0].value, -4);
    ASSERT_TRUE(file.grdw.has_value());
    EXPECT_EQ((*file.grdw)[2], std::vector<float>{1.5f});
    EXPECT_EQ(file.gint, 2.0f);
    ASSERT_TRUE(file.thck.has_value());
    EXPECT_EQ(file.envm[0], 1);
    EXPECT_EQ(file.envm[1], 7);

    ASSERT_EQ(file.parts.size(), 2u);
    const zvs::Part& root = file.parts[0];
    EXPECT_EQ(root.name, u"root");
    EXPECT_EQ(root.pmid[0], -1);
    ASSERT_EQ(root.shapes.size(), 1u);
    const zvs::Mesh& textured = root.shapes[0];
    EXPECT_EQ(textured.textureIndex, 0);
    ASSERT_TRUE(textured.textureParams.has_value());
    EXPECT_EQ(textured.textureParams->alphaMark, 'A');
    ASSERT_EQ(textured.texCoords.size(), 3u);
    EXPECT_EQ(textured.texCoords[1].u, 0.25f);
    EXPECT_EQ(textured.flagC, 'C');
    ASSERT_EQ(textured.faces.size(), 1u);
    EXPECT_EQ(textured.faces[0].normalIndices.size(), 3u);
    EXPECT_EQ(textured.faces[0].edgeMask, 2);

    ASSERT_EQ(root.children.size(), 1u);
    const zvs::Part& child = root.children[0];
    EXPECT_EQ(child.name, u"子");
    EXPECT_TRUE(child.hidden);
    EXPECT_EQ(child.position.z, 3.0f);
    ASSERT_TRUE(child.action.has_value());
    EXPECT_EQ(child.action->texts[3], u"last");
    ASSERT_TRUE(child.sprm.has_value());
    EXPECT_EQ((*child.sprm)[0], std::vector<std::uint16_t>{3});
    EXPECT_EQ(child.shapes[0].colorIndex, 1);
    // The plain mesh never had a texture index or alpha mark set, so no texture parameter block is
    // expected on it.
    EXPECT_FALSE(child.shapes[0].textureParams.has_value());
    EXPECT_EQ(file.parts[1].name, u"新規パーツ");
    // Counts include nested parts: root, its child and the extra part give 3; each of the two
    // meshes holds one triangle.
    EXPECT_EQ(zvs::CountParts(file), 3u);
    EXPECT_EQ(zvs::CountMeshes(file), 2u);
    EXPECT_EQ(zvs::CountTriangles(file), 2u);
}

// Every proper prefix of a valid file, from zero bytes up to one byte short, must be refused, and
// each refusal must leave a message.
TEST(RoundTrip, EveryTruncationIsRefused)
{
    test_support::ScratchFolder dir;
    const Bytes bytes = WriteRichScene(dir);
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        zvs::File file;
        std::string error;
        // Streaming n labels a failure with the prefix length that was wrongly accepted.
        EXPECT_FALSE(zvs::ReadZvs(std::span(bytes.data(), n), file, &error)) << n;
        EXPECT_FALSE(error.empty());
    }
}

TEST(RoundTrip, ExtraByteAndDamagedTagsAreRefused)
{
    test_support::ScratchFolder dir;
    Bytes bytes = WriteRichScene(dir);
    zvs::File file;
    Bytes longer = bytes;
    longer.push_back(0);
    // One zero byte after the end of a valid file must be refused, so the reader has to consume
    // the input exactly.
    EXPECT_FALSE(zvs::ReadZvs(longer, file));
    Bytes badHeader = bytes;
    // Bytes 0 to 3 hold the 32-bit format number, so byte 4 is the first letter of the first tag.
    badHeader[4] = 'X';  // "SHAP"
    EXPECT_FALSE(zvs::ReadZvs(badHeader, file));
    // Huge counts must fail on the size check, not allocate.
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        // Each adjacent pair of bytes at every offset is set to 0xFF 0xFF, which turns any 16-bit
        // count there into 65535; the result is not checked, so each case passes by returning.
        Bytes damaged = bytes;
        damaged[i] = 0xFF;
        damaged[i + 1] = 0xFF;
        zvs::ReadZvs(damaged, file);
    }
}

} // namespace
