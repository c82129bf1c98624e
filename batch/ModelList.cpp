#include "batch/ModelList.h"

#include "platform/AsciiCase.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <system_error>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// A model and the folder its output path is relative to.
struct Found {
    fs::path input;
    fs::path relative;  // below the input folder, or the file name alone
    bool named = false; // named on the command line rather than found in a folder
};

// The same file named in two ways ("in/a.skp", "./in/a.skp") is one model.
fs::path Identity(const fs::path& path)
{
    std::error_code code;
    const fs::path canonical = fs::weakly_canonical(path, code);
    return code ? fs::absolute(path, code).lexically_normal() : canonical;
}

// Searches a folder and the folders below it, linked ones included; each
// folder once, so that a link back up ends instead of going round. Entries
// are taken in name order, so that a folder reached along two ways is always
// found along the same one.
class FolderSearch {
public:
    FolderSearch(std::vector<Found>& found, std::vector<SearchProblem>& problems)
        : m_found(found), m_problems(problems)
    {
    }

    void Run(const fs::path& root)
    {
        std::vector<fs::path> pending{root};
        while (!pending.empty()) {
            const fs::path folder = std::move(pending.back());
            pending.pop_back();
            std::vector<fs::path> folders = Visit(root, folder);
            pending.insert(pending.end(), folders.rbegin(), folders.rend());
        }
    }

private:
    // The folder's models; answers its sub-folders.
    std::vector<fs::path> Visit(const fs::path& root, const fs::path& folder)
    {
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0) {
            Problem(folder, "cannot search it: " + std::error_code(errno, std::generic_category()).message());
            return {};
        }
        if (!m_visited.insert({st.st_dev, st.st_ino}).second) {
            return {};  // searched already, along another way or a link back up
        }
        std::vector<fs::directory_entry> entries;
        std::error_code code;
        fs::directory_iterator it(folder, code);
        for (; !code && it != fs::directory_iterator(); it.increment(code)) {
            entries.push_back(*it);
        }
        if (code) {
            Problem(folder, "cannot search it: " + code.message());
        }
        std::sort(entries.begin(), entries.end());
        std::vector<fs::path> folders;
        for (const fs::directory_entry& entry : entries) {
            std::error_code typeCode;
            const fs::file_status status = entry.status(typeCode);
            if (fs::is_directory(status)) {
                folders.push_back(entry.path());
            } else if (!IsModelFile(entry.path())) {
                continue;
            } else if (typeCode) {
                Problem(entry.path(), "cannot read it: " + typeCode.message());
            } else if (!fs::is_regular_file(status)) {
                Problem(entry.path(), "not a regular file");
            } else {
                m_found.push_back({entry.path(), entry.path().lexically_relative(root)});
            }
        }
        return folders;
    }

    void Problem(const fs::path& path, std::string reason) { m_problems.push_back({path, std::move(reason)}); }

    std::vector<Found>& m_found;
    std::vector<SearchProblem>& m_problems;
    std::set<std::pair<dev_t, ino_t>> m_visited;
};

// Where a model's files go: below `base` when given, else beside the model
// (empty for a model named without a folder: the working folder).
fs::path Place(const fs::path& base, const Found& model)
{
    return base.empty() ? model.input.parent_path() : base / model.relative.parent_path();
}

// The report of an earlier run with the same --report, found in a searched
// folder: not a model, and rewritten by this run.
bool IsOwnReport(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    char head[64] = {};
    file.read(head, sizeof(head) - 1);
    return std::string_view(head).starts_with("{\n  \"program\": \"trivconv\",");
}

// The files a run writes and reads, by identity, so that none is written
// over another or inside a model's bitmap folder.
class RunFiles {
public:
    // False, with the error, when the path is already claimed.
    bool Claim(const fs::path& path, const std::string& by, std::string& error)
    {
        const auto [it, inserted] = m_claimed.emplace(Identity(path), by);
        if (!inserted) {
            error = it->second + " and " + by + " would both write " + path.string();
        }
        return inserted;
    }

    void AddInput(const fs::path& path) { m_inputs.emplace(Identity(path), path.string()); }
    void AddBitmapFolder(const fs::path& path, const std::string& model) { m_bitmapFolders.emplace(Identity(path), model); }

    // A path the run writes must not be one of its inputs.
    bool Replaces(const fs::path& path, const std::string& what, std::string& error) const
    {
        const auto it = m_inputs.find(Identity(path));
        if (it != m_inputs.end()) {
            error = what + " " + path.string() + " would replace the model " + it->second;
            return true;
        }
        return false;
    }

    // Nothing of the run may lie inside a model's bitmap folder: the clean-up
    // after that model fails removes what it wrote there.
    bool InsideBitmapFolder(const fs::path& path, const std::string& what, std::string& error) const
    {
        const fs::path identity = Identity(path);
        for (fs::path folder = identity.parent_path(); !folder.empty(); folder = folder.parent_path()) {
            const auto it = m_bitmapFolders.find(folder);
            if (it != m_bitmapFolders.end()) {
                error = what + " " + path.string() + " would lie inside the bitmap folder of " + it->second;
                return true;
            }
            if (folder == folder.root_path()) {
                break;
            }
        }
        return false;
    }

private:
    std::map<fs::path, std::string> m_claimed;
    std::map<fs::path, std::string> m_inputs;
    std::map<fs::path, std::string> m_bitmapFolders;
};

// The jobs of the models found, or an error that keeps the run from starting.
std::string MakeJobs(const BatchOptions& options, const std::vector<Found>& found, std::vector<ModelJob>& jobs)
{
    RunFiles files;
    for (const Found& model : found) {
        files.AddInput(model.input);
    }
    std::string error;
    if (!options.reportFile.empty() &&
        (files.Replaces(options.reportFile, "the report", error) || !files.Claim(options.reportFile, "the report", error))) {
        return error;
    }
    for (const Found& model : found) {
        ModelJob job;
        job.input = model.input;
        const std::string stem = model.input.stem().string();
        job.output = Place(options.outputFolder, model) / (stem + ".zvs");
        const fs::path bitmapBase = options.tempFolder.empty() ? job.output.parent_path() : Place(options.tempFolder, model);
        // The ZVS file names its bitmaps by this folder, so it must not depend
        // on the folder a reader starts from.
        std::error_code absoluteCode;
        job.bitmapFolder = fs::absolute(bitmapBase / BitmapFolderName(stem), absoluteCode).lexically_normal();
        const std::string by = model.input.string();
        if (files.Replaces(job.output, "the output", error) || files.Replaces(job.bitmapFolder, "the bitmap folder", error) ||
            !files.Claim(job.output, by, error) || !files.Claim(job.bitmapFolder, by, error)) {
            return error;
        }
        files.AddBitmapFolder(job.bitmapFolder, by);
        jobs.push_back(std::move(job));
    }
    for (const ModelJob& job : jobs) {
        if (files.InsideBitmapFolder(job.input, "the model", error) ||
            files.InsideBitmapFolder(job.output, "the output", error) ||
            files.InsideBitmapFolder(job.bitmapFolder, "the bitmap folder", error)) {
            return error;
        }
    }
    if (!options.reportFile.empty()) {
        files.InsideBitmapFolder(options.reportFile, "the report", error);
    }
    return error;
}

} // namespace

bool IsModelFile(const fs::path& path)
{
    const std::string extension = path.extension().string();
    return platform::EqualsIgnoringAsciiCase(extension, ".skp") ||
           platform::EqualsIgnoringAsciiCase(extension, ".json");
}

std::string BitmapFolderName(const std::string& stem)
{
    static constexpr char kSuffix[] = "_bitmaps";
    constexpr std::size_t kLongestName = 255;
    if (stem.size() + sizeof(kSuffix) - 1 <= kLongestName) {
        return stem + kSuffix;
    }
    std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a
    for (const char c : stem) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    }
    char tag[24];
    std::snprintf(tag, sizeof(tag), "~%016llx", static_cast<unsigned long long>(hash));
    // Short, since the texture bitmaps' paths must stay within 260 characters.
    std::size_t keep = 64;
    // Not in the middle of a character.
    while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80) {
        --keep;
    }
    return stem.substr(0, keep) + tag + kSuffix;
}

ModelList FindModels(const BatchOptions& options)
{
    ModelList list;
    std::vector<Found> found;
    for (const fs::path& input : options.inputs) {
        std::error_code code;
        const fs::file_status status = fs::status(input, code);
        if (fs::is_directory(status)) {
            FolderSearch(found, list.unsearched).Run(input);
        } else if (fs::is_regular_file(status)) {
            found.push_back({input, input.filename(), true});
        } else {
            list.unsearched.push_back({input, code ? "cannot read it: " + code.message() : "not a regular file"});
        }
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.input < b.input; });
    std::set<fs::path> seen;
    std::erase_if(found, [&seen](const Found& model) { return !seen.insert(Identity(model.input)).second; });
    if (!options.reportFile.empty()) {
        const fs::path report = Identity(options.reportFile);
        std::erase_if(found, [&report](const Found& model) {
            return !model.named && Identity(model.input) == report && IsOwnReport(model.input);
        });
    }
    std::sort(list.unsearched.begin(), list.unsearched.end(),
              [](const SearchProblem& a, const SearchProblem& b) { return a.path < b.path; });

    list.error = MakeJobs(options, found, list.jobs);
    if (list.error.empty() && list.jobs.empty() && list.unsearched.empty()) {
        list.error = "no .skp or .json model found in the inputs";
    }
    return list;
}
