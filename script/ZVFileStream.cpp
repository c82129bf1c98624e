/*
 * Buffers encoded bytes in memory and writes them to a C file in large blocks. Open and Attach
 * install the file through Use, which allocates the buffer once and resets the counters. Small
 * writes go through Grab and GrabSlow and larger ones through Put, while Flush, Sync and Close
 * send the buffer out. A failed fwrite sets m_failed, which IsGood and Close report until the next
 * Use or Close.
 */
#include "script/ZVFileStream.h"

#include "platform/FileSystem.h"

#include <cstring>
#include <string_view>

ZVFileStream::ZVFileStream() = default;

ZVFileStream::~ZVFileStream()
{
    Close();
}

unsigned char* ZVFileStream::GrabSlow(std::size_t n)
{
    // With no file open, m_used stays at kBufferSize, so every Grab comes here and its bytes land
    // in scratch and are dropped.
    if (!m_file) {
        return m_scratch;
    }
    Flush();
    // The buffer is empty after Flush, so the n bytes start at offset 0 and are counted as used.
    m_used = n;
    return m_buffer.get();
}

void ZVFileStream::Put(const void* bytes, std::size_t size)
{
    if (!m_file) {
        return;
    }
    // The test subtracts instead of adding, so m_used + size cannot overflow; m_used never exceeds
    // kBufferSize.
    if (size <= kBufferSize - m_used) {
        std::memcpy(m_buffer.get() + m_used, bytes, size);
        m_used += size;
        return;
    }
    // Data that does not fit bypasses the buffer. The buffered bytes go out first, so the order in
    // the file stays right.
    Flush();
    if (std::fwrite(bytes, 1, size, m_file) != size) {
        m_failed = true;
    }
}

bool ZVFileStream::Flush()
{
    if (m_file && m_used > 0) {
        if (std::fwrite(m_buffer.get(), 1, m_used, m_file) != m_used) {
            m_failed = true;
        }
        // The buffer counts as empty even after a failed write, and the failure is kept in
        // m_failed.
        m_used = 0;
    }
    return !m_failed;
}

int ZVFileStream::GetType() const
{
    return 1;
}

bool ZVFileStream::IsGood() const
{
    return IsOpen() && !m_failed && std::ferror(m_file) == 0;
}

bool ZVFileStream::Open(const char16_t* path, int /*mode*/)
{
    Close();
    if (!path) {
        return false;
    }
    std::FILE* file = platform::OpenFile(std::u16string_view(path), "wb");
    if (!file) {
        return false;
    }
    Use(file, true);
    return true;
}

bool ZVFileStream::Attach(std::FILE* file)
{
    Close();
    if (!file) {
        return false;
    }
    Use(file, false);
    return true;
}

void ZVFileStream::Use(std::FILE* file, bool owned)
{
    if (!m_buffer) {
        m_buffer.reset(new unsigned char[kBufferSize]);
    }
    m_file = file;
    m_owned = owned;
    // The stream buffers by itself; a second buffer would only copy again.
    std::setvbuf(m_file, nullptr, _IONBF, 0);
    m_used = 0;
    m_failed = false;
}

bool ZVFileStream::Close()
{
    if (!m_file) {
        return false;
    }
    bool ok = Flush();
    // Each check runs before it is combined with ok, so an owned file is closed even when an
    // earlier step failed.
    ok = std::ferror(m_file) == 0 && ok;
    if (m_owned) {
        ok = std::fclose(m_file) == 0 && ok;
    }
    m_file = nullptr;
    // Setting m_used to kBufferSize sends later Grabs down the slow path into scratch.
    m_used = kBufferSize;
    m_failed = false;
    return ok;
}

bool ZVFileStream::Sync()
{
    if (!m_file) {
        return false;
    }
    const bool flushed = Flush();
    // The sync is attempted even when the flush failed, and either failure makes the result false.
    const bool synced = platform::SyncFile(m_file);
    if (!synced) {
        m_failed = true;
    }
    return flushed && synced;
}

bool ZVFileStream::IsOpen() const
{
    return m_file != nullptr;
}

int ZVFileStream::GetFileType() const
{
    return 1;
}
