// The in-memory model behind our SketchUp operations. Loaders (the open JSON
// form, .skp files) fill a Model; the operations read it and never change it.
// References between elements are indices into the model's lists, resolved and
// checked once by ValidateModel before the model is handed out.
#pragma once

#include "sketchup/model/HeapOptional.h"
#include "sketchup/model/SkipCounts.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sk {

using Index = std::int32_t;
constexpr Index kNone = -1;

struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// 16 doubles, column-major: element 4c + r is row r of column c; the
// translation (inches) is in elements 12 to 14.
using Transform = std::array<double, 16>;
constexpr Transform kIdentityTransform = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct Layer {
    std::u16string name;
    bool visible = true;
};

struct Texture {
    std::u16string fileName;          // as SketchUp keeps it, often a full path from another machine
    std::vector<std::uint8_t> image;  // the encoded image file (PNG, JPEG, GIF, BMP, TIFF) as stored
    std::int32_t pixelWidth = 0;
    std::int32_t pixelHeight = 0;
    double width = 0.0;   // real-world size of one tile, inches
    double height = 0.0;
};

enum class MaterialType : std::int32_t { Colored = 0, Textured = 1, ColorizedTexture = 2 };

struct Material {
    std::u16string name;
    MaterialType type = MaterialType::Colored;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
    double opacity = 1.0;            // 0 transparent .. 1 opaque
    std::optional<Texture> texture;  // present for textured and colourised materials
};

// An explicit texture placement of one face side: a projective map from a
// point (x, y, z) of the face's own coordinates (inches) to texture
// coordinates, row-major 3 x 4:
//   (s, t, q) = map * (x, y, z, 1)
// already divided by the texture's tile size, so s/q and t/q count tiles.
struct TexturePlacement {
    std::array<double, 12> map{};
};

// A plane: the points p with Dot(normal, p) + offset == 0, in inches.
struct Plane {
    Point3 normal;
    double offset = 0.0;
};

struct FaceSide {
    Index material = kNone;                   // into Model::materials
    HeapOptional<TexturePlacement> placement;  // none: the default projection
};

struct Face {
    std::vector<Point3> outer;               // counter-clockwise seen from the front
    std::vector<std::vector<Point3>> inner;  // holes
    FaceSide front;
    FaceSide back;
    bool hidden = false;
    Index layer = 0;  // into Model::layers; 0 is "Layer0"
    HeapOptional<Plane> plane;  // as the file stored it, where that differs from the outer loop's
};

struct Instance {
    std::u16string name;
    Index definition = kNone;  // into Model::definitions
    Transform transform = kIdentityTransform;
    bool hidden = false;
    Index layer = 0;
    Index material = kNone;  // its paint, into Model::materials
};

struct Group {
    std::u16string name;
    Index entities = kNone;  // into Model::entities, owned by this group alone
    Transform transform = kIdentityTransform;
    bool hidden = false;
    Index layer = 0;
    Index material = kNone;  // its paint, into Model::materials
};

struct Entities {
    std::vector<Instance> instances;
    std::vector<Group> groups;
    std::vector<Face> faces;
};

struct Definition {
    std::u16string name;
    Index entities = kNone;  // into Model::entities
};

struct Model {
    std::vector<Entities> entities;  // [0] is the model's top level
    std::vector<Definition> definitions;
    std::vector<Layer> layers;       // [0] is the default layer "Layer0"
    std::vector<Material> materials;
    SkipCounts skipped;  // what the reader left out
};

} // namespace sk
