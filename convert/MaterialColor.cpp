#include "convert/MaterialColor.h"

#include <algorithm>
#include <cmath>

namespace k2x {

namespace {

// Opacity 0..1 as a byte, truncated; a value out of range is clamped (NaN
// counts as opaque) so the conversion to 8 bits is always defined.
std::uint8_t OpacityByte(double opacity)
{
    if (std::isnan(opacity)) {
        opacity = 1.0;
    }
    opacity = std::clamp(opacity, 0.0, 1.0);
    return static_cast<std::uint8_t>(opacity * 255.0);
}

} // namespace

std::array<std::uint8_t, 10> ColorKey(const ZVMaterial& color)
{
    std::array<std::uint8_t, 10> key{};
    color.GetColor1(&key[0], &key[1], &key[2]);
    color.GetOpacity(&key[3]);
    color.GetColor3(&key[4], &key[5], &key[6]);
    color.GetColor4(&key[7], &key[8], &key[9]);
    return key;
}

bool ReadMaterialColor(SUMaterialHandle material, ZVMaterial& color)
{
    SUColor rgba{};
    if (SUMaterialGetColor(material, &rgba) != SU_OK) {
        return false;
    }
    double opacity = 1.0;
    SUMaterialGetOpacity(material, &opacity);
    color.SetColor1(rgba.red, rgba.green, rgba.blue);
    const std::uint8_t brightest = std::max({rgba.red, rgba.green, rgba.blue});
    color.SetColor2(brightest, brightest, brightest);
    color.SetOpacity(OpacityByte(opacity));
    color.SetName(u"");
    return true;
}

} // namespace k2x
