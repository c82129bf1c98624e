/*
 * Builds the batch options from the command line with CLI11, then checks what CLI11 does not: a
 * non-empty root part name, a timeout that parses as positive finite seconds, and a non-empty
 * report name. Each failed check prints its message and sets exit status 2. Checking still goes
 * on, so one call reports every such problem. ParseTimeout turns the text into whole milliseconds,
 * rounded up and capped.
 */
#include "batch/BatchOptions.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdlib>
#include <thread>

namespace {

// Longer than any conversion is worth waiting for; larger values are taken as
// this, so that the deadline arithmetic never overflows.
constexpr double kLongestTimeout = 365.0 * 24 * 3600;

// Seconds as a finite positive number, or nothing.
std::optional<std::chrono::milliseconds> ParseTimeout(const std::string& text)
{
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // Rejects empty text, trailing text such as "5s", infinity, zero and negatives; NaN is caught
    // by !(seconds > 0) because every comparison with NaN is false.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(seconds) || !(seconds > 0)) {
        return std::nullopt;
    }
    // Rounding up keeps a tiny positive value from becoming zero: 0.0004 s gives 1 ms, and 2.5 s
    // gives 2500 ms.
    const double milliseconds = std::ceil(std::min(seconds, kLongestTimeout) * 1000.0);
    return std::chrono::milliseconds(static_cast<long long>(milliseconds));
}

} // namespace

ParsedOptions ParseBatchOptions(int argc, char** argv)
{
    ParsedOptions parsed;
    BatchOptions& o = parsed.options;
    // hardware_concurrency may answer 0 when it cannot tell, so the default is at least one job.
    o.jobs = std::max(1u, std::thread::hardware_concurrency());
    std::string timeoutText;

    CLI::App app{"Converts SketchUp models (.skp, or their .json form) into ZVS scene files, each model in a "
                 "process of its own.",
                 "trivconv"};
    app.set_version_flag("--version", std::string("trivconv ") + TRIVCONV_VERSION);
    app.add_option("INPUT", o.inputs, "Model files, or folders searched recursively for .skp and .json models")
        ->required()
        ->check(CLI::ExistingPath);
    app.add_option("-o,--output", o.outputFolder,
                   "Folder for the ZVS files (models found in a folder keep their sub-folders); default: beside "
                   "each model");
    app.add_option("--temp", o.tempFolder,
                   "Folder under which each model's bitmap folder <name>_bitmaps goes; default: beside its ZVS file");
    app.add_option("--parts", o.partsName, "Name of each scene's root part")->capture_default_str();
    app.add_flag("--inherit-materials,!--no-inherit-materials", o.inheritMaterials,
                 "Faces without a material take the paint of their instance or group (default: on)");
    app.add_option("-j,--jobs", o.jobs, "Conversions at once (default: the number of processors)")
        ->check(CLI::Range(1u, 1024u));
    // Kept as text, and converted and checked after parsing only when the option was given.
    app.add_option("--timeout", timeoutText, "Seconds a model may take before its conversion is stopped");
    app.add_option("--report", o.reportFile, "Write a JSON report of every model to this file");
    app.add_flag("-q,--quiet", o.quiet, "Print only errors");
    app.add_flag("-v,--verbose", o.verbose, "Print one line per finished model");
    app.get_option("--quiet")->excludes("--verbose");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        // CLI11 answers 0 for --help and --version; every other error is a usage error.
        parsed.exitStatus = code == 0 ? 0 : 2;
        return parsed;
    }
    const auto usage = [&parsed](const char* message) {
        std::fprintf(stderr, "trivconv: %s\n", message);
        parsed.exitStatus = 2;
    };
    if (o.partsName.empty()) {
        usage("--parts: the root part needs a name");
    }
    // The assignment inside the condition stores the parsed value, and an empty result is the
    // failure.
    if (app.count("--timeout") > 0 && !(o.timeout = ParseTimeout(timeoutText))) {
        usage("--timeout: must be a positive number of seconds");
    }
    // Catches --report given an explicitly empty name.
    if (app.count("--report") > 0 && o.reportFile.empty()) {
        usage("--report: needs the name of a file");
    }
    return parsed;
}
