// Reader of SketchUp's own .skp files (both containers) into the in-memory model.
#pragma once

#include "sketchup/model/Model.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace sk::skp {

// True when the bytes begin like a .skp file (either container).
bool LooksLikeSkp(const std::uint8_t* data, std::size_t size);

// Reads a whole .skp file held in memory into `model`. On failure returns
// false and puts one line into `error` naming what was met (class or record,
// offset) and the file's version; `model` is then unspecified.
bool ReadSkp(const std::uint8_t* data, std::size_t size, Model& model, std::string& error);

} // namespace sk::skp
