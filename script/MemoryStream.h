// A ZVStream into memory, for tests and for writing a record without a file.
#pragma once

#include "script/EncodingStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Collects encoded bytes in a growing vector and always reports itself good; EncodingStream is a
// friend so it can reach the private Grab and Put.
class MemoryStream : public script::EncodingStream<MemoryStream> {
public:
    int GetType() const override { return 2; }
    bool IsGood() const override { return true; }

    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
    void Clear() { m_bytes.clear(); }

private:
    friend class script::EncodingStream<MemoryStream>;

    // The returned pointer is valid only until the vector next grows.
    unsigned char* Grab(std::size_t n)
    {
        m_bytes.resize(m_bytes.size() + n);
        return m_bytes.data() + m_bytes.size() - n;
    }

    void Put(const void* bytes, std::size_t size)
    {
        const auto* p = static_cast<const std::uint8_t*>(bytes);
        m_bytes.insert(m_bytes.end(), p, p + size);
    }

    std::vector<std::uint8_t> m_bytes;
};
