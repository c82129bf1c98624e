// Reader of the legacy container (SketchUp 6 to 2020, and some 2021 files):
// an MFC object archive whose model section is found and walked object by
// object, with store-map numbering calibrated from the first references met.
#pragma once

#include "sketchup/read/skp/RawModel.h"

#include <cstddef>
#include <cstdint>

namespace sk::skp {

// `archive` is the offset of the archive's first object (the version map);
// `major` the file's major version. Throws SkpError.
void ReadLegacySkp(const std::uint8_t* data, std::size_t size, std::size_t archive, int major, RawModel& raw);

} // namespace sk::skp
