/*
 * Dispatches the process: arguments that parse as a worker task run that one conversion; otherwise
 * options are parsed, models found and the batch is run.
 */
#include "batch/BatchMain.h"

#include "batch/BatchRun.h"
#include "batch/ModelList.h"
#include "batch/Worker.h"

#include <cstdio>

int BatchMain(int argc, char** argv)
{
    WorkerTask task;
    if (ParseWorkerArguments(argc, argv, task)) {
        return RunWorker(task);
    }
    const ParsedOptions parsed = ParseBatchOptions(argc, argv);
    if (parsed.exitStatus) {
        return *parsed.exitStatus;
    }
    const ModelList models = FindModels(parsed.options);
    if (!models.error.empty()) {
        std::fprintf(stderr, "trivconv: %s\n", models.error.c_str());
        // A bad model list stops everything before any worker starts.
        return 2;
    }
    return RunBatch(parsed.options, models);
}
