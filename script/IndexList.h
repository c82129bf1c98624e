// A list of 16-bit indices that keeps up to four entries inside itself, so the
// faces of a mesh (nearly always triangles) sit in one contiguous block and
// cost no allocation of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace script {

class IndexList {
public:
    static constexpr std::uint32_t kInline = 4;

    IndexList() = default;
    IndexList(const IndexList& other);
    IndexList(IndexList&& other) noexcept;
    IndexList& operator=(const IndexList& other);
    IndexList& operator=(IndexList&& other) noexcept;
    ~IndexList() { Release(); }

    void push_back(std::uint16_t value)
    {
        if (m_size < kInline) {
            m_storage.values[m_size++] = value;
        } else {
            PushSlow(value);
        }
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const std::uint16_t* data() const { return m_size <= kInline ? m_storage.values : m_storage.heap; }
    const std::uint16_t* begin() const { return data(); }
    const std::uint16_t* end() const { return data() + m_size; }
    std::span<const std::uint16_t> View() const { return {data(), m_size}; }

private:
    void PushSlow(std::uint16_t value);
    void Release();

    // Inline while m_size <= kInline, then an owned array of m_capacity entries.
    union Storage {
        std::uint16_t values[kInline];
        std::uint16_t* heap;
    } m_storage{};
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = kInline;
};

} // namespace script
