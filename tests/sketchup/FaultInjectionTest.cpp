// The test-only fault control: chosen operations fail (out-values untouched)
// or report shorter lists, and everything is back to normal afterwards.
#include "TestModels.h"

#include "sketchup/api/FaultInjection.h"

#include <gtest/gtest.h>

using namespace sktest;

namespace {

// m_faults is declared first, so it is constructed before, and destroyed after, the folder and the
// model. Every fault a test sets is made while it exists.
class FaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_model = std::make_unique<OpenModel>(m_folder.Write("small.json", SmallModelJson()));
        ASSERT_EQ(m_model->result, SU_OK);
        m_top = m_model->TopLevel();
    }

    sk::FaultScope m_faults;
    ScratchFolder m_folder;
    std::unique_ptr<OpenModel> m_model;
    SUEntitiesHandle m_top{};
};

TEST_F(FaultTest, ListsReportFewerThanTheirCount)
{
    struct Case {
        sk::Operation operation;
        std::size_t expected;
    };
    // ShortenList(op, 1) makes that list call return one entry fewer than it holds: 2 instances
    // give 1, 1 group gives 0 and 2 faces give 1. Each pass calls only the matching list function
    // and clears faults before the next pass.
    for (const Case c : {Case{sk::Operation::EntitiesGetInstances, 1}, Case{sk::Operation::EntitiesGetGroups, 0},
                         Case{sk::Operation::EntitiesGetFaces, 1}}) {
        sk::ShortenList(c.operation, 1);
        std::size_t count = 99;
        std::vector<SUFaceHandle> faces(4);
        std::vector<SUGroupHandle> groups(4);
        std::vector<SUComponentInstanceHandle> instances(4);
        SUResult r = SU_ERROR_GENERIC;
        if (c.operation == sk::Operation::EntitiesGetFaces) {
            r = SUEntitiesGetFaces(m_top, faces.size(), faces.data(), &count);
        } else if (c.operation == sk::Operation::EntitiesGetGroups) {
            r = SUEntitiesGetGroups(m_top, groups.size(), groups.data(), &count);
        } else {
            r = SUEntitiesGetInstances(m_top, instances.size(), instances.data(), &count);
        }
        EXPECT_EQ(r, SU_OK);
        EXPECT_EQ(count, c.expected);
        sk::ClearFaults();
    }
    // The counts themselves are untouched.
    sk::ShortenList(sk::Operation::EntitiesGetFaces, 1);
    std::size_t n = 0;
    ASSERT_EQ(SUEntitiesGetNumFaces(m_top, &n), SU_OK);
    EXPECT_EQ(n, 2u);
}

TEST_F(FaultTest, FailingOperationsLeaveOutValues)
{
    // The handles are taken before any fault is set, so these setup calls meet no injected
    // failure.
    const SUFaceHandle face = Faces(m_top)[0];
    SUMaterialHandle material{};
    ASSERT_EQ(SUFaceGetBackMaterial(face, &material), SU_OK);
    SUMaterialHandle textured{};
    ASSERT_EQ(SUFaceGetFrontMaterial(face, &textured), SU_OK);
    SUTextureHandle texture{};
    ASSERT_EQ(SUMaterialGetTexture(textured, &texture), SU_OK);

    sk::FailOperation(sk::Operation::MaterialGetColor);
    // Each out-value is seeded with something the call would not produce, so a failed call is seen
    // to leave it alone.
    SUColor color{1, 2, 3, 4};
    EXPECT_NE(SUMaterialGetColor(material, &color), SU_OK);
    EXPECT_EQ(color.red, 1);
    EXPECT_EQ(color.alpha, 4);

    sk::FailOperation(sk::Operation::DrawingElementGetHidden);
    bool hidden = true;
    EXPECT_NE(SUDrawingElementGetHidden(SUFaceToDrawingElement(face), &hidden), SU_OK);
    EXPECT_TRUE(hidden);

    sk::FailOperation(sk::Operation::LayerGetName);
    SULayerHandle layer{};
    ASSERT_EQ(SUDrawingElementGetLayer(SUFaceToDrawingElement(face), &layer), SU_OK);
    Text name;
    // The name is seeded with the back material's name, Red, so a failed layer-name read must
    // leave that text in place.
    SUMaterialGetName(material, name.handle);
    EXPECT_NE(SULayerGetName(layer, name.handle), SU_OK);
    EXPECT_EQ(name.Value(), u"Red");

    sk::FailOperation(sk::Operation::TextureWriteToFile);
    const std::string target = (m_folder.Path() / "t.png").string();
    EXPECT_NE(SUTextureWriteToFile(texture, target.c_str()), SU_OK);
    EXPECT_FALSE(std::filesystem::exists(target));

    // After ClearFaults the same calls succeed and write again: red becomes 255 and the texture
    // file is written.
    sk::ClearFaults();
    EXPECT_EQ(SUMaterialGetColor(material, &color), SU_OK);
    EXPECT_EQ(color.red, 255);
    EXPECT_EQ(SUTextureWriteToFile(texture, target.c_str()), SU_OK);
}

TEST_F(FaultTest, SkipAndTimesPickTheFailingCalls)
{
    const SUFaceHandle face = Faces(m_top)[0];
    SUMaterialHandle material{};
    ASSERT_EQ(SUFaceGetBackMaterial(face, &material), SU_OK);
    // This skips 1 call and then fails the next 2, so calls one to four give OK, fail, fail, OK.
    sk::FailOperation(sk::Operation::MaterialGetOpacity, 1, 2);
    double opacity = 0;
    EXPECT_EQ(SUMaterialGetOpacity(material, &opacity), SU_OK);
    EXPECT_NE(SUMaterialGetOpacity(material, &opacity), SU_OK);
    EXPECT_NE(SUMaterialGetOpacity(material, &opacity), SU_OK);
    EXPECT_EQ(SUMaterialGetOpacity(material, &opacity), SU_OK);
}

} // namespace
