// What a worker tells its parent over the pipe: one line per event, numbers
// in decimal, texts in hexadecimal UTF-8 so that no byte of a name can break
// the line. Lines:
//   progress <done> <total>
//   notice <kind> <fromW> <fromH> <toW> <toH> <subject-hex>
//   counts <parts> <meshes> <triangles> <colours> <textures>
//   file <kind> <path-hex>   a file it creates (K2X_FILE_*), told before it writes it
//   result <code>
//   crash <signal>
#pragma once

#include "batch/ModelOutcome.h"

#include <cstdint>
#include <string>
#include <string_view>

std::string ProgressMessage(std::uint64_t done, std::uint64_t total);
std::string NoticeMessage(const K2XNotice& notice);
std::string CountsMessage(const K2XConvertCounts& counts);
std::string ResultMessage(std::int32_t result);
std::string FileMessage(std::uint32_t kind, std::string_view nativePath);

// A file a worker created.
struct WrittenFile {
    std::string path;  // the system's bytes
    std::uint32_t kind = 0;
};

// Folds one line into the model's state; a line that does not parse is
// ignored (a worker is our own program, but it may have died mid-line).
struct WorkerState {
    std::uint64_t facesDone = 0;
    std::uint64_t facesTotal = 0;
    K2XConvertCounts counts{};
    std::vector<ModelNotice> notices;
    std::vector<WrittenFile> files;
    std::optional<std::int32_t> result;
    int crashSignal = 0;
    std::vector<std::string> messages;  // the worker's standard output and error, the last lines
};

// Keeps a line of the worker's standard output or error: at most kMaxMessages lines of
// at most kMaxMessageBytes each, the last ones, blank lines dropped.
inline constexpr std::size_t kMaxMessages = 20;
inline constexpr std::size_t kMaxMessageBytes = 500;
void KeepMessage(std::string_view line, WorkerState& state);
void ApplyWorkerLine(std::string_view line, WorkerState& state);
