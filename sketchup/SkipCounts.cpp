/*
 * Counts skipped elements per SkipReason and turns the counts into readable text. kWords gives, at
 * each reason's position, singular and plural nouns and the cause; Add merges tallies, Total sums
 * them, Describe lists nonzero reasons.
 */
#include "sketchup/SkipCounts.h"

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
// A reason added without a row here, or a row too many, stops the build.
static_assert(std::size(kWords) == static_cast<std::size_t>(SkipReason::Count));

} // namespace

void SkipCounts::Add(const SkipCounts& other)
{
    // Adds position by position; both tallies share one layout, so reason i meets reason i.
    for (std::size_t i = 0; i < m_counts.size(); ++i) {
        m_counts[i] += other.m_counts[i];
    }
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
        // Counts 1 and 2 for the first two reasons give "1 face (not planar), 2 faces (no area)";
        // all zeros give an empty string.
        text += (text.empty() ? "" : ", ") + std::to_string(m_counts[i]) + " " + (m_counts[i] == 1 ? w.one : w.many) +
                " (" + w.why + ")";
    }
    return text;
}

} // namespace sk
