// A coloured material as a scene colour, and what makes two scene colours
// the same.
#pragma once

#include "script/ZVMaterial.h"
#include "sketchup/api/SketchUpApi.h"

#include <array>
#include <cstdint>

namespace k2x {

std::array<std::uint8_t, 10> ColorKey(const ZVMaterial& color);
// The unnamed scene colour of a coloured material; false when its colour
// cannot be read.
bool ReadMaterialColor(SUMaterialHandle material, ZVMaterial& color);

} // namespace k2x
