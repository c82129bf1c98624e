// The JSON report of a run (its format: docs/report.md and
// docs/report.schema.json).
#pragma once

#include "batch/ModelJob.h"
#include "batch/ModelList.h"
#include "batch/ModelOutcome.h"

#include <filesystem>
#include <string>
#include <vector>

struct ModelRecord {
    ModelJob job;
    ModelOutcome outcome;
};

// "converted", "refused", "crashed", "timed out".
const char* StatusName(ModelStatus status);

// The plain-language meaning of an outcome: the converter's result, or how
// its worker ended.
std::string OutcomeMeaning(const ModelOutcome& outcome);

std::string ReportText(const std::vector<ModelRecord>& records, const std::vector<SearchProblem>& unsearched,
                       double seconds);

// Written in place of the file in one step, so that a reader never sees half
// a report. False, with a message, when it cannot be written.
bool WriteReport(const std::filesystem::path& path, const std::vector<ModelRecord>& records,
                 const std::vector<SearchProblem>& unsearched, double seconds, std::string& error);
