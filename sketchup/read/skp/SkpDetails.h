// Reading with the counts of what the file holds, for tools and tests.
#pragma once

#include "sketchup/read/skp/RawModel.h"

#include <string>

namespace sk::skp {

// As ReadSkp; `counts` (may be null) receives what was read before groups
// were given collections of their own.
bool ReadSkpCounted(const std::uint8_t* data, std::size_t size, Model& model, std::string& error, SkpCounts* counts);

} // namespace sk::skp
