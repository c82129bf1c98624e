// Meshes, faces and the shape header: checks, messages and copies.
#include "ScriptTestSupport.h"

#include "script/Script.h"

#include <gtest/gtest.h>

using namespace script_test;

namespace {

// Shared helpers for the shape tests: checking the message of a raised error and filling meshes
// with vertices.
class ShapeTest : public ::testing::Test {
protected:
    // Writes the object, expecting it to raise `message`.
    static void ExpectRaise(ZVScriptObject& object, std::u16string_view message)
    {
        // ADD_FAILURE is reached only when Write returns normally; the catch compares the message
        // of the raised error.
        MemoryStream stream;
        try {
            object.Write(stream);
            ADD_FAILURE() << "nothing raised";
        } catch (const ZVScriptError& error) {
            EXPECT_EQ(std::u16string_view(error.GetMessage()), message);
        }
    }

    static void AddVertices(ZVMesh& mesh, int count)
    {
        for (int i = 0; i < count; ++i) {
            mesh.AddVertex(static_cast<float>(i), 0, 0);
        }
    }
};

// 32000 vertices write without error and 32001 raise. Inside a part, the raised message is the
// part's name and the chain grows with a second vertex-count message.
TEST_F(ShapeTest, VertexLimitIs32000)
{
    ZVMesh accepted;
    AddVertices(accepted, 32000);
    MemoryStream stream;
    EXPECT_NO_THROW(accepted.Write(stream));

    ZVMesh refused;
    AddVertices(refused, 32001);
    ExpectRaise(refused, u"多角形パッチ");
    EXPECT_EQ(ChainText(), u"頂点数が範囲外");
    // One level up, the mesh's name follows the message.
    ZVFrame part;
    part.SetName(u"P");
    part.AddShapeCopy(&refused);
    ExpectRaise(part, u"P");
    EXPECT_EQ(ChainText(), u"頂点数が範囲外-> 頂点数が範囲外-> 多角形パッチ");
}

TEST_F(ShapeTest, TexturedMeshWithoutMatchingCoordinatesGoesUntextured)
{
    ZVMesh mesh;
    AddVertices(mesh, 4);
    for (int i = 0; i < 3; ++i) {
        mesh.AddTexCoord(0, 0);
    }
    mesh.SetTextureIndex(2);
    const Bytes bytes = WriteToBytes(mesh);
    // The header size is the sum of the fields before the texture index; the two bytes at
    // headerEnd hold that index.
    const std::size_t headerEnd = 4 + 2 + 12 + 36 + 2;
    ASSERT_GT(bytes.size(), headerEnd + 4);
    // Three texture coordinates for four vertices do not match, so the mesh is written with index
    // FFFF (-1), and the write also resets the mesh's own texture index to -1.
    EXPECT_EQ(bytes[headerEnd], 0xFF);
    EXPECT_EQ(bytes[headerEnd + 1], 0xFF);
    // No parameter block, three floats per vertex.
    EXPECT_EQ(bytes[headerEnd + 2], 4);
    // Size check: texture index, vertex count, 4 vertices of 12 bytes, then three 16-bit fields.
    EXPECT_EQ(bytes.size(), headerEnd + 2 + 2 + 4 * 12 + 2 + 2 + 2);
    EXPECT_EQ(mesh.GetTextureIndex(), -1);
}

TEST_F(ShapeTest, FaceNormalCountMustMatch)
{
    ZVFace face;
    face.AddVertexIndex(0);
    face.AddVertexIndex(1);
    face.AddVertexIndex(2);
    face.AddNormalIndex(0);
    face.AddNormalIndex(1);
    // Three vertex indices against two normal indices must raise.
    ExpectRaise(face, u"ポリゴンの頂点座標の数と法線ベクトルの数が一致しない");
}

TEST_F(ShapeTest, NormalsAreStoredAtUnitLength)
{
    ZVMesh mesh;
    // Each AddNormal returns the new normal's index; the zero vector is stored unchanged.
    EXPECT_EQ(mesh.AddNormal(0, 0, 0), 0u);
    EXPECT_EQ(mesh.AddNormal(3, 0, 4), 1u);
    EXPECT_EQ(mesh.GetNormal(0), ZVCoord(0, 0, 0));
    // (3, 0, 4) has length 5, so it is stored as (0.6, 0, 0.8).
    EXPECT_FLOAT_EQ(mesh.GetNormal(1).x, 0.6f);
    EXPECT_FLOAT_EQ(mesh.GetNormal(1).z, 0.8f);
    ZVCoord tiny(1e-30f, 0, 0);
    tiny.Normalize();
    // A vector of length 1e-30 is left as it was by Normalize, like the zero vector.
    EXPECT_EQ(tiny.x, 1e-30f);
}

TEST_F(ShapeTest, AddOperationsReturnIndicesAndMeshesHoldNoWraps)
{
    ZVMesh mesh;
    EXPECT_EQ(mesh.AddVertex(0, 0, 0), 0u);
    EXPECT_EQ(mesh.AddVertex(1, 0, 0), 1u);
    EXPECT_EQ(mesh.AddTexCoord(0.5f, 0.25f), 0u);
    EXPECT_EQ(mesh.GetTexCoord(0), ZVCoord(0.5f, 0.25f, 0));
    // Two vertices are not a valid mesh; the third makes IsValid true.
    EXPECT_FALSE(mesh.IsValid());
    mesh.AddVertex(0, 1, 0);
    EXPECT_TRUE(mesh.IsValid());
    ZVPartialWrap wrap;
    wrap.Set(1, u"w");
    mesh.AddPartialWrap(wrap);
    // A partial wrap added to a mesh is not kept.
    EXPECT_TRUE(mesh.GetPartialWraps().empty());
}

TEST_F(ShapeTest, AddFaceIndicesBuildsFacesAndIgnoresMissingVertices)
{
    ZVMesh mesh;
    const std::uint16_t vertices[] = {0, 1, 2};
    const std::uint16_t normals[] = {3, 4, 5};
    // Null normal indices still add a face with no normals, while null vertex indices add nothing,
    // so three calls give two faces.
    mesh.AddFaceIndices(3, vertices, normals);
    mesh.AddFaceIndices(3, vertices, nullptr);
    mesh.AddFaceIndices(3, nullptr, normals);
    ASSERT_EQ(mesh.GetFaceCount(), 2u);
    const auto stored = mesh.GetFace(0).normalIndices;
    EXPECT_EQ(std::vector<std::uint16_t>(stored.begin(), stored.end()), (std::vector<std::uint16_t>{3, 4, 5}));
    EXPECT_TRUE(mesh.GetFace(1).normalIndices.empty());
}

// A kind of 1 to 4 characters is accepted; the empty string and a five-character kind raise.
TEST_F(ShapeTest, KindMustBeOneToFourCharacters)
{
    struct Kinded : ZVPrimitiveShape {
        Kinded* Clone() const override { return new Kinded(*this); }
    };
    for (const char* kind : {"", "ABCDE"}) {
        Kinded shape;
        shape.SetKind(kind);
        ExpectRaise(shape, u"タグが不正");
    }
    Kinded fine;
    fine.SetKind("ABCD");
    // The kind is written as the first bytes of the record, so byte 3 is its fourth letter.
    EXPECT_EQ(WriteToBytes(fine)[3], 'D');
}

TEST_F(ShapeTest, PartialWrapNeedsAFileName)
{
    ZVPartialWrap wrap;
    // A partial wrap with no file name raises when written.
    ExpectRaise(wrap, u"テクスチャファイル名が未設定");
}

TEST_F(ShapeTest, MeshCopiesAreDeepAndClearKeepsTheRest)
{
    ZVMesh mesh;
    mesh.SetName(u"m");
    AddVertices(mesh, 3);
    mesh.AddNormal(0, 0, 1);
    ZVFace face;
    face.AddIndex(0);
    mesh.AddFace(face);
    mesh.SetColorIndex(3);
    mesh.SetFlagC(1);
    mesh.m_shapeBlocks.Set(1, "a", 1);
    // The clone is written to bytes before the original changes, so later writes show whether they
    // share any data.
    std::unique_ptr<ZVMesh> copy(mesh.Clone());
    const Bytes before = WriteToBytes(*copy);
    EXPECT_EQ(WriteToBytes(mesh), before);

    // Clear empties vertices and faces but keeps the name, color index and flag, and changing the
    // original's blocks afterwards leaves the copy's bytes as they were.
    mesh.Clear();
    mesh.m_shapeBlocks.Set(1, "b", 1);
    EXPECT_EQ(WriteToBytes(*copy), before);
    EXPECT_EQ(mesh.GetVertexCount(), 0u);
    EXPECT_EQ(mesh.GetFaceCount(), 0u);
    EXPECT_EQ(mesh.Name().View(), u"m");
    EXPECT_EQ(mesh.GetColorIndex(), 3);
    EXPECT_EQ(mesh.GetFlagC(), 'C');
    // SetFlagC(0) gives 'N', where 1 gave 'C'.
    mesh.SetFlagC(0);
    EXPECT_EQ(mesh.GetFlagC(), 'N');
}

} // namespace
