// Directed edges of a triangulation (pairs of point numbers) to the triangle
// holding each, in one flat table probed linearly: no allocation per entry,
// which a node-based map makes for every edge of a large face.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace sk {

class DirectedEdgeMap {
public:
    static constexpr std::size_t kNotFound = std::numeric_limits<std::size_t>::max();

    // Room for `entries` edges at most two thirds full.
    explicit DirectedEdgeMap(std::size_t entries)
    {
        std::size_t capacity = 16;
        int bits = 4;
        while (capacity < entries + entries / 2) {
            capacity *= 2;
            ++bits;
        }
        m_keys.assign(capacity, kEmpty);
        m_values.resize(capacity);
        m_mask = capacity - 1;
        m_shift = 64 - bits;
    }

    // Point numbers stay below the largest 32-bit value, so no key is kEmpty.
    static std::uint64_t Key(std::uint32_t from, std::uint32_t to)
    {
        return (static_cast<std::uint64_t>(from) << 32) | to;
    }

    // Adds the edge unless it is there already: the first triangle keeps it.
    void Insert(std::uint64_t key, std::size_t value)
    {
        const std::size_t i = Slot(key);
        if (m_keys[i] == kEmpty) {
            m_keys[i] = key;
            m_values[i] = value;
        }
    }

    std::size_t Find(std::uint64_t key) const
    {
        const std::size_t i = Slot(key);
        return m_keys[i] == kEmpty ? kNotFound : m_values[i];
    }

    // Removes the edge when `value` holds it.
    void EraseIfHeldBy(std::uint64_t key, std::size_t value)
    {
        std::size_t i = Slot(key);
        if (m_keys[i] == kEmpty || m_values[i] != value) {
            return;
        }
        // Entries after the gap that could not sit at their home move up,
        // so that every probe still reaches its entry.
        std::size_t j = i;
        for (;;) {
            j = (j + 1) & m_mask;
            if (m_keys[j] == kEmpty) {
                break;
            }
            const std::size_t home = Home(m_keys[j]);
            // Whether home lies cyclically in (i, j]: then the entry stays.
            const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
            if (!stays) {
                m_keys[i] = m_keys[j];
                m_values[i] = m_values[j];
                i = j;
            }
        }
        m_keys[i] = kEmpty;
    }

private:
    static constexpr std::uint64_t kEmpty = std::numeric_limits<std::uint64_t>::max();

    // The slot holding `key`, else the empty one that ends its probe run.
    std::size_t Slot(std::uint64_t key) const
    {
        std::size_t i = Home(key);
        while (m_keys[i] != key && m_keys[i] != kEmpty) {
            i = (i + 1) & m_mask;
        }
        return i;
    }

    std::size_t Home(std::uint64_t key) const
    {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> m_shift) & m_mask;
    }

    std::vector<std::uint64_t> m_keys;
    std::vector<std::size_t> m_values;
    std::size_t m_mask = 0;
    int m_shift = 0;
};

} // namespace sk
