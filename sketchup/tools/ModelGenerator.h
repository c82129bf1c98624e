// Large synthetic models for benchmarks and stress tests, built in memory
// (write them out with WriteModelJson). Deterministic for a given seed.
#pragma once

#include "sketchup/model/Model.h"

#include <cstddef>
#include <cstdint>

namespace sk {

struct GeneratorOptions {
    std::size_t faces = 1000;        // faces stored in the model (before instancing)
    double texturedShare = 0.25;     // share of faces whose front is textured
    double holeShare = 0.1;          // share of faces with one hole
    double concaveShare = 0.25;      // share of star-shaped (concave) outlines
    std::size_t minVertices = 4;     // outer loop size range
    std::size_t maxVertices = 16;
    std::size_t instances = 0;       // top-level instances of one component holding a quarter of the faces
    std::size_t nesting = 0;         // depth of a chain of nested groups holding a quarter of the faces
    std::uint32_t seed = 1;
};

// A model that ValidateModel accepts: coloured and textured materials (the
// texture a small generated PNG), two layers, faces in random planes.
Model GenerateModel(const GeneratorOptions& options);

} // namespace sk
