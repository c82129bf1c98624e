/*
 * Tests ConvertTextureImage, along with TextureSide and ScaleBitmapFile. ConvertTextureImage turns
 * JPEG, PNG, GIF and BMP sources into 24-bit BMP textures whose sides are powers of two of at most
 * 512. Most cases write a made-up image into a ScratchFolder and convert it both from the file and
 * from memory. They check the return code, whether a target exists, and the header fields and
 * pixels read back through BmpFacts. The codes separate success (0), a written PNG (-800) and
 * several kinds of refusal; one test swaps the message handler for Collect and then restores it.
 */
#include "TestImages.h"

#include "image/ConvertTextureImage.h"
#include "image/PathParts.h"
#include "platform/MessageReporter.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

namespace image {
namespace {

using test::Bytes;

Bytes Tiff()
{
    // A minimal 1 x 1 bilevel TIFF: header, one IFD with the required tags.
    return Bytes{'I', 'I', 42, 0, 8, 0, 0, 0, 3, 0,
                 0x00, 0x01, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0,  // width 1
                 0x01, 0x01, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0,  // height 1
                 0x11, 0x01, 4, 0, 1, 0, 0, 0, 50, 0, 0, 0, // strip offset
                 0, 0, 0, 0, 0};
}

Bytes Png(std::int32_t width, std::int32_t height)
{
    // Every channel of every pixel is 90, so only the size matters.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3, 90);
    return test::MakePng(width, height, PNG_FORMAT_RGB, rgb.data());
}

Bytes Bmp(std::int32_t width, std::int32_t height)
{
    // Every pixel is 0x336699.
    return test::MakeBmp24(width, height, [](std::int32_t, std::int32_t) { return 0x336699u; });
}

TEST(TextureImage, SidesBecomePowersOfTwoUpTo512)
{
    // Sides of zero or less become 1, and others round up to the next power of two, stopping at
    // 512: 3 gives 4, 65 gives 128, and 300 and 100000 give 512.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {64, 64}, {65, 128}, {300, 512}, {512, 512}, {513, 512}, {100000, 512}};
    for (const auto& [side, expected] : cases) {
        EXPECT_EQ(TextureSide(side), expected) << side;
    }
}

TEST(TextureImage, ResultsAndSizesFollowContentAndExtension)
{
    test::ScratchFolder folder;
    // The extension chooses the path, but content also counts. A .bmp holding a PNG converts,
    // while a .png holding a JPEG gives -990. Unknown extensions and TIFF give -989, unreadable
    // content gives -992, and a truncated JPEG still gives 0.
    const struct {
        const char* source;
        Bytes bytes;
        std::int32_t result;
        std::int32_t width;
        std::int32_t height;
    } cases[] = {
        {"photo.jpg", test::MakeJpeg(300, 200), 0, 512, 256},
        {"photo.JPEG", test::MakeJpeg(64, 48), 0, 64, 64},
        {"wide.png", Png(1024, 512), -800, 512, 512},
        {"upper.PNG", Png(3, 5), -800, 4, 8},
        {"dot.gif", test::MakeGif(1, 1), 0, 1, 1},
        {"plain.bmp", Bmp(64, 48), 0, 64, 64},
        {"png-inside.bmp", Png(20, 20), 0, 32, 32},
        {"scan.tif", Tiff(), -989, 0, 0},
        {"cut.tif", [] { Bytes b = Tiff(); b.resize(20); return b; }(), -992, 0, 0},
        {"picture.xyz", Png(4, 4), -989, 0, 0},
        {"image.tga", Bytes(300, 7), -992, 0, 0},
        {"empty.png", Bytes{}, -992, 0, 0},
        {"jpeg-inside.png", test::MakeJpeg(8, 8), -990, 0, 0},
        {"broken.jpg", [] { Bytes b = test::MakeJpeg(16, 16); b.resize(b.size() - 20); return b; }(), 0, 16, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        test::WriteBytes(folder.Path(c.source), c.bytes);
        const std::string target = std::string(c.source) + ".bmp";
        EXPECT_EQ(ConvertTextureImage(folder.U16(c.source), folder.U16(target)), c.result);
        // From memory under a name no file has: the same result and bytes.
        const std::string fromMemory = std::string(c.source) + ".memory.bmp";
        // The path under a folder that does not exist supplies only the name. Its extension must
        // lead to the same result and byte-identical output.
        EXPECT_EQ(ConvertTextureImage(c.bytes, folder.U16(std::string("absent/") + c.source), folder.U16(fromMemory)),
                  c.result);
        const bool written = c.result == 0 || c.result == -800;
        ASSERT_EQ(std::filesystem::exists(folder.Path(target)), written);
        ASSERT_EQ(std::filesystem::exists(folder.Path(fromMemory)), written);
        if (!written) {
            continue;
        }
        EXPECT_EQ(test::ReadBytes(folder.Path(fromMemory)), test::ReadBytes(folder.Path(target)));
        const test::BmpFacts bmp = test::ReadBmpFacts(folder.Path(target));
        // Photo.jpg becomes 512 x 256 with stride 1536, so the image size is 1536 * 256 = 393216
        // and the file is 54 bytes more, 393270.
        const std::uint32_t stride = (static_cast<std::uint32_t>(c.width) * 3 + 3) & ~3u;
        EXPECT_EQ(bmp.width, c.width);
        EXPECT_EQ(bmp.height, c.height);
        EXPECT_EQ(bmp.bitCount, 24);
        EXPECT_EQ(bmp.compression, 0u);
        EXPECT_EQ(bmp.clrUsed, 0u);
        EXPECT_EQ(bmp.pixelOffset, 54u);
        EXPECT_EQ(bmp.sizeImage, stride * c.height);
        EXPECT_EQ(bmp.fileSizeField, 54 + stride * c.height);
        EXPECT_EQ(bmp.fileSize, 54 + stride * c.height);
    }
}

TEST(TextureImage, ScalingAveragesWhenReducingAndBlendsWhenEnlarging)
{
    test::ScratchFolder folder;
    // 1024 x 2: columns alternate black and white, so halving averages to grey;
    // the height of 2 is enlarged to 2 (unchanged).
    test::WriteBytes(folder.Path("stripes.bmp"),
                     test::MakeBmp24(1024, 2, [](std::int32_t x, std::int32_t) { return x % 2 ? 0xFFFFFFu : 0u; }));
    ASSERT_EQ(ConvertTextureImage(folder.U16("stripes.bmp"), folder.U16("out.bmp")), 0);
    const test::BmpFacts reduced = test::ReadBmpFacts(folder.Path("out.bmp"));
    ASSERT_EQ(reduced.width, 512);
    for (std::int32_t x : {0, 100, 511}) {
        // Each output column averages one black and one white column; the expected 0x80 for 127.5
        // means the average rounds up.
        EXPECT_EQ(reduced.Pixel(x, 0), 0x808080u) << x;
    }

    // 3 x 1 (red, green, blue) enlarged to 4 x 1: the ends keep their colours,
    // the inner pixels mix their neighbours.
    test::WriteBytes(folder.Path("rgb.bmp"), test::MakeBmp24(3, 1, [](std::int32_t x, std::int32_t) {
                         return std::uint32_t{0xFF0000} >> (8 * x);
                     }));
    ASSERT_EQ(ConvertTextureImage(folder.U16("rgb.bmp"), folder.U16("rgb4.bmp")), 0);
    const test::BmpFacts enlarged = test::ReadBmpFacts(folder.Path("rgb4.bmp"));
    ASSERT_EQ(enlarged.width, 4);
    EXPECT_EQ(enlarged.Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(enlarged.Pixel(3, 0), 0x0000FFu);
    // The values match centre-aligned sampling. Output pixel 1 sits at source position (1 + 0.5) *
    // 3 / 4 - 0.5 = 0.625, mixing 3/8 red and 5/8 green, which gives 96 (0x60) and 159 (0x9F).
    EXPECT_EQ(enlarged.Pixel(1, 0), 0x609F00u);
    EXPECT_EQ(enlarged.Pixel(2, 0), 0x009F60u);
}

TEST(TextureImage, TransparentPixelsOfAPngBecomeTheBlackKey)
{
    test::ScratchFolder folder;
    std::vector<std::uint8_t> rgba(4 * 4 * 4);
    for (std::size_t i = 0; i < 16; ++i) {
        const bool transparent = i < 8; // top half
        rgba[4 * i] = transparent ? 200 : 0;
        rgba[4 * i + 1] = 50;
        rgba[4 * i + 2] = 0;
        rgba[4 * i + 3] = transparent ? 0 : 255;
    }
    test::WriteBytes(folder.Path("key.png"), test::MakePng(4, 4, PNG_FORMAT_RGBA, rgba.data()));
    // A PNG source returns -800. The opaque bottom half (0, 50, 0) comes out as 0x013201, its zero
    // channels lifted to 1, which keeps it apart from the black key of the transparent top half.
    ASSERT_EQ(ConvertTextureImage(folder.U16("key.png"), folder.U16("key.bmp")), -800);
    const test::BmpFacts bmp = test::ReadBmpFacts(folder.Path("key.bmp"));
    EXPECT_EQ(bmp.Pixel(0, 0), 0u);
    EXPECT_EQ(bmp.Pixel(3, 3), 0x013201u);
}

TEST(TextureImage, PathsThatDoNotFitAreRefused)
{
    test::ScratchFolder folder;
    test::WriteBytes(folder.Path("a.png"), Png(2, 2));
    test::WriteBytes(folder.Path("a.jpg"), test::MakeJpeg(2, 2));
    const std::u16string base = folder.U16("");
    const std::u16string longTarget = base + std::u16string(260 - base.size() - 4, u'x') + u".bmp";
    // An over-long or non-.bmp target is refused with a code that depends on the source: -990 for
    // PNG, -991 for JPEG.
    EXPECT_EQ(ConvertTextureImage(folder.U16("a.png"), longTarget), -990);
    EXPECT_EQ(ConvertTextureImage(folder.U16("a.jpg"), longTarget), -991);
    EXPECT_EQ(ConvertTextureImage(folder.U16("a.jpg"), folder.U16("a.png.out")), -991);
    EXPECT_EQ(ConvertTextureImage(folder.U16("a.png"), folder.U16("a.dib")), -990);
    // A folder part of 256 units cannot be split into the path buffers.
    const std::u16string longFolder = base + std::u16string(256, u'd') + u"/a.jpg";
    EXPECT_EQ(ConvertTextureImage(longFolder, folder.U16("b.bmp")), -992);
    // Only the two sources remain, so no refusal left a target behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path("")), {}), 2);
}

// Messages reported while Collect is the installed handler; cleared before each use.
std::vector<std::u16string> g_messages;
void Collect(std::u16string_view text)
{
    g_messages.emplace_back(text);
}

TEST(TextureImage, ScaleBitmapFileThatCannotReadItsSourceWritesNothing)
{
    test::ScratchFolder folder;
    test::WriteBytes(folder.Path("text.bmp"), Bytes{'h', 'e', 'l', 'l', 'o'});
    g_messages.clear();
    const auto previous = platform::SetMessageHandler(Collect);
    const std::u16string in = folder.U16("text.bmp");
    const std::u16string out = folder.U16("out.bmp");
    EXPECT_FALSE(ScaleBitmapFile(1, 1, in.c_str(), 4, 4, out.c_str()));
    const std::u16string missing = folder.U16("missing.bmp");
    EXPECT_FALSE(ScaleBitmapFile(1, 1, missing.c_str(), 4, 4, out.c_str()));
    platform::SetMessageHandler(previous);
    EXPECT_FALSE(std::filesystem::exists(folder.Path("out.bmp")));
    // Only the unreadable header produces a message; the missing file fails without adding one.
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], u"Image read error (on loading file header)");
}

TEST(TextureImage, ScaleBitmapFileRewritesInPlaceFromAnyBitCount)
{
    test::ScratchFolder folder;
    // An 8-bit 2 x 1 bitmap whose row, indices 1 and 1 plus two padding bytes, points both pixels
    // at palette entry 0x204060, with two colours used.
    test::WriteBytes(folder.Path("pal.bmp"), test::MakeBmp(test::BmpSpec{2, 1, 8, {1, 1, 0, 0}, {0, 0x204060}, 2}));
    const std::u16string path = folder.U16("pal.bmp");
    // Source and target are the same path, and the rewrite must still succeed, giving 4 x 2 at 24
    // bits with the palette colour in every pixel.
    EXPECT_TRUE(ScaleBitmapFile(99, 99, path.c_str(), 4, 2, path.c_str()));
    const test::BmpFacts bmp = test::ReadBmpFacts(folder.Path("pal.bmp"));
    EXPECT_EQ(bmp.width, 4);
    EXPECT_EQ(bmp.height, 2);
    EXPECT_EQ(bmp.bitCount, 24);
    EXPECT_EQ(bmp.Pixel(3, 1), 0x204060u);
    // A target width of 0 is refused.
    EXPECT_FALSE(ScaleBitmapFile(1, 1, path.c_str(), 0, 2, path.c_str()));
}

TEST(TextureImage, AFailedWriteLeavesNoFile)
{
    if (!test::CanLimitFileSize()) {
        GTEST_SKIP() << "no file size limit per process here to make the write fail";
    }
    test::ScratchFolder folder;
    // A 512 x 512 24-bit bitmap needs 54 + 1536 * 512 = 786486 bytes, far past the 4096-byte
    // limit, so the write fails part way.
    test::WriteBytes(folder.Path("big.jpg"), test::MakeJpeg(512, 512));
    test::WriteBytes(folder.Path("big.png"), Png(512, 512));
    const int jpg = test::RunWithFileSizeLimit(4096, [&] {
        // The child maps the negative result into an exit status: -991 becomes 91 and -990 becomes
        // 90, both within the 8 bits an exit status carries.
        return -ConvertTextureImage(folder.U16("big.jpg"), folder.U16("big.jpg.bmp")) - 900;
    });
    const int png = test::RunWithFileSizeLimit(4096, [&] {
        return -ConvertTextureImage(folder.U16("big.png"), folder.U16("big.png.bmp")) - 900;
    });
    EXPECT_EQ(jpg, 91);
    EXPECT_EQ(png, 90);
    // Both failed writes must leave no partial target, so only the two sources remain.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path("")), {}), 2);
}

} // namespace
} // namespace image
