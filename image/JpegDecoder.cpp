/*
 * Decodes an in-memory JPEG into a top-down BGR image with libjpeg-turbo. DecodeJpeg installs an
 * error handler that longjmps instead of exiting. ReadJpegHeader then reads and checks the header
 * and chooses the output colour space, and ReadJpegPixels decodes the scanlines. Each of these two
 * functions sets its own jump point, so a libjpeg error returns false from whichever one is
 * running, and DecodeJpeg destroys the decoder on every path.
 */
#include "image/JpegDecoder.h"

#include "image/ImageLimits.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

// As with libpng: the functions that call setjmp hold no object with a
// destructor; the decoder state and buffers live in the caller's plain struct.

namespace image {

namespace {

struct JpegErrorManager {
    jpeg_error_mgr base;
    // The jump target, set again by each function that calls into libjpeg.
    std::jmp_buf jump;
};

[[noreturn]] void JumpOnError(j_common_ptr info)
{
    // The cast holds because base is the first member of JpegErrorManager and info->err points at
    // it.
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// Damaged data (a premature end, extraneous bytes) is a warning; the decoder
// fills what is missing, as the usual image libraries do.
void IgnoreMessage(j_common_ptr, int) {}

struct JpegState {
    jpeg_decompress_struct info{};
    JpegErrorManager error{};
    // Set by ReadJpegHeader and read by ReadJpegPixels to choose the per-row conversion.
    bool cmyk = false;
    bool invertedCmyk = false;
};

bool ReadJpegHeader(JpegState& state, std::span<const std::uint8_t> bytes)
{
    if (setjmp(state.error.jump)) {
        return false;
    }
    jpeg_mem_src(&state.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&state.info, TRUE) != JPEG_HEADER_OK) {
        return false;
    }
    if (!IsAcceptedSize(state.info.image_width, state.info.image_height)) {
        return false;
    }
    state.cmyk = state.info.jpeg_color_space == JCS_CMYK || state.info.jpeg_color_space == JCS_YCCK;
    // With an Adobe marker the samples are used as read; without one, ReadJpegPixels complements
    // them first.
    state.invertedCmyk = state.cmyk && state.info.saw_Adobe_marker;
    // Non-CMYK images come out directly as 3-byte BGR matching the buffer; CMYK comes out at 4
    // bytes per pixel and is converted by hand.
    state.info.out_color_space = state.cmyk ? JCS_CMYK : JCS_EXT_BGR;
    return true;
}

// Decodes into `pixels` (width x height x 3); `row` holds one CMYK row.
bool ReadJpegPixels(JpegState& state, std::uint8_t* pixels, std::uint8_t* row)
{
    if (setjmp(state.error.jump)) {
        return false;
    }
    jpeg_start_decompress(&state.info);
    const std::size_t width = state.info.output_width;
    while (state.info.output_scanline < state.info.output_height) {
        // Rows are written top-down at output_scanline; for CMYK, libjpeg fills row and the loop
        // below converts it into out.
        std::uint8_t* out = pixels + width * 3 * state.info.output_scanline;
        JSAMPROW target = state.cmyk ? row : out;
        if (jpeg_read_scanlines(&state.info, &target, 1) != 1) {
            return false;
        }
        if (state.cmyk) {
            for (std::size_t x = 0; x < width; ++x) {
                unsigned c = row[4 * x], m = row[4 * x + 1], y = row[4 * x + 2], k = row[4 * x + 3];
                if (!state.invertedCmyk) {
                    c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
                }
                // Each channel is scaled by k: blue = y * k / 255, so y = 255 and k = 128 give
                // 128.
                out[3 * x] = static_cast<std::uint8_t>(y * k / 255);
                out[3 * x + 1] = static_cast<std::uint8_t>(m * k / 255);
                out[3 * x + 2] = static_cast<std::uint8_t>(c * k / 255);
            }
        }
    }
    jpeg_finish_decompress(&state.info);
    return true;
}

} // namespace

std::optional<BgrImage> DecodeJpeg(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) {
        return std::nullopt;
    }
    JpegState state;
    state.info.err = jpeg_std_error(&state.error.base);
    state.error.base.error_exit = JumpOnError;
    state.error.base.emit_message = IgnoreMessage;
    jpeg_create_decompress(&state.info);
    std::optional<BgrImage> image;
    if (ReadJpegHeader(state, bytes)) {
        image.emplace();
        image->width = static_cast<std::int32_t>(state.info.image_width);
        image->height = static_cast<std::int32_t>(state.info.image_height);
        image->pixels.resize(static_cast<std::size_t>(image->width) * image->height * 3);
        // One 4-byte-per-pixel scanline for CMYK; it is freed here after ReadJpegPixels returns,
        // including after an error jump.
        std::uint8_t* row = state.cmyk ? static_cast<std::uint8_t*>(std::malloc(image->width * std::size_t{4}))
                                       : nullptr;
        const bool ok = (!state.cmyk || row) && ReadJpegPixels(state, image->pixels.data(), row);
        std::free(row);
        // The buffer was sized from the declared size, so output of any other size is refused.
        if (!ok || state.info.output_width != state.info.image_width ||
            state.info.output_height != state.info.image_height) {
            image.reset();
        }
    }
    jpeg_destroy_decompress(&state.info);
    return image;
}

} // namespace image
