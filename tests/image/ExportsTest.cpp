// The two image exports, called through the shared library as another
// program would call them.
#include "TestImages.h"

#include <gtest/gtest.h>

#include "platform/DynamicLibrary.h"
#include "platform/Utf.h"

#include <png.h>

#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>

namespace image {
namespace {

using test::Bytes;

using PngToBmpFn = std::int32_t (*)(const char16_t*, const char16_t*);
using ComposeFn = std::int32_t (*)(const char16_t*, const char16_t*, const char16_t*);

// Loads the shared library once for the whole suite and looks up both exports by name. SetUp then
// fails each test while either symbol is missing, so no test calls a null function pointer.
class ImageExports : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The TRIVCONV_LIBRARY macro is UTF-8 text. It is converted to the platform string form
        // that OpenLibrary takes.
        s_library = platform::OpenLibrary(platform::FromUtf8(TRIVCONV_LIBRARY));
        ASSERT_NE(s_library, nullptr) << "cannot load " << TRIVCONV_LIBRARY;
        s_pngToBmp = reinterpret_cast<PngToBmpFn>(platform::FindSymbol(s_library, "ImgSyn_PngToBmp"));
        s_compose = reinterpret_cast<ComposeFn>(platform::FindSymbol(s_library, "mainImgSyn"));
    }
    static void TearDownTestSuite()
    {
        // Loading may have failed, and in that case there is nothing to close.
        if (s_library) {
            platform::CloseLibrary(s_library);
        }
    }
    void SetUp() override
    {
        ASSERT_NE(s_pngToBmp, nullptr);
        ASSERT_NE(s_compose, nullptr);
    }

    // Puts the three names into the scratch folder. A null mask is passed to the export as a null
    // pointer, not as an empty path, so the export is told there is no mask at all.
    std::int32_t Compose(const char* color, const char* mask, const char* png)
    {
        const std::u16string c = m_folder.U16(color);
        const std::u16string m = mask ? m_folder.U16(mask) : u"";
        const std::u16string p = m_folder.U16(png);
        return s_compose(c.c_str(), mask ? m.c_str() : nullptr, p.c_str());
    }

    // A fresh scratch folder for each test. Path gives an entry as a filesystem path, and U16
    // gives it as UTF-16 for the exports.
    test::ScratchFolder m_folder;
    // Static members, so one loaded library and one pair of function pointers serve every test in
    // the suite.
    static inline void* s_library = nullptr;
    static inline PngToBmpFn s_pngToBmp = nullptr;
    static inline ComposeFn s_compose = nullptr;
};

TEST_F(ImageExports, PngToBmpWritesOrSaysWhy)
{
    const std::uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
    test::WriteBytes(m_folder.Path("in.png"), test::MakePng(2, 1, PNG_FORMAT_RGB, rgb));
    const std::u16string in = m_folder.U16("in.png");
    const std::u16string out = m_folder.U16("OUT.BMP");
    const std::u16string dib = m_folder.U16("out.dib");
    // A null input or output gives -999. An output ending in .dib gives -992 and leaves no file.
    // An upper-case .BMP is accepted.
    EXPECT_EQ(s_pngToBmp(nullptr, out.c_str()), -999);
    EXPECT_EQ(s_pngToBmp(in.c_str(), nullptr), -999);
    EXPECT_EQ(s_pngToBmp(in.c_str(), dib.c_str()), -992);
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path("out.dib")));
    EXPECT_EQ(s_pngToBmp(in.c_str(), out.c_str()), 0);
    // A 2 x 1 image has 6 bytes per row, padded to 8. With the 54 header bytes and one more byte
    // after the pixels, the file is 63 bytes.
    EXPECT_EQ(test::ReadBytes(m_folder.Path("OUT.BMP")).size(), 54u + 8 + 1);
}

TEST_F(ImageExports, ComposesColourAndMaskIntoRgba)
{
    // Width 5 pads each row by one byte; the padding must not reach the PNG.
    auto colour = [](std::int32_t x, std::int32_t y) { return static_cast<std::uint32_t>(0x102030 + 0x010101 * (x + 5 * y)); };
    // The mask grey rises with x: 0, 60, 120, 180, 240.
    auto mask = [](std::int32_t x, std::int32_t) { return static_cast<std::uint32_t>(x * 60); };
    Bytes colourBmp = test::MakeBmp24(5, 2, colour);
    // At width 5 a row holds 15 data bytes and one padding byte. Offset 54 + 15 is the padding of
    // the first stored row.
    colourBmp[54 + 15] = 0xEE; // a padding byte
    test::WriteBytes(m_folder.Path("c.bmp"), colourBmp);
    test::WriteBytes(m_folder.Path("m.bmp"), test::MakeBmp24(5, 2, mask));
    ASSERT_EQ(Compose("c.bmp", "m.bmp", "out.png"), 0);
    const test::RgbaImage png = test::ReadPngFile(m_folder.Path("out.png"));
    ASSERT_EQ(png.width, 5u);
    ASSERT_EQ(png.height, 2u);
    EXPECT_TRUE(png.hasAlpha);
    for (std::int32_t y = 0; y < 2; ++y) {
        for (std::int32_t x = 0; x < 5; ++x) {
            // The PNG is read as RGBA, top row first. Row y of the PNG is compared with colour(x,
            // y).
            const std::uint8_t* p = png.pixels.data() + 4 * (5 * y + x);
            const std::uint32_t c = colour(x, y);
            EXPECT_EQ(p[0], (c >> 16) & 0xFF);
            EXPECT_EQ(p[1], (c >> 8) & 0xFF);
            EXPECT_EQ(p[2], c & 0xFF);
            // The alpha is the mask value inverted. For example, at x = 2 the mask is 120, so the
            // alpha is 135.
            EXPECT_EQ(p[3], 255 - x * 60) << x;
        }
    }
}

TEST_F(ImageExports, MaskThatCannotBeUsedGivesRgb)
{
    test::WriteBytes(m_folder.Path("c.bmp"), test::MakeBmp24(3, 3, [](std::int32_t, std::int32_t) { return 0x445566u; }));
    test::WriteBytes(m_folder.Path("small.bmp"), test::MakeBmp24(2, 3, [](std::int32_t, std::int32_t) { return 0u; }));
    test::WriteBytes(m_folder.Path("text.bmp"), Bytes{'t', 'e', 'x', 't'});
    // Four masks that cannot be used: none, a file that does not exist, one a column narrower than
    // the colour image, and one that is not a bitmap. Each must still give a PNG without alpha.
    for (const char* mask : {static_cast<const char*>(nullptr), "missing.bmp", "small.bmp", "text.bmp"}) {
        ASSERT_EQ(Compose("c.bmp", mask, "out.png"), 0) << (mask ? mask : "null");
        const test::RgbaImage png = test::ReadPngFile(m_folder.Path("out.png"));
        EXPECT_EQ(png.width, 3u);
        EXPECT_FALSE(png.hasAlpha) << (mask ? mask : "null");
        // Byte 0 is the red channel of the first pixel, 0x44 from 0x445566.
        EXPECT_EQ(png.pixels[0], 0x44);
    }
}

TEST_F(ImageExports, TopDownColourImageComesOutUpright)
{
    // Negative height makes the first stored row the top one. Each row is 3 pixel bytes and 1
    // padding byte.
    test::BmpSpec spec{1, -2, 24, {1, 1, 1, 0, 9, 9, 9, 0}};
    test::WriteBytes(m_folder.Path("c.bmp"), test::MakeBmp(spec));
    ASSERT_EQ(Compose("c.bmp", nullptr, "out.png"), 0);
    const test::RgbaImage png = test::ReadPngFile(m_folder.Path("out.png"));
    ASSERT_EQ(png.height, 2u);
    EXPECT_EQ(png.pixels[0], 1);
    // Index 4 falls in the second row whether a pixel takes 3 or 4 bytes, so the check does not
    // depend on the output layout.
    EXPECT_EQ(png.pixels[4], 9);
}

TEST_F(ImageExports, PixelsStartWhereALongerHeaderSaysTheyDo)
{
    test::BmpSpec spec{1, 1, 24, {10, 20, 30, 0}};
    // A 124-byte info header puts the pixels at 14 + 124. Reading from 54 would give wrong
    // colours.
    spec.headerSize = 124;
    test::WriteBytes(m_folder.Path("v5.bmp"), test::MakeBmp(spec));
    ASSERT_EQ(Compose("v5.bmp", nullptr, "out.png"), 0);
    const test::RgbaImage png = test::ReadPngFile(m_folder.Path("out.png"));
    ASSERT_EQ(png.width, 1u);
    // The file stores blue, green, red as 10, 20, 30, so the PNG's red, green, blue are 30, 20,
    // 10.
    EXPECT_EQ(png.pixels[0], 30);
    EXPECT_EQ(png.pixels[1], 20);
    EXPECT_EQ(png.pixels[2], 10);
}

TEST_F(ImageExports, WriteFailureKeepsTheEarlierFile)
{
    // Noise does not compress, so the output outgrows the file-size limit of the child.
    std::mt19937 random(7);
    // The fixed seed makes the same noise on every run.
    const auto noise = [&](std::int32_t, std::int32_t) { return static_cast<std::uint32_t>(random()) & 0xFFFFFFu; };
    if (!test::CanLimitFileSize()) {
        GTEST_SKIP() << "no file size limit per process here to make the write fail";
    }
    test::WriteBytes(m_folder.Path("noise.bmp"), test::MakeBmp24(256, 256, noise));
    // Made into a bitmap, this 64 x 64 PNG needs 54 + 192 * 64 + 1 = 12343 bytes, which is over
    // the 8192-byte limit.
    test::WriteBytes(m_folder.Path("noise.png"), test::MakePng(64, 64, PNG_FORMAT_RGB, Bytes(64 * 64 * 3, 9).data()));
    // Earlier outputs with known contents. A failed write must leave them in place.
    test::WriteBytes(m_folder.Path("out.png"), {1, 2, 3});
    test::WriteBytes(m_folder.Path("out.bmp"), {4, 5, 6});
    const std::u16string png = m_folder.U16("noise.png");
    const std::u16string bmp = m_folder.U16("out.bmp");
    // Each export runs under the file-size limit, and its result is negated and 900 is subtracted
    // to give a small positive number. So -993 is seen as 93, and -992 as 92.
    EXPECT_EQ(test::RunWithFileSizeLimit(8192, [&] { return -Compose("noise.bmp", nullptr, "out.png") - 900; }),
              93); // -993
    EXPECT_EQ(test::RunWithFileSizeLimit(8192, [&] { return -s_pngToBmp(png.c_str(), bmp.c_str()) - 900; }),
              92); // -992
    EXPECT_EQ(test::ReadBytes(m_folder.Path("out.png")), (Bytes{1, 2, 3}));
    EXPECT_EQ(test::ReadBytes(m_folder.Path("out.bmp")), (Bytes{4, 5, 6}));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_folder.Path(""))) {
        ++files;
    }
    // Four entries means only the two inputs and the two earlier outputs remain, with no partial
    // or temporary file left behind.
    EXPECT_EQ(files, 4u);
}

// File names are bytes: names that are not UTF-8 are read and written as given.
TEST_F(ImageExports, NamesThatAreNotUtf8AreUsedAsGiven)
{
#if defined(_WIN32)
    GTEST_SKIP() << "names are UTF-16 on Windows, not bytes";
#endif
    // Each name contains a single byte above 0x7F that is not valid UTF-8.
    test::WriteBytes(m_folder.Path("c\xE9.bmp"), test::MakeBmp24(2, 2, [](std::int32_t, std::int32_t) { return 7u; }));
    const std::uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
    test::WriteBytes(m_folder.Path("in\xFF.png"), test::MakePng(2, 1, PNG_FORMAT_RGB, rgb));
    EXPECT_EQ(Compose("c\xE9.bmp", nullptr, "o\xFE.png"), 0);
    // U16 is given the raw bytes, and the export must turn them back into the same name on disk.
    EXPECT_EQ(s_pngToBmp(m_folder.U16("in\xFF.png").c_str(), m_folder.U16("o\xFE.bmp").c_str()), 0);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path(""))) {
        names.insert(entry.path().filename().string());
    }
    // The set of names must match exactly, so no name was re-encoded and no extra file appeared.
    EXPECT_EQ(names, (std::set<std::string>{"c\xE9.bmp", "in\xFF.png", "o\xFE.png", "o\xFE.bmp"}));
}

// Both exports write through a link to its target, keep the link and the
// target's permission bits, and leave no other file.
TEST_F(ImageExports, OutputsAreReplacedThroughLinksKeepingTheirMode)
{
    namespace fs = std::filesystem;
    test::WriteBytes(m_folder.Path("c.bmp"), test::MakeBmp24(2, 2, [](std::int32_t, std::int32_t) { return 7u; }));
    const std::uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
    test::WriteBytes(m_folder.Path("in.png"), test::MakePng(2, 1, PNG_FORMAT_RGB, rgb));
    const std::u16string in = m_folder.U16("in.png");
    const struct {
        const char* target;
        const char* link;
        std::function<std::int32_t()> run;
        Bytes magic;
    } cases[] = {
        {"real.png", "out.png", [&] { return Compose("c.bmp", nullptr, "out.png"); }, {0x89, 'P', 'N', 'G'}},
        {"real.bmp", "out.bmp", [&] { return s_pngToBmp(in.c_str(), m_folder.U16("out.bmp").c_str()); }, {'B', 'M'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        // A one-byte target with owner read and write only, so the check afterwards can see both
        // the new contents and the kept permission bits.
        test::WriteBytes(m_folder.Path(c.target), {0});
        fs::permissions(m_folder.Path(c.target), fs::perms::owner_read | fs::perms::owner_write);
        std::error_code linkError;
        fs::create_symlink(c.target, m_folder.Path(c.link), linkError);
        if (linkError) {
            // GTEST_SKIP ends the whole test, not just this case.
            GTEST_SKIP() << "symbolic links cannot be made here: " << linkError.message();
        }
        ASSERT_EQ(c.run(), 0);
        EXPECT_TRUE(fs::is_symlink(m_folder.Path(c.link)));
        const Bytes written = test::ReadBytes(m_folder.Path(c.target));
        ASSERT_GE(written.size(), c.magic.size());
        // The first bytes must be the format's own signature, which shows the export wrote through
        // the link into the target.
        EXPECT_EQ(Bytes(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(c.magic.size())), c.magic);
        EXPECT_EQ(fs::status(m_folder.Path(c.target)).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    }
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_folder.Path(""))) {
        ++files;
    }
    // Six entries: c.bmp, in.png, the two targets and the two links.
    EXPECT_EQ(files, 6u);
}

TEST_F(ImageExports, ColourFileErrorsHaveTheirCodes)
{
    test::BmpSpec eightBit{4, 1, 8, {0, 0, 0, 0}, std::vector<std::uint32_t>(256, 0)};
    Bytes truncated = test::MakeBmp24(4, 4, [](std::int32_t, std::int32_t) { return 0u; });
    truncated.resize(truncated.size() - 1);
    Bytes huge = test::MakeBmp24(1, 1, [](std::int32_t, std::int32_t) { return 0u; });
    // Setting bytes 22 to 24 turns the 1-pixel height into 0x007F7F7F, which is 8355711.
    huge[22] = huge[23] = huge[24] = 0x7F; // height about 8 million, beyond the file
    Bytes negativeWidth = test::MakeBmp24(1, 1, [](std::int32_t, std::int32_t) { return 0u; });
    // Byte 21 is the high byte of the width, so a width of 1 becomes 0xFF000001, which is
    // negative.
    negativeWidth[21] = 0xFF;
    // Expected codes: an 8-bit colour file gives -994, text gives -995, files too short for both
    // headers give -997 (10 bytes, or 53 against the 54 needed), and bad pixel data or sizes give
    // -992.
    const struct {
        const char* name;
        Bytes bytes;
        std::int32_t result;
    } cases[] = {
        {"eight.bmp", test::MakeBmp(eightBit), -994},
        {"text.bmp", Bytes(100, 'x'), -995},
        {"ten.bmp", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, -997},
        {"headers.bmp", [] { Bytes b(53, 0); b[0] = 'B'; b[1] = 'M'; return b; }(), -997},
        {"truncated.bmp", truncated, -992},
        {"huge.bmp", huge, -992},
        {"negative.bmp", negativeWidth, -992},
    };
    for (const auto& c : cases) {
        test::WriteBytes(m_folder.Path(c.name), c.bytes);
        EXPECT_EQ(Compose(c.name, nullptr, "out.png"), c.result) << c.name;
        // No failure may leave an output file.
        EXPECT_FALSE(std::filesystem::exists(m_folder.Path("out.png"))) << c.name;
    }
    // A missing colour file and an output in a folder that does not exist both give -998. A null
    // colour name or a null output name gives -999.
    EXPECT_EQ(Compose("missing.bmp", nullptr, "out.png"), -998);
    test::WriteBytes(m_folder.Path("ok.bmp"), test::MakeBmp24(1, 1, [](std::int32_t, std::int32_t) { return 0u; }));
    EXPECT_EQ(Compose("ok.bmp", nullptr, "no-such-folder/out.png"), -998);
    EXPECT_EQ(s_compose(nullptr, nullptr, u"x.png"), -999);
    EXPECT_EQ(s_compose(u"x.bmp", nullptr, nullptr), -999);
}

} // namespace
} // namespace image
