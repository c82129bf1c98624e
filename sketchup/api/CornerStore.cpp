/*
 * Hands out pieces of large blocks by moving an offset through the newest block; pieces are never
 * freed one by one, and every block lives until the store is destroyed.
 */
#include "sketchup/api/CornerStore.h"

#include <cstdint>
#include <new>

namespace sk::objects {

void* CornerStore::Allocate(std::size_t bytes)
{
    constexpr std::size_t kAlign = alignof(std::max_align_t);
    if (bytes > SIZE_MAX - kAlign) {
        throw std::bad_alloc();
    }
    // Rounds up so the next piece stays aligned: with kAlign 16, a request of 20 bytes takes 32.
    bytes = (bytes + kAlign - 1) / kAlign * kAlign;
    if (bytes > m_capacity - m_used) {
        // A face larger than a block gets a block of its own.
        const std::size_t size = bytes > kBlockSize ? bytes : kBlockSize;
        m_blocks.reserve(m_blocks.size() + 1);
        m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
        m_used = 0;
        m_capacity = size;
    }
    void* at = m_blocks.back().get() + m_used;
    m_used += bytes;
    return at;
}

} // namespace sk::objects
