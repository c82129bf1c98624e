#include "batch/ModelList.h"

#include <algorithm>
#include <map>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// A model and the folder its output path is relative to.
struct Found {
    fs::path input;
    fs::path relative;  // below the input folder, or the file name alone
};

// The same file named in two ways ("in/a.skp", "./in/a.skp") is one model.
fs::path Identity(const fs::path& path)
{
    std::error_code code;
    const fs::path canonical = fs::weakly_canonical(path, code);
    return code ? path.lexically_normal() : canonical;
}

void Search(const fs::path& folder, std::vector<Found>& found, std::string& error)
{
    std::error_code code;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, code);
    for (; !code && it != fs::recursive_directory_iterator(); it.increment(code)) {
        std::error_code typeCode;
        if (it->is_regular_file(typeCode) && IsModelFile(it->path())) {
            found.push_back({it->path(), it->path().lexically_relative(folder)});
        }
    }
    if (code) {
        error = "cannot search " + folder.string() + ": " + code.message();
    }
}

// Where a model's files go: below `base` when given, else beside the model.
fs::path Place(const fs::path& base, const Found& model)
{
    return base.empty() ? model.input.parent_path() : base / model.relative.parent_path();
}

} // namespace

bool IsModelFile(const fs::path& path)
{
    const std::string extension = Lower(path.extension().string());
    return extension == ".skp" || extension == ".json";
}

ModelList FindModels(const BatchOptions& options)
{
    ModelList list;
    std::vector<Found> found;
    for (const fs::path& input : options.inputs) {
        std::error_code code;
        if (fs::is_directory(input, code)) {
            Search(input, found, list.error);
        } else {
            found.push_back({input, input.filename()});
        }
        if (!list.error.empty()) {
            return list;
        }
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.input < b.input; });
    std::set<fs::path> seen;
    std::erase_if(found, [&seen](const Found& model) { return !seen.insert(Identity(model.input)).second; });

    std::map<fs::path, fs::path> claimed;  // output or bitmap folder -> the model that writes it
    for (const Found& model : found) {
        ModelJob job;
        job.input = model.input;
        const fs::path stem = model.input.stem();
        job.output = Place(options.outputFolder, model) / (stem.string() + ".zvs");
        const fs::path bitmapBase = options.tempFolder.empty() ? job.output.parent_path() : Place(options.tempFolder, model);
        // The ZVS file names its bitmaps by this folder, so it must not depend
        // on the folder a reader starts from.
        std::error_code absoluteCode;
        job.bitmapFolder = fs::absolute(bitmapBase / (stem.string() + "_bitmaps"), absoluteCode).lexically_normal();
        for (const fs::path& target : {job.output, job.bitmapFolder}) {
            const fs::path key = Identity(target);
            const auto [it, inserted] = claimed.emplace(key, model.input);
            if (!inserted) {
                list.error = it->second.string() + " and " + model.input.string() + " would both write " +
                             target.string();
                return list;
            }
        }
        list.jobs.push_back(std::move(job));
    }
    if (list.jobs.empty()) {
        list.error = "no .skp or .json model found in the inputs";
    }
    return list;
}
