// What a reader left out of a model because it could not use it, counted by
// reason. A file is refused only when its structure cannot be followed; a
// single unusable element is skipped and counted here instead.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sk {

enum class SkipReason : std::uint8_t {
    FaceNotPlanar,         // points that no plane holds within tolerance
    FaceWithoutArea,       // a face that has collapsed to a line or a point
    ImageUnknownFormat,    // a texture image stored in a form we cannot decode
    ImageMissing,          // a texture image the file names but does not hold
    PlacementDegenerate,   // a texture placement that cannot be inverted
    AttributeUnknownType,  // an attribute value of a type we cannot read
    InstanceUnusable,      // an instance of a definition the file lacks, or with a transform that cannot be used
    ReferenceMissing,      // a material or tag named by id that the file does not hold (the default is used)
    FaceLoopBroken,        // a face whose loops name edges or vertices the file lacks, or do not close
    MaterialUnreadable,    // a material whose description cannot be read (faces show the default)
    TextureSizeUnusable,   // a texture whose tile size is not positive (the colour is kept)
    Count
};

// Notes told per reason before the rest is summed up in one: a model with a
// million broken records must not give a million notes.
inline constexpr std::size_t kMaxSkipNotesPerReason = 100;

class SkipCounts {
public:
    void Add(SkipReason reason, std::size_t n = 1) { m_counts[static_cast<std::size_t>(reason)] += n; }
    // One element known by a name (an empty name counts as none).
    void Add(SkipReason reason, std::u16string name);
    void Add(const SkipCounts& other);
    std::size_t operator[](SkipReason reason) const { return m_counts[static_cast<std::size_t>(reason)]; }
    std::size_t Total() const;
    bool Any() const { return Total() != 0; }

    // "2 faces (not planar), 1 texture image (unknown format)"; empty when
    // nothing was skipped.
    std::string Describe() const;

    // One line per element left out, for the first kMaxSkipNotesPerReason of
    // each reason (named ones first: texture "Oak" (tile size not positive);
    // then face (not planar)), and one line for the rest of a reason (and 5
    // more faces (not planar)). Control characters of names become spaces.
    std::vector<std::u16string> Notes() const;

private:
    static constexpr std::size_t kReasons = static_cast<std::size_t>(SkipReason::Count);
    std::array<std::size_t, kReasons> m_counts{};
    // The names of the first named elements of each reason.
    std::array<std::vector<std::u16string>, kReasons> m_names;
};

} // namespace sk
