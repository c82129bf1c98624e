/*
 * Backs DibFile two ways. A C-runtime file is read and written through fread and fwrite, and its
 * remaining size comes from the file size minus the current position. A memory source reads a
 * caller's span from a moving position and appends writes to its own vector, kept apart from the
 * input.
 */
#include "image/DibFile.h"

#include "platform/FileSystem.h"

#include <cstring>

namespace image {

std::size_t StdioDibFile::Read(void* buffer, std::size_t size)
{
    // A zero-byte request returns 0 without calling fread.
    return size == 0 ? 0 : std::fread(buffer, 1, size, m_file);
}

bool StdioDibFile::Write(const void* data, std::size_t size)
{
    return size == 0 || std::fwrite(data, 1, size, m_file) == size;
}

std::optional<std::uint64_t> StdioDibFile::BytesLeft()
{
    const auto size = platform::FileSize(m_file);
    const long position = std::ftell(m_file);
    // Unknown when the size cannot be had, ftell fails, or the position lies past the end.
    if (!size || position < 0 || static_cast<std::uint64_t>(position) > *size) {
        return std::nullopt;
    }
    return *size - static_cast<std::uint64_t>(position);
}

bool StdioDibFile::Flush()
{
    // fflush's result alone can miss an earlier error, so the stream's error indicator is checked
    // too.
    return std::fflush(m_file) == 0 && !std::ferror(m_file);
}

std::size_t MemoryDibFile::Read(void* buffer, std::size_t size)
{
    // The count is clipped to what remains, so a read at the end returns 0.
    const std::size_t count = std::min(size, m_input.size() - m_position);
    if (count > 0) {
        std::memcpy(buffer, m_input.data() + m_position, count);
        m_position += count;
    }
    return count;
}

bool MemoryDibFile::Write(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Writes always succeed and only grow m_output; they never touch the read position or the
    // input span.
    m_output.insert(m_output.end(), bytes, bytes + size);
    return true;
}

} // namespace image
