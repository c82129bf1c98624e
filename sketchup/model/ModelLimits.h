// Sane limits for models from untrusted files, checked before allocating, and
// the model's unit of length.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sk {

struct ModelLimits {
    static constexpr std::uint64_t kMaxFileBytes = std::uint64_t{2} << 30;       // 2 GiB
    static constexpr std::uint64_t kMaxImageBytes = std::uint64_t{256} << 20;    // one texture image
    static constexpr std::uint64_t kMaxTotalImageBytes = std::uint64_t{1} << 30;
    static constexpr std::size_t kMaxEntityLists = 10'000'000;
    static constexpr std::size_t kMaxDefinitions = 1'000'000;
    static constexpr std::size_t kMaxLayers = 100'000;
    static constexpr std::size_t kMaxMaterials = 100'000;
    static constexpr std::size_t kMaxFaces = 50'000'000;         // in the whole model
    static constexpr std::size_t kMaxElements = 50'000'000;      // instances + groups in the whole model
    static constexpr std::size_t kMaxLoopPoints = 1'000'000;     // one loop
    static constexpr std::size_t kMaxFacePoints = 2'000'000;     // all loops of one face
    static constexpr std::size_t kMaxPoints = 500'000'000;       // the whole model
    static constexpr std::size_t kMaxNameUnits = 65'535;
    static constexpr std::size_t kMaxNesting = 1'000;            // nested groups in a JSON model file
    // The readers of .skp files recurse on these; each bound keeps the stack safe.
    static constexpr int kMaxSkpNesting = 256;                   // nested groups and instances in a .skp file
    static constexpr int kMaxArchiveNesting = 200;               // objects inside objects in a legacy archive
    static constexpr int kMaxAttributeNesting = 16;              // attribute arrays inside arrays
    // Instance and group levels the conversion walks into; deeper contents are left out.
    static constexpr int kMaxWalkDepth = 1'000;
    static constexpr double kMaxCoordinate = 1e12;               // inches
};

// Model lengths are inches; the scene's are metres.
inline constexpr double kMetresPerInch = 0.0254;

} // namespace sk
