// The byte file a bitmap is read from or written to: a C-runtime file or a
// block of memory. Reads report how much arrived; writes report success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

namespace image {

class DibFile {
public:
    virtual ~DibFile() = default;
    // Reads up to `size` bytes; returns how many arrived.
    virtual std::size_t Read(void* buffer, std::size_t size) = 0;
    virtual bool Write(const void* data, std::size_t size) = 0;
    // Bytes between the current position and the end, when known.
    virtual std::optional<std::uint64_t> BytesLeft() = 0;
    // Pushes buffered writes out; false when that fails.
    virtual bool Flush() { return true; }
};

// An open C-runtime file; the caller keeps ownership and closes it.
class StdioDibFile final : public DibFile {
public:
    explicit StdioDibFile(std::FILE* file) : m_file(file) {}
    std::size_t Read(void* buffer, std::size_t size) override;
    bool Write(const void* data, std::size_t size) override;
    std::optional<std::uint64_t> BytesLeft() override;
    bool Flush() override;

private:
    std::FILE* m_file;
};

// Reads from a byte span the caller keeps alive, or appends to its own buffer.
class MemoryDibFile final : public DibFile {
public:
    MemoryDibFile() = default;
    explicit MemoryDibFile(std::span<const std::uint8_t> bytes) : m_input(bytes) {}
    std::size_t Read(void* buffer, std::size_t size) override;
    bool Write(const void* data, std::size_t size) override;
    std::optional<std::uint64_t> BytesLeft() override { return m_input.size() - m_position; }

    const std::vector<std::uint8_t>& Written() const { return m_output; }

private:
    std::span<const std::uint8_t> m_input;
    std::size_t m_position = 0;
    std::vector<std::uint8_t> m_output;
};

} // namespace image
