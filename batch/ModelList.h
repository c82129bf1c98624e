// The models of a run: the inputs, folders searched recursively for .skp and
// .json files (following linked folders, each folder once), in a fixed order
// whatever the file system lists first.
#pragma once

#include "batch/BatchOptions.h"
#include "batch/ModelJob.h"

#include <filesystem>
#include <string>
#include <vector>

// A part of the inputs that could not be searched or read as a model: a
// failure of the run, reported beside the models.
struct SearchProblem {
    std::filesystem::path path;
    std::string reason;
};

struct ModelList {
    std::vector<ModelJob> jobs;             // sorted by input path
    std::vector<SearchProblem> unsearched;  // sorted by path
    std::string error;                      // set when the run must not start
};

// Each model's output is <name>.zvs and its bitmaps go to <name>_bitmaps/,
// beside the model, or under -o (and --temp) where a model found in a folder
// keeps its path below that folder. A run is refused (nothing is guessed)
// when two models would write the same file or bitmap folder, when a file
// the run writes (an output, a bitmap folder, the report) would replace one
// of its inputs, or when anything of the run lies inside a model's bitmap
// folder, which the cleaning up after a failed model must own alone.
ModelList FindModels(const BatchOptions& options);

// Whether a file found in a folder is taken as a model (.skp or .json, any case).
bool IsModelFile(const std::filesystem::path& path);

// The name of a model's bitmap folder: <stem>_bitmaps, or where that would
// pass the longest file name, the stem's first 64 bytes told apart by a hash
// of the whole stem.
std::string BitmapFolderName(const std::string& stem);
