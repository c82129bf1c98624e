// ZVS output into a file. Writes collect in a 64 KiB buffer of the stream's
// own; a failed write of the buffer shows in IsGood and in Close.
#pragma once

#include "script/EncodingStream.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

class ZVFileStream : public script::EncodingStream<ZVFileStream> {
public:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    ZVFileStream();
    ZVFileStream(const ZVFileStream&) = delete;
    ZVFileStream& operator=(const ZVFileStream&) = delete;
    ~ZVFileStream() override;  // closes

    int GetType() const override;
    bool IsGood() const override;

    // Creates or truncates the file for binary writing, closing an open one
    // first. The mode is accepted and not used.
    virtual bool Open(const char16_t* path, int mode);
    // False when no file is open, or when the buffered bytes or the close failed.
    virtual bool Close();
    virtual bool IsOpen() const;
    virtual int GetFileType() const;

private:
    friend class script::EncodingStream<ZVFileStream>;

    // Takes encoded bytes; the buffer goes to the file when full.
    void Put(const void* bytes, std::size_t size)
    {
        if (size <= kBufferSize - m_used && m_file) {
            std::memcpy(m_buffer.get() + m_used, bytes, size);
            m_used += size;
        } else {
            PutSlow(bytes, size);
        }
    }
    void PutSlow(const void* bytes, std::size_t size);
    bool Flush();

    std::FILE* m_file = nullptr;
    std::unique_ptr<unsigned char[]> m_buffer;
    std::size_t m_used = 0;
    bool m_failed = false;
};
