// What a model's output looked like before its conversion, so that a worker
// that crashed or was stopped leaves nothing of this run behind: the files it
// said it created (its temporary files, bitmaps that were not there before),
// its output file when this run changed it, and the bitmap folder when this
// run made it. Nothing else is touched: no folder is compared with an earlier
// listing of it.
#pragma once

#include "batch/ModelJob.h"
#include "batch/WorkerProtocol.h"

#include <filesystem>
#include <string>
#include <vector>

class OutputSnapshot {
public:
    // Takes the snapshot and makes the output's folder and the bitmap folder.
    // False, with a message, when a folder cannot be made.
    bool Prepare(const ModelJob& job, std::string& error);

    // Removes what the worker wrote for the model.
    void RemoveWritten(const std::vector<WrittenFile>& files) const;

    // After a worker that finished: temporary files it left (only when it
    // died while ending), and the bitmap folder made for it when it stayed
    // empty.
    void RemoveLeftovers(const std::vector<WrittenFile>& files) const;

private:
    bool OutputChanged() const;
    void RemoveEmptyFolder() const;

    ModelJob m_job;
    bool m_outputExisted = false;
    std::filesystem::file_time_type m_outputTime{};
    bool m_madeBitmapFolder = false;
};
