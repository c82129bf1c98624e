// Our open JSON form of a model (see docs/model-format.md): reading it into
// the in-memory model.
#pragma once

#include "sketchup/model/Model.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace sk {

// Fills `model` from JSON text. Texture images named by a relative path are
// read from under baseFolder (the system's bytes); with allowFiles false such references
// are refused. The result is not yet checked by ValidateModel. On failure
// returns false with one line in `error`; `model` is then unspecified.
bool ReadModelJson(const std::uint8_t* data, std::size_t size, std::string_view baseFolder,
                   bool allowFiles, Model& model, std::string& error);

// The same for the rest of an open file (after any byte-order mark), read in
// pieces rather than whole. More than maxBytes, or a read error, sets
// readFailed.
bool ReadModelJsonFile(std::FILE* file, std::uint64_t maxBytes, std::string_view baseFolder, bool allowFiles,
                       Model& model, std::string& error, bool& readFailed);

} // namespace sk
