/*
 * Builds small test images in memory: BMP by hand, PNG through libpng's simplified writer, JPEG
 * through libjpeg and GIF through giflib. It also reads back what the code under test writes, PNG
 * files as RGBA and BMP header fields and pixels. Helpers in the unnamed namespace read and write
 * little-endian fields at fixed offsets of a BMP header. RunWithFileSizeLimit runs a test body in
 * a forked child whose file size is capped, so writes fail part way. On Windows it does nothing,
 * and CanLimitFileSize tells callers to skip.
 */
#include "TestImages.h"

#include "platform/NativePath.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace image::test {

namespace {

std::uint32_t U32(const Bytes& b, std::size_t at)
{
    // Little-endian, byte 0 lowest. The top byte is widened before shifting by 24 so the shift
    // cannot overflow a signed int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

void Put16(Bytes& b, std::size_t at, std::uint32_t v)
{
    // Stores the low 16 bits of v little-endian and drops the rest, which Put32 relies on when it
    // calls this for each half.
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    Put16(b, at, v);
    Put16(b, at + 2, v >> 16);
}

} // namespace

std::u16string ToU16(const std::filesystem::path& path)
{
    return platform::FromNativePath(path.native());
}

Bytes ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes MakeBmp(const BmpSpec& spec)
{
    // A 12-byte core header takes 3-byte palette entries; larger headers take 4-byte entries whose
    // fourth byte stays zero.
    const std::size_t entrySize = spec.headerSize == 12 ? 3 : 4;
    const std::size_t table = spec.palette.size() * entrySize;
    // Pixels start after the 14-byte file header, the info header and the palette. A 40-byte
    // header with two entries gives 14 + 40 + 8 = 62.
    const std::size_t offset = 14 + spec.headerSize + table;
    Bytes b(offset + spec.rows.size(), 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    Put32(b, 10, static_cast<std::uint32_t>(offset));
    Put32(b, 14, spec.headerSize);
    // The core header has 16-bit width, height, planes and bit count. The others use 32-bit width
    // and height, add compression, image size and colours used, and leave their remaining fields
    // zero.
    if (spec.headerSize == 12) {
        Put16(b, 18, static_cast<std::uint32_t>(spec.width));
        Put16(b, 20, static_cast<std::uint32_t>(spec.height));
        Put16(b, 22, 1);
        Put16(b, 24, static_cast<std::uint32_t>(spec.bitCount));
    } else {
        Put32(b, 18, static_cast<std::uint32_t>(spec.width));
        Put32(b, 22, static_cast<std::uint32_t>(spec.height));
        Put16(b, 26, 1);
        Put16(b, 28, static_cast<std::uint32_t>(spec.bitCount));
        Put32(b, 30, spec.compression);
        // The image size field is the byte count of rows as given, padding included.
        Put32(b, 34, static_cast<std::uint32_t>(spec.rows.size()));
        Put32(b, 46, spec.clrUsed);
    }
    for (std::size_t i = 0; i < spec.palette.size(); ++i) {
        const std::uint32_t c = spec.palette[i];
        // Entries are 0x00RRGGBB, so the low byte, blue, is written first.
        b[14 + spec.headerSize + entrySize * i] = static_cast<std::uint8_t>(c);
        b[14 + spec.headerSize + entrySize * i + 1] = static_cast<std::uint8_t>(c >> 8);
        b[14 + spec.headerSize + entrySize * i + 2] = static_cast<std::uint8_t>(c >> 16);
    }
    std::copy(spec.rows.begin(), spec.rows.end(), b.begin() + static_cast<std::ptrdiff_t>(offset));
    return b;
}

Bytes MakePng(std::int32_t width, std::int32_t height, std::uint32_t format, const void* pixels,
              const void* colormap, int colormapEntries)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    image.colormap_entries = static_cast<png_uint_32>(colormapEntries);
    png_alloc_size_t size = 0;
    // The first pass, with no buffer, only asks libpng for the encoded size. The second writes
    // into a buffer of that size, and the vector is then cut to the size actually written. Row
    // stride 0 means tightly packed rows, and the 0 before the pixels keeps 16-bit input at 16
    // bits.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colormap)) {
        throw std::runtime_error("png size");
    }
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, colormap)) {
        throw std::runtime_error("png write");
    }
    out.resize(size);
    return out;
}

Bytes MakeJpeg(std::int32_t width, std::int32_t height)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    Bytes row(static_cast<std::size_t>(width) * 3);
    for (std::int32_t x = 0; x < width; ++x) {
        // Each column is a grey of x * 255 / (width - 1), so width 3 gives 0, 127, 255. The max
        // keeps a width of 1 from dividing by zero and gives 0.
        row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1));
    }
    // The same row is written for every scanline, so the grey changes only across the width.
    while (info.next_scanline < info.image_height) {
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    // The encoded bytes are copied out before the compressor is destroyed and the memory
    // destination's buffer is freed.
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

namespace {
// Write callback handed to EGifOpen. It appends each block to the Bytes passed as user data and
// reports the whole length as written.
int AppendToBytes(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}
} // namespace

Bytes MakeGif(std::int32_t width, std::int32_t height)
{
    Bytes out;
    int error = 0;
    // Every pixel uses index 0 of a two-entry global colour table, so the image is a single colour
    // (200, 100, 50). The map is freed only after the file is closed.
    GifFileType* gif = EGifOpen(&out, AppendToBytes, &error);
    GifColorType colors[2] = {{200, 100, 50}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(2, colors);
    EGifPutScreenDesc(gif, width, height, 1, 0, map);
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    std::vector<GifPixelType> line(static_cast<std::size_t>(width), 0);
    for (std::int32_t y = 0; y < height; ++y) {
        EGifPutLine(gif, line.data(), width);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

RgbaImage ReadPngFile(const std::filesystem::path& path)
{
    RgbaImage result;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.string().c_str())) {
        return result;
    }
    // Alpha is recorded from the format libpng reports before that format is overwritten with
    // RGBA. The buffer size is then computed from the RGBA format, so any source decodes to 8-bit
    // RGBA.
    result.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    result.width = image.width;
    result.height = image.height;
    result.pixels.resize(PNG_IMAGE_SIZE(image));
    // A failed decode returns an empty image rather than partial pixels.
    if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr)) {
        return RgbaImage{};
    }
    return result;
}

BmpFacts ReadBmpFacts(const std::filesystem::path& path)
{
    BmpFacts f;
    f.bytes = ReadBytes(path);
    f.fileSize = f.bytes.size();
    // A file shorter than the 54 bytes of both headers keeps only its bytes and size; the other
    // fields stay zero.
    if (f.bytes.size() < 54) {
        return f;
    }
    f.fileSizeField = U32(f.bytes, 2);
    f.pixelOffset = U32(f.bytes, 10);
    f.width = static_cast<std::int32_t>(U32(f.bytes, 18));
    f.height = static_cast<std::int32_t>(U32(f.bytes, 22));
    // The bit count is the 16-bit field at offset 28.
    f.bitCount = f.bytes[28] | (f.bytes[29] << 8);
    f.compression = U32(f.bytes, 30);
    f.sizeImage = U32(f.bytes, 34);
    f.clrUsed = U32(f.bytes, 46);
    return f;
}

std::uint32_t BmpFacts::Pixel(std::int32_t x, std::int32_t y) const
{
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    // Uses the same bottom-up, 4-byte padded 24-bit layout as the converter, but starts at the
    // header's pixel offset instead of a fixed 54.
    const std::size_t at = pixelOffset + stride * static_cast<std::size_t>(height - 1 - y) + 3 * static_cast<std::size_t>(x);
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16);
}

#if defined(_WIN32)
// Windows has no limit of file sizes per process to make a write fail.
bool CanLimitFileSize()
{
    return false;
}

int RunWithFileSizeLimit(std::uint64_t, const std::function<int()>&)
{
    // Returns -1, which means the child did not exit; callers check CanLimitFileSize first and
    // skip.
    return -1;
}
#else
bool CanLimitFileSize()
{
    return true;
}

int RunWithFileSizeLimit(std::uint64_t limit, const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails instead of killing
        // Soft and hard limits are both set to the same value.
        const rlimit small{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &small);
        ::_exit(body());
    }
    // The exit status holds only the low 8 bits of body's result; a child ended by a signal gives
    // -1.
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

} // namespace image::test
