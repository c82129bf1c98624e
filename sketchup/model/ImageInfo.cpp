/*
 * Reads an encoded image's header with image::ReadImageHeader to report its pixel size, or to name
 * an unnamed image "texture" with the extension of its kind. A null pointer gives false or the
 * bare name.
 */
#include "sketchup/model/ImageInfo.h"

#include "image/ImageHeader.h"

namespace sk {

bool ReadImageSize(const std::uint8_t* data, std::size_t size, std::int32_t& width, std::int32_t& height)
{
    if (data == nullptr) {
        return false;
    }
    const image::ImageHeader header = image::ReadImageHeader({data, size});
    if (!header.HasSize()) {
        return false;
    }
    width = header.width;
    height = header.height;
    return true;
}

std::u16string UnnamedImageFileName(const std::uint8_t* data, std::size_t size)
{
    if (data == nullptr) {
        return u"texture";
    }
    // Each kind with no extension known here falls through to the bare "texture".
    switch (image::ReadImageHeader({data, size}).kind) {
    case image::ImageKind::Png:
        return u"texture.png";
    case image::ImageKind::Gif:
        return u"texture.gif";
    case image::ImageKind::Bmp:
        return u"texture.bmp";
    case image::ImageKind::Jpeg:
        return u"texture.jpg";
    case image::ImageKind::Tiff:
        return u"texture.tif";
    case image::ImageKind::Unknown:
        break;
    }
    return u"texture";
}

} // namespace sk
