/*
 * Turns the outcomes of a run into the JSON report and writes it. ReportText builds one object per
 * model with ModelJson, tallies the statuses under their StatusName, lists the inputs that could
 * not be searched, and adds a summary, serialised with two-space indentation. SkipReason,
 * Degradation and Note sort the notice kinds into three lists, and a kind none of them names is
 * left out of the report. WriteReport hands the text to a replacing file, which takes the old
 * file's place only on Commit.
 */
#include "batch/BatchReport.h"

#include "client/ResultMeaning.h"
#include "platform/NativePath.h"
#include "platform/ReplacingFile.h"
#include "platform/Utf.h"

#include <nlohmann/json.hpp>

#include <cstring>

// Keys in the documented order rather than sorted.
using json = nlohmann::ordered_json;

namespace {

// Names the notices that mean an element was left out of the scene; nullptr for any other kind.
const char* SkipReason(std::uint32_t kind)
{
    switch (kind) {
    case K2X_NOTICE_HIDDEN_ELEMENT:
        return "hidden element";
    case K2X_NOTICE_HIDDEN_TAG:
        return "hidden tag";
    case K2X_NOTICE_UNUSABLE_ELEMENT:
        return "unusable element";
    default:
        return nullptr;
    }
}

// Names the notices that go into the degraded list; nullptr for any other kind.
const char* Degradation(std::uint32_t kind)
{
    switch (kind) {
    case K2X_NOTICE_TEXTURE_SCALED:
        return "scaled";
    case K2X_NOTICE_ALPHA_COLOUR_KEY:
        return "alpha to colour key";
    case K2X_NOTICE_IMAGE_UNSUPPORTED:
        return "unsupported image";
    default:
        return nullptr;
    }
}

// A note on the model as a whole, in one line.
const char* Note(std::uint32_t kind)
{
    switch (kind) {
    case K2X_NOTICE_NO_VISIBLE_FACES:
        return "no visible faces";
    default:
        return nullptr;
    }
}

json ModelJson(const ModelRecord& record)
{
    const ModelOutcome& o = record.outcome;
    // result is null when no converter result was recorded, as for a timeout, a crash or a failed
    // preparation.
    json model = {
        {"input", record.job.input.string()},
        {"output", record.job.output.string()},
        {"bitmaps", record.job.bitmapFolder.string()},
        {"status", StatusName(o.status)},
        {"result", o.result ? json(*o.result) : json(nullptr)},
        {"meaning", OutcomeMeaning(o)},
        {"seconds", o.seconds},
        {"counts",
         {{"parts", o.counts.parts},
          {"meshes", o.counts.meshes},
          {"triangles", o.counts.triangles},
          {"colours", o.counts.colours},
          {"textures", o.counts.textures}}},
    };
    // Only a crash carries a signal, and zero means the process ended without one.
    if (o.status == ModelStatus::Crashed && o.signal != 0) {
        model["signal"] = o.signal;
    }
    json skipped = json::array();
    json degraded = json::array();
    json notes = json::array();
    for (const ModelNotice& notice : o.notices) {
        // Note is tried first, then SkipReason, then Degradation, so each kind lands in at most
        // one list.
        if (const char* note = Note(notice.kind)) {
            notes.push_back(note);
        } else if (const char* reason = SkipReason(notice.kind)) {
            skipped.push_back({{"reason", reason}, {"subject", notice.subject}});
        } else if (const char* kind = Degradation(notice.kind)) {
            json entry = {{"kind", kind}, {"subject", notice.subject}};
            // Only a scaled texture has sizes, each written as a [width, height] pair.
            if (notice.kind == K2X_NOTICE_TEXTURE_SCALED) {
                entry["from"] = {notice.fromWidth, notice.fromHeight};
                entry["to"] = {notice.toWidth, notice.toHeight};
            }
            degraded.push_back(std::move(entry));
        }
    }
    model["skipped"] = std::move(skipped);
    model["degraded"] = std::move(degraded);
    model["notes"] = std::move(notes);
    model["messages"] = o.messages;
    return model;
}

} // namespace

const char* StatusName(ModelStatus status)
{
    switch (status) {
    case ModelStatus::Converted:
        return "converted";
    case ModelStatus::Refused:
        return "refused";
    case ModelStatus::Crashed:
        return "crashed";
    case ModelStatus::TimedOut:
        return "timed out";
    }
    // Reached only with a value outside the four named statuses, which is then reported as a
    // crash.
    return "crashed";
}

std::string OutcomeMeaning(const ModelOutcome& outcome)
{
    // A message set by the run itself, such as a failed start or preparation, wins over the
    // converter's result.
    if (!outcome.message.empty()) {
        return outcome.message;
    }
    switch (outcome.status) {
    case ModelStatus::Converted:
    case ModelStatus::Refused:
        // Converted and refused outcomes normally carry a result; without one, -1 is looked up.
        return platform::ToUtf8(ResultMeaning(outcome.result.value_or(-1)));
    case ModelStatus::TimedOut:
        return "the conversion took longer than the time allowed and was stopped";
    case ModelStatus::Crashed:
        break;
    }
    if (outcome.signal != 0) {
        return std::string("the converter's process ended on signal ") + std::to_string(outcome.signal) + " (" +
               strsignal(outcome.signal) + ")";
    }
    return "the converter's process ended without a result";
}

std::string ReportText(const std::vector<ModelRecord>& records, const std::vector<SearchProblem>& unsearched,
                       double seconds)
{
    json models = json::array();
    // All four statuses start at zero, so the summary lists each one even when no model had it.
    json counts = {{"converted", 0}, {"refused", 0}, {"crashed", 0}, {"timed out", 0}};
    for (const ModelRecord& record : records) {
        models.push_back(ModelJson(record));
        // Keyed by StatusName, so these keys match the status strings in each model entry.
        counts[StatusName(record.outcome.status)] = counts[StatusName(record.outcome.status)].get<int>() + 1;
    }
    json problems = json::array();
    for (const SearchProblem& problem : unsearched) {
        problems.push_back({{"path", problem.path.string()}, {"reason", problem.reason}});
    }
    json summary = {{"models", records.size()}, {"seconds", seconds}};
    // update adds the four counts after models and seconds, and the ordered json keeps that order.
    summary.update(counts);
    summary["unsearched"] = unsearched.size();
    const json report = {{"program", "trivconv"}, {"version", TRIVCONV_VERSION}, {"models", models},
                         {"unsearched", problems}, {"summary", summary}};
    // A path that is not UTF-8 still gives valid JSON, with U+FFFD in its place.
    return report.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

bool WriteReport(const std::filesystem::path& path, const std::vector<ModelRecord>& records,
                 const std::vector<SearchProblem>& unsearched, double seconds, std::string& error)
{
    const std::string text = ReportText(records, unsearched, seconds);
    platform::ReplacingFile file(platform::FromNativePath(path.native()));
    // A failed open, a short write and a failed commit all give the same message.
    if (!file.Get() || std::fwrite(text.data(), 1, text.size(), file.Get()) != text.size() || !file.Commit()) {
        error = "cannot write the report " + path.string();
        return false;
    }
    return true;
}
