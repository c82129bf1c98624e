// Materials mapped to scene colour or texture indices once, ahead of the
// conversion walk, in the order the walk meets them; the walk then reads the
// same answers back. A mapped material answers the same every time after its
// first (a PNG source shows only the first time); a textured material whose
// image gave no bitmap may answer differently later (another material can
// write its bitmap meanwhile), so each of its answers is kept in order.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace k2x {

// One face side's mapping: the result MapMaterial gave and the indices it
// wrote (-1 for none).
struct MaterialUse {
    std::int32_t result = 0;
    std::int32_t textureIndex = -1;
    std::int32_t colorIndex = -1;
    bool textured = false;
};

class MaterialTable {
public:
    // Ahead of the walk: the answer for `material` at this point, mapping it
    // with `map` (MaterialUse()) where the table cannot answer. `steady`
    // turns false when the answer may differ the next time.
    template <class Map>
    MaterialUse Ahead(const void* material, Map map, bool& steady)
    {
        auto found = m_entries.find(material);
        if (found != m_entries.end() && found->second.steady) {
            return found->second.later;
        }
        const MaterialUse use = map();
        if (found == m_entries.end()) {
            found = m_entries.emplace(material, Entry{use}).first;
        }
        Entry& entry = found->second;
        if (!entry.steady || !Settles(use)) {
            entry.steady = false;
            entry.answers.push_back(use);
            steady = false;
        }
        return use;
    }

    // In the walk: the answer given ahead at the same call; false when there
    // was none (the walk went where the mapping ahead did not, after a
    // cancel).
    bool Read(const void* material, MaterialUse& use);

private:
    struct Entry {
        explicit Entry(const MaterialUse& first);
        MaterialUse first;
        MaterialUse later;
        bool steady = true;
        bool read = false;
        std::vector<MaterialUse> answers;
        std::size_t nextAnswer = 0;
    };
    // Whether a first answer holds for every later call.
    static bool Settles(const MaterialUse& use);

    std::unordered_map<const void*, Entry> m_entries;
};

} // namespace k2x
