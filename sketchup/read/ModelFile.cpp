#include "sketchup/read/ModelFile.h"

#include "sketchup/read/json/ModelJsonReader.h"
#include "sketchup/model/ModelLimits.h"
#include "sketchup/model/ModelValidation.h"
#include "sketchup/read/skp/SkpReader.h"

#include "platform/FileSystem.h"
#include "platform/NativePath.h"

#include <cstdio>
#include <memory>
#include <optional>

namespace sk {
namespace {

// Our JSON form starts with an object, perhaps after a byte-order mark and
// white space.
bool LooksLikeJson(const std::uint8_t* data, std::size_t size, std::size_t& start)
{
    start = 0;
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        start = 3;
    }
    std::size_t i = start;
    while (i < size && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n')) {
        ++i;
    }
    return i < size && data[i] == '{';
}

std::string FolderOf(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

// Hands the model over once it is read and checked.
void Accept(std::unique_ptr<Model> model, bool read, LoadResult& result)
{
    if (read && ValidateModel(*model, result.error)) {
        result.model = std::move(model);
        result.error.clear();
    }
}

} // namespace

LoadResult LoadModelBytes(const std::uint8_t* data, std::size_t size, std::string_view baseFolder, bool allowFiles)
{
    LoadResult result;
    try {
        auto model = std::make_unique<Model>();
        std::size_t start = 0;
        bool read = false;
        if (data != nullptr && skp::LooksLikeSkp(data, size)) {
            read = skp::ReadSkp(data, size, *model, result.error);
        } else if (data != nullptr && LooksLikeJson(data, size, start)) {
            read = ReadModelJson(data + start, size - start, baseFolder, allowFiles, *model, result.error);
        } else {
            result.error = "not a model file (neither our JSON form nor a SketchUp file)";
        }
        Accept(std::move(model), read, result);
    } catch (const std::bad_alloc&) {
        result.model.reset();
        result.error = "out of memory while reading the model";
    }
    return result;
}

namespace {

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// A model file in our JSON form, parsed straight from the open file so that
// its text is never held whole. Nothing when the file is not plainly JSON (or
// its size cannot be told): the caller then reads it whole.
std::optional<LoadResult> LoadJsonFile(std::FILE* file, std::string_view nativePath)
{
    const std::optional<std::uint64_t> size = platform::FileSize(file);
    if (!size || *size > ModelLimits::kMaxFileBytes) {
        return std::nullopt;
    }
    std::uint8_t head[4096];
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    std::size_t start = 0;
    if (std::ferror(file) != 0 || skp::LooksLikeSkp(head, got) || !LooksLikeJson(head, got, start) ||
        std::fseek(file, static_cast<long>(start), SEEK_SET) != 0) {
        return std::nullopt;
    }
    LoadResult result;
    try {
        auto model = std::make_unique<Model>();
        bool readFailed = false;
        const bool read = ReadModelJsonFile(file, ModelLimits::kMaxFileBytes - start, FolderOf(nativePath), true,
                                            *model, result.error, readFailed);
        if (readFailed) {
            result.error = "cannot read the model file \"" + std::string(nativePath) + "\"";
            result.fileUnreadable = true;
            return result;
        }
        Accept(std::move(model), read, result);
    } catch (const std::bad_alloc&) {
        result.model.reset();
        result.error = "out of memory while reading the model";
    }
    if (!result.model) {
        result.error = std::string(nativePath) + ": " + result.error;
    }
    return result;
}

} // namespace

LoadResult LoadModelFile(std::string_view nativePath)
{
    LoadResult result;
    if (!nativePath.empty()) {
        bool notRegular = false;
        const std::unique_ptr<std::FILE, CloseFile> file(
            platform::OpenRegularFile(platform::FromNativePath(nativePath), &notRegular));
        if (file) {
            if (std::optional<LoadResult> loaded = LoadJsonFile(file.get(), nativePath)) {
                return std::move(*loaded);
            }
        } else if (notRegular) {
            result.error = "the model file \"" + std::string(nativePath) + "\" is not a regular file";
            result.fileUnreadable = true;
            return result;
        }
    }
    std::optional<std::vector<std::uint8_t>> bytes;
    try {
        bytes = platform::ReadWholeFile(platform::FromNativePath(nativePath), ModelLimits::kMaxFileBytes);
    } catch (const std::bad_alloc&) {
        bytes.reset();
    }
    if (nativePath.empty() || !bytes) {
        result.error = "cannot read the model file \"" + std::string(nativePath) + "\"";
        result.fileUnreadable = true;
        return result;
    }
    result = LoadModelBytes(bytes->data(), bytes->size(), FolderOf(nativePath), true);
    if (!result.model) {
        result.error = std::string(nativePath) + ": " + result.error;
    }
    return result;
}

} // namespace sk
