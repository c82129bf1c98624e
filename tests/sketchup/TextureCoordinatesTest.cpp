// Texture coordinates: the default frame of the face plane divided by the
// tile size, and explicit projective placements.
#include "TestModels.h"

#include "sketchup/model/TextureFrame.h"
#include "sketchup/model/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sktest;

namespace {

TEST(TextureFrame, DefaultAxes)
{
    struct Case {
        sk::Point3 normal;
        sk::Point3 x;
        sk::Point3 y;
    };
    const double r = std::sqrt(0.5);
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},     // floor seen from above
        {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}},   // seen from below
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},    // wall facing -y: x horizontal, y rising
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},     // wall facing +x
        {{0, -r, r}, {1, 0, 0}, {0, r, r}},    // roof sloping up towards +y
    };
    for (const Case& c : cases) {
        sk::Point3 x;
        sk::Point3 y;
        sk::DefaultTextureAxes(c.normal, x, y);
        EXPECT_NEAR(sk::Length(x - c.x), 0.0, 1e-12);
        EXPECT_NEAR(sk::Length(y - c.y), 0.0, 1e-12);
        // Right-handed with the normal, and y never falls on a wall.
        EXPECT_NEAR(sk::Length(sk::Cross(x, y) - c.normal), 0.0, 1e-12);
    }
}

// Around the tilt below which a face counts as level, both sides of it and
// both facings. A normal leaning towards +y turns the frame half round once
// it counts as leaning; the rule looks at the unit normal, whatever the length.
TEST(TextureFrame, NearlyLevelFacesKeepTheModelAxesBelowTheThreshold)
{
    struct Case {
        double tilt;
        double z;  // facing
        double length;
        bool level;
    };
    const Case cases[] = {
        {0.0, 1, 1, true},        {1e-12, 1, 1, true},       {1.0006e-12, 1, 1, true},
        {7.62e-11, 1, 1, true},   {7.62e-11, -1, 1, true},   {7.62e-11, 1, 1000, true},
        {0.99e-9, 1, 1, true},    {0.99e-9, -1, 1, true},    {1.01e-9, 1, 1, false},
        {1.01e-9, -1, 1, false},  {1e-8, 1, 1000, false},    {1e-6, -1, 1, false},
    };
    for (const Case& c : cases) {
        sk::Point3 x;
        sk::Point3 y;
        sk::DefaultTextureAxes(sk::Point3{0, c.tilt, c.z} * c.length, x, y);
        const double side = c.level ? 1.0 : -1.0;
        EXPECT_NEAR(sk::Length(x - sk::Point3{side, 0, 0}), 0.0, 1e-12) << c.tilt << " " << c.z;
        EXPECT_NEAR(sk::Length(y - sk::Point3{0, side * c.z, 0}), 0.0, 1e-6) << c.tilt << " " << c.z;
    }
}

TEST(TextureFrame, DividesByTileSize)
{
    const auto map = sk::DefaultTextureMap({0, 0, 1}, 10, 20);
    const sk::Point3 stq = sk::ApplyTextureMap(map, {5, 40, 0});
    EXPECT_DOUBLE_EQ(stq.x, 0.5);
    EXPECT_DOUBLE_EQ(stq.y, 2.0);
    EXPECT_DOUBLE_EQ(stq.z, 1.0);
}

class ModelCoordinates : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_model = std::make_unique<OpenModel>(m_folder.Write("small.json", SmallModelJson()));
        ASSERT_EQ(m_model->result, SU_OK);
        m_faces = Faces(m_model->TopLevel());
        ASSERT_EQ(m_faces.size(), 2u);
    }

    ScratchFolder m_folder;
    std::unique_ptr<OpenModel> m_model;
    std::vector<SUFaceHandle> m_faces;
};

// Front: textured 10 x 20 inch tiles; back: a coloured material, 1 inch.
TEST_F(ModelCoordinates, DefaultPlacementPerSide)
{
    SUTextureWriterHandle writer{};
    ASSERT_EQ(SUTextureWriterCreate(&writer), SU_OK);
    SUUVHelperHandle uv{};
    ASSERT_EQ(SUFaceGetUVHelper(m_faces[0], true, false, writer, &uv), SU_OK);
    Mesh mesh;
    ASSERT_EQ(SUMeshHelperCreateWithUVHelper(m_faces[0], uv, &mesh.handle), SU_OK);
    const auto vertices = mesh.Vertices();
    const auto front = mesh.Front();
    const auto back = mesh.Back();
    ASSERT_EQ(front.size(), vertices.size());
    ASSERT_EQ(back.size(), vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        EXPECT_DOUBLE_EQ(front[i].s, vertices[i].x / 10);
        EXPECT_DOUBLE_EQ(front[i].t, vertices[i].y / 20);
        EXPECT_EQ(front[i].q, 1.0);
        // The back side was not asked for, yet it is there.
        EXPECT_DOUBLE_EQ(back[i].s, vertices[i].x);
        EXPECT_DOUBLE_EQ(back[i].t, vertices[i].y);
    }
    SUSTQ stq{};
    const SUPoint3D point{2, 4, 0};
    ASSERT_EQ(SUUVHelperGetFrontUVQ(uv, &point, &stq), SU_OK);
    EXPECT_DOUBLE_EQ(stq.s, 0.2);
    EXPECT_DOUBLE_EQ(stq.t, 0.2);
    // A mesh helper made without a UV helper knows the same coordinates.
    Mesh plain;
    ASSERT_EQ(SUMeshHelperCreate(m_faces[0], &plain.handle), SU_OK);
    EXPECT_DOUBLE_EQ(plain.Front()[2].s, front[2].s);
    SUTextureWriterRelease(&writer);
}

TEST_F(ModelCoordinates, ExplicitProjectivePlacement)
{
    Mesh mesh;
    ASSERT_EQ(SUMeshHelperCreate(m_faces[1], &mesh.handle), SU_OK);
    const auto vertices = mesh.Vertices();
    const auto front = mesh.Front();
    ASSERT_EQ(front.size(), 4u);
    bool projective = false;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        EXPECT_DOUBLE_EQ(front[i].s, 0.1 * vertices[i].x);
        EXPECT_DOUBLE_EQ(front[i].t, 0.1 * vertices[i].y);
        EXPECT_DOUBLE_EQ(front[i].q, 0.05 * vertices[i].z + 1);
        projective = projective || front[i].q != 1.0;
    }
    EXPECT_TRUE(projective);
}

} // namespace
