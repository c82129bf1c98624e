/*
 * Writes go to a uniquely named sibling of the destination, and Commit moves that file over the
 * destination. Discard, run by the destructor, closes and deletes the sibling when Commit never
 * ran.
 */
#include "image/ReplacingFile.h"

#include "platform/FileSystem.h"

namespace image {

ReplacingFile::ReplacingFile(std::u16string destination) : m_destination(std::move(destination))
{
    // An empty name leaves m_file null, so Get returns null and Commit fails.
    m_temporary = platform::UniqueSiblingName(m_destination);
    if (!m_temporary.empty()) {
        m_file = platform::OpenFile(m_temporary, "wb");
    }
}

ReplacingFile::~ReplacingFile()
{
    Discard();
}

void ReplacingFile::Discard()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
        platform::RemoveFile(m_temporary);
    }
}

bool ReplacingFile::Commit()
{
    if (!m_file) {
        return false;
    }
    const bool written = std::fflush(m_file) == 0 && !std::ferror(m_file);
    const bool closed = std::fclose(m_file) == 0;
    // Clearing m_file here keeps the destructor's Discard from closing the file again.
    m_file = nullptr;
    if (!written || !closed || !platform::ReplaceFile(m_temporary, m_destination)) {
        platform::RemoveFile(m_temporary);
        return false;
    }
    return true;
}

} // namespace image
