// One model of a run and where its files go.
#pragma once

#include <filesystem>

struct ModelJob {
    std::filesystem::path input;
    std::filesystem::path output;        // the ZVS file
    std::filesystem::path bitmapFolder;  // its texture bitmaps, a folder of its own
};
