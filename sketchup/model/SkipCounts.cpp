/*
 * Counts skipped elements per SkipReason and turns them into a one-line summary or into notes, one
 * per element. Counts grow without limit, but at most kMaxSkipNotesPerReason names are kept per
 * reason. Describe and Notes both take their wording from kWords by the reason's index, so kWords
 * must follow SkipReason's order.
 */
#include "sketchup/model/SkipCounts.h"

#include "platform/Utf.h"

#include <algorithm>

namespace sk {
namespace {

struct Words {
    const char* one;
    const char* many;
    const char* why;
};

// In the order of SkipReason.
constexpr Words kWords[] = {
    {"face", "faces", "not planar"},
    {"face", "faces", "no area"},
    {"texture image", "texture images", "unknown format"},
    {"texture image", "texture images", "not in the file"},
    {"texture placement", "texture placements", "degenerate"},
    {"attribute", "attributes", "unknown type"},
    {"instance", "instances", "definition missing or transform unusable"},
    {"reference", "references", "to a material or tag not in the file"},
    {"face", "faces", "loops broken"},
    {"material", "materials", "description unreadable"},
    {"texture", "textures", "tile size not positive"},
};
// Catches a reason added without wording, but not two entries swapped.
static_assert(std::size(kWords) == static_cast<std::size_t>(SkipReason::Count));

// A control character, such as a line break inside a name, would split a note across lines. Each
// one becomes a space, so the text keeps its length.
std::u16string OneLine(std::u16string text)
{
    for (char16_t& c : text) {
        if (c < 0x20 || c == 0x7F) {
            c = u' ';
        }
    }
    return text;
}

} // namespace

void SkipCounts::Add(SkipReason reason, std::u16string name)
{
    const auto i = static_cast<std::size_t>(reason);
    ++m_counts[i];
    // An unnamed element is counted but takes no name slot, so in Notes it falls among the lines
    // printed without a name.
    if (!name.empty() && m_names[i].size() < kMaxSkipNotesPerReason) {
        m_names[i].push_back(std::move(name));
    }
}

void SkipCounts::Add(const SkipCounts& other)
{
    for (std::size_t i = 0; i < m_counts.size(); ++i) {
        m_counts[i] += other.m_counts[i];
        for (const std::u16string& name : other.m_names[i]) {
            // Merged names come after this object's own names, in the other object's order, until
            // the cap is reached.
            if (m_names[i].size() < kMaxSkipNotesPerReason) {
                m_names[i].push_back(name);
            }
        }
    }
}

std::vector<std::u16string> SkipCounts::Notes() const
{
    std::vector<std::u16string> notes;
    for (std::size_t i = 0; i < m_counts.size(); ++i) {
        const Words& w = kWords[i];
        const std::u16string why = platform::FromUtf8(std::string(" (") + w.why + ")");
        // Example: 130 faces not planar, 3 of them named, give 100 lines, of which the first 3
        // carry names, and then "and 30 more faces (not planar)".
        const std::size_t told = std::min(m_counts[i], kMaxSkipNotesPerReason);
        for (std::size_t k = 0; k < told; ++k) {
            std::u16string note = platform::FromUtf8(w.one);
            if (k < m_names[i].size()) {
                note += u" \"" + OneLine(m_names[i][k]) + u"\"";
            }
            notes.push_back(note + why);
        }
        if (m_counts[i] > told) {
            const std::size_t rest = m_counts[i] - told;
            // The singular is used when exactly one is left, as in "and 1 more face".
            notes.push_back(platform::FromUtf8("and " + std::to_string(rest) + " more " + (rest == 1 ? w.one : w.many)) +
                            why);
        }
    }
    return notes;
}

std::size_t SkipCounts::Total() const
{
    std::size_t total = 0;
    for (std::size_t n : m_counts) {
        total += n;
    }
    return total;
}

std::string SkipCounts::Describe() const
{
    std::string text;
    for (std::size_t i = 0; i < m_counts.size(); ++i) {
        if (m_counts[i] == 0) {
            continue;
        }
        const Words& w = kWords[i];
        text += (text.empty() ? "" : ", ") + std::to_string(m_counts[i]) + " " + (m_counts[i] == 1 ? w.one : w.many) +
                " (" + w.why + ")";
    }
    return text;
}

} // namespace sk
