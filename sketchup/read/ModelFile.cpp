#include "sketchup/read/ModelFile.h"

#include "sketchup/read/json/ModelJsonReader.h"
#include "sketchup/model/ModelLimits.h"
#include "sketchup/model/ModelValidation.h"
#include "sketchup/read/skp/SkpReader.h"

#include "platform/FileSystem.h"

#include <algorithm>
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

// Hands a model read from our JSON form over once it is checked (the .skp
// reader checks what it builds itself).
void AcceptJson(std::unique_ptr<Model> model, bool read, LoadResult& result)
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
        if (data != nullptr && skp::LooksLikeSkp(data, size)) {
            if (skp::ReadSkp(data, size, *model, result.error)) {
                result.model = std::move(model);
            }
        } else if (data != nullptr && LooksLikeJson(data, size, start)) {
            const bool read = ReadModelJson(data + start, size - start, baseFolder, allowFiles, *model, result.error);
            AcceptJson(std::move(model), read, result);
        } else {
            result.error = "not a model file (neither our JSON form nor a SketchUp file)";
        }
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

LoadResult Unreadable(std::string_view nativePath)
{
    LoadResult result;
    result.error = "cannot read the model file \"" + std::string(nativePath) + "\"";
    result.fileUnreadable = true;
    return result;
}

// A model file in our JSON form, parsed straight from the open file so that
// its text is never held whole; `start` is where the text begins.
LoadResult LoadJsonFile(std::FILE* file, std::size_t start, std::string_view nativePath)
{
    if (std::fseek(file, static_cast<long>(start), SEEK_SET) != 0) {
        return Unreadable(nativePath);
    }
    LoadResult result;
    try {
        auto model = std::make_unique<Model>();
        bool readFailed = false;
        const bool read = ReadModelJsonFile(file, ModelLimits::kMaxFileBytes - start, FolderOf(nativePath), true,
                                            *model, result.error, readFailed);
        if (readFailed) {
            return Unreadable(nativePath);
        }
        AcceptJson(std::move(model), read, result);
    } catch (const std::bad_alloc&) {
        result.model.reset();
        result.error = "out of memory while reading the model";
    }
    return result;
}

// Any other file is read whole, its first `got` bytes already in `head`; the
// storage is not zeroed first, every byte of it is read.
std::unique_ptr<std::uint8_t[]> ReadRest(std::FILE* file, std::size_t size, const std::uint8_t* head, std::size_t got)
{
    if (got > size) {
        return nullptr;  // the file grew since its size was told
    }
    try {
        auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        std::copy(head, head + got, bytes.get());
        const std::size_t rest = size - got;
        if (rest != 0 && std::fread(bytes.get() + got, 1, rest, file) != rest) {
            return nullptr;
        }
        return bytes;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

LoadResult LoadOpenFile(std::FILE* file, std::string_view nativePath)
{
    const std::optional<std::uint64_t> size = platform::FileSize(file);
    if (!size || *size > ModelLimits::kMaxFileBytes) {
        return Unreadable(nativePath);
    }
    // The head tells the form; a JSON model is then parsed from the file.
    std::uint8_t head[4096];
    const std::size_t got = std::fread(head, 1, static_cast<std::size_t>(std::min<std::uint64_t>(*size, sizeof head)), file);
    if (std::ferror(file) != 0) {
        return Unreadable(nativePath);
    }
    std::size_t start = 0;
    if (!skp::LooksLikeSkp(head, got) && LooksLikeJson(head, got, start)) {
        return LoadJsonFile(file, start, nativePath);
    }
    const auto whole = static_cast<std::size_t>(*size);
    const std::unique_ptr<std::uint8_t[]> bytes = ReadRest(file, whole, head, got);
    if (!bytes) {
        return Unreadable(nativePath);
    }
    return LoadModelBytes(bytes.get(), whole, FolderOf(nativePath), true);
}

} // namespace

LoadResult LoadModelFile(std::string_view nativePath)
{
    if (nativePath.empty()) {
        return Unreadable(nativePath);
    }
    bool notRegular = false;
    const std::unique_ptr<std::FILE, CloseFile> file(platform::OpenRegularNativeFile(nativePath, &notRegular));
    if (!file) {
        if (!notRegular) {
            return Unreadable(nativePath);
        }
        LoadResult result;
        result.error = "the model file \"" + std::string(nativePath) + "\" is not a regular file";
        result.fileUnreadable = true;
        return result;
    }
    LoadResult result = LoadOpenFile(file.get(), nativePath);
    if (!result.model && !result.fileUnreadable) {
        result.error = std::string(nativePath) + ": " + result.error;
    }
    return result;
}

} // namespace sk
