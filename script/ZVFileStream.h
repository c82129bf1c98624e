// ZVS output into a file. Writes collect in a 1 MiB buffer of the stream's
// own; a failed write of the buffer shows in IsGood and in Close.
#pragma once

#include "script/EncodingStream.h"

#include <cstddef>
#include <cstdio>
#include <memory>

class ZVFileStream : public script::EncodingStream<ZVFileStream> {
public:
    static constexpr std::size_t kBufferSize = 1024 * 1024;

    ZVFileStream();
    ZVFileStream(const ZVFileStream&) = delete;
    ZVFileStream& operator=(const ZVFileStream&) = delete;
    ~ZVFileStream() override;  // closes

    int GetType() const override;
    bool IsGood() const override;

    // Creates or truncates the file for binary writing, closing an open one
    // first. The mode is accepted and not used.
    virtual bool Open(const char16_t* path, int mode);
    // Writes into a file open for binary writing that stays the caller's:
    // Close writes out the buffer and lets go of it without closing it.
    bool Attach(std::FILE* file);
    // False when no file is open, or when the buffered bytes or the close failed.
    virtual bool Close();
    virtual bool IsOpen() const;
    virtual int GetFileType() const;

    // Writes out the buffer and has the system put the file on the disk;
    // false when that failed or no file is open.
    bool Sync();

private:
    friend class script::EncodingStream<ZVFileStream>;

    // Room for n <= kMaxGrab bytes in the buffer, counted as written; the
    // buffer goes to the file first when it is full. Without a file the bytes
    // land in a scratch area and are dropped.
    unsigned char* Grab(std::size_t n)
    {
        if (n <= kBufferSize - m_used) {
            unsigned char* out = m_buffer.get() + m_used;
            m_used += n;
            return out;
        }
        return GrabSlow(n);
    }
    unsigned char* GrabSlow(std::size_t n);
    // Bytes of any length.
    void Put(const void* bytes, std::size_t size);
    bool Flush();
    void Use(std::FILE* file, bool owned);

    std::FILE* m_file = nullptr;
    bool m_owned = true;
    std::unique_ptr<unsigned char[]> m_buffer;
    unsigned char m_scratch[script::kMaxGrab];
    // kBufferSize while no file is open, so that Grab takes the slow path.
    std::size_t m_used = kBufferSize;
    bool m_failed = false;
};
