// Opening a model file: the content decides its form (our open JSON model or a
// SketchUp .skp file); the result is checked by ValidateModel before it is
// returned.
#pragma once

#include "sketchup/model/Model.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace sk {

struct LoadResult {
    std::unique_ptr<Model> model;  // null on failure
    std::string error;             // one line when model is null
    bool fileUnreadable = false;   // the file itself could not be read (as opposed to refused)
};

// Reads and checks the model file at the path (the system's bytes).
LoadResult LoadModelFile(std::string_view nativePath);

// The same for bytes in memory. Texture images named by a relative path are
// looked up under baseFolder (the system's bytes, may be empty for the current folder);
// with allowFiles false any such reference is refused (for fuzzing).
LoadResult LoadModelBytes(const std::uint8_t* data, std::size_t size, std::string_view baseFolder,
                          bool allowFiles = true);

} // namespace sk
