#include "sketchup/model/ImageInfo.h"

#include "sketchup/model/ByteOrder.h"

#include <cstring>

namespace sk {
namespace {

bool Accept(std::uint32_t w, std::uint32_t h, std::int32_t& width, std::int32_t& height)
{
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) {
        return false;
    }
    width = static_cast<std::int32_t>(w);
    height = static_cast<std::int32_t>(h);
    return true;
}

bool Jpeg(const std::uint8_t* d, std::size_t n, std::int32_t& width, std::int32_t& height)
{
    std::size_t i = 2;
    while (i + 4 <= n) {
        if (d[i] != 0xFF) {
            return false;
        }
        const std::uint8_t marker = d[i + 1];
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        const std::size_t length = LoadBe16(d + i + 2);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (i + 9 > n) {
                return false;
            }
            return Accept(LoadBe16(d + i + 7), LoadBe16(d + i + 5), width, height);
        }
        if (length < 2) {
            return false;
        }
        i += 2 + length;
    }
    return false;
}

bool Tiff(const std::uint8_t* d, std::size_t n, std::int32_t& width, std::int32_t& height)
{
    const bool little = d[0] == 'I';
    auto u16 = [&](std::size_t at) -> std::uint32_t { return little ? LoadLe16(d + at) : LoadBe16(d + at); };
    auto u32 = [&](std::size_t at) { return little ? LoadLe32(d + at) : LoadBe32(d + at); };
    const std::size_t ifd = u32(4);
    if (ifd > n || n - ifd < 2) {
        return false;
    }
    const std::size_t entries = u16(ifd);
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    for (std::size_t k = 0; k < entries; ++k) {
        const std::size_t at = ifd + 2 + 12 * k;
        if (at + 12 > n) {
            return false;
        }
        const std::uint32_t tag = u16(at);
        const std::uint32_t type = u16(at + 2);
        const std::uint32_t value = type == 3 ? u16(at + 8) : u32(at + 8);
        if (tag == 256) {
            w = value;
        } else if (tag == 257) {
            h = value;
        }
    }
    return Accept(w, h, width, height);
}

enum class Kind { Unknown, Png, Gif, Bmp, Jpeg, Tiff };

// By the signature at the start; the size readers check the length they need.
Kind KindOf(const std::uint8_t* d, std::size_t n)
{
    if (d == nullptr) {
        return Kind::Unknown;
    }
    if (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) {
        return Kind::Png;
    }
    if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0)) {
        return Kind::Gif;
    }
    if (n >= 2 && d[0] == 'B' && d[1] == 'M') {
        return Kind::Bmp;
    }
    if (n >= 2 && d[0] == 0xFF && d[1] == 0xD8) {
        return Kind::Jpeg;
    }
    if (n >= 4 && ((d[0] == 'I' && d[1] == 'I' && d[2] == 42 && d[3] == 0) ||
                   (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && d[3] == 42))) {
        return Kind::Tiff;
    }
    return Kind::Unknown;
}

} // namespace

bool ReadImageSize(const std::uint8_t* d, std::size_t n, std::int32_t& width, std::int32_t& height)
{
    switch (KindOf(d, n)) {
    case Kind::Png:
        return n >= 24 && Accept(LoadBe32(d + 16), LoadBe32(d + 20), width, height);
    case Kind::Gif:
        return n >= 10 && Accept(LoadLe16(d + 6), LoadLe16(d + 8), width, height);
    case Kind::Bmp: {
        if (n < 26) {
            return false;
        }
        const auto h = static_cast<std::int32_t>(LoadLe32(d + 22));
        const std::uint32_t habs = h < 0 ? 0u - static_cast<std::uint32_t>(h) : static_cast<std::uint32_t>(h);
        return Accept(LoadLe32(d + 18), habs, width, height);
    }
    case Kind::Jpeg:
        return Jpeg(d, n, width, height);
    case Kind::Tiff:
        return n >= 8 && Tiff(d, n, width, height);
    case Kind::Unknown:
        break;
    }
    return false;
}

std::u16string UnnamedImageFileName(const std::uint8_t* data, std::size_t size)
{
    switch (KindOf(data, size)) {
    case Kind::Png:
        return u"texture.png";
    case Kind::Gif:
        return u"texture.gif";
    case Kind::Bmp:
        return u"texture.bmp";
    case Kind::Jpeg:
        return u"texture.jpg";
    case Kind::Tiff:
        return u"texture.tif";
    case Kind::Unknown:
        break;
    }
    return u"texture";
}

} // namespace sk
