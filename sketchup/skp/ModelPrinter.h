// A plain JSON listing of a model, for looking at what a file held.
#pragma once

#include "sketchup/Model.h"

#include <string>

namespace sk::skp {

std::string PrintModel(const Model& model);

} // namespace sk::skp
