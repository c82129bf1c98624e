/*
 * The entry point of the .skp reader: a quick signature test, then the header, then the legacy or
 * modern reader into a RawModel, then FinishModel. Every SkpError or bad_alloc becomes one error
 * line that names the saving version.
 */
#include "sketchup/read/skp/SkpReader.h"

#include "sketchup/read/skp/LegacyReader.h"
#include "sketchup/read/skp/ModernReader.h"
#include "sketchup/read/skp/SkpDetails.h"
#include "sketchup/read/skp/SkpError.h"
#include "sketchup/read/skp/SkpFinishing.h"
#include "sketchup/read/skp/SkpHeader.h"

#include <new>

namespace sk::skp {
namespace {

// Majors we have seen files of; others are tried but named in any failure.
constexpr int kOldestKnownMajor = 3;
constexpr int kNewestKnownMajor = 26;

// Major 20 with "{20.1.235}" gives "saved by SketchUp 2020 {20.1.235}"; a major outside 3 to 26
// gets the unknown-version note added.
std::string Saved(const SkpHeader& header)
{
    if (header.major == 0) {
        return "saved by an unrecognised SketchUp version " + header.version;
    }
    std::string text = "saved by " + ProductName(header.major) + " " + header.version;
    if (header.major < kOldestKnownMajor || header.major > kNewestKnownMajor) {
        text += ", a version this reader does not know";
    }
    return text;
}

} // namespace

bool LooksLikeSkp(const std::uint8_t* data, std::size_t size)
{
    // "\xFF\xFE\xFF" then a length byte and "SketchUp Model" in UTF-16LE.
    static const char16_t kMagic[] = u"SketchUp Model";
    // 4 + 28: the four opening bytes, then 14 UTF-16 units of two bytes each.
    if (!data || size < 4 + 28 || data[0] != 0xFF || data[1] != 0xFE || data[2] != 0xFF || data[3] != 14) {
        return false;
    }
    for (std::size_t i = 0; i < 14; ++i) {
        if (data[4 + 2 * i] != static_cast<std::uint8_t>(kMagic[i]) || data[5 + 2 * i] != 0) {
            return false;
        }
    }
    return true;
}

bool ReadSkpCounted(const std::uint8_t* data, std::size_t size, Model& model, std::string& error, SkpCounts* counts)
{
    if (!data || !LooksLikeSkp(data, size)) {
        error = "not a SketchUp model file";
        return false;
    }
    // Declared outside the try so the handlers can name the version; if ReadSkpHeader throws, it
    // stays default, with major 0 and an empty version.
    SkpHeader header;
    try {
        header = ReadSkpHeader(data, size);
        RawModel raw;
        if (header.container == SkpContainer::Modern) {
            ReadModernSkp(data + header.body, size - header.body, header.body, raw);
        } else {
            // A version string without a readable major is read as major 17.
            ReadLegacySkp(data, size, header.body, header.major == 0 ? 17 : header.major, raw);
        }
        std::string invalid;
        if (!FinishModel(std::move(raw), model, invalid, counts)) {
            error = "model read from the file fails its checks: " + invalid + " (" + Saved(header) + ")";
            return false;
        }
        return true;
    } catch (const SkpError& e) {
        const char* where = " at offset ";
        error = std::string(e.what()) + where + std::to_string(e.offset()) + " (" + Saved(header) + ")";
    } catch (const std::bad_alloc&) {
        // Only SkpError and bad_alloc are caught here; any other exception leaves ReadSkpCounted.
        error = "out of memory reading the model (" + Saved(header) + ")";
    }
    return false;
}

bool ReadSkp(const std::uint8_t* data, std::size_t size, Model& model, std::string& error)
{
    return ReadSkpCounted(data, size, model, error, nullptr);
}

} // namespace sk::skp
