// The rest of an open file as a run of characters for nlohmann-json's
// reader, read in pieces: the parser never needs more than the current one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>

namespace sk {

// More than maxBytes, or a read error, sets Failed().
class FileBytes {
public:
    // maxBytes bounds every byte read from the file, counted from the file's current position.
    FileBytes(std::FILE* file, std::uint64_t maxBytes) : m_file(file), m_maxBytes(maxBytes) {}

    bool AtEnd()
    {
        // A used-up piece is replaced by the next one here, so Current is only meaningful after
        // AtEnd has returned false.
        return m_position == m_length && !Refill();
    }
    char Current() const { return m_buffer[m_position]; }
    void Advance() { ++m_position; }
    bool Failed() const { return m_failed; }

private:
    bool Refill()
    {
        if (m_done) {
            return false;
        }
        const std::size_t got = std::fread(m_buffer, 1, sizeof m_buffer, m_file);
        m_total += got;
        // A piece that takes the total past maxBytes is dropped whole: with maxBytes 100000, the
        // second 65536-byte piece ends the input after 65536 bytes.
        if (got == 0 || m_total > m_maxBytes) {
            // A clean end of file is not a failure; going past the limit, or a stream error, is.
            m_failed = got != 0 || std::ferror(m_file) != 0;
            m_done = true;
            m_position = m_length = 0;
            return false;
        }
        m_position = 0;
        m_length = got;
        return true;
    }

    std::FILE* m_file;
    std::uint64_t m_maxBytes;
    std::uint64_t m_total = 0;
    std::size_t m_position = 0;
    std::size_t m_length = 0;
    bool m_done = false;
    bool m_failed = false;
    char m_buffer[1 << 16];
};

class FileByteIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    explicit FileByteIterator(FileBytes* bytes = nullptr) : m_bytes(bytes) {}
    char operator*() const { return m_bytes->Current(); }
    FileByteIterator& operator++()
    {
        m_bytes->Advance();
        return *this;
    }
    // Iterators compare by end-ness alone, so any two not at the end are equal; the parser
    // compares against the default one, which is always at the end.
    bool operator==(const FileByteIterator& other) const { return AtEnd() == other.AtEnd(); }
    bool operator!=(const FileByteIterator& other) const { return !(*this == other); }

private:
    bool AtEnd() const { return m_bytes == nullptr || m_bytes->AtEnd(); }
    FileBytes* m_bytes;
};

} // namespace sk
