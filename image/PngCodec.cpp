#include "image/PngCodec.h"

#include "platform/ByteOrder.h"
#include "image/ImageLimits.h"
#include "image/MemorySource.h"
#include "platform/FileSystem.h"
#include "platform/ReplacingFile.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

// The functions that call setjmp hold no object with a destructor, and every
// resource they touch lives in a plain state struct owned by their caller, so
// a libpng error jump skips nothing that needs cleaning up.

namespace image {

namespace {

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (source->Take(out, length) != length) {
        png_error(png, "Read Error");
    }
}

void IgnoreWarning(png_structp, png_const_charp) {}

// libpng's own handler would print to standard error before jumping.
[[noreturn]] void JumpOnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Deflate cannot shrink data by more than about 1032 to 1; a picture that
// would need more than this many raw bytes per compressed byte is incomplete.
constexpr std::uint64_t kMaxInflateRatio = 1100;

// Walks the chunk layout before libpng sees it: every chunk must fit in the
// bytes that remain, so no chunk handler allocates what the file cannot hold.
// Also totals the image data.
bool ChunksFitTheFile(std::span<const std::uint8_t> bytes, std::uint64_t& imageDataBytes)
{
    imageDataBytes = 0;
    std::size_t position = 8;
    while (bytes.size() - position >= 12) {
        const std::uint32_t length = static_cast<std::uint32_t>(bytes[position] << 24 | bytes[position + 1] << 16 |
                                                                bytes[position + 2] << 8 | bytes[position + 3]);
        if (length > 0x7FFFFFFFu || length > bytes.size() - position - 12) {
            return false;
        }
        if (std::memcmp(bytes.data() + position + 4, "IDAT", 4) == 0) {
            imageDataBytes += length;
        }
        if (std::memcmp(bytes.data() + position + 4, "IEND", 4) == 0) {
            break;
        }
        position += 12 + static_cast<std::size_t>(length);
    }
    return true;
}

// Chunks the conversion never uses; libpng skips them without buffering them
// (text and profiles can be large, and compressed text can inflate without bound).
constexpr png_byte kSkippedChunks[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0hIST\0pCAL\0sCAL\0tIME\0pHYs\0oFFs\0";

struct PngReadState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    MemorySource source{};
    std::uint64_t imageDataBytes = 0;
    PngAlpha alpha = PngAlpha::ColourKey;
    bool keyed = false;                 // some pixel became the colour key
    std::uint8_t* block = nullptr;      // the packed bitmap being filled
    std::uint8_t* image = nullptr;      // all decoded rows (interlaced images only)
    png_bytep* rowPointers = nullptr;   // into `image`
    std::uint8_t* row = nullptr;        // one decoded row
};

void StoreRow(PngReadState& state, const std::uint8_t* in, std::uint8_t* out, png_uint_32 width,
              int channels)
{
    if (channels == 3) {
        std::memcpy(out, in, static_cast<std::size_t>(width) * 3);
        return;
    }
    for (png_uint_32 x = 0; x < width; ++x, in += 4, out += 3) {
        if (state.alpha == PngAlpha::Drop) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        } else if (in[3] == 0) {
            out[0] = out[1] = out[2] = 0;
            state.keyed = true;
        } else {
            // Black is the colour key of transparent pixels; no other pixel may be black.
            out[0] = in[0] == 0 ? 1 : in[0];
            out[1] = in[1] == 0 ? 1 : in[1];
            out[2] = in[2] == 0 ? 1 : in[2];
        }
    }
}

bool DecodePng(PngReadState& state)
{
    if (setjmp(png_jmpbuf(state.png))) {
        return false;
    }
    png_set_read_fn(state.png, &state.source, ReadFromMemory);
    png_set_user_limits(state.png, static_cast<png_uint_32>(kMaxSide), static_cast<png_uint_32>(kMaxSide));
    png_set_chunk_malloc_max(state.png, 8u << 20);
    png_set_keep_unknown_chunks(state.png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks,
                                static_cast<int>(sizeof kSkippedChunks / 5));
    png_read_info(state.png, state.info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(state.png, state.info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    const std::uint64_t rawBytes = (std::uint64_t{png_get_rowbytes(state.png, state.info)} + 1) * height;
    if (!IsAcceptedSize(width, height) || rawBytes > kMaxInflateRatio * state.imageDataBytes + 4096) {
        return false;
    }
    if (bitDepth == 16) {
        png_set_strip_16(state.png);
    }
    png_color_8p significant = nullptr;
    if (png_get_sBIT(state.png, state.info, &significant) && significant) {
        png_set_shift(state.png, significant);
    }
    const bool grayOrPalette = colorType == PNG_COLOR_TYPE_PALETTE || (colorType & PNG_COLOR_MASK_COLOR) == 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(state.png);
    }
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0) {
        if (bitDepth < 8) {
            png_set_expand_gray_1_2_4_to_8(state.png);
        }
        png_set_gray_to_rgb(state.png);
    }
    // Truecolour keeps the tRNS key out of the picture; palette and gray
    // images turn it into alpha, which the colour-key rule then applies to.
    if (grayOrPalette && png_get_valid(state.png, state.info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(state.png);
    }
    png_set_bgr(state.png);
    const int passes = png_set_interlace_handling(state.png);
    png_read_update_info(state.png, state.info);

    const int channels = png_get_channels(state.png, state.info);
    const png_size_t rowBytes = png_get_rowbytes(state.png, state.info);
    if ((channels != 3 && channels != 4) || rowBytes != static_cast<png_size_t>(width) * channels) {
        return false;
    }
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    state.block = static_cast<std::uint8_t*>(std::calloc(40 + stride * height, 1));
    if (!state.block) {
        return false;
    }
    std::uint8_t* header = state.block;
    platform::StoreLe32(header, 40);
    platform::StoreLe32(header + 4, width);
    platform::StoreLe32(header + 8, height);
    platform::StoreLe16(header + 12, 1);
    platform::StoreLe16(header + 14, 24);
    platform::StoreLe32(header + 20, static_cast<std::uint32_t>(stride * height));
    std::uint8_t* rows = state.block + 40;

    if (passes == 1) {
        state.row = static_cast<std::uint8_t*>(std::malloc(rowBytes));
        if (!state.row) {
            return false;
        }
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(state.png, state.row, nullptr);
            StoreRow(state, state.row, rows + stride * (height - 1 - y), width, channels);
        }
    } else {
        state.image = static_cast<std::uint8_t*>(std::malloc(rowBytes * height));
        state.rowPointers = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
        if (!state.image || !state.rowPointers) {
            return false;
        }
        for (png_uint_32 y = 0; y < height; ++y) {
            state.rowPointers[y] = state.image + rowBytes * y;
        }
        png_read_image(state.png, state.rowPointers);
        for (png_uint_32 y = 0; y < height; ++y) {
            StoreRow(state, state.rowPointers[y], rows + stride * (height - 1 - y), width, channels);
        }
    }
    png_read_end(state.png, nullptr);
    return true;
}

struct PngWriteState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* file = nullptr;
};

bool EncodePng(PngWriteState& state, bool alpha, const std::uint8_t* buffer, std::int32_t width,
               std::int32_t height)
{
    if (setjmp(png_jmpbuf(state.png))) {
        return false;
    }
    png_init_io(state.png, state.file);
    png_set_IHDR(state.png, state.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(state.png, state.info);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * (alpha ? 4 : 3);
    // The buffer holds the bitmap's bottom row first; PNG rows run top-down.
    for (std::int32_t y = height - 1; y >= 0; --y) {
        png_write_row(state.png, buffer + rowBytes * static_cast<std::size_t>(y));
    }
    png_write_end(state.png, nullptr);
    return true;
}

} // namespace

PackedDib ReadPngToDib(std::span<const std::uint8_t> bytes, PngAlpha alpha, bool* keyed)
{
    std::uint64_t imageDataBytes = 0;
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0 || !ChunksFitTheFile(bytes, imageDataBytes)) {
        return nullptr;
    }
    PngReadState state;
    state.imageDataBytes = imageDataBytes;
    state.alpha = alpha;
    state.source = MemorySource{bytes.data(), bytes.size(), 0};
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpOnError, IgnoreWarning);
    if (!state.png) {
        return nullptr;
    }
    state.info = png_create_info_struct(state.png);
    const bool ok = state.info && DecodePng(state);
    png_destroy_read_struct(&state.png, state.info ? &state.info : nullptr, nullptr);
    std::free(state.row);
    std::free(state.image);
    std::free(state.rowPointers);
    if (!ok) {
        std::free(state.block);
        return nullptr;
    }
    if (keyed != nullptr) {
        *keyed = state.keyed;
    }
    return PackedDib(state.block);
}

PackedDib ReadPngToDib(std::FILE* file)
{
    const auto size = platform::FileSize(file);
    const long position = std::ftell(file);
    if (!size || position < 0 || static_cast<std::uint64_t>(position) > *size ||
        *size - static_cast<std::uint64_t>(position) > kMaxFileBytes) {
        return nullptr;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(*size - static_cast<std::uint64_t>(position)));
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        return nullptr;
    }
    return ReadPngToDib(bytes);
}

std::int32_t WritePng(bool alpha, std::u16string_view path, const std::uint8_t* buffer, std::int32_t width,
                      std::int32_t height)
{
    platform::ReplacingFile output(path);
    PngWriteState state;
    state.file = output.Get();
    if (!state.file) {
        return -998;
    }
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpOnError, IgnoreWarning);
    if (state.png) {
        state.info = png_create_info_struct(state.png);
    }
    const bool ok = state.png && state.info && width > 0 && height > 0 && EncodePng(state, alpha, buffer, width, height);
    png_destroy_write_struct(state.png ? &state.png : nullptr, state.info ? &state.info : nullptr);
    return ok && output.Commit() ? 0 : -993;
}

std::int32_t PackedDibWidth(const std::uint8_t* packed)
{
    return platform::LoadLeI32(packed + 4);
}

std::int32_t PackedDibHeight(const std::uint8_t* packed)
{
    return platform::LoadLeI32(packed + 8);
}

} // namespace image
