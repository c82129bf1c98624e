// The models of a run: the inputs, folders searched recursively for .skp and
// .json files, in a fixed order whatever the file system lists first.
#pragma once

#include "batch/BatchOptions.h"
#include "batch/ModelJob.h"

#include <string>
#include <vector>

struct ModelList {
    std::vector<ModelJob> jobs;  // sorted by input path
    std::string error;           // set when the run must not start
};

// Each model's output is <name>.zvs and its bitmaps go to <name>_bitmaps/,
// beside the model, or under -o (and --temp) where a model found in a folder
// keeps its path below that folder. Two models that would write the same
// file or bitmap folder are an error: nothing is guessed.
ModelList FindModels(const BatchOptions& options);

// Whether a file found in a folder is taken as a model (.skp or .json, any case).
bool IsModelFile(const std::filesystem::path& path);
