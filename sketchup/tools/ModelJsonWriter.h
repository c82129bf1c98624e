// Writing a model out in our open JSON form (see docs/model-format.md), for
// tools and tests; the converter only reads it.
#pragma once

#include "sketchup/model/Model.h"

#include <string>
#include <string_view>

namespace sk {

struct JsonWriteOptions {
    bool pretty = false;  // indented, one element a line
};

// The model as JSON text; texture images are embedded as base64.
std::string WriteModelJson(const Model& model, const JsonWriteOptions& options = {});

// Writes the JSON text to a file (the path's bytes); no partial file on failure.
bool WriteModelJsonFile(const Model& model, std::string_view nativePath, const JsonWriteOptions& options,
                        std::string& error);

} // namespace sk
