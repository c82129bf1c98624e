// A mesh keeps all its geometry in one block that is laid out again as it
// grows: whatever the order of adds, reserves, clears, copies and moves, it
// must read back and write exactly like plain arrays.
#include "ScriptTestSupport.h"

#include "script/Script.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace script_test;

namespace {

// Checks that ZVMesh, which keeps vertices, normals, texture coordinates and faces in one block
// that is laid out again as it grows, behaves exactly like separate plain arrays. Read copies
// every element out through the public getters into a Geometry of vectors, so meshes compare with
// ==, while WriteToBytes compares what they write. The tests cover growth past an exact Reserve,
// meshes with only faces or only vertices, and faces with more indices than a record's 16-bit
// count. They also cover copy and move semantics, and seeded random sequences of every operation
// checked step by step against a Geometry kept alongside.
struct StoredFace {
    std::vector<std::uint16_t> vertices;
    std::vector<std::uint16_t> normals;
    std::uint8_t mask = 0;
    bool operator==(const StoredFace&) const = default;
};

// Plain-array model of a mesh. Texture coordinates use ZVCoord, and the expected values leave z at
// 0.
struct Geometry {
    std::vector<ZVCoord> vertices;
    std::vector<ZVCoord> normals;
    std::vector<ZVCoord> texCoords;
    std::vector<StoredFace> faces;
    bool operator==(const Geometry&) const = default;
};

// Goes only through counts and getters, so it sees what callers see however the block is laid out.
Geometry Read(const ZVMesh& mesh)
{
    Geometry g;
    for (std::size_t i = 0; i < mesh.GetVertexCount(); ++i) {
        g.vertices.push_back(mesh.GetVertex(i));
    }
    for (std::size_t i = 0; i < mesh.GetNormalCount(); ++i) {
        g.normals.push_back(mesh.GetNormal(i));
    }
    for (std::size_t i = 0; i < mesh.GetTexCoordCount(); ++i) {
        g.texCoords.push_back(mesh.GetTexCoord(i));
    }
    for (std::size_t i = 0; i < mesh.GetFaceCount(); ++i) {
        const auto face = mesh.GetFace(i);
        // The face's index lists are copied into vectors so that the defaulted == of StoredFace
        // can compare them.
        g.faces.push_back({{face.vertexIndices.begin(), face.vertexIndices.end()},
                           {face.normalIndices.begin(), face.normalIndices.end()},
                           face.edgeMask});
    }
    return g;
}

// Vertex and normal lists are added independently, so their lengths may differ; an empty normals
// list gives a face without normal indices.
ZVFace MakeFace(const std::vector<std::uint16_t>& vertices, const std::vector<std::uint16_t>& normals,
                std::uint8_t mask)
{
    ZVFace face;
    for (std::uint16_t v : vertices) {
        face.AddVertexIndex(v);
    }
    for (std::uint16_t n : normals) {
        face.AddNormalIndex(n);
    }
    face.SetEdgeMask(mask);
    return face;
}

// Four textured vertices and two triangles; with `reserve`, room for exactly
// that plus one more face without indices.
void BuildQuad(ZVMesh& mesh, bool reserve)
{
    if (reserve) {
        // By the comment above, this leaves room for the four textured vertices and one face
        // beyond the two triangles. The triangles use twelve indices, three vertex and three
        // normal each, so no index room is left over.
        mesh.Reserve(4, true, 3, 12);
    }
    for (int i = 0; i < 4; ++i) {
        mesh.AddVertex(static_cast<float>(i & 1), static_cast<float>(i >> 1), 0.5f);
        // Every vertex gets the normal (0,0,2). The random test below expects normals to read back
        // normalized.
        mesh.AddNormal(0, 0, 2);
        mesh.AddTexCoord(0.25f * static_cast<float>(i), 1);
    }
    mesh.AddFace(MakeFace({0, 1, 2}, {0, 1, 2}, 1));
    mesh.AddFace(MakeFace({2, 1, 3}, {2, 1, 3}, 6));
    mesh.SetTextureIndex(0);
}

// Each growth runs on a mesh built with an exact Reserve and on one built without. The first
// comparison shows Reserve alone changes no output; the later ones show that growing past the
// reserve loses or shifts nothing.
TEST(MeshStorage, GrowingPastAnExactReserveWritesAsWithoutIt)
{
    const std::vector<std::pair<const char*, std::function<void(ZVMesh&)>>> growths = {
        {"vertex and texture coordinate",
         [](ZVMesh& m) {
             m.AddVertex(7, 8, 9);
             m.AddTexCoord(0.5f, 0.5f);
         }},
        {"normal", [](ZVMesh& m) { m.AddNormal(1, 0, 0); }},
        {"texture coordinate alone (the texture is dropped)", [](ZVMesh& m) { m.AddTexCoord(3, 3); }},
        {"face indices, faces with room", [](ZVMesh& m) { m.AddFace(MakeFace({3, 0, 1}, {}, 2)); }},
        {"faces and face indices",
         [](ZVMesh& m) {
             const std::uint16_t quad[] = {0, 1, 3, 2};
             // AddFaceIndices takes a count and raw pointers. A null normal pointer adds a face
             // without normal indices, and the random test expects an edge mask of 0 for faces
             // added this way.
             m.AddFaceIndices(4, quad, quad);
             m.AddFaceIndices(4, quad, nullptr);
         }},
    };
    // In the "texture coordinate alone" case the mesh ends with more texture coordinates than
    // vertices, and by its name the texture is then dropped on both sides alike.
    for (const auto& [name, grow] : growths) {
        ZVMesh reserved;
        ZVMesh plain;
        BuildQuad(reserved, true);
        BuildQuad(plain, false);
        EXPECT_EQ(WriteToBytes(reserved), WriteToBytes(plain)) << name;
        grow(reserved);
        grow(plain);
        EXPECT_EQ(Read(reserved), Read(plain)) << name;
        EXPECT_EQ(WriteToBytes(reserved), WriteToBytes(plain)) << name;
    }
}

TEST(MeshStorage, FacesWithoutVerticesAndVerticesWithoutFaces)
{
    ZVMesh faces;
    // One face with three vertex and three normal indices and no vertices at all, reserved to fit.
    faces.Reserve(0, false, 1, 6);
    faces.AddFace(MakeFace({0, 1, 2}, {2, 1, 0}, 5));
    ZVMesh points;
    // Three vertices reserved with no room for faces or texture coordinates.
    points.Reserve(3, false, 0, 0);
    for (int i = 0; i < 3; ++i) {
        points.AddVertex(static_cast<float>(i), 0, 0);
    }
    EXPECT_EQ(Read(faces), (Geometry{{}, {}, {}, {{{0, 1, 2}, {2, 1, 0}, 5}}}));
    EXPECT_EQ(Read(points), (Geometry{{ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), ZVCoord(2, 0, 0)}, {}, {}, {}}));

    // The geometry closes each record: counts, values, then the two flags.
    const Bytes facesTail = ByteBuilder().U16(0).U16(0).U16(1).U16(3).U16(0).U16(1).U16(2).U16(2).U16(1).U16(0)
                                .U8(5).Chars("NN");
    // The three vertices as nine floats after their count, then zero normals and zero faces, then
    // the two flag characters.
    const Bytes pointsTail = ByteBuilder().U16(3).Floats({0, 0, 0, 1, 0, 0, 2, 0, 0}).U16(0).U16(0).Chars("NN");
    for (auto [mesh, tail] : {std::pair{&faces, &facesTail}, std::pair{&points, &pointsTail}}) {
        const Bytes bytes = WriteToBytes(*mesh);
        // Only the tail is compared, so the header is left to other tests. ASSERT_GE keeps the
        // iterator arithmetic below inside the buffer.
        ASSERT_GE(bytes.size(), tail->size());
        EXPECT_EQ(Bytes(bytes.end() - static_cast<std::ptrdiff_t>(tail->size()), bytes.end()), *tail);
    }
}

// A face with 65535 vertex indices is the most a 16-bit count holds. The third face's 65536 normal
// indices go past that, yet all three faces must still be stored whole.
TEST(MeshStorage, FaceCountsStayExactBeyondWhatAFaceRecordCarries)
{
    ZVMesh mesh;
    mesh.AddFace(MakeFace({0, 1, 2}, {}, 0));
    mesh.AddFace(MakeFace(std::vector<std::uint16_t>(65535, 1), {}, 3));
    // More normal indices than 16 bits: kept, and refused when written.
    mesh.AddFace(MakeFace({4}, std::vector<std::uint16_t>(65536, 2), 0));
    ASSERT_EQ(mesh.GetFaceCount(), 3u);
    EXPECT_EQ(mesh.GetFace(1).vertexIndices.size(), 65535u);
    EXPECT_TRUE(mesh.GetFace(1).normalIndices.empty());
    EXPECT_EQ(mesh.GetFace(2).vertexIndices.size(), 1u);
    EXPECT_EQ(mesh.GetFace(2).normalIndices.size(), 65536u);

    // Write must throw ZVScriptError. ChainText gives the text the error carries, which must begin
    // with the message expected for this mesh, not the out-of-range one of the next test.
    try {
        MemoryStream stream;
        mesh.Write(stream);
        ADD_FAILURE() << "nothing raised";
    } catch (const ZVScriptError&) {
        EXPECT_TRUE(ChainText().starts_with(u"ポリゴンの頂点座標の数と法線ベクトルの数が一致しない"));
    }
}

// More vertex indices than a record counts: kept whole, refused when written.
TEST(MeshStorage, AFaceTooWideForItsRecordIsKeptAndRefusedWhenWritten)
{
    ZVMesh wide;
    // 65536 vertex indices go one past what a 16-bit record count holds.
    wide.AddFace(MakeFace(std::vector<std::uint16_t>(65536, 0), {}, 0));
    ASSERT_EQ(wide.GetFaceCount(), 1u);
    EXPECT_EQ(wide.GetFace(0).vertexIndices.size(), 65536u);
    EXPECT_TRUE(wide.GetFace(0).normalIndices.empty());
    // Write must throw ZVScriptError whose chained text begins with the out-of-range message.
    try {
        MemoryStream stream;
        wide.Write(stream);
        ADD_FAILURE() << "nothing raised";
    } catch (const ZVScriptError&) {
        EXPECT_TRUE(ChainText().starts_with(u"要素数が範囲外"));
    }
}

// Returns its argument by reference, so the tests can assign a mesh to itself through it and
// exercise self-copy and self-move assignment.
ZVMesh& Same(ZVMesh& mesh)
{
    return mesh;
}

TEST(MeshStorage, CopiesAreDeepAndAMoveLeavesItsSourceEmptyAndReusable)
{
    ZVMesh mesh;
    BuildQuad(mesh, true);
    mesh.SetName(u"q");
    const Geometry quad = Read(mesh);

    ZVMesh copy(mesh);
    ZVMesh assigned;
    assigned.AddVertex(9, 9, 9);
    assigned = mesh;
    // The copy and the assigned mesh are changed and cleared afterwards. Mesh must read back
    // unchanged, so neither may share storage with it.
    copy.AddFace(MakeFace({1, 2, 3}, {}, 0));
    copy.AddVertex(1, 1, 1);
    assigned.Clear();
    EXPECT_EQ(Read(mesh), quad);

    // Self-copy and self-move assignment must leave the geometry as it was.
    mesh = Same(mesh);
    mesh = std::move(Same(mesh));
    EXPECT_EQ(Read(mesh), quad);

    // Moving carries the name and geometry. The source must read back empty and still accept new
    // vertices from index 0.
    ZVMesh moved(std::move(mesh));
    EXPECT_EQ(Read(moved), quad);
    EXPECT_EQ(moved.Name().View(), u"q");
    EXPECT_EQ(Read(mesh), Geometry{});
    EXPECT_EQ(mesh.AddVertex(1, 2, 3), 0u);
    EXPECT_EQ(Read(mesh).vertices, std::vector<ZVCoord>{ZVCoord(1, 2, 3)});

    // Move assignment over a mesh that holds data replaces it, and the moved-from mesh takes a
    // face again.
    copy = std::move(moved);
    EXPECT_EQ(Read(copy), quad);
    EXPECT_EQ(Read(moved), Geometry{});
    moved.AddFace(MakeFace({0}, {0}, 1));
    EXPECT_EQ(Read(moved).faces.size(), 1u);
}

// Random mixtures of every operation against plain arrays.
TEST(MeshStorage, AnyMixtureOfOperationsReadsBackLikePlainArrays)
{
    // 100 fixed seeds make each run repeat exactly. Each seed takes 80 steps drawn from 20 slots:
    // 4 vertex, 3 normal, 3 texture coordinate, 3 face, 2 AddFaceIndices, 2 reserve, 1 clear, 1
    // copy-and-move, 1 copy with self-assignment.
    for (unsigned seed = 0; seed < 100; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const auto below = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
        // Values are multiples of 1/8 from -60 to 64.875, exact in float, so == comparisons hold.
        const auto value = [&below] { return static_cast<float>(below(1000)) / 8.0f - 60.0f; };
        const auto indices = [&below](unsigned count) {
            std::vector<std::uint16_t> list;
            for (unsigned i = 0; i < count; ++i) {
                // Indices span the full 16-bit range and are never checked against the vertex
                // count. The mesh must store them as given.
                list.push_back(static_cast<std::uint16_t>(below(65536)));
            }
            return list;
        };
        ZVMesh mesh;
        Geometry expected;
        for (int step = 0; step < 80; ++step) {
            switch (below(20)) {
            case 0:
            case 1:
            case 2:
            case 3: {
                const ZVCoord v(value(), value(), value());
                EXPECT_EQ(mesh.AddVertex(v.x, v.y, v.z), expected.vertices.size());
                expected.vertices.push_back(v);
                break;
            }
            case 4:
            case 5:
            case 6: {
                ZVCoord n(value(), value(), value());
                EXPECT_EQ(mesh.AddNormal(n.x, n.y, n.z), expected.normals.size());
                // The model normalizes because the mesh is expected to read normals back
                // normalized.
                n.Normalize();
                expected.normals.push_back(n);
                break;
            }
            case 7:
            case 8:
            case 9: {
                const ZVCoord t(value(), value(), 0);
                EXPECT_EQ(mesh.AddTexCoord(t.x, t.y), expected.texCoords.size());
                expected.texCoords.push_back(t);
                break;
            }
            case 10:
            case 11:
            case 12: {
                const std::vector<std::uint16_t> v = indices(below(6));
                // Two times in three the normal list has as many entries as the vertex list.
                // Otherwise its length is random and may differ, and storage must keep it as
                // given.
                const std::vector<std::uint16_t> n = indices(below(3) == 0 ? below(6) : v.size());
                const auto mask = static_cast<std::uint8_t>(below(256));
                mesh.AddFace(MakeFace(v, n, mask));
                expected.faces.push_back({v, n, mask});
                break;
            }
            case 13:
            case 14: {
                const std::vector<std::uint16_t> v = indices(below(6));
                const std::vector<std::uint16_t> n = indices(static_cast<unsigned>(v.size()));
                const bool withNormals = below(2) == 0;
                // With a null normal pointer the model expects no normal indices, and faces added
                // this way always carry edge mask 0.
                mesh.AddFaceIndices(static_cast<std::uint16_t>(v.size()), v.data(), withNormals ? n.data() : nullptr);
                expected.faces.push_back({v, withNormals ? n : std::vector<std::uint16_t>{}, 0});
                break;
            }
            case 15:
            case 16:
                // Reserve must never change what reads back. Its sizes go up to 11, 5 and 29, and
                // may be below what the mesh already holds.
                mesh.Reserve(below(12), below(2) == 0, below(6), below(30));
                break;
            case 17:
                mesh.Clear();
                expected = Geometry{};
                break;
            case 18: {
                ZVMesh other;
                // Copies into other and moves back; the moved-from other must then read empty.
                other = mesh;
                mesh = std::move(other);
                EXPECT_EQ(Read(other), Geometry{});
                break;
            }
            default: {
                // Copy-constructs, self-assigns, then move-constructs a temporary and move-assigns
                // it back.
                ZVMesh other(mesh);
                mesh = Same(mesh);
                mesh = ZVMesh(std::move(other));
                break;
            }
            }
            // ASSERT ends this seed at the first mismatch, since later steps would only repeat it.
            ASSERT_EQ(Read(mesh), expected) << "step " << step;
        }
    }
}

} // namespace
