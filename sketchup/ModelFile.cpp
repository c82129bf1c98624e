/*
 * Loads a model from bytes or from a file. The format is chosen by looking at the content, the
 * matching reader fills a Model, and ValidateModel must also pass before the model is returned. On
 * failure the result has no model and an error text, which file loads prefix with the path.
 */
#include "sketchup/ModelFile.h"

#include "sketchup/ModelJson.h"
#include "sketchup/ModelLimits.h"
#include "sketchup/ModelValidation.h"
#include "sketchup/skp/SkpReader.h"

#include "platform/FileSystem.h"
#include "platform/Utf.h"

namespace sk {
namespace {

// Our JSON form starts with an object, perhaps after a byte-order mark and
// white space.
bool LooksLikeJson(const std::uint8_t* data, std::size_t size, std::size_t& start)
{
    start = 0;
    // Skips a UTF-8 byte-order mark, and start tells the caller where the JSON text begins.
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        start = 3;
    }
    std::size_t i = start;
    while (i < size && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n')) {
        ++i;
    }
    // Only an object counts: content whose first non-blank byte is '[' is not taken as JSON.
    return i < size && data[i] == '{';
}

std::string FolderOf(std::string_view path)
{
    // Both slash kinds separate folders; a bare file name gives an empty folder.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

} // namespace

LoadResult LoadModelBytes(const std::uint8_t* data, std::size_t size, std::string_view baseFolder, bool allowFiles)
{
    LoadResult result;
    try {
        auto model = std::make_unique<Model>();
        std::size_t start = 0;
        bool read = false;
        // The skp check runs first, so only content it does not recognise is tested as JSON.
        if (data != nullptr && skp::LooksLikeSkp(data, size)) {
            read = skp::ReadSkp(data, size, *model, result.error);
        } else if (data != nullptr && LooksLikeJson(data, size, start)) {
            read = ReadModelJson(data + start, size - start, baseFolder, allowFiles, *model, result.error);
        } else {
            result.error = "not a model file (neither our JSON form nor a SketchUp file)";
        }
        // The model is kept only when reading and validation both succeed; the error text is then
        // cleared, so an empty error goes with a model.
        if (read && ValidateModel(*model, result.error)) {
            result.model = std::move(model);
            result.error.clear();
        }
    } catch (const std::bad_alloc&) {
        result.model.reset();
        result.error = "out of memory while reading the model";
    }
    return result;
}

LoadResult LoadModelFile(std::string_view utf8Path)
{
    LoadResult result;
    std::optional<std::vector<std::uint8_t>> bytes;
    try {
        bytes = platform::ReadWholeFile(platform::FromUtf8(utf8Path), ModelLimits::kMaxFileBytes);
    } catch (const std::bad_alloc&) {
        bytes.reset();
    }
    if (utf8Path.empty() || !bytes) {
        result.error = "cannot read the model file \"" + std::string(utf8Path) + "\"";
        // fileUnreadable separates failing to read the file from failing to understand its
        // contents.
        result.fileUnreadable = true;
        return result;
    }
    // A file load passes the file's own folder as baseFolder and allowFiles as true.
    result = LoadModelBytes(bytes->data(), bytes->size(), FolderOf(utf8Path), true);
    if (!result.model) {
        result.error = std::string(utf8Path) + ": " + result.error;
    }
    return result;
}

} // namespace sk
