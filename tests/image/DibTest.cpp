/*
 * Exercises CDib reading, writing and construction on bitmaps built in memory by MakeBmp. Every
 * read goes through a MemoryDibFile, so each case takes the same ReadFromFile path as file input.
 * The fixture sends platform messages into g_messages for the length of each test, so a test can
 * check which read error was reported, and then puts the earlier handler back. The cases cover
 * stride and palette rules, refusal of short, foreign and malformed input, rewriting what was
 * read, the bitmap variants that DibToBgrImage must turn into one top-row-first BGR layout, and
 * the runtime-class and archive hooks.
 */
#include "TestImages.h"

#include "image/Dib.h"
#include "image/DibFile.h"
#include "image/DibPixels.h"
#include "platform/MessageReporter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace image {
namespace {

using test::Bytes;
using test::BmpSpec;
using test::MakeBmp;

// Texts reported through the platform message handler while a DibTest runs. SetUp empties it, so
// each test sees only its own reports.
std::vector<std::u16string> g_messages;

// Handler that the fixture installs. It keeps every reported text in order, so a test can count
// the reports and compare their exact wording.
void Collect(std::u16string_view text)
{
    g_messages.emplace_back(text);
}

class DibTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_messages.clear();
        // SetMessageHandler returns the handler it replaces. Keeping that handler lets TearDown
        // restore it, so later suites do not keep reporting into this file's vector.
        m_previous = platform::SetMessageHandler(Collect);
    }
    void TearDown() override { platform::SetMessageHandler(m_previous); }

    // Wraps the bytes in an in-memory file and returns what ReadFromFile returns. On failure dib
    // keeps whatever state the reader left, and the tests then inspect that state.
    bool Read(CDib& dib, const Bytes& bytes)
    {
        MemoryDibFile file(bytes);
        return dib.ReadFromFile(file);
    }

private:
    platform::MessageHandler m_previous = nullptr;
};

// Returns size bytes counting up from start, wrapping past 255 through the cast. For example,
// Rows(3) is 1,2,3 and Rows(24, 0) is 0 to 23. Distinct bytes show any pixel byte that was moved
// or dropped.
Bytes Rows(std::size_t size, std::uint8_t start = 1)
{
    Bytes rows(size);
    for (std::size_t i = 0; i < size; ++i) {
        rows[i] = static_cast<std::uint8_t>(start + i);
    }
    return rows;
}

TEST_F(DibTest, TwentyFourBitsOfWidthThreeHaveTwelveByteRowsAndNoPalette)
{
    CDib dib;
    ASSERT_TRUE(Read(dib, MakeBmp(BmpSpec{3, 2, 24, Rows(24)})));
    // Three pixels of 3 bytes take 9 bytes, which round up to a multiple of 4 as 12. Two rows then
    // make the 24-byte image size.
    EXPECT_EQ(dib.Stride(), 12u);
    EXPECT_EQ(dib.ImageSize(), 24u);
    EXPECT_EQ(dib.ColorCount(), 0);
    EXPECT_TRUE(dib.Palette().empty());
    // The bytes must come back unchanged, including the 3 padding bytes at the end of each row.
    EXPECT_EQ(Bytes(dib.Bits(), dib.Bits() + 24), Rows(24));
    EXPECT_TRUE(g_messages.empty());

    // A used-colour count with no table behind it means nothing above 8 bits.
    CDib noTable;
    ASSERT_TRUE(Read(noTable, MakeBmp(BmpSpec{3, 2, 24, Rows(24), {}, 300})));
    EXPECT_EQ(noTable.ColorCount(), 0);
}

TEST_F(DibTest, ColourCountFollowsUsedColoursOrBitCount)
{
    // clrUsed 0 makes the count fall back to 2 to the power of the bit count, which is 256 at 8
    // bits. A nonzero clrUsed such as 16 gives exactly that many entries.
    struct Case {
        std::uint32_t clrUsed;
        std::size_t entries;
    } cases[] = {{0, 256}, {16, 16}};
    for (const Case& c : cases) {
        std::vector<std::uint32_t> palette(c.entries);
        for (std::size_t i = 0; i < palette.size(); ++i) {
            // Entry i is i * 0x010203, so entry 3 is 0x030609. The checks below read its red,
            // green and blue from the high, middle and low bytes as 3, 6 and 9.
            palette[i] = static_cast<std::uint32_t>(i * 0x010203);
        }
        CDib dib;
        // Four 8-bit pixels fill the 4-byte row exactly, so the row has no padding.
        ASSERT_TRUE(Read(dib, MakeBmp(BmpSpec{4, 1, 8, {0, 1, 2, 3}, palette, c.clrUsed})));
        EXPECT_EQ(dib.ColorCount(), static_cast<std::int32_t>(c.entries));
        ASSERT_EQ(dib.Palette().size(), c.entries);
        EXPECT_EQ(dib.Palette()[3].red, 3);
        EXPECT_EQ(dib.Palette()[3].green, 6);
        EXPECT_EQ(dib.Palette()[3].blue, 9);
    }
}

TEST_F(DibTest, ShortOrForeignFilesAreReportedAndRefused)
{
    struct Case {
        Bytes bytes;
        std::u16string message;
    } cases[] = {
        {Bytes(10, 'B'), u"Image read error (on loading file header)"},
        {[] { Bytes b = MakeBmp(BmpSpec{}); b[0] = 'P'; return b; }(), u"Image read error (file type difference)"},
    };
    for (const Case& c : cases) {
        g_messages.clear();
        CDib dib;
        EXPECT_FALSE(Read(dib, c.bytes));
        // Each refused file must give exactly one message. The failed read must leave neither a
        // header nor pixel bits in the object.
        ASSERT_EQ(g_messages.size(), 1u);
        EXPECT_EQ(g_messages[0], c.message);
        EXPECT_FALSE(dib.HasHeader());
        EXPECT_FALSE(dib.HasBits());
    }
}

TEST_F(DibTest, EveryTruncationOfAValidFileFailsCleanly)
{
    // Width 5 at 8 bits pads each row to 8 bytes, so three rows take exactly the 24 bytes of
    // Rows(24, 0). Behind the headers sit 16 palette entries.
    const Bytes full = MakeBmp(BmpSpec{5, 3, 8, Rows(24, 0), std::vector<std::uint32_t>(16, 0x102030), 16});
    CDib dib;
    // Reading the whole file first shows that each failure below comes only from the cut.
    ASSERT_TRUE(Read(dib, full));
    // Tries every prefix from empty up to one byte short of the full file, so every header field,
    // the palette and the pixel data are each cut somewhere.
    for (std::size_t size = 0; size < full.size(); ++size) {
        CDib shorter;
        // The cut length is streamed into the failure message, so a failing case names the length
        // that was accepted.
        EXPECT_FALSE(Read(shorter, Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size)))) << size;
        EXPECT_FALSE(shorter.HasHeader());
    }
}

TEST_F(DibTest, MalformedHeadersAreRefusedBeforeAllocating)
{
    // Builds a 2 x 2 bitmap at 24 bits, with 6 bytes padded to 8 per row and so 16 pixel bytes,
    // after letting change alter the spec.
    auto with = [](auto change) {
        BmpSpec spec{2, 2, 24, Bytes(16)};
        change(spec);
        return MakeBmp(spec);
    };
    // Overwrites a little-endian 32-bit field at byte offset at. Offset 10 is the pixel-data
    // offset in the 14-byte file header.
    auto patched = [](Bytes b, std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
        return b;
    };
    // The unchanged bitmap, which the patched cases and the plane case start from.
    const Bytes valid = with([](BmpSpec&) {});
    // Notes on the cases. Width 1073741825 at 4 bytes per pixel needs 4294967300 bytes per row, 4
    // more than 2 to the power of 32. A 1-bit image allows at most 2 colours, so 3 entries are too
    // many. Height 3 needs 24 pixel bytes but only 16 are given. Byte 26 is the low byte of the
    // planes field, at 14 + 12.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"negative width", with([](BmpSpec& s) { s.width = -2; })},
        {"zero height", with([](BmpSpec& s) { s.height = 0; })},
        {"huge size", with([](BmpSpec& s) { s.width = 3000000; s.height = 2000000; })},
        {"width overflowing the row size", with([](BmpSpec& s) { s.width = 1073741825; s.bitCount = 32; })},
        {"most negative height", with([](BmpSpec& s) { s.height = INT32_MIN; })},
        {"unknown bit count", with([](BmpSpec& s) { s.bitCount = 30000; })},
        {"unknown compression", with([](BmpSpec& s) { s.compression = 9; })},
        {"unknown header size", with([](BmpSpec& s) { s.headerSize = 66; })},
        {"colour table larger than the bit count allows",
         with([](BmpSpec& s) { s.bitCount = 1; s.clrUsed = 3; s.palette = {0, 1, 2}; s.rows = Bytes(8); })},
        {"palette image without palette", with([](BmpSpec& s) { s.bitCount = 8; s.rows = Bytes(8); })},
        {"pixels shorter than announced", with([](BmpSpec& s) { s.height = 3; })},
        {"pixel offset beyond the file", patched(valid, 10, 0x7FFFFFFF)},
        {"pixel offset inside the header", patched(valid, 10, 20)},
        {"two planes", [&] { Bytes b = valid; b[26] = 2; return b; }()},
        {"bit fields without blue", [] {
             // Compression 3 takes three masks. The first two are the 5-6-5 red and green masks,
             // and the blue mask is left at 0.
             BmpSpec s{2, 1, 16, Bytes(4), {0xF800, 0x07E0, 0}, 0, 3};
             Bytes b = MakeBmp(s);
             return b;
         }()},
    };
    for (const auto& c : cases) {
        CDib dib;
        EXPECT_FALSE(Read(dib, c.bytes)) << c.what;
        // Only HasBits is checked. Each refusal must happen before any pixel buffer is kept.
        EXPECT_FALSE(dib.HasBits()) << c.what;
    }
}

TEST_F(DibTest, WritingWhatWasReadKeepsHeaderAndPixelsAndRecomputesSizes)
{
    // A 3 x 2 image at 8 bits has rows of 3 bytes padded to 4, so 8 pixel bytes, and a 4-entry
    // palette of 16 bytes.
    Bytes original = MakeBmp(BmpSpec{3, 2, 8, Rows(8), {0x112233, 0x445566, 0x778899, 0xAABBCC}, 4});
    // Byte 2 is the low byte of the file-size field. Byte 34 is the low byte of the image-size
    // field, at 14 + 20.
    original[2] = 0x99;      // a wrong total size
    original[34] = 0x77;     // a wrong image size
    CDib dib;
    ASSERT_TRUE(Read(dib, original));
    MemoryDibFile out;
    ASSERT_TRUE(dib.WriteToFile(out));
    const Bytes& written = out.Written();
    // 14-byte file header, 40-byte info header, 4 palette entries of 4 bytes and 8 pixel bytes,
    // which is 78 bytes.
    ASSERT_EQ(written.size(), 14 + 40 + 16 + 8u);
    // The total is 78 and the pixel offset is 70, both worked out again rather than copied from
    // the wrong fields.
    EXPECT_EQ(written[2] | (written[3] << 8), 8 + 54 + 16);         // total size
    EXPECT_EQ(written[10] | (written[11] << 8), 54 + 16);           // pixel offset
    EXPECT_EQ(written[34], 8);                                      // image size recomputed
    // The palette and pixels from byte 54 on, and the info header apart from the image-size field
    // at 34 to 37, must match the input byte for byte.
    EXPECT_EQ(Bytes(written.begin() + 54, written.end()), Bytes(original.begin() + 54, original.end()));
    EXPECT_EQ(Bytes(written.begin() + 14, written.begin() + 34), Bytes(original.begin() + 14, original.begin() + 34));
    EXPECT_EQ(Bytes(written.begin() + 38, written.begin() + 54), Bytes(original.begin() + 38, original.begin() + 54));
}

TEST_F(DibTest, VariantsAreNormalisedToBottomUpUncompressed)
{
    // Each variant is a 2 x 2 picture: top row red, green; bottom row blue, white.
    const std::uint32_t expected[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    // The palette is indexed 0 red, 1 green, 2 blue, 3 white, in the same 0xRRGGBB form as
    // expected.
    const std::vector<std::uint32_t> palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    // How the rows encode the picture. The bottom-up 8-bit file stores the bottom row 2,3 first.
    // The 4-bit file packs the high nibble first, as 0x23 for 2,3. The 2-bit file uses 0xB0 for
    // 2,3 and 0x10 for 0,1. RLE8 sends runs of one pixel, an end-of-line pair 0,0 and an
    // end-of-bitmap pair 0,1. In the 5-5-5 file, 0x7C00 is red, 0x03E0 green, 0x001F blue and
    // 0x7FFF white. The 32-bit pixels are stored in the order blue, green, red, then an unused
    // byte.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"8-bit", MakeBmp(BmpSpec{2, 2, 8, {2, 3, 0, 0, 0, 1, 0, 0}, palette, 4})},
        {"8-bit top-down", MakeBmp(BmpSpec{2, -2, 8, {0, 1, 0, 0, 2, 3, 0, 0}, palette, 4})},
        {"4-bit", MakeBmp(BmpSpec{2, 2, 4, {0x23, 0, 0, 0, 0x01, 0, 0, 0}, palette, 4})},
        {"2-bit", MakeBmp(BmpSpec{2, 2, 2, {0xB0, 0, 0, 0, 0x10, 0, 0, 0}, palette, 4})},
        {"OS/2 header", MakeBmp(BmpSpec{2, 2, 8, {2, 3, 0, 0, 0, 1, 0, 0}, palette, 0, 0, 12})},
        {"V5 header", MakeBmp(BmpSpec{2, 2, 8, {2, 3, 0, 0, 0, 1, 0, 0}, palette, 4, 0, 124})},
        {"RLE8", MakeBmp(BmpSpec{2, 2, 8, {1, 2, 1, 3, 0, 0, 1, 0, 1, 1, 0, 1}, palette, 4, 1})},
        {"RLE4", MakeBmp(BmpSpec{2, 2, 4, {2, 0x23, 0, 0, 2, 0x01, 0, 1}, palette, 4, 2})},
        {"16-bit 5-5-5", MakeBmp(BmpSpec{2, 2, 16, {0x1F, 0, 0xFF, 0x7F, 0, 0x7C, 0xE0, 0x03}})},
        {"32-bit", MakeBmp(BmpSpec{2, 2, 32, {255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0}})},
    };
    for (const auto& c : cases) {
        CDib dib;
        ASSERT_TRUE(Read(dib, c.bytes)) << c.what;
        // A positive height after reading shows that top-down input was stored bottom-up.
        EXPECT_GT(dib.Height(), 0) << c.what;
        const auto pixels = DibToBgrImage(dib);
        ASSERT_TRUE(pixels) << c.what;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t* p = pixels->pixels.data() + 3 * i;
            // Output bytes come in the order blue, green, red. Shifting them gives 0xRRGGBB, and
            // index 0 is the top-left pixel, so the output runs from the top row down.
            EXPECT_EQ(static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)), expected[i])
                << c.what << " pixel " << i;
        }
    }
}

TEST_F(DibTest, RunLengthDataThatOverrunsItsRowIsRefused)
{
    const std::vector<std::uint32_t> palette(4, 0);
    // A 2-pixel row cannot take a run of 3 or a literal of 3. The escape 0,2 with offsets 0,5
    // moves 5 rows down, out of a 2-row picture. Run-length data with a negative height is refused
    // outright.
    const Bytes cases[] = {
        MakeBmp(BmpSpec{2, 2, 8, {3, 1, 0, 1}, palette, 4, 1}),          // run of 3 in a row of 2
        MakeBmp(BmpSpec{2, 2, 8, {0, 3, 1, 2, 3, 0, 0, 1}, palette, 4, 1}), // literal run of 3
        MakeBmp(BmpSpec{2, 2, 8, {0, 2, 0, 5, 1, 1}, palette, 4, 1}),    // delta below the picture
        MakeBmp(BmpSpec{2, -2, 8, {2, 1, 0, 1}, palette, 4, 1}),         // top-down RLE
    };
    for (const Bytes& bytes : cases) {
        CDib dib;
        EXPECT_FALSE(Read(dib, bytes));
    }
}

TEST_F(DibTest, PixelNamingAMissingColourIsRefused)
{
    CDib dib;
    // The palette has only 2 entries, but the second pixel names index 5. Reading accepts this,
    // and only the conversion to BGR refuses it.
    ASSERT_TRUE(Read(dib, MakeBmp(BmpSpec{2, 1, 8, {0, 5, 0, 0}, {0, 0}, 2})));
    EXPECT_FALSE(DibToBgrImage(dib));
}

TEST_F(DibTest, SizedConstructorMakesABlankHeader)
{
    // The header of a new 5 x 3 bitmap at 24 bits is filled in, but no pixel buffer is made.
    CDib dib(DibSize{5, 3}, 24);
    ASSERT_TRUE(dib.HasHeader());
    EXPECT_FALSE(dib.HasBits());
    const std::uint8_t* info = dib.Info();
    // Bytes 0, 12 and 20 of the info header are the low bytes of the header size, the plane count
    // and the image size.
    EXPECT_EQ(info[0], 40);
    EXPECT_EQ(dib.Width(), 5);
    EXPECT_EQ(dib.Height(), 3);
    EXPECT_EQ(info[12], 1);
    EXPECT_EQ(dib.BitCount(), 24);
    // 5 pixels of 3 bytes make 15 bytes, rounded up to 16, over 3 rows, which gives 48.
    EXPECT_EQ(dib.ImageSize(), 16u * 3);
    EXPECT_EQ(info[20], 48);
    // The colour table starts right after the 40-byte info header.
    EXPECT_EQ(dib.ColorTable(), info + 40);

    CDib palette(DibSize{2, 2}, 8);
    EXPECT_EQ(palette.ColorCount(), 256);
    // At 8 bits the constructor gives 256 colours and writes that count into the used-colour field
    // at offset 32.
    EXPECT_EQ(palette.Info()[32] | (palette.Info()[33] << 8), 256);

    dib.Clear();
    EXPECT_FALSE(dib.HasHeader());
    // After Clear there is no header, so there is also no colour table to point into.
    EXPECT_EQ(dib.ColorTable(), nullptr);
}

TEST_F(DibTest, RuntimeClassCreatesEmptyBitmapsAndSerializeChoosesDirection)
{
    // The runtime-class record gives the name, a schema of 0 and a factory for empty bitmaps.
    const DibRuntimeClass* runtime = CDib().GetRuntimeClass();
    EXPECT_STREQ(runtime->className, "CDib");
    EXPECT_EQ(runtime->schema, 0u);
    const auto made = runtime->createObject();
    ASSERT_TRUE(made);
    EXPECT_FALSE(made->HasHeader());

    const Bytes original = MakeBmp(BmpSpec{1, 1, 24, {1, 2, 3, 0}});
    MemoryDibFile input(original);
    // The flag given to DibArchive decides the direction: true makes Serialize read, and false
    // makes it write.
    DibArchive loading(input, true);
    made->Serialize(loading);
    ASSERT_TRUE(made->HasBits());
    MemoryDibFile output;
    DibArchive storing(output, false);
    made->Serialize(storing);
    // A 1 x 1 bitmap at 24 bits, with 3 pixel bytes and 1 padding byte, must come back byte for
    // byte.
    EXPECT_EQ(output.Written(), original);
}

} // namespace
} // namespace image
