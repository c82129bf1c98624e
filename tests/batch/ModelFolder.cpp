/*
 * Copies the example model and its texture into scratch folders, writes text that no reader takes
 * for a model, and snapshots a folder tree as relative path to bytes, so whole runs compare with
 * one map equality.
 */
#include "ModelFolder.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

void AddExampleModel(const fs::path& folder, const std::string& fileName)
{
    fs::create_directories(folder);
    fs::copy_file(fs::path(EXAMPLE_MODEL_DIR) / "house.json", folder / fileName);
    // skip_existing lets several models in one folder share the texture, while the model's own
    // copy throws if its name is already taken.
    fs::copy_file(fs::path(EXAMPLE_MODEL_DIR) / "brick.png", folder / "brick.png", fs::copy_options::skip_existing);
}

void AddDamagedModel(const fs::path& folder, const std::string& fileName)
{
    fs::create_directories(folder);
    std::ofstream(folder / fileName, std::ios::binary) << "not a model at all";
}

std::map<std::string, std::string> FilesBelow(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    if (!fs::exists(folder)) {
        return files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_directory()) {
            // A folder is stored as "name/" with empty bytes, so an empty folder still shows in a
            // snapshot.
            files[entry.path().lexically_relative(folder).string() + "/"] = "";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[entry.path().lexically_relative(folder).string()] = bytes.str();
    }
    return files;
}
