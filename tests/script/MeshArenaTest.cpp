// Meshes held in bulk must write exactly as the same meshes built one by one
// as mesh objects, and keep their order and geometry through the moves a
// part makes (ranges appended, arenas cut, invalid meshes dropped).
#include "ScriptTestSupport.h"

#include "script/MeshArena.h"
#include "script/Script.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace script_test;

namespace {

// Builds the same meshes two ways from one list of plans and compares the bytes each part writes.
// One way makes a separate ZVMesh per plan and adds it to a ZVFrame; the other writes them in bulk
// into a script::MeshArena and adds that with AddMeshes. Value gives every coordinate a number
// unique to its mesh number, vertex and component, so a mesh that lands in the wrong slot changes
// the bytes. The later tests move ranges of meshes between arenas and parts with TakeMeshes,
// Append and Clone, and check that order and geometry survive. Arena takes a first mesh number so
// that a slice of plans is rebuilt with the numbers it had in the whole list.
struct Triangle {
    std::uint16_t corners[3];
    std::uint8_t mask;
};

// Everything needed to build one mesh both ways. Vertices defaults to 3 and texCoords to 0, and
// each vertex gets one normal with the same index.
struct MeshPlan {
    script::MeshArena::Look look;
    std::size_t vertices = 3;
    std::size_t texCoords = 0;
    std::vector<Triangle> triangles;
};

// Yields mesh*100 + i + 0.25*k, so mesh 2, vertex 1, component 3 gives 201.75. The values stay
// distinct while a mesh has fewer than 100 vertices.
float Value(std::size_t mesh, std::size_t i, int k)
{
    return static_cast<float>(mesh * 100 + i) + 0.25f * static_cast<float>(k);
}

// Builds plan as a standalone ZVMesh numbered n, with the same calls in the same order as AddTo,
// so the two paths differ only in storage. Each face uses its corner indices for both vertices and
// normals, which matches one normal per vertex.
std::unique_ptr<ZVMesh> AsObject(const MeshPlan& plan, std::size_t n)
{
    auto mesh = std::make_unique<ZVMesh>();
    mesh->SetColorIndex(plan.look.colorIndex);
    mesh->SetTextureIndex(plan.look.textureIndex);
    mesh->SetModeMark(plan.look.modeMark);
    mesh->SetAlphaMark(plan.look.alphaMark);
    // The look stores flags as characters; only 'C' and 'S' turn them on, so 'N' or any other mark
    // leaves them off.
    mesh->SetFlagC(plan.look.flagC == 'C');
    mesh->SetFlagS(plan.look.flagS == 'S');
    for (std::size_t i = 0; i < plan.vertices; ++i) {
        mesh->AddVertex(Value(n, i, 0), Value(n, i, 1), Value(n, i, 2));
        mesh->AddNormal(Value(n, i, 2), -Value(n, i, 0), 3.0f);
    }
    for (std::size_t i = 0; i < plan.texCoords; ++i) {
        mesh->AddTexCoord(Value(n, i, 1), -Value(n, i, 3));
    }
    for (const Triangle& t : plan.triangles) {
        ZVFace face;
        for (std::uint16_t c : t.corners) {
            face.AddVertexIndex(c);
            face.AddNormalIndex(c);
        }
        face.SetEdgeMask(t.mask);
        mesh->AddFace(face);
    }
    return mesh;
}

// Appends plan to arena as mesh n. AddVertex and AddNormal must return indices counted from the
// start of the current mesh, not of the arena; the expectations check this for every mesh after
// the first.
void AddTo(script::MeshArena& arena, const MeshPlan& plan, std::size_t n)
{
    arena.AddMesh(plan.look);
    for (std::size_t i = 0; i < plan.vertices; ++i) {
        EXPECT_EQ(arena.AddVertex(Value(n, i, 0), Value(n, i, 1), Value(n, i, 2)), i);
        EXPECT_EQ(arena.AddNormal(Value(n, i, 2), -Value(n, i, 0), 3.0f), i);
    }
    for (std::size_t i = 0; i < plan.texCoords; ++i) {
        arena.AddTexCoord(Value(n, i, 1), -Value(n, i, 3));
    }
    for (const Triangle& t : plan.triangles) {
        // AddTriangle takes each corner once, and the arena must write it for both the vertex and
        // the normal index, as AsObject does.
        arena.AddTriangle(t.corners, t.mask);
    }
}

// When a slice is built, firstNumber must be the slice's position in the full list so that Value
// gives the same coordinates as in ObjectsPart.
script::MeshArena Arena(const std::vector<MeshPlan>& plans, std::size_t firstNumber = 0)
{
    script::MeshArena arena;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        AddTo(arena, plans[i], firstNumber + i);
    }
    return arena;
}

// The reference bytes: one ZVMesh per plan, numbered from 0, released from its unique_ptr and
// passed to AddShape.
Bytes ObjectsPart(const std::vector<MeshPlan>& plans)
{
    ZVFrame part;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        part.AddShape(AsObject(plans[i], i).release());
    }
    return WriteToBytes(part);
}

// Textured sets texture index 2; Coloured leaves the texture index at the Look default. Every
// other field keeps its default in both.
script::MeshArena::Look Textured(char alpha, char flagC)
{
    script::MeshArena::Look look;
    look.textureIndex = 2;
    look.alphaMark = alpha;
    look.flagC = flagC;
    return look;
}

script::MeshArena::Look Coloured(std::int16_t colour, char flagC)
{
    script::MeshArena::Look look;
    look.colorIndex = colour;
    look.flagC = flagC;
    return look;
}

// Two triangles sharing the edge from 0 to 2 and covering vertices 0 to 3, so a plan using the
// whole quad needs four vertices.
const std::vector<Triangle> kQuad = {{{0, 1, 2}, 0x2}, {{0, 2, 3}, 0x4}};

} // namespace

TEST(MeshArena, WritesAsMeshObjectsBuiltOneByOne)
{
    struct Case {
        const char* what;
        std::vector<MeshPlan> meshes;
    };
    // The case names state the expected results. A textured plan with fewer texture coordinates
    // than vertices writes as untextured. Plans with two, one or zero vertices and no faces count
    // as invalid and are dropped. Both sides must agree on all of these.
    const std::vector<Case> cases = {
        {"coloured quads, one double-sided", {{Coloured(5, 'N'), 4, 0, kQuad}, {Coloured(7, 'C'), 4, 0, kQuad}}},
        {"textured with and without alpha", {{Textured('A', 'N'), 4, 4, kQuad}, {Textured('N', 'C'), 3, 3, {kQuad[0]}}}},
        {"texture coordinates short: written untextured", {{Textured('A', 'N'), 4, 3, kQuad}}},
        {"vertices without faces", {{Coloured(1, 'N'), 5, 0, {}}}},
        {"invalid meshes in the middle and at the end are dropped",
         {{Coloured(1, 'N'), 4, 0, kQuad}, {Coloured(2, 'N'), 2, 0, {}}, {Coloured(3, 'N'), 3, 0, {kQuad[0]}},
          {Coloured(4, 'N'), 0, 0, {}}}},
        {"only invalid meshes", {{Coloured(4, 'N'), 0, 0, {}}, {Coloured(4, 'N'), 1, 0, {}}}},
        {"flag S kept", {{script::MeshArena::Look{-1, -1, 'M', 'N', 'N', 'S'}, 3, 0, {kQuad[0]}}}},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE names the case in any failure, since all cases share one loop.
        SCOPED_TRACE(c.what);
        ZVFrame part;
        part.AddMeshes(Arena(c.meshes));
        EXPECT_EQ(WriteToBytes(part), ObjectsPart(c.meshes));
        // The texture check is for good: a second write gives the same bytes.
        EXPECT_EQ(WriteToBytes(part), ObjectsPart(c.meshes));
    }
}

TEST(MeshArena, RangesMovedBetweenArenasAndPartsKeepOrderAndGeometry)
{
    std::vector<MeshPlan> plans;
    // Seven plans alternate coloured and textured, with 3 to 9 vertices. Plans 0, 3 and 6 have no
    // faces because i % 3 is 0 for them.
    for (std::size_t i = 0; i < 7; ++i) {
        plans.push_back({i % 2 ? Textured('A', 'C') : Coloured(static_cast<std::int16_t>(i), 'N'), 3 + i,
                         i % 2 ? 3 + i : 0, i % 3 ? kQuad : std::vector<Triangle>{}});
    }
    // Three arenas in one part (as one per mesh group), cut inside the second.
    ZVFrame part;
    // The three slices hold meshes 0–1, 2–4 and 5–6. Each passes its first number, so coordinates
    // match the full list.
    part.AddMeshes(Arena({plans.begin(), plans.begin() + 2}, 0));
    part.AddMeshes(Arena({plans.begin() + 2, plans.begin() + 5}, 2));
    part.AddMeshes(Arena({plans.begin() + 5, plans.end()}, 5));
    // GetMeshCount counts across every arena in the part.
    ASSERT_EQ(part.GetMeshCount(), 7u);
    const Bytes whole = WriteToBytes(part);
    EXPECT_EQ(whole, ObjectsPart(plans));

    // Keeps the first three meshes and returns the rest: the tail of the second arena (meshes 3–4)
    // and the whole third (5–6), four in all. The part is left with the first arena and the cut
    // second one.
    const script::MeshArena taken = part.TakeMeshes(3);
    EXPECT_EQ(part.GetMeshCount(), 3u);
    EXPECT_EQ(part.GetMeshArenas().size(), 2u);
    ASSERT_EQ(taken.MeshCount(), 4u);

    // The kept meshes must write exactly like a fresh arena of plans 0–2.
    ZVFrame front;
    front.AddMeshes(Arena({plans.begin(), plans.begin() + 3}));
    EXPECT_EQ(WriteToBytes(part), WriteToBytes(front));

    // A range from the middle of the taken meshes.
    script::MeshArena middle;
    // Taken holds meshes 3–6, so starting at index 1 with count 2 gives meshes 4 and 5. The
    // expected arena is rebuilt with first number 4 to match.
    middle.Append(taken, 1, 2);
    ZVFrame back;
    back.AddMeshes(std::move(middle));
    ZVFrame expected;
    expected.AddMeshes(Arena({plans.begin() + 4, plans.begin() + 6}, 4));
    EXPECT_EQ(WriteToBytes(back), WriteToBytes(expected));

    // A copy of the part writes the same.
    const std::unique_ptr<ZVFrame> copy(part.Clone());
    // Clone must carry the arena-held meshes as well.
    EXPECT_EQ(WriteToBytes(*copy), WriteToBytes(front));
    // With exactly three meshes left, taking from index 3 returns an empty arena. Taking from 0
    // then moves all three out and leaves no arenas.
    EXPECT_TRUE(part.TakeMeshes(3).Empty());
    EXPECT_TRUE(part.TakeMeshes(0).MeshCount() == 3 && part.GetMeshArenas().empty());
}

// The arena holds plan 1 and the object holds plan 0, added after it. The bytes must still match
// ObjectsPart's order 0 then 1, so shape objects are written ahead of the arena meshes.
TEST(MeshArena, ShapeObjectsAreWrittenBeforeTheMeshesInBulk)
{
    const std::vector<MeshPlan> plans = {{Coloured(1, 'N'), 3, 0, {kQuad[0]}}, {Coloured(2, 'C'), 4, 0, kQuad}};
    ZVFrame part;
    part.AddMeshes(Arena({plans[1]}, 1));
    part.AddShape(AsObject(plans[0], 0).release());
    EXPECT_EQ(WriteToBytes(part), ObjectsPart(plans));
}
