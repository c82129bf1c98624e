/*
 * Manages the single allocation behind MeshBlock. LaidOut builds a block of the given capacities
 * and copies the used part of each array to its new offset, and Adopt swaps it in after freeing
 * the old one. Growing, reserving and copying all go through that pair, so a failed allocation
 * leaves the current block untouched.
 */
#include "script/MeshBlock.h"

#include "script/CheckedMeshCount.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace script {

MeshBlock::MeshBlock(const MeshBlock& other)
{
    if (other.m_head) {
        // Passing the counts as capacities gives an exact fit; a source whose counts are all zero,
        // even with spare room, copies to no block at all.
        m_head = other.LaidOut(other.m_head->count);
    }
}

MeshBlock& MeshBlock::operator=(const MeshBlock& other)
{
    if (&other != this) {
        MeshBlock copy(other);
        *this = std::move(copy);
    }
    return *this;
}

MeshBlock& MeshBlock::operator=(MeshBlock&& other) noexcept
{
    if (&other != this) {
        Adopt(std::exchange(other.m_head, nullptr));
    }
    return *this;
}

void MeshBlock::MakeRoom(const Sizes& extra)
{
    Capacities capacity{};
    bool full = false;
    for (int s = 0; s < kSectionCount; ++s) {
        const std::size_t count = Count(static_cast<Section>(s));
        const std::size_t have = Capacity(static_cast<Section>(s));
        // This is checked before adding, so count + extra cannot pass 32 bits.
        if (extra[s] > UINT32_MAX - count) {
            throw std::length_error("mesh too large");
        }
        const std::size_t need = count + extra[s];
        if (need > have) {
            full = true;
            // With 4 of 4 used and 1 more needed, capacity becomes max(5, 8) = 8; from empty,
            // needing 3 gives max(3, 0) = 3.
            capacity[s] = static_cast<std::uint32_t>(std::max(need, std::min<std::size_t>(2 * have, UINT32_MAX)));
        } else {
            capacity[s] = static_cast<std::uint32_t>(have);
        }
    }
    if (full) {
        Adopt(LaidOut(capacity));
    }
}

void MeshBlock::Reserve(const Sizes& capacities)
{
    Capacities capacity{};
    bool grows = false;
    for (int s = 0; s < kSectionCount; ++s) {
        const std::uint32_t have = static_cast<std::uint32_t>(Capacity(static_cast<Section>(s)));
        capacity[s] = std::max(have, CheckedMeshCount(capacities[s]));
        grows = grows || capacity[s] > have;
    }
    if (grows) {
        Adopt(LaidOut(capacity));
    }
}

void MeshBlock::Clear()
{
    if (m_head) {
        m_head->count.fill(0);
    }
}

MeshBlock::Header* MeshBlock::LaidOut(const Capacities& capacity) const
{
    const std::size_t bytes = Offset(capacity, kPartCount);
    // A size equal to the header's alone means every capacity is zero.
    if (bytes == sizeof(Header)) {
        return nullptr;
    }
    // The allocation creates the header and the arrays (all implicit-lifetime
    // types); its alignment suits every one of them.
    auto* block = static_cast<unsigned char*>(::operator new(bytes));
    auto* head = reinterpret_cast<Header*>(block);
    head->capacity = capacity;
    head->count.fill(0);
    if (m_head) {
        head->count = m_head->count;
        const auto* from = reinterpret_cast<const unsigned char*>(m_head);
        for (int part = 0; part < kPartCount; ++part) {
            const std::size_t used = kParts[part].elementBytes * m_head->count[kParts[part].section];
            // Only counted elements are copied, each array to its offset under the new capacities,
            // which differ from the old ones.
            if (used > 0) {
                std::memcpy(block + Offset(capacity, part), from + Offset(m_head->capacity, part), used);
            }
        }
    }
    return head;
}

void MeshBlock::Adopt(Header* head)
{
    Release();
    m_head = head;
}

void MeshBlock::Release()
{
    ::operator delete(m_head);
    m_head = nullptr;
}

} // namespace script
