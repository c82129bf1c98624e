#include "batch/OutputSnapshot.h"

#include <system_error>

namespace fs = std::filesystem;

bool OutputSnapshot::Prepare(const ModelJob& job, std::string& error)
{
    m_job = job;
    std::error_code code;
    m_outputExisted = fs::exists(job.output, code);
    if (m_outputExisted) {
        m_outputTime = fs::last_write_time(job.output, code);
    }
    fs::create_directories(job.output.parent_path(), code);
    if (code) {
        error = "cannot make " + job.output.parent_path().string() + ": " + code.message();
        return false;
    }
    if (fs::is_directory(job.bitmapFolder, code)) {
        for (fs::directory_iterator it(job.bitmapFolder, code); !code && it != fs::directory_iterator(); it.increment(code)) {
            m_bitmapsBefore.insert(it->path());
        }
    } else {
        m_madeBitmapFolder = fs::create_directories(job.bitmapFolder, code);
        if (code) {
            error = "cannot make " + job.bitmapFolder.string() + ": " + code.message();
            return false;
        }
    }
    return true;
}

void OutputSnapshot::RemoveNew() const
{
    std::error_code code;
    if (fs::exists(m_job.output, code) &&
        (!m_outputExisted || fs::last_write_time(m_job.output, code) != m_outputTime)) {
        fs::remove(m_job.output, code);
    }
    std::set<fs::path> added;
    for (fs::directory_iterator it(m_job.bitmapFolder, code); !code && it != fs::directory_iterator(); it.increment(code)) {
        if (!m_bitmapsBefore.contains(it->path())) {
            added.insert(it->path());
        }
    }
    for (const fs::path& path : added) {
        fs::remove_all(path, code);
    }
    RemoveEmptyFolder();
}

void OutputSnapshot::RemoveEmptyFolder() const
{
    std::error_code code;
    if (m_madeBitmapFolder && fs::is_empty(m_job.bitmapFolder, code) && !code) {
        fs::remove(m_job.bitmapFolder, code);
    }
}
