/*
 * Implements the two exported image entry points. ImgSyn_PngToBmp passes its paths to
 * ConvertPngToBmp. mainImgSyn passes them to ComposePng, which reads a 24-bit colour bitmap and an
 * optional mask bitmap, interleaves them into RGB or RGBA rows and writes the result with
 * WritePng. Exceptions become the negative codes the exports return.
 */
#include "image/ImgSyn.h"

#include "image/Bmp24.h"
#include "image/PngCodec.h"
#include "image/PngToBmp.h"
#include "platform/Utf.h"

#include <new>
#include <string_view>
#include <vector>

namespace {

std::u16string_view View(const char16_t* text)
{
    // Utf16Length supplies the length, so the view ends at the terminator.
    return {text, platform::Utf16Length(text)};
}

std::int32_t ComposePng(const char16_t* colorBmpPath, const char16_t* maskBmpPath, const char16_t* pngPath)
{
    image::Bmp24 color;
    if (const std::int32_t result = image::ReadBmp24(View(colorBmpPath), color); result != 0) {
        return result;
    }
    image::Bmp24 mask;
    // A mask that fails to read or differs in size is dropped, and the result is an RGB PNG.
    const bool useMask = maskBmpPath && image::ReadBmp24(View(maskBmpPath), mask) == 0 &&
                         mask.width == color.width && mask.height == color.height;
    const std::size_t width = static_cast<std::size_t>(color.width);
    const std::size_t height = static_cast<std::size_t>(color.height);
    // Bitmap rows hold 3 bytes per pixel rounded up to 4: width 2 gives 9 & ~3 = 8.
    const std::size_t stride = (width + 1) * 3 & ~std::size_t{3};
    const std::size_t channels = useMask ? 4 : 3;
    std::vector<std::uint8_t> buffer;
    try {
        buffer.resize(width * height * channels);
    } catch (const std::bad_alloc&) {
        return -996;
    }
    std::uint8_t* out = buffer.data();
    // Rows stay in bitmap order, bottom row first; WritePng writes them in reverse, so the PNG
    // runs top-down.
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* in = color.pixels.data() + stride * y;
        const std::uint8_t* maskRow = useMask ? mask.pixels.data() + stride * y : nullptr;
        for (std::size_t x = 0; x < width; ++x, in += 3) {
            *out++ = in[2];
            *out++ = in[1];
            *out++ = in[0];
            // Only the mask's first byte per pixel is read: 0 becomes alpha 255, and 255 becomes
            // alpha 0.
            if (maskRow) {
                // Black in the mask is opaque, white fully transparent.
                *out++ = static_cast<std::uint8_t>(255 - maskRow[3 * x]);
            }
        }
    }
    return image::WritePng(useMask, View(pngPath), buffer.data(), color.width, color.height);
}

} // namespace

TRIVCONV_EXPORT std::int32_t ImgSyn_PngToBmp(const ExportChar* pngPath, const ExportChar* bmpPath)
{
    if (!pngPath || !bmpPath) {
        return -999;
    }
    try {
        return image::ConvertPngToBmp(View(FromExportText(pngPath)), View(FromExportText(bmpPath))) ? 0 : -992;
    } catch (...) {
        return -992;
    }
}

TRIVCONV_EXPORT std::int32_t mainImgSyn(const ExportChar* colorBmpPath, const ExportChar* maskBmpPath,
                                        const ExportChar* pngPath)
{
    if (!colorBmpPath || !pngPath) {
        return -999;
    }
    try {
        return ComposePng(FromExportText(colorBmpPath), FromExportText(maskBmpPath), FromExportText(pngPath));
    } catch (const std::bad_alloc&) {
        return -996;
    } catch (...) {
        return -993;
    }
}
