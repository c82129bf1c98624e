/*
 * Checks the PNG-to-bitmap conversion through two entry points: ReadPngToDib, which decodes PNG
 * bytes in memory into a packed 24-bit bitmap, and ConvertPngToBmp, which turns a .png file into a
 * .bmp file. Inputs are built on the spot with libpng's simplified writer through test::MakePng.
 * Packed::Pixel reads the packed result back, so each expectation is a 0x00RRGGBB value. The file
 * tests work in a ScratchFolder and check both the returned flag and whether the target file
 * exists afterwards.
 */
#include "TestImages.h"

#include "image/PngCodec.h"
#include "image/PngToBmp.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <filesystem>

namespace image {
namespace {

using test::Bytes;

// Decodes PNG bytes and returns the packed bitmap's pixel (x, y from the top) as 0x00RRGGBB.
struct Packed {
    // Owns the packed bitmap from ReadPngToDib; an empty one tests false, which each test asserts
    // before reading pixels.
    PackedDib dib;
    std::uint32_t Pixel(std::int32_t x, std::int32_t y) const
    {
        const std::int32_t width = PackedDibWidth(dib.get());
        const std::int32_t height = PackedDibHeight(dib.get());
        // Rows of a 24-bit bitmap are padded to a multiple of 4 bytes: width 3 gives 9 + 3 = 12,
        // which the mask keeps; width 2 gives 6 + 3 = 9, masked down to 8.
        const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
        // The pixels are taken to start right after a 40-byte header, with rows stored bottom-up,
        // so image row y is memory row height - 1 - y.
        const std::uint8_t* p = dib.get() + 40 + stride * static_cast<std::size_t>(height - 1 - y) + 3 * x;
        // Each pixel is stored blue, green, red, so the first byte becomes the low (blue) byte of
        // 0x00RRGGBB.
        return p[0] | (p[1] << 8) | (p[2] << 16);
    }
};

Packed Decode(const Bytes& png)
{
    return Packed{ReadPngToDib(png)};
}

TEST(PngToBmp, ThreeByTwoRgbGivesTheExactFile)
{
    const std::uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    test::ScratchFolder folder;
    test::WriteBytes(folder.Path("a.png"), test::MakePng(3, 2, PNG_FORMAT_RGB, rgb));
    ASSERT_TRUE(ConvertPngToBmp(folder.U16("a.png"), folder.U16("a.bmp")));
    const Bytes bmp = test::ReadBytes(folder.Path("a.bmp"));
    // The file header has a size field of 0 and a pixel offset of 54. The info header gives width
    // 3, height 2, one plane, 24 bits, no compression and 24 image bytes (two rows of 9 pixel
    // bytes plus 3 padding). Each pixel is reversed to blue, green, red, and the second PNG row
    // (10 to 18) comes first.
    const Bytes expected = {
        'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                                  // file header, size 0
        40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 24, 0, 0, 0,      // info header
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                 //
        12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0,                                    // bottom PNG row first
        3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0,                                             //
        0};                                                                             // trailing byte
    EXPECT_EQ(bmp, expected);
}

TEST(PngToBmp, AlphaBecomesAColourKey)
{
    // With alpha present, alpha 0 becomes the key 0x000000. Any other alpha, even 128 or 1, keeps
    // the colour but lifts each zero channel to 1. So (10, 0, 20) comes out as 0x0A0114 and opaque
    // black as 0x010101.
    const std::uint8_t rgba[] = {10, 0, 20, 128, 50, 60, 70, 0, 0, 0, 0, 255, 5, 6, 7, 1};
    const Packed packed = Decode(test::MakePng(4, 1, PNG_FORMAT_RGBA, rgba));
    ASSERT_TRUE(packed.dib);
    EXPECT_EQ(packed.Pixel(0, 0), 0x0A0114u); // red 10, green 0 -> 1, blue 20
    EXPECT_EQ(packed.Pixel(1, 0), 0u);        // transparent: black whatever its colour
    EXPECT_EQ(packed.Pixel(2, 0), 0x010101u); // opaque black is kept apart from the key
    EXPECT_EQ(packed.Pixel(3, 0), 0x050607u);
}

TEST(PngToBmp, EveryColourTypeBecomesTwentyFourBits)
{
    const std::uint8_t gray[] = {0, 128, 255};
    const std::uint8_t grayAlpha[] = {40, 255, 90, 0, 0, 200};
    const std::uint8_t indices[] = {0, 1, 2};
    const std::uint8_t colormap[] = {200, 10, 20, 30, 40, 50, 0, 0, 0};
    const std::uint8_t colormapAlpha[] = {200, 10, 20, 255, 30, 40, 50, 0, 0, 0, 0, 255};
    const std::uint16_t rgb16[] = {0x1234, 0xABCD, 0x00FF, 0xFF00, 0x8080, 0x7F7F, 0, 0, 0};
    // Without alpha, black stays 0 (gray 0, palette entry 2). With alpha, opaque black becomes
    // 0x010101 and alpha 0 becomes 0. Sixteen-bit RGB keeps only the high byte of each sample:
    // 0x1234, 0xABCD, 0x00FF give 0x12AB00.
    const struct {
        const char* what;
        Bytes png;
        std::uint32_t expected[3];
    } cases[] = {
        {"gray", test::MakePng(3, 1, PNG_FORMAT_GRAY, gray), {0, 0x808080, 0xFFFFFF}},
        {"gray and alpha", test::MakePng(3, 1, PNG_FORMAT_GA, grayAlpha), {0x282828, 0, 0x010101}},
        {"palette", test::MakePng(3, 1, PNG_FORMAT_RGB_COLORMAP, indices, colormap, 3), {0xC80A14, 0x1E2832, 0}},
        {"palette with transparency", test::MakePng(3, 1, PNG_FORMAT_RGBA_COLORMAP, indices, colormapAlpha, 3),
         {0xC80A14, 0, 0x010101}},
        {"16-bit keeps high bytes", test::MakePng(3, 1, PNG_FORMAT_LINEAR_RGB, rgb16), {0x12AB00, 0xFF807F, 0}},
    };
    for (const auto& c : cases) {
        const Packed packed = Decode(c.png);
        ASSERT_TRUE(packed.dib) << c.what;
        // Byte 14 of the packed bitmap is the low byte of the info header's bit count, so every
        // colour type must come out as 24 bits.
        EXPECT_EQ(packed.dib.get()[14], 24) << c.what;
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(packed.Pixel(x, 0), c.expected[x]) << c.what << " pixel " << x;
        }
    }
}

TEST(PngToBmp, DamagedDataAndHugeSizesGiveNothing)
{
    const std::uint8_t rgb[12] = {};
    const Bytes valid = test::MakePng(2, 2, PNG_FORMAT_RGB, rgb);
    // Every proper prefix of a valid PNG, from empty up to one byte short, must be refused.
    for (std::size_t size = 0; size < valid.size(); ++size) {
        EXPECT_FALSE(ReadPngToDib(Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(size)))) << size;
    }
    Bytes huge = valid; // IHDR says 60000 x 60000; the CRC is fixed so only the size check refuses it
    // Width sits at bytes 16 to 19 and height at 20 to 23, big-endian, after the 8-byte signature
    // and the IHDR length and type; 0x0000EA60 is 60000.
    huge[16] = huge[20] = 0;
    huge[17] = huge[21] = 0;
    huge[18] = huge[22] = 0xEA;
    huge[19] = huge[23] = 0x60;
    // The CRC covers the 4-byte chunk type and the 13 data bytes starting at offset 12, and is
    // stored big-endian right after them at 29 to 32.
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, huge.data() + 12, 17));
    huge[29] = static_cast<std::uint8_t>(crc >> 24);
    huge[30] = static_cast<std::uint8_t>(crc >> 16);
    huge[31] = static_cast<std::uint8_t>(crc >> 8);
    huge[32] = static_cast<std::uint8_t>(crc);
    EXPECT_FALSE(ReadPngToDib(huge));
}

TEST(PngToBmp, ExtensionsDecideAndCaseDoesNotMatter)
{
    const std::uint8_t rgb[3] = {1, 2, 3};
    test::ScratchFolder folder;
    test::WriteBytes(folder.Path("up.PNG"), test::MakePng(1, 1, PNG_FORMAT_RGB, rgb));
    test::WriteBytes(folder.Path("low.png"), test::MakePng(1, 1, PNG_FORMAT_RGB, rgb));
    test::WriteBytes(folder.Path("other.gif"), test::MakePng(1, 1, PNG_FORMAT_RGB, rgb));
    // Only a .png source and a .bmp target are accepted, in any letter case. A PNG named .gif, a
    // .dib target and a target without an extension are refused, and no target file appears.
    const struct {
        const char* from;
        const char* to;
        bool ok;
    } cases[] = {
        {"up.PNG", "a.bmp", true},  {"low.png", "b.BMP", true},   {"low.png", "c.dib", false},
        {"other.gif", "d.bmp", false}, {"low.png", "e", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConvertPngToBmp(folder.U16(c.from), folder.U16(c.to)), c.ok) << c.from << " " << c.to;
        EXPECT_EQ(std::filesystem::exists(folder.Path(c.to)), c.ok) << c.to;
    }
}

TEST(PngToBmp, ConsoleSaysWhatWentWrong)
{
    test::ScratchFolder folder;
    test::WriteBytes(folder.Path("bad.png"), Bytes{'n', 'o', 't'});
    ::testing::internal::CaptureStdout();
    // A missing source and a source that is not a PNG each print one line, in that order, and
    // neither creates the target.
    EXPECT_FALSE(ConvertPngToBmp(folder.U16("missing.png"), folder.U16("a.bmp")));
    EXPECT_FALSE(ConvertPngToBmp(folder.U16("bad.png"), folder.U16("a.bmp")));
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "input file (" + folder.Path("missing.png").string() + ") not open!\nPNG file read error!\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Path("a.bmp")));
}

TEST(PngToBmp, FailureLeavesAnEarlierFileUntouched)
{
    test::ScratchFolder folder;
    // A hundred bytes of 0x89 do not decode. The existing target must keep its three bytes, so a
    // failed decode leaves its content as it was.
    test::WriteBytes(folder.Path("bad.png"), Bytes(100, 0x89));
    test::WriteBytes(folder.Path("old.bmp"), Bytes{1, 2, 3});
    EXPECT_FALSE(ConvertPngToBmp(folder.U16("bad.png"), folder.U16("old.bmp")));
    EXPECT_EQ(test::ReadBytes(folder.Path("old.bmp")), (Bytes{1, 2, 3}));
}

TEST(PngToBmp, PathsBeyondTheBufferAreRefused)
{
    const std::uint8_t rgb[3] = {1, 2, 3};
    test::ScratchFolder folder;
    test::WriteBytes(folder.Path("a.png"), test::MakePng(1, 1, PNG_FORMAT_RGB, rgb));
    const std::u16string base = folder.U16("");
    // Destination of exactly 260 units: one past what the buffer holds.
    const std::u16string longTarget = base + std::u16string(260 - base.size() - 4, u'x') + u".bmp";
    ASSERT_EQ(longTarget.size(), 260u);
    EXPECT_FALSE(ConvertPngToBmp(folder.U16("a.png"), longTarget));
    // One filler unit fewer gives 259 units, which must be accepted and converted.
    const std::u16string fitting = base + std::u16string(259 - base.size() - 4, u'x') + u".bmp";
    EXPECT_TRUE(ConvertPngToBmp(folder.U16("a.png"), fitting));
}

} // namespace
} // namespace image
