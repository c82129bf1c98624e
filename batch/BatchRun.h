// A run over many models: each in a worker process of its own, at most -j at
// once, with a timeout per model; progress, one line per failure (and per
// model with -v), the report and the summary line.
#pragma once

#include "batch/BatchOptions.h"
#include "batch/ModelList.h"

// The exit status: 0 when every model converted and every input was
// searched, else 1 (also when the run was interrupted by SIGINT or SIGTERM,
// after its workers were stopped and their partial files removed).
int RunBatch(const BatchOptions& options, const ModelList& models);
