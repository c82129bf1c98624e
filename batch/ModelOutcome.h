// What became of one model of a run.
#pragma once

#include "convert/K2XOptions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class ModelStatus { Converted, Refused, Crashed, TimedOut };

// Something the conversion left out (hidden elements and tags, elements the
// reader could not use), changed (textures scaled, alpha turned into a
// colour key, images of an unsupported kind) or noted about the whole model
// (no visible faces): a K2X_NOTICE_* kind.
struct ModelNotice {
    std::uint32_t kind = 0;
    std::string subject;  // UTF-8
    std::int32_t fromWidth = 0, fromHeight = 0, toWidth = 0, toHeight = 0;
};

struct ModelOutcome {
    ModelStatus status = ModelStatus::Crashed;
    std::optional<std::int32_t> result;  // the converter's code, when it returned one
    int signal = 0;                      // what ended a crashed worker
    double seconds = 0;
    K2XConvertCounts counts{};
    std::vector<ModelNotice> notices;
    std::vector<std::string> messages;  // what the converter wrote to standard output and error, the last lines
    std::string message;  // set when the model failed before its worker ran
};
