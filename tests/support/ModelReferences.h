// What every model a reader hands over must hold, whatever the input: the
// tests and the fuzz harnesses check it after each read.
#pragma once

#include "sketchup/model/Model.h"

#include <string>

namespace test_support {

// Indices in range, every collection reached by exactly one group or
// definition, faces of three points or more with finite coordinates. Empty
// when the model holds together, else what is wrong.
std::string CheckReferences(const sk::Model& model);

} // namespace test_support
