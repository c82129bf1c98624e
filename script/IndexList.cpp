/*
 * Implements the copy, move and growth paths of IndexList. The union holds inline values while the
 * size is at most kInline and a heap array past that, so the size alone tells which member is
 * live.
 */
#include "script/IndexList.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace script {

IndexList::IndexList(const IndexList& other)
{
    if (other.m_size <= kInline) {
        m_storage = other.m_storage;
    } else {
        m_storage.heap = new std::uint16_t[other.m_size];
        std::copy(other.begin(), other.end(), m_storage.heap);
        m_capacity = other.m_size;
    }
    m_size = other.m_size;
}

// The source is left empty, so its Release no longer frees the heap array now owned here.
IndexList::IndexList(IndexList&& other) noexcept
    : m_storage(other.m_storage), m_size(other.m_size), m_capacity(other.m_capacity)
{
    other.m_size = 0;
    other.m_capacity = kInline;
}

IndexList& IndexList::operator=(const IndexList& other)
{
    // Building the copy first means an allocation failure leaves this list unchanged.
    if (&other != this) {
        IndexList copy(other);
        *this = std::move(copy);
    }
    return *this;
}

IndexList& IndexList::operator=(IndexList&& other) noexcept
{
    if (&other != this) {
        Release();
        m_storage = other.m_storage;
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, kInline);
    }
    return *this;
}

void IndexList::Release()
{
    if (m_size > kInline) {
        delete[] m_storage.heap;
    }
    m_size = 0;
    m_capacity = kInline;
}

void IndexList::PushSlow(std::uint16_t value)
{
    if (m_size == m_capacity) {
        if (m_size == UINT32_MAX) {
            throw std::length_error("index list full");
        }
        // Capacity doubles, 4 to 8 to 16, and stops at UINT32_MAX rather than wrapping.
        const std::uint32_t grown = m_size < UINT32_MAX / 2 ? 2 * m_size : UINT32_MAX;
        auto* bigger = new std::uint16_t[grown];
        std::copy(begin(), end(), bigger);
        // A list that was still inline has no array to free.
        if (m_size > kInline) {
            delete[] m_storage.heap;
        }
        m_storage.heap = bigger;
        m_capacity = grown;
    }
    m_storage.heap[m_size++] = value;
}

} // namespace script
