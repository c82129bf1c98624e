// Faces of a level as meshes: materials to indices, triangulation, vertices
// in metres, normals, texture coordinates and hidden-edge masks, collected in
// mesh groups and handed to the level's part.
#include "convert/FaceMeshData.h"
#include "convert/K2XConverterEx.h"
#include "convert/ResultCodes.h"
#include "script/MeshArena.h"
#include "script/ZVFrame.h"
#include "script/ZVMesh.h"
#include "sketchup/model/ModelLimits.h"

#include <cstdint>
#include <vector>

namespace k2x {

namespace {

// Material indices use -1 for none; any negative counts as absent.
bool Present(std::int32_t index)
{
    return index >= 0;
}

Vector3d ToVector(const SUPoint3D& p)
{
    return {p.x, p.y, p.z};
}

// A side without a material of its own gets texture coordinates of the
// face's default frame counted in inches; an inherited texture counts them in
// its tiles.
void ScaleToTile(FaceMeshData& data, int side, SUMaterialHandle material)
{
    // Coordinates change only when the texture's real-world width and height are both positive;
    // otherwise the side keeps the face frame's.
    SUTextureHandle texture{};
    size_t pixelWidth = 0;
    size_t pixelHeight = 0;
    double width = 0.0;
    double height = 0.0;
    if (SUMaterialGetTexture(material, &texture) == SU_OK &&
        SUTextureGetDimensions(texture, &pixelWidth, &pixelHeight, &width, &height) == SU_OK && width > 0.0 &&
        height > 0.0) {
        data.ScaleStq(side, width, height);
    }
}

// Faces a mesh record can count.
constexpr std::size_t kMaxMeshFaces = 0xFFFF;

// One triangle t of the helper into the last mesh: its corners in written
// order, each through `index` (helper vertex -> mesh index; the normal index
// is the same), and its hidden edges.
template <class Index>
void AddTriangle(script::MeshArena& meshes, const FaceMeshData& data, std::size_t t, bool keep, bool back,
                 bool flag, Index index)
{
    // Corner order: a back side reverses it and a transform that does not keep orientation
    // reverses it again, so front with keep gives 0,1,2, back with keep or front without it 2,1,0,
    // and back without keep 0,1,2 again.
    const size_t* corners = &data.indices[3 * t];
    std::uint16_t out[3];
    for (int k = 0; k < 3; ++k) {
        int j = back ? 2 - k : k;
        if (!keep) {
            j = 2 - j;
        }
        out[k] = index(corners[j]);
    }
    // The flag goes with the triangle's hidden sides into its edge mask.
    meshes.AddTriangle(out, HiddenEdgeMask(data.hidden[t], flag));
}

} // namespace

std::int32_t K2XConverterEx::ConvertFaces(const SurveyLevel& level, const Matrix4d& m, ZVScene& scene,
                                          ZVFrame& part)
{
    // A level whose faces were not read hands nothing to its part: every collected mesh is
    // dropped.
    if (!level.facesRead) {
        DiscardMeshGroups();
        return kNotLoaded;
    }
    // An empty level still hands over whatever the groups hold and empties them.
    if (level.faces.empty()) {
        FlushMeshGroups(part);
        return kOk;
    }

    // The normal transform comes from m once and serves every face of the level.
    const NormalTransform normalTransform(m);
    FaceMeshData data(normalTransform);
    std::int32_t r = kOk;
    for (const SurveyFace& entry : level.faces) {
        // Cancelling stops at the next face but still flushes what was collected, then returns the
        // cancel code.
        if (Cancelled()) {
            r = kCancelled;
            break;
        }
        const SUFaceHandle face = entry.face;
        if (face.ptr == nullptr) {
            continue;
        }
        // Unusable faces add no mesh but still reach PostFaceDone.
        if (entry.usable) {
            ++m_shownFaces;
            SideIndices sides;
            bool textured = false;
            SUMaterialHandle materials[2]{};
            bool inherited[2] = {false, false};
            for (int side = 0; side < 2; ++side) {
                // SideMaterial picks each side's material with m_paint and reports whether it was
                // inherited.
                materials[side] = Survey().SideMaterial(entry, side, m_paint, inherited[side]);
                if (materials[side].ptr != nullptr) {
                    r = MapSide(scene, materials[side], side, sides, textured);
                    // An unsupported texture only drops that side's texture; any other failure
                    // ends the level and its meshes are discarded.
                    if (r != kOk && r != kTextureUnsupported) {
                        // Meshes of a stopped level belong to no part.
                        DiscardMeshGroups();
                        return r;
                    }
                }
            }

            SUMeshHelperHandle helper{};
            if (textured) {
                SUUVHelperHandle uv{};
                // The UV helper is taken for the front side only, with the converter's texture
                // writer, and the mesh helper is built from it so its points carry texture
                // coordinates.
                SUFaceGetUVHelper(face, true, false, m_textureWriter, &uv);
                SUMeshHelperCreateWithUVHelper(face, uv, &helper);
            } else {
                SUMeshHelperCreate(face, &helper);
            }
            // Reset points the face data at this face's helper before any side reads it; inherited
            // textured sides are then rescaled to their tiles.
            data.Reset(helper);
            for (int side = 0; side < 2; ++side) {
                if (inherited[side] && Present(sides.texture[side])) {
                    ScaleToTile(data, side, materials[side]);
                }
            }
            AddFaceMesh(data, face, m, sides);
            // The helper is released once the face's meshes are built; a null helper from a failed
            // create is not released.
            if (helper.ptr != nullptr) {
                SUMeshHelperRelease(&helper);
            }
        }
        PostFaceDone();
    }
    // At the end the part takes every group's meshes, cancelled or not.
    FlushMeshGroups(part);
    return r;
}

// One side's material as the mapping ahead found it at this point: 0 (a PNG
// source only sets the side's mark), -989 (the side keeps no texture; the
// level goes on) or the code that stops the level.
std::int32_t K2XConverterEx::MapSide(ZVScene& scene, SUMaterialHandle material, int side, SideIndices& sides,
                                     bool& textured)
{
    MaterialUse use;
    // The table mapped ahead answers first; a material it lacks is mapped here.
    if (!m_materialTable.Read(material.ptr, use)) {
        use = MapUse(scene, material);
    }
    textured = use.textured;
    sides.texture[side] = use.textureIndex;
    sides.color[side] = use.colorIndex;
    const std::int32_t r = use.result;
    if (r == kTextureUnsupported) {
        // With the texture index cleared the side falls back to its colour or to the plain group.
        sides.texture[side] = -1;
        return r;
    }
    // A PNG source, or a clean back side, sets the side's mark and counts as success.
    if (r == kFromPng || (r == kOk && side == 1)) {
        sides.png[side] = true;
        return kOk;
    }
    return r;
}

void K2XConverterEx::AddFaceMesh(FaceMeshData& data, SUFaceHandle face, const Matrix4d& m, const SideIndices& s)
{
    const bool keep = PreservesOrientation(m);
    const bool front = Present(s.texture[0]) || Present(s.color[0]);
    const bool back = Present(s.texture[1]) || Present(s.color[1]);

    // At most one coloured or textured side: one mesh, textures before colours and the back's key
    // before the front's; with neither side the face goes to the plain group.
    if (!(front && back)) {
        // INT_MAX so AddMeshVertices can lower it to the first vertex this side adds.
        m_nSideFirstVertex = INT_MAX;
        if (Present(s.texture[0]) || Present(s.texture[1])) {
            const bool fromBack = Present(s.texture[1]);
            const std::int32_t key = fromBack ? s.texture[1] : s.texture[0];
            MeshGroup& group = m_singleTextured.groups[FindOrAddGroup(m_singleTextured, key)];
            script::MeshArena::Look& mesh = group.CurrentMesh();
            mesh.textureIndex = static_cast<std::int16_t>(key);
            if (s.png[0] || s.png[1]) {
                mesh.alphaMark = 'A';
            }
            mesh.modeMark = 'M';
            AddSide(data, face, m, group, fromBack ? Coordinates::Back : Coordinates::Front, false, keep, false);
        } else if (Present(s.color[0]) || Present(s.color[1])) {
            const std::int32_t key = Present(s.color[1]) ? s.color[1] : s.color[0];
            MeshGroup& group = m_singleColored.groups[FindOrAddGroup(m_singleColored, key)];
            group.CurrentMesh().colorIndex = static_cast<std::int16_t>(key);
            AddSide(data, face, m, group, Coordinates::None, false, keep, false);
        } else {
            // Made on first use and released at each flush.
            if (!m_pPlain) {
                m_pPlain = std::make_unique<MeshGroup>();
            }
            AddSide(data, face, m, *m_pPlain, Coordinates::None, false, keep, false);
        }
        return;
    }

    // Both sides present: each goes to a double-sided group, and the back side gets negated
    // normals and reversed corners.
    for (int side = 0; side < 2; ++side) {
        m_nSideFirstVertex = INT_MAX;
        const bool isBack = side == 1;
        if (Present(s.texture[side])) {
            const std::int32_t key = s.texture[side];
            MeshGroup& group = m_doubleTextured.groups[FindOrAddGroup(m_doubleTextured, key)];
            script::MeshArena::Look& mesh = group.CurrentMesh();
            mesh.textureIndex = static_cast<std::int16_t>(key);
            if (s.png[side]) {
                mesh.alphaMark = 'A';
            }
            mesh.modeMark = 'M';
            mesh.flagC = 'C';
            AddSide(data, face, m, group, isBack ? Coordinates::Back : Coordinates::Front, isBack, keep, isBack);
        } else {
            const std::int32_t key = s.color[side];
            MeshGroup& group = m_doubleColored.groups[FindOrAddGroup(m_doubleColored, key)];
            script::MeshArena::Look& mesh = group.CurrentMesh();
            mesh.colorIndex = static_cast<std::int16_t>(key);
            mesh.flagC = 'C';
            AddSide(data, face, m, group, Coordinates::None, isBack, keep, isBack);
        }
    }
}

void K2XConverterEx::AddSide(FaceMeshData& data, SUFaceHandle face, const Matrix4d& m, MeshGroup& group,
                             Coordinates choice, bool negate, bool keep, bool back)
{
    data.LoadVertices();
    // Example with triangles: a current mesh of 60,000 triangles and a side of 8,000 exceeds
    // 65,535, so a new mesh is started and the side, vertices permitting, fits there; a side of
    // 70,000 triangles never fits and is split.
    if (!Fits(group, data)) {
        // What an earlier side left in the current mesh stays there.
        if (group.CurrentVertexCount() > 0 || group.CurrentTriangleCount() > 0) {
            group.ContinueMesh();
        }
        if (!Fits(group, data)) {
            AddSplitSide(data, face, m, group, choice, negate, keep, back);
            return;
        }
    }
    AddMeshVertices(data, group, m, choice, negate);
    AddMeshTriangles(data, face, group, keep, back);
}

bool K2XConverterEx::Fits(MeshGroup& group, const FaceMeshData& data)
{
    // Both counts must stay within a mesh record: vertices at most ZVMesh::kMaxVertices, triangles
    // at most 0xFFFF.
    return group.CurrentVertexCount() + data.nVertices <= ZVMesh::kMaxVertices &&
           group.CurrentTriangleCount() + data.nTriangles <= kMaxMeshFaces;
}

// A side too big for one mesh record: its triangles fill meshes one after the
// other, each with only the vertices its triangles use.
void K2XConverterEx::AddSplitSide(FaceMeshData& data, SUFaceHandle face, const Matrix4d& m, MeshGroup& group,
                                  Coordinates choice, bool negate, bool keep, bool back)
{
    if (data.nTriangles == 0 || data.nVertices == 0 || !data.LoadIndices()) {
        return;
    }
    LoadEdges(data, face);
    const std::vector<SUSTQ>* stq = StqOf(data, choice);
    // True when exactly one of keep and back is set; it goes to the hidden-edge mask.
    const bool flag = (!keep) != (!back);
    constexpr std::int32_t kUnplaced = -1;
    // Helper vertex -> index in the mesh being filled.
    std::vector<std::int32_t> placed(data.nVertices, kUnplaced);
    std::vector<std::size_t> used;
    group.CurrentMesh();
    for (std::size_t t = 0; t < data.nTriangles; ++t) {
        const size_t* corners = &data.indices[3 * t];
        std::size_t added = 0;
        for (int k = 0; k < 3; ++k) {
            // Corners not yet in the current mesh are counted before any is added, so the whole
            // triangle lands in one mesh.
            added += placed[corners[k]] == kUnplaced ? 1 : 0;
        }
        if (group.CurrentVertexCount() + added > ZVMesh::kMaxVertices ||
            group.CurrentTriangleCount() + 1 > kMaxMeshFaces) {
            group.ContinueMesh();
            // Only the entries used by the finished mesh are reset, rather than the whole vector.
            for (const std::size_t i : used) {
                placed[i] = kUnplaced;
            }
            used.clear();
        }
        for (int k = 0; k < 3; ++k) {
            const std::size_t i = corners[k];
            if (placed[i] == kUnplaced) {
                // The index the vertex got in the current mesh, used by every later triangle of
                // this mesh that shares it.
                placed[i] = static_cast<std::int32_t>(AddVertexOf(data, group.m_meshes, m, stq, negate, i));
                used.push_back(i);
            }
        }
        AddTriangle(group.m_meshes, data, t, keep, back, flag,
                    [&](std::size_t i) { return static_cast<std::uint16_t>(placed[i]); });
        ++group.m_nTriangles;
    }
    group.StartNewMesh();
}

const std::vector<SUSTQ>* K2XConverterEx::StqOf(FaceMeshData& data, Coordinates choice)
{
    if (choice == Coordinates::None) {
        return nullptr;
    }
    // Front reads side 0's coordinates, Back side 1's.
    return &data.Stq(choice == Coordinates::Back ? 1 : 0);
}

std::uint32_t K2XConverterEx::AddVertexOf(const FaceMeshData& data, script::MeshArena& mesh, const Matrix4d& m,
                                          const std::vector<SUSTQ>* stq, bool negate, std::size_t i)
{
    const SUPoint3D& p = data.points[i];
    // Points are scaled from inches to metres before the transform.
    const Vector3d v = TransformPoint(m, {p.x * sk::kMetresPerInch, p.y * sk::kMetresPerInch, p.z * sk::kMetresPerInch});
    const std::uint32_t index =
        mesh.AddVertex(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
    // A back side's normal is flipped before the normal transform turns it.
    const double sign = negate ? -1.0 : 1.0;
    const SUVector3D& n = data.normals[i];
    const Vector3d turned = data.normalTransform.Apply({sign * n.x, sign * n.y, sign * n.z});
    mesh.AddNormal(static_cast<float>(turned.x), static_cast<float>(turned.y), static_cast<float>(turned.z));
    if (stq != nullptr) {
        const SUSTQ& c = (*stq)[i];
        // Homogeneous coordinates are divided by q, with t negated: s = 2, t = 1, q = 2 gives (1,
        // -0.5).
        mesh.AddTexCoord(static_cast<float>(c.s / c.q), static_cast<float>(-(c.t / c.q)));
    }
    return index;
}

void K2XConverterEx::AddMeshVertices(FaceMeshData& data, MeshGroup& group, const Matrix4d& m, Coordinates choice,
                                     bool negate)
{
    data.LoadVertices();
    if (data.nVertices == 0) {
        return;
    }
    const std::vector<SUSTQ>* stq = StqOf(data, choice);
    group.CurrentMesh();
    for (std::size_t i = 0; i < data.nVertices; ++i) {
        const std::uint32_t index = AddVertexOf(data, group.m_meshes, m, stq, negate, i);
        // Keeps the smallest index this side got, which AddMeshTriangles adds to each helper
        // index: if the mesh held 120 vertices, helper vertex 3 becomes 123.
        if (static_cast<std::int64_t>(index) < m_nSideFirstVertex) {
            m_nSideFirstVertex = static_cast<std::int32_t>(index);
        }
    }
}

void K2XConverterEx::AddMeshTriangles(FaceMeshData& data, SUFaceHandle face, MeshGroup& group, bool keep,
                                      bool back)
{
    data.LoadVertices();
    // Triangles need the vertices loaded and the indices loaded successfully, else nothing is
    // added.
    if (data.nTriangles == 0 || data.nVertices == 0 || !data.LoadIndices()) {
        return;
    }
    LoadEdges(data, face);
    const bool flag = (!keep) != (!back);
    group.CurrentMesh();
    for (std::size_t t = 0; t < data.nTriangles; ++t) {
        AddTriangle(group.m_meshes, data, t, keep, back, flag, [this](std::size_t i) {
            const std::int64_t index = static_cast<std::int64_t>(i) + m_nSideFirstVertex;
            // Indices are kept to 16 bits, the width of a mesh index.
            return static_cast<std::uint16_t>(static_cast<std::uint64_t>(index) & 0xFFFFu);
        });
        ++group.m_nTriangles;
    }
    group.StartNewMesh();
}

void K2XConverterEx::LoadEdges(FaceMeshData& data, SUFaceHandle face) const
{
    if (data.edgesLoaded) {
        return;
    }
    // Once per face, shared by both sides: each vertex is looked up once,
    // then each triangle edge is a pair of numbers.
    data.edgesLoaded = true;
    GetFaceEdgeSegments(face, data.edgeHandles, data.segments);
    data.edges.Assign(data.segments);
    data.pointNumbers.resize(data.nVertices);
    for (std::size_t i = 0; i < data.nVertices; ++i) {
        // Each helper point gets the number the edge set gives its position, so triangles compare
        // numbers rather than coordinates.
        data.pointNumbers[i] = data.edges.PointNumber(ToVector(data.points[i]));
    }
    data.hidden.resize(data.nTriangles);
    for (std::size_t t = 0; t < data.nTriangles; ++t) {
        const size_t* corners = &data.indices[3 * t];
        // One hidden-side entry per triangle, from its three corners' point numbers.
        data.hidden[t] = HiddenSides(data.pointNumbers[corners[0]], data.pointNumbers[corners[1]],
                                     data.pointNumbers[corners[2]], data.edges);
    }
}

void K2XConverterEx::GetFaceEdgeSegments(SUFaceHandle face, std::vector<SUEdgeHandle>& handles,
                                         std::vector<EdgeSegment>& segments) const
{
    // Cleared first, so a face that returns early leaves no segments from an earlier face.
    segments.clear();
    size_t n = 0;
    // No edges are read when the count fails, is zero, or is above kMaxFacePoints.
    if (SUFaceGetNumEdges(face, &n) != SU_OK || n == 0 || n > sk::ModelLimits::kMaxFacePoints) {
        return;
    }
    handles.assign(n, SUEdgeHandle{});
    size_t got = 0;
    if (SUFaceGetEdges(face, n, handles.data(), &got) != SU_OK) {
        return;
    }
    // Bounded by both counts, whatever got reports.
    for (std::size_t i = 0; i < got && i < n; ++i) {
        SUVertexHandle start{};
        SUVertexHandle end{};
        SUPoint3D a{};
        SUPoint3D b{};
        // An edge whose ends cannot be read is left out of the segments.
        if (SUEdgeGetStartVertex(handles[i], &start) == SU_OK && SUEdgeGetEndVertex(handles[i], &end) == SU_OK &&
            SUVertexGetPosition(start, &a) == SU_OK && SUVertexGetPosition(end, &b) == SU_OK) {
            segments.push_back({ToVector(a), ToVector(b)});
        }
    }
}

void K2XConverterEx::FlushMeshGroups(ZVFrame& part)
{
    // The groups' meshes are not used again: the part takes each group's
    // arena over instead of copies.
    auto handOver = [&part](MeshGroup& group) {
        // The arena is moved whole into the part and a fresh one put back, so the group is empty
        // before its list is cleared.
        part.AddMeshes(std::move(group.m_meshes));
        group.m_meshes = script::MeshArena();
        group.m_nMeshes = 0;
    };
    for (MeshGroupList* list : {&m_singleTextured, &m_doubleTextured, &m_singleColored, &m_doubleColored}) {
        for (MeshGroup& group : list->groups) {
            handOver(group);
        }
        list->Clear();
    }
    // The plain group goes too; the next level makes it again on demand.
    if (m_pPlain) {
        handOver(*m_pPlain);
        m_pPlain.reset();
    }
}

void K2XConverterEx::DiscardMeshGroups()
{
    // Drops every group's meshes without handing any to a part.
    for (MeshGroupList* list : {&m_singleTextured, &m_doubleTextured, &m_singleColored, &m_doubleColored}) {
        list->Clear();
    }
    m_pPlain.reset();
}

} // namespace k2x
