// trivconv's command line.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct BatchOptions {
    std::vector<std::filesystem::path> inputs;  // model files or folders
    std::filesystem::path outputFolder;         // empty: beside each input
    std::filesystem::path tempFolder;           // empty: the bitmap folders go beside the ZVS files
    std::string partsName = "SkpParts";
    bool inheritMaterials = true;
    unsigned jobs = 1;
    std::optional<std::chrono::milliseconds> timeout;
    std::filesystem::path reportFile;           // empty: no report
    bool quiet = false;
    bool verbose = false;
};

// The options, or the exit status when the program ends here: 0 after
// --help or --version, 2 after a usage error (the message is printed).
struct ParsedOptions {
    BatchOptions options;
    std::optional<int> exitStatus;
};

ParsedOptions ParseBatchOptions(int argc, char** argv);
