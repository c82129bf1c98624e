// Whole-model checks run once after a model was read, before any operation
// sees it: references, definition cycles, numbers, loop geometry and limits.
// After ValidateModel accepted a model, the operations walk it without
// further defensive checks.
#pragma once

#include "sketchup/model/Model.h"

#include <string>

namespace sk {

// What the reader has already made sure of while building the model, so that
// it is not checked a second time.
struct Settled {
    bool faceShapes = false;  // every face with usable loops passed CheckFaceShape
    bool nesting = false;     // no entities list contains itself
};

// True when the model is sound. Otherwise false, and `error` holds one line
// naming the first problem and where it is (entities list, face, loop, point).
bool ValidateModel(const Model& model, std::string& error, Settled settled = {});

} // namespace sk
