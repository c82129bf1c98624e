// What a model's files looked like before its conversion, so that a worker
// that crashed or was stopped leaves nothing of this run behind: an output
// file written by this run, bitmaps that were not there before, and the
// bitmap folder when this run made it.
#pragma once

#include "batch/ModelJob.h"

#include <filesystem>
#include <set>
#include <string>

class OutputSnapshot {
public:
    // Takes the snapshot and makes the output's folder and the bitmap folder.
    // False, with a message, when a folder cannot be made.
    bool Prepare(const ModelJob& job, std::string& error);

    // Removes what this run wrote for the model.
    void RemoveNew() const;

    // After a conversion that wrote no bitmap: the bitmap folder made for it.
    void RemoveEmptyFolder() const;

private:
    ModelJob m_job;
    bool m_outputExisted = false;
    std::filesystem::file_time_type m_outputTime{};
    bool m_madeBitmapFolder = false;
    std::set<std::filesystem::path> m_bitmapsBefore;
};
