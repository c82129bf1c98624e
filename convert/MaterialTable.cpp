/*
 * During the walk, gives back the answers recorded ahead for each material: a steady entry gives
 * its first answer once and its copy without the PNG result after that, and an unsteady one
 * replays its recorded answers in order.
 */
#include "convert/MaterialTable.h"

#include "convert/ResultCodes.h"

namespace k2x {

MaterialTable::Entry::Entry(const MaterialUse& use) : first(use), later(use)
{
    // The image was converted only the first time.
    if (later.result == kFromPng) {
        later.result = kOk;
    }
}

bool MaterialTable::Settles(const MaterialUse& use)
{
    return !use.textured || use.result == kOk || use.result == kFromPng;
}

bool MaterialTable::Read(const void* material, MaterialUse& use)
{
    const auto found = m_entries.find(material);
    if (found == m_entries.end()) {
        return false;
    }
    Entry& entry = found->second;
    if (entry.steady) {
        use = entry.read ? entry.later : entry.first;
        entry.read = true;
        return true;
    }
    // Running out means the walk made more calls for this material than the mapping ahead did.
    if (entry.nextAnswer >= entry.answers.size()) {
        return false;
    }
    use = entry.answers[entry.nextAnswer++];
    return true;
}

} // namespace k2x
