// Reader of the modern container (SketchUp 2021 and later): a ZIP archive with
// model.dat, a tree of tagged records, and one XML document per material.
#pragma once

#include "sketchup/read/skp/RawModel.h"

#include <cstddef>
#include <cstdint>

namespace sk::skp {

// `zip` spans the ZIP archive; `origin` is its offset in the file. Throws SkpError.
void ReadModernSkp(const std::uint8_t* zip, std::size_t size, std::size_t origin, RawModel& raw);

} // namespace sk::skp
