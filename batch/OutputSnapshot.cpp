/*
 * Records, before a model's worker runs, whether its output existed, when it was last written, and
 * whether the bitmap folder had to be made. After the worker ends, RemoveWritten or
 * RemoveLeftovers use that record with the worker's list of written files to delete only what this
 * run produced. Prepare must come first, since both removals read the job and the flags it stores.
 */
#include "batch/OutputSnapshot.h"

#include "convert/K2XOptions.h"

#include <system_error>

namespace fs = std::filesystem;

bool OutputSnapshot::Prepare(const ModelJob& job, std::string& error)
{
    m_job = job;
    std::error_code code;
    // Errors are kept in code and not reported. An output that cannot be checked counts as absent,
    // so any output found later counts as changed.
    m_outputExisted = fs::exists(job.output, code);
    if (m_outputExisted) {
        m_outputTime = fs::last_write_time(job.output, code);
    }
    // A model named without a folder writes into the working folder.
    const fs::path folder = job.output.parent_path();
    if (!folder.empty()) {
        fs::create_directories(folder, code);
        if (code) {
            error = "cannot make " + folder.string() + ": " + code.message();
            return false;
        }
    }
    if (!fs::is_directory(job.bitmapFolder, code)) {
        // This is true only when the folder had to be made, so RemoveEmptyFolder never removes a
        // folder that was already there.
        m_madeBitmapFolder = fs::create_directories(job.bitmapFolder, code);
        if (code) {
            error = "cannot make " + job.bitmapFolder.string() + ": " + code.message();
            return false;
        }
    }
    return true;
}

bool OutputSnapshot::OutputChanged() const
{
    std::error_code code;
    // The output counts as changed when it exists now and is either new or has another write time.
    // An output removed during the run counts as unchanged.
    return fs::exists(m_job.output, code) &&
           (!m_outputExisted || fs::last_write_time(m_job.output, code) != m_outputTime);
}

void OutputSnapshot::RemoveWritten(const std::vector<WrittenFile>& files) const
{
    std::error_code code;
    // Both sides are made absolute and normal before comparing, so a relative and an absolute
    // spelling of the output match.
    const fs::path output = fs::absolute(m_job.output, code).lexically_normal();
    for (const WrittenFile& file : files) {
        const fs::path path(file.path);
        if (fs::absolute(path, code).lexically_normal() == output) {
            // Only when this run changed it: the worker may have died before
            // its file took the output's place.
            if (OutputChanged()) {
                fs::remove(m_job.output, code);
            }
        } else if (file.kind == K2X_FILE_TEMPORARY || file.kind == K2X_FILE_CREATED) {
            fs::remove(path, code);
        }
    }
    RemoveEmptyFolder();
}

void OutputSnapshot::RemoveLeftovers(const std::vector<WrittenFile>& files) const
{
    std::error_code code;
    for (const WrittenFile& file : files) {
        if (file.kind == K2X_FILE_TEMPORARY) {
            fs::remove(fs::path(file.path), code);
        }
    }
    RemoveEmptyFolder();
}

void OutputSnapshot::RemoveEmptyFolder() const
{
    std::error_code code;
    // A folder that cannot be listed, or that now holds any entry, is left alone.
    if (m_madeBitmapFolder && fs::is_empty(m_job.bitmapFolder, code) && !code) {
        fs::remove(m_job.bitmapFolder, code);
    }
}
