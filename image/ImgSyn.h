// The two stand-alone image operations the converter library exports.
// Paths are zero-terminated UTF-16 strings owned by the caller.
#pragma once

#include "platform/Export.h"

#include <cstdint>

// PNG to 24-bit BMP. 0 written; -999 a path is null; -992 any failure.
TRIVCONV_EXPORT std::int32_t ImgSyn_PngToBmp(const ExportChar* pngPath, const ExportChar* bmpPath);

// A 24-bit BMP colour image and an optional 24-bit BMP mask (black opaque,
// white transparent) to an RGB or RGBA PNG. Codes as ReadBmp24 and WritePng
// give them; -999 when colorBmpPath or pngPath is null. A mask that cannot be
// read or differs in size from the colour image is not used.
TRIVCONV_EXPORT std::int32_t mainImgSyn(const ExportChar* colorBmpPath, const ExportChar* maskBmpPath,
                                        const ExportChar* pngPath);

#if defined(_WIN32)
// Portable callers hold their UTF-16 text as char16_t.
inline std::int32_t ImgSyn_PngToBmp(const char16_t* pngPath, const char16_t* bmpPath)
{
    return ImgSyn_PngToBmp(ToExportText(pngPath), ToExportText(bmpPath));
}
inline std::int32_t mainImgSyn(const char16_t* colorBmpPath, const char16_t* maskBmpPath, const char16_t* pngPath)
{
    return mainImgSyn(ToExportText(colorBmpPath), ToExportText(maskBmpPath), ToExportText(pngPath));
}
#endif
