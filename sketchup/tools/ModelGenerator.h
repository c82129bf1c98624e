// Large synthetic models for benchmarks and stress tests, built in memory
// (write them out with WriteModelJson). Deterministic for a given seed.
#pragma once

#include "sketchup/model/Model.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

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

// The model shapes the benchmarks measure:
//   Quads  - small quadrilaterals, as real models are mostly rectangles
//   Large  - faces of about 256 vertices, a quarter of them concave
//   Nested - one component's faces placed thousands of times through
//            instances and groups six levels deep
//   Mixed  - GenerateModel's default mix (textures, holes, concave outlines)
// Quads, Large and Mixed are spread over top-level groups (SpreadOverGroups).
enum class ModelShape { Quads, Large, Nested, Mixed };
inline constexpr ModelShape kModelShapes[] = {ModelShape::Quads, ModelShape::Large, ModelShape::Nested,
                                              ModelShape::Mixed};

std::string_view ShapeName(ModelShape shape);
std::optional<ModelShape> ShapeFromName(std::string_view name);

// Faces per group where a shape spreads its faces: well below the 65535
// shapes a part record can count.
inline constexpr std::size_t kShapeFacesPerGroup = 20000;

// A model of the shape holding about `triangles` triangles once placed (never
// fewer than one placement of a shape's smallest unit). `depth` puts the
// groups of Quads, Large and Mixed under a chain of nested groups.
Model GenerateShape(ModelShape shape, std::size_t triangles, int depth = 0);

// Triangles the converter makes of the model: each face's (vertices plus two
// per hole, less two) times the number of times it is placed.
std::size_t PlacedTriangles(const Model& model);

// Moves the top level's faces into groups of at most `facesPerGroup` faces,
// placed at the bottom of a chain of `depth` nested groups (0: at the top).
// The geometry stays the same.
void SpreadOverGroups(Model& model, std::size_t facesPerGroup, int depth);

} // namespace sk
