// Real third-party images: every valid one converts, every broken one is
// refused cleanly with nothing written.
#include "SharedFixtures.h"
#include "TestImages.h"

#include "image/Bmp24.h"
#include "image/ConvertTextureImage.h"
#include "image/DecodeImage.h"
#include "image/ImgSyn.h"
#include "image/PathParts.h"
#include "image/PngToBmp.h"
#include "platform/MessageReporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace image {
namespace {

namespace fs = std::filesystem;

// One manifest row: the path relative to the fixture folder and the expected verdict.
struct Entry {
    std::string path;
    std::string expect;
};

fs::path FixtureFolder()
{
    return test_support::SharedFixture("images");
}

// Reads the tab-separated manifest and skips its first line. It keeps rows whose extension is one
// of five lower-case image extensions, whose verdict is not reference, and whose path starts with
// prefix. rfind with position 0 matches only at the start.
std::vector<Entry> Manifest(const std::string& prefix)
{
    std::vector<Entry> entries;
    std::ifstream in(FixtureFolder() / "MANIFEST.tsv");
    std::string line;
    std::getline(in, line); // column names
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Entry e;
        std::getline(fields, e.path, '\t');
        std::getline(fields, e.expect, '\t');
        const std::string ext = fs::path(e.path).extension().string();
        const bool image = ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".gif" || ext == ".bmp";
        if (image && e.expect != "reference" && e.path.rfind(prefix, 0) == 0) {
            entries.push_back(e);
        }
    }
    return entries;
}

// Drops messages so refused fixtures do not fill the log.
void Quiet(std::u16string_view) {}

// Files whose verdict differs from the suite's label, each for a stated reason.
const std::set<std::string> kInvalidButAccepted = {
    // Extreme pixel density is metadata; the picture itself is sound.
    "bmp/bmpsuite/b/baddens1.bmp",
    "bmp/bmpsuite/b/baddens2.bmp",
    // The file-size field is not needed to read the picture.
    "bmp/bmpsuite/b/badfilesize.bmp",
    // The image-size field is recomputed from the header, as for every bitmap.
    "bmp/bmpsuite/b/badbitssize.bmp",
};

const std::set<std::string> kValidButRefused = {
    // giflib (the Debian decoder) refuses LZW data that keeps emitting codes
    // once the code table is full; the reference decoder fails on it too.
    "gif/gif-test-suite/max-codes.gif",
};

// The texture bitmap of a source: 24 bits, no colour table, each side the
// power of two the source's side calls for.
void ExpectTextureOf(const fs::path& source, const fs::path& path)
{
    const test::BmpFacts bmp = test::ReadBmpFacts(path);
    const auto decoded = DecodeImage(test::ReadBytes(source));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(bmp.width, TextureSide(decoded->width));
    EXPECT_EQ(bmp.height, TextureSide(decoded->height));
    // Width times 3, rounded up to a multiple of 4. For example, width 5 gives 15, which becomes
    // 16.
    const std::size_t stride = (static_cast<std::size_t>(bmp.width) * 3 + 3) & ~std::size_t{3};
    EXPECT_EQ(bmp.bitCount, 24);
    // 54 is the 14-byte file header plus the 40-byte info header, with no colour table between
    // them and the pixels.
    EXPECT_EQ(bmp.pixelOffset, 54u);
    EXPECT_EQ(bmp.fileSize, 54 + stride * static_cast<std::size_t>(bmp.height));
}

// The parameter is the path prefix for one image format. Each test is skipped when the fixture
// folder has no manifest.
class ImageFixtures : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (!fs::exists(FixtureFolder() / "MANIFEST.tsv")) {
            GTEST_SKIP() << "no fixture images beside the project";
        }
        m_previous = platform::SetMessageHandler(Quiet);
    }
    void TearDown() override { platform::SetMessageHandler(m_previous); }

private:
    platform::MessageHandler m_previous = nullptr;
};

TEST_P(ImageFixtures, TextureConversionAcceptsValidAndRefusesBroken)
{
    const auto entries = Manifest(GetParam());
    ASSERT_FALSE(entries.empty());
    test::ScratchFolder folder;
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.path + " (" + e.expect + ")");
        const fs::path source = FixtureFolder() / e.path;
        const std::u16string target = folder.U16("texture.bmp");
        const std::int32_t result = ConvertTextureImage(test::ToU16(source), target);
        // -800 also counts as converted, and it is the code expected for PNG sources. Other
        // sources must give 0.
        const bool converted = result == 0 || result == -800;
        const bool png = fs::path(e.path).extension() == ".png";
        if (converted) {
            EXPECT_EQ(result, png ? -800 : 0);
            ExpectTextureOf(source, folder.Path("texture.bmp"));
        } else {
            EXPECT_FALSE(fs::exists(folder.Path("texture.bmp")));
        }
        if (e.expect == "valid" && !kValidButRefused.count(e.path)) {
            EXPECT_TRUE(converted) << result;
        } else if (e.expect == "invalid" && !kInvalidButAccepted.count(e.path)) {
            EXPECT_FALSE(converted) << result;
            // A refused invalid file must not give -989.
            EXPECT_NE(result, -989);
        }
        // Removing the output means the next entry cannot pass on an earlier file.
        fs::remove(folder.Path("texture.bmp"));
    }
}

TEST_P(ImageFixtures, PngToBmpAcceptsValidAndRefusesBroken)
{
    test::ScratchFolder folder;
    for (const Entry& e : Manifest(GetParam())) {
        if (fs::path(e.path).extension() != ".png") {
            continue;
        }
        SCOPED_TRACE(e.path + " (" + e.expect + ")");
        ::testing::internal::CaptureStdout();
        const bool ok = ConvertPngToBmp(test::ToU16(FixtureFolder() / e.path), folder.U16("out.bmp"));
        ::testing::internal::GetCapturedStdout();
        if (ok) {
            const test::BmpFacts bmp = test::ReadBmpFacts(folder.Path("out.bmp"));
            const std::size_t stride = (static_cast<std::size_t>(bmp.width) * 3 + 3) & ~std::size_t{3};
            // Padded 24-bit rows after the 54-byte headers, plus one more byte at the end.
            EXPECT_EQ(bmp.fileSize, 54 + stride * static_cast<std::size_t>(bmp.height) + 1);
            EXPECT_EQ(bmp.bitCount, 24);
        } else {
            EXPECT_FALSE(fs::exists(folder.Path("out.bmp")));
        }
        if (e.expect == "valid") {
            EXPECT_TRUE(ok);
        } else if (e.expect == "invalid") {
            EXPECT_FALSE(ok);
        }
        fs::remove(folder.Path("out.bmp"));
    }
}

TEST_P(ImageFixtures, PlainBitmapsComposeIntoPngs)
{
    test::ScratchFolder folder;
    for (const Entry& e : Manifest(GetParam())) {
        if (fs::path(e.path).extension() != ".bmp") {
            continue;
        }
        SCOPED_TRACE(e.path);
        Bmp24 bitmap;
        const std::int32_t result = ReadBmp24(test::ToU16(FixtureFolder() / e.path), bitmap);
        if (result != 0) {
            // A failed read must leave the bitmap without pixels.
            EXPECT_TRUE(bitmap.pixels.empty());
            continue;
        }
        EXPECT_GE(bitmap.pixels.size(), static_cast<std::size_t>(bitmap.width) * 3 * bitmap.height);
        const std::u16string colour = test::ToU16(FixtureFolder() / e.path);
        const std::u16string png = folder.U16("out.png");
        // The file serves as both colour and mask, so the sizes match and the PNG must have alpha.
        ASSERT_EQ(mainImgSyn(colour.c_str(), colour.c_str(), png.c_str()), 0);
        const test::RgbaImage image = test::ReadPngFile(folder.Path("out.png"));
        EXPECT_EQ(image.width, static_cast<std::uint32_t>(bitmap.width));
        EXPECT_EQ(image.height, static_cast<std::uint32_t>(bitmap.height));
        EXPECT_TRUE(image.hasAlpha);
    }
}

// Instance names are the prefixes without their trailing slash: png, jpeg, gif, bmp.
INSTANTIATE_TEST_SUITE_P(Formats, ImageFixtures, ::testing::Values("png/", "jpeg/", "gif/", "bmp/"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(0, name.size() - 1);
                         });

} // namespace
} // namespace image
