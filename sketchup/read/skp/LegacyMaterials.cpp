// Legacy materials and layers: CMaterial, the CDib images they hold, CLayer
// and the texture placement of a face (CFaceTextureCoords).
#include "sketchup/read/skp/LegacyWalker.h"

#include "sketchup/model/ImageInfo.h"
#include "sketchup/model/ModelLimits.h"
#include "sketchup/read/skp/MfcString.h"
#include "sketchup/read/skp/SkpError.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace sk::skp::legacy {

bool LegacyWalker::ReadMaterialTail(bool textured, Material& m)
{
    bool usable = true;
    std::size_t at = in_.fileOffset();
    if (textured) {
        in_.skip(major_ >= 17 ? 2 : 1, "material");
        Ref dib = ReadObject(Cls::Dib);
        Texture texture;
        texture.width = in_.f64();
        texture.height = in_.f64();
        texture.fileName = ReadMfcString(in_);
        m.red = in_.u8();
        m.green = in_.u8();
        m.blue = in_.u8();
        in_.skip(6, "material colour");
        if (dib.kind == Ref::Object) {
            const DibRec& rec = dibs_[static_cast<std::size_t>(entries_[dib.pos].value)];
            usable = rec.usable;
            if (usable) {
                texture.image.assign(in_.data() + rec.offset, in_.data() + rec.offset + rec.size);
            }
        }
        if (!(texture.width > 0) || !(texture.height > 0) || !std::isfinite(texture.width) ||
            !std::isfinite(texture.height)) {
            throw SkpError("texture tile size is not positive", at);
        }
        if (usable) {
            m.texture = std::move(texture);
        }
    } else {
        m.red = in_.u8();
        m.green = in_.u8();
        m.blue = in_.u8();
        m.alpha = in_.u8();
    }
    ReadMfcString(in_);
    std::uint32_t type = in_.u32();
    in_.u32();  // colourize type
    double alpha = in_.f64();
    bool useAlpha = in_.u8() != 0;
    if (m.texture) {
        m.type = type == 2 ? MaterialType::ColorizedTexture : MaterialType::Textured;
    }
    // The stored value is the transparency; it counts only with its flag.
    m.opacity = useAlpha && std::isfinite(alpha) ? std::clamp(1.0 - alpha, 0.0, 1.0) : 1.0;
    return usable;
}

std::int32_t LegacyWalker::ReadMaterial()
{
    Preamble();
    Material m;
    m.name = ReadMfcString(in_);
    std::uint16_t texflag = in_.u16();
    if (!ReadMaterialTail(texflag != 0, m)) {
        raw_.skipped.Add(SkipReason::ImageUnknownFormat, m.name);  // the material keeps its colour
    }
    raw_.materials.push_back(std::move(m));
    return static_cast<std::int32_t>(raw_.materials.size() - 1);
}

// The format number says how the image file was encoded: 1 JPEG (followed by
// its quality), 2 BMP, 4 PNG. Other numbers are taken at their content's word.
std::int32_t LegacyWalker::ReadDib(std::size_t at)
{
    std::uint32_t format = in_.u32();
    std::uint32_t length = in_.u32();
    if (length > ModelLimits::kMaxImageBytes) {
        throw SkpError("CDib image of " + std::to_string(length) + " bytes is too large", at);
    }
    in_.need(length, "CDib image");
    DibRec rec{in_.pos(), length, true};
    if (format != 1 && format != 4) {
        std::int32_t width = 0;
        std::int32_t height = 0;
        rec.usable = ReadImageSize(in_.here(), length, width, height);
    }
    dibs_.push_back(rec);
    in_.skip(length);
    if (format == 1) {
        in_.u32();  // JPEG quality
    }
    return static_cast<std::int32_t>(dibs_.size() - 1);
}

void LegacyWalker::ReadLayers(std::uint32_t count)
{
    std::uint32_t read = 0;
    while (true) {
        std::uint16_t tag = in_.peekU16();
        if (read >= count && ((tag & 0x8000) == 0 || tag == 0xFFFF)) {
            break;  // further layers past the count come as new objects of the known class
        }
        std::size_t at = in_.fileOffset();
        Ref ref = ReadObject(Cls::Layer);
        if (ref.kind == Ref::Null) {
            throw SkpError("missing CLayer", at);
        }
        ++read;
    }
}

std::int32_t LegacyWalker::ReadLayer()
{
    Preamble();
    Layer layer;
    layer.name = ReadMfcString(in_);
    layer.visible = in_.u8() == 0;
    in_.skip(2, "CLayer");
    PersistentId();
    ReadMfcString(in_);
    std::uint16_t flags = in_.u16();
    Material colour;
    ReadMaterialTail((flags & 0xFF) != 0, colour);
    in_.skip(4, "CLayer");
    if (ClassVersion(Cls::Layer, major_ >= 19 ? 3 : 2) >= 3) {
        ReadObject(Cls::CustomLineStyle);  // the layer's dashes, null when solid
    }
    if (!modelLayers_) {
        return -1;
    }
    raw_.layers.push_back(std::move(layer));
    return static_cast<std::int32_t>(raw_.layers.size() - 1);
}

// Line styles (2019 on): the dash pattern of a layer's edges, read to get past
// them. Version 2 has three bytes more before the name.
void LegacyWalker::ReadCustomLineStyle()
{
    Preamble();
    if (ClassVersion(Cls::CustomLineStyle, 3) < 3) {
        in_.skip(3, "CCustomLineStyle");
    }
    ReadMfcString(in_);
    ReadMfcString(in_);
    in_.skip(3 * 8, "CCustomLineStyle");
}

std::int32_t LegacyWalker::ReadFaceTextureCoords(std::size_t at)
{
    Preamble();
    in_.u32();
    TexCoordsRec rec;
    for (SideMapping* side : {&rec.front, &rec.back}) {
        for (double& v : side->matrix) {
            v = in_.f64();
        }
        side->projection = {in_.f64(), in_.f64(), in_.f64()};
    }
    for (int i = 0; i < 2; ++i) {
        std::uint32_t pins = in_.u32();
        if (pins > kMaxPins) {
            throw SkpError("CFaceTextureCoords with " + std::to_string(pins) + " pins", at);
        }
        in_.skip(pins * 32, "texture pins");
    }
    rec.front.flags = in_.u32();
    rec.back.flags = in_.u32();
    texCoords_.push_back(rec);
    return static_cast<std::int32_t>(texCoords_.size() - 1);
}

} // namespace sk::skp::legacy
