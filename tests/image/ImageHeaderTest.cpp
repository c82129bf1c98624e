// The one reader of image kinds and sizes, on small header byte strings.
#include "image/DecodeImage.h"
#include "image/ImageHeader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using image::ImageKind;
using Bytes = std::vector<std::uint8_t>;

// Signature, IHDR length 13 and chunk type, then width and height big-endian, 24 bytes in all. The
// rest of IHDR and its CRC are left out.
Bytes Png(std::uint32_t w, std::uint32_t h, const char* chunk = "IHDR")
{
    Bytes b = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13};
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<std::uint8_t>(chunk[i]));
    }
    for (std::uint32_t v : {w, h}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            b.push_back(static_cast<std::uint8_t>(v >> shift));
        }
    }
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const Bytes& p : parts) {
        b.insert(b.end(), p.begin(), p.end());
    }
    return b;
}

Bytes Jpeg(const Bytes& segments)
{
    // Puts the start-of-image marker FF D8 in front of the segments.
    return Cat({{0xFF, 0xD8}, segments});
}

// SOF with precision 8, height 32, width 48, 1 component.
const Bytes kSof0 = {0xFF, 0xC0, 0, 11, 8, 0, 32, 0, 48, 1, 1, 0x11, 0};
// APP0 whose length of 4 counts the length field itself and two payload bytes.
const Bytes kApp0 = {0xFF, 0xE0, 0, 4, 0, 0};

// 26 bytes: the BM signature, with width at 18 and height at 22, both little-endian. All other
// fields are zero.
Bytes Bmp(std::int32_t w, std::int32_t h)
{
    Bytes b(26, 0);
    b[0] = 'B';
    b[1] = 'M';
    for (int i = 0; i < 4; ++i) {
        b[18 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(w) >> (8 * i));
        b[22 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(h) >> (8 * i));
    }
    return b;
}

// A TIFF header and a first directory at `directory` holding width (SHORT or
// `widthType`) and height (LONG).
Bytes Tiff(bool big, std::uint32_t directory, std::uint32_t w, std::uint32_t h, std::uint16_t widthType = 3)
{
    // The buffer ends right after the directory: a 2-byte entry count and two 12-byte entries. put
    // writes the low n bytes of v in the byte order that big selects.
    Bytes b(directory + 2 + 2 * 12, 0);
    auto put = [&](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) {
            b[at + (big ? n - 1 - i : i)] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    };
    b[0] = b[1] = big ? 'M' : 'I';
    // 42 is the TIFF magic number. Bytes 4 to 7 give the directory offset.
    put(2, 42, 2);
    put(4, directory, 4);
    put(directory, 2, 2);
    const std::size_t e = directory + 2;
    put(e, 256, 2);
    put(e + 2, widthType, 2);
    put(e + 4, 1, 4);
    // A SHORT width fills 2 bytes and any other type fills 4.
    put(e + 8, w, widthType == 3 ? 2 : 4);
    put(e + 12, 257, 2);
    put(e + 14, 4, 2);
    put(e + 16, 1, 4);
    put(e + 20, h, 4);
    return b;
}

Bytes Cut(Bytes b, std::size_t n)
{
    b.resize(n);
    return b;
}

TEST(ImageHeader, KindAndSizeOfSmallHeaders)
{
    struct Case {
        const char* what;
        Bytes bytes;
        ImageKind kind;
        std::int32_t width;
        std::int32_t height;
    };
    // A kind may be found while the size stays 0, 0 when it cannot be read. Some numbers:
    // 0x80000000 exceeds the largest int32. The PNG cut to 23 bytes loses the last height byte.
    // The JPEG cut to 15 bytes ends inside the 13-byte frame segment. GIF bytes 0x2C 0x01 give
    // 300. The full TIFF directory ends at 34, so a cut at 33 drops one byte. Offset 4 places the
    // directory inside the 8-byte header.
    const Case cases[] = {
        {"png", Png(256, 64), ImageKind::Png, 256, 64},
        {"png widest", Png(0x7FFFFFFF, 1), ImageKind::Png, 0x7FFFFFFF, 1},
        {"png oversize", Png(0x80000000, 1), ImageKind::Png, 0, 0},
        {"png zero height", Png(5, 0), ImageKind::Png, 0, 0},
        {"png cut in its header", Cut(Png(256, 64), 23), ImageKind::Png, 0, 0},
        {"png without IHDR first", Png(256, 64, "IDAT"), ImageKind::Png, 0, 0},
        {"png signature cut", Cut(Png(1, 1), 7), ImageKind::Unknown, 0, 0},
        {"jpeg app0 then sof0", Jpeg(Cat({kApp0, kSof0})), ImageKind::Jpeg, 48, 32},
        {"jpeg sof0 first", Jpeg(kSof0), ImageKind::Jpeg, 48, 32},
        {"jpeg fill bytes", Jpeg(Cat({{0xFF, 0xFF}, kApp0, {0xFF}, kSof0})), ImageKind::Jpeg, 48, 32},
        {"jpeg markers without length", Jpeg(Cat({kApp0, {0xFF, 0x01, 0xFF, 0xD0}, kSof0})), ImageKind::Jpeg, 48, 32},
        {"jpeg dht before sof2", Jpeg(Cat({{0xFF, 0xC4, 0, 2}, {0xFF, 0xC2, 0, 11, 8, 0, 7, 0, 9}})), ImageKind::Jpeg, 9, 7},
        {"jpeg end before a frame", Jpeg(Cat({kApp0, {0xFF, 0xD9, 0, 0}, kSof0})), ImageKind::Jpeg, 0, 0},
        {"jpeg segment length below 2", Jpeg(Cat({{0xFF, 0xE0, 0, 1}, kSof0})), ImageKind::Jpeg, 0, 0},
        {"jpeg frame length below 7", Jpeg({0xFF, 0xC0, 0, 6, 8, 0, 32, 0, 48}), ImageKind::Jpeg, 0, 0},
        {"jpeg frame cut", Cut(Jpeg(Cat({kApp0, kSof0})), 15), ImageKind::Jpeg, 0, 0},
        {"jpeg data where a marker belongs", Jpeg(Cat({kApp0, {0x00}, kSof0})), ImageKind::Jpeg, 0, 0},
        {"soi without a marker after it", {0xFF, 0xD8, 0x00, 0x00}, ImageKind::Unknown, 0, 0},
        {"gif89a", {'G', 'I', 'F', '8', '9', 'a', 0x2C, 0x01, 0x10, 0x00}, ImageKind::Gif, 300, 16},
        {"gif87a", {'G', 'I', 'F', '8', '7', 'a', 1, 0, 2, 0}, ImageKind::Gif, 1, 2},
        {"gif cut", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 2}, ImageKind::Gif, 0, 0},
        {"gif other version", {'G', 'I', 'F', '9', '0', 'a', 1, 0, 2, 0}, ImageKind::Unknown, 0, 0},
        {"bmp bottom-up", Bmp(40, 30), ImageKind::Bmp, 40, 30},
        {"bmp top-down", Bmp(40, -30), ImageKind::Bmp, 40, 30},
        {"bmp negative width", Bmp(-40, 30), ImageKind::Bmp, 0, 0},
        {"bmp lowest height", Bmp(40, INT32_MIN), ImageKind::Bmp, 0, 0},
        {"bmp cut", Cut(Bmp(40, 30), 25), ImageKind::Bmp, 0, 0},
        {"tiff little-endian", Tiff(false, 8, 640, 480), ImageKind::Tiff, 640, 480},
        {"tiff big-endian", Tiff(true, 8, 640, 480), ImageKind::Tiff, 640, 480},
        {"tiff width as LONG", Tiff(true, 16, 70000, 3, 4), ImageKind::Tiff, 70000, 3},
        {"tiff width of another type", Tiff(false, 8, 640, 480, 2), ImageKind::Tiff, 0, 0},
        {"tiff directory in the header", Tiff(false, 4, 640, 480), ImageKind::Tiff, 0, 0},
        {"tiff directory cut", Cut(Tiff(false, 8, 640, 480), 33), ImageKind::Tiff, 0, 0},
        {"tiff header cut", {'I', 'I', 42, 0, 8, 0}, ImageKind::Tiff, 0, 0},
        {"tiff oversize", Tiff(false, 8, 1, 0x80000000u), ImageKind::Tiff, 0, 0},
        {"nothing", {}, ImageKind::Unknown, 0, 0},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, ImageKind::Unknown, 0, 0},
    };
    for (const Case& c : cases) {
        // The case name is streamed with each check, so a failure says which input it came from.
        const image::ImageHeader header = image::ReadImageHeader(c.bytes);
        EXPECT_EQ(header.kind, c.kind) << c.what;
        EXPECT_EQ(header.width, c.width) << c.what;
        EXPECT_EQ(header.height, c.height) << c.what;
    }
}

TEST(ImageHeader, ATiffCountsAsAnImageOnlyWithItsSize)
{
    // SniffImageKind accepts a TIFF only when its size can be read. A PNG cut to 12 bytes is still
    // Png, because only its signature is checked.
    EXPECT_EQ(image::SniffImageKind(Tiff(true, 8, 640, 480)), ImageKind::Tiff);
    EXPECT_EQ(image::SniffImageKind(Tiff(false, 4, 640, 480)), ImageKind::Unknown);
    // The other kinds go by their signature, so a damaged one still fails in its decoder.
    EXPECT_EQ(image::SniffImageKind(Cut(Png(256, 64), 12)), ImageKind::Png);
}

} // namespace
