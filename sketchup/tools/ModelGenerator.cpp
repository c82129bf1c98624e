/*
 * Builds synthetic models in memory. A Generator seeded from the options sets up a fixed palette
 * of layers and materials, then fills entity lists with random planar faces, optionally also as a
 * component placed many times or as a chain of nested groups. All random draws happen in MakeFace,
 * in the order faces are created, so the same options give the same model. GenerateShape picks
 * options for a named shape, measures the result with PlacedTriangles, regenerates once with a
 * scaled face count, and then moves the top-level faces into groups with SpreadOverGroups. Entity
 * list 0 is the top level, and groups and definitions refer to other lists by index.
 */
#include "sketchup/tools/ModelGenerator.h"

#include "sketchup/tools/SimplePng.h"
#include "sketchup/model/Vector3.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <numbers>
#include <random>

namespace sk {
namespace {

// Use one Generator per model. Base sets m_colored, which MakeFace reads, so Run and RunNested
// each call Base before any face is made.
class Generator {
public:
    // std::mt19937 is fully determined by its seed, so the seed alone fixes every face drawn.
    explicit Generator(const GeneratorOptions& options) : m_options(options), m_random(options.seed) {}

    Model Run()
    {
        // Base creates no entity lists; the emplace_back below creates list 0, the top level.
        Model model = Base();
        model.entities.emplace_back();
        std::size_t remaining = m_options.faces;
        if (m_options.instances > 0) {
            // A quarter of the requested faces, at least 1, and never more than remain. With faces
            // = 1000 this is 250. With faces = 1 the component takes the only face and the chain
            // below gets min(0, 1) = 0, so remaining cannot go below zero.
            const std::size_t share = std::min(remaining, std::max<std::size_t>(1, m_options.faces / 4));
            remaining -= share;
            model.entities.emplace_back();
            // Definition 0, named Block, uses list 1, which was just added; every instance below
            // refers to it.
            model.definitions.push_back({u"Block", 1});
            AddFaces(model, 1, share);
            for (std::size_t i = 0; i < m_options.instances; ++i) {
                Instance instance;
                instance.name = i % 2 == 0 ? u"" : u"Block copy";
                instance.definition = 0;
                // Instances are spaced 100 apart in entry 12. Every third one (i = 2, 5, 8 and so
                // on) also has entry 0 negated.
                instance.transform[12] = 100.0 * static_cast<double>(i);
                if (i % 3 == 2) {
                    instance.transform[0] = -1.0;  // mirrored
                }
                model.entities[0].instances.push_back(instance);
            }
        }
        if (m_options.nesting > 0) {
            // A second quarter comes out of what is left: 1000 faces with instances leave 750
            // here, and 500 after this step.
            const std::size_t share = std::min(remaining, std::max<std::size_t>(1, m_options.faces / 4));
            remaining -= share;
            std::size_t parent = 0;
            for (std::size_t depth = 0; depth < m_options.nesting; ++depth) {
                Group group;
                group.name = u"Level";
                // The index is taken before emplace_back, so it names the list about to be added.
                // The group goes into the parent by index only after emplace_back, because a
                // reference held across it could dangle if the vector reallocates.
                group.entities = static_cast<Index>(model.entities.size());
                group.transform[13] = 10.0;
                // Chain levels alternate between layer 0 and layer 1, the two layers Base creates.
                group.layer = static_cast<Index>(depth % 2);
                model.entities.emplace_back();
                model.entities[parent].groups.push_back(group);
                parent = static_cast<std::size_t>(group.entities);
                // The share is split evenly over the levels, and the remainder goes to the first
                // level: 250 over 3 levels gives 84, 83 and 83.
                AddFaces(model, parent, share / m_options.nesting + (depth == 0 ? share % m_options.nesting : 0));
            }
        }
        AddFaces(model, 0, remaining);
        return model;
    }

    // Leaf faces in a definition; each level above places the one below
    // kFanOut times through a group of its own; the top level places
    // the highest as often as `triangles` asks.
    Model RunNested(std::size_t triangles)
    {
        constexpr std::size_t kLeafFaces = 25;
        constexpr int kLevels = 3;
        constexpr std::size_t kFanOut = 8;
        Model model = Base();
        // List 0 is the top level and list 1 holds the leaf faces of definition 0, named Part.
        model.entities.resize(2);
        model.definitions.push_back({u"Part", 1});
        AddFaces(model, 1, kLeafFaces);
        // Spacing for level 1. It grows by kFanOut per level: 12000, 96000, 768000, and finally
        // 6144000 for the top placements.
        double step = 12000.0;
        for (int level = 1; level <= kLevels; ++level) {
            // Each level adds two lists: the new definition's own list, and the list of the Row
            // group it contains.
            const auto definitionEntities = static_cast<Index>(model.entities.size());
            const auto rowEntities = definitionEntities + 1;
            model.entities.resize(model.entities.size() + 2);
            Group row;
            row.name = u"Row";
            row.entities = rowEntities;
            row.transform[14] = 10.0;
            row.layer = static_cast<Index>(level % 2);
            model.entities[static_cast<std::size_t>(definitionEntities)].groups.push_back(row);
            for (std::size_t i = 0; i < kFanOut; ++i) {
                // Eight placements of the previous definition. Level 1 places Part along entry 12,
                // level 2 places Assembly 1 along entry 13, and level 3 places Assembly 2 along
                // entry 14.
                model.entities[static_cast<std::size_t>(rowEntities)].instances.push_back(
                    Placement(static_cast<Index>(model.definitions.size() - 1), level - 1, step, i));
            }
            // Names are Assembly 1 to Assembly 3, built by adding the level to the digit
            // character, which works only for single-digit levels.
            model.definitions.push_back({u"Assembly " + std::u16string(1, static_cast<char16_t>(u'0' + level)),
                                         definitionEntities});
            step *= static_cast<double>(kFanOut);
        }
        std::size_t perPlacement = 0;
        {
            // PlacedTriangles counts from list 0, which has no instances yet. Counting one
            // placement in a copy measures a single top placement without leaving that extra
            // instance in the result.
            Model one = model;
            one.entities[0].instances.push_back(Placement(static_cast<Index>(model.definitions.size() - 1), 0, 0, 0));
            perPlacement = PlacedTriangles(one);
        }
        // The number of placements is rounded to the nearest whole and is at least 1. For example,
        // perPlacement 20000 and triangles 50000 give (50000 + 10000) / 20000 = 3.
        const std::size_t placements = std::max<std::size_t>(1, (triangles + perPlacement / 2) / perPlacement);
        for (std::size_t i = 0; i < placements; ++i) {
            model.entities[0].instances.push_back(
                Placement(static_cast<Index>(model.definitions.size() - 1), kLevels, step, i));
        }
        return model;
    }

private:
    // The i-th placement of a definition, along the axis of its level; every
    // third mirrored.
    static Instance Placement(Index definition, int level, double step, std::size_t i)
    {
        Instance instance;
        instance.name = i % 2 == 0 ? u"" : u"Copy";
        instance.definition = definition;
        // level % 3 selects entry 12, 13 or 14, so consecutive levels spread along different
        // entries.
        instance.transform[12 + level % 3] = step * static_cast<double>(i);
        if (i % 3 == 2) {
            instance.transform[0] = -1.0;
        }
        return instance;
    }

    // Layers and materials: four colours and a checker texture.
    Model Base()
    {
        Model model;
        model.layers = {{u"Layer0", true}, {u"Details", true}};
        const std::uint8_t colors[][3] = {{200, 60, 40}, {60, 160, 80}, {40, 90, 200}, {230, 200, 60}};
        for (const auto& c : colors) {
            Material m;
            // The names ColorA to ColorD are built from the current count of materials.
            m.name = u"Color" + std::u16string(1, static_cast<char16_t>(u'A' + model.materials.size()));
            m.red = c[0];
            m.green = c[1];
            m.blue = c[2];
            model.materials.push_back(std::move(m));
        }
        // This is 4: the index the Checker material gets next, and the modulus for random colour
        // picks.
        m_colored = model.materials.size();
        Material textured;
        textured.name = u"Checker";
        textured.type = MaterialType::Textured;
        Texture texture;
        texture.fileName = u"C:\\Textures\\checker.png";
        // A 16-pixel image with 4 cells per side, so each square is 4 pixels.
        texture.image = MakeCheckerPng(16, 4, 0xE0E0E0, 0x303030);
        texture.pixelWidth = 16;
        texture.pixelHeight = 16;
        texture.width = 24.0;
        texture.height = 24.0;
        textured.texture = std::move(texture);
        model.materials.push_back(std::move(textured));
        return model;
    }

    // A fresh distribution is built on each call and draws from [low, high).
    double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_random); }

    void AddFaces(Model& model, std::size_t list, std::size_t count)
    {
        auto& faces = model.entities[list].faces;
        faces.reserve(faces.size() + count);
        for (std::size_t i = 0; i < count; ++i) {
            faces.push_back(MakeFace(model));
        }
    }

    Face MakeFace(const Model& model)
    {
        // At least 3 vertices; if the options give a maximum below the minimum, the range
        // collapses to the minimum.
        const auto low = std::max<std::size_t>(3, m_options.minVertices);
        const auto high = std::max(low, m_options.maxVertices);
        std::size_t n = std::uniform_int_distribution<std::size_t>(low, high)(m_random);
        // A star outline needs at least 6 points, and an odd count is trimmed so that outer and
        // inner points alternate evenly. For example, n = 7 becomes 6, with three points at 0.6 of
        // the radius.
        const bool concave = Uniform(0, 1) < m_options.concaveShare && n >= 6;
        if (concave && n % 2 == 1) {
            --n;
        }
        // A random plane: a unit normal and two axes in it.
        const double theta = Uniform(0, 2 * std::numbers::pi);
        // A z drawn uniformly in [-1, 1] together with a uniform angle spreads normals evenly over
        // the unit sphere, and r keeps the normal at unit length.
        const double z = Uniform(-1, 1);
        const double r = std::sqrt(1 - z * z);
        const Point3 normal{r * std::cos(theta), r * std::sin(theta), z};
        // The helper axis is chosen far from parallel to the normal, so the cross product below
        // cannot be near zero.
        const Point3 helper = std::fabs(normal.x) < 0.9 ? Point3{1, 0, 0} : Point3{0, 1, 0};
        Point3 u = Cross(helper, normal);
        u = u * (1.0 / Length(u));
        // Normal and u are unit length and perpendicular, so v is unit length without normalising.
        const Point3 v = Cross(normal, u);
        const Point3 center{Uniform(-5000, 5000), Uniform(-5000, 5000), Uniform(0, 3000)};
        const double radius = Uniform(10, 100);
        Face face;
        face.outer.reserve(n);
        for (std::size_t k = 0; k < n; ++k) {
            const double angle = 2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
            const double rk = concave && k % 2 == 1 ? radius * 0.6 : radius;
            face.outer.push_back(center + u * (rk * std::cos(angle)) + v * (rk * std::sin(angle)));
        }
        // A hole is always a four-point loop. The negative angle runs it opposite to the outer
        // loop, turned by 0.3 radian.
        if (Uniform(0, 1) < m_options.holeShare) {
            std::vector<Point3> hole;
            const double hr = radius * (concave ? 0.3 : 0.5);
            for (std::size_t k = 0; k < 4; ++k) {
                const double angle = -2 * std::numbers::pi * static_cast<double>(k) / 4.0 + 0.3;
                hole.push_back(center + u * (hr * std::cos(angle)) + v * (hr * std::sin(angle)));
            }
            face.inner.push_back(std::move(hole));
        }
        const bool textured = Uniform(0, 1) < m_options.texturedShare;
        // Textured fronts use the Checker material at index m_colored. Other fronts use one of the
        // m_colored plain colours.
        face.front.material = textured ? static_cast<Index>(m_colored)
                                       : static_cast<Index>(m_random() % m_colored);
        // About one face in four also gets a back material, always a plain colour.
        if (m_random() % 4 == 0) {
            face.back.material = static_cast<Index>(m_random() % m_colored);
        }
        // The layer is chosen at random among the model's layers, which Base sets to two.
        face.layer = static_cast<Index>(m_random() % model.layers.size());
        return face;
    }

    GeneratorOptions m_options;
    std::mt19937 m_random;
    std::size_t m_colored = 0;
};

} // namespace

// A new Generator for each call, so equal options always give an equal model.
Model GenerateModel(const GeneratorOptions& options) { return Generator(options).Run(); }

std::string_view ShapeName(ModelShape shape)
{
    // Mixed breaks out of the switch, so Mixed and any value outside the enum both give "mixed".
    switch (shape) {
    case ModelShape::Quads:
        return "quads";
    case ModelShape::Large:
        return "large";
    case ModelShape::Nested:
        return "nested";
    case ModelShape::Mixed:
        break;
    }
    return "mixed";
}

std::optional<ModelShape> ShapeFromName(std::string_view name)
{
    // Exact, case-sensitive comparison against each shape's name; an unknown name gives nullopt.
    for (const ModelShape shape : kModelShapes) {
        if (ShapeName(shape) == name) {
            return shape;
        }
    }
    return std::nullopt;
}

Model GenerateShape(ModelShape shape, std::size_t triangles, int depth)
{
    GeneratorOptions options;
    if (shape == ModelShape::Nested) {
        // Nested builds its own structure from triangles alone; depth and the face options are not
        // used.
        return Generator(options).RunNested(triangles);
    }
    // Estimated triangles per face. Quads give exactly 2, and Large gives 254 for about 256
    // vertices less 2.
    double perFace = 8.0;
    if (shape == ModelShape::Quads) {
        options.minVertices = 4;
        options.maxVertices = 4;
        options.holeShare = 0.0;
        perFace = 2.0;
    } else if (shape == ModelShape::Large) {
        options.minVertices = 240;
        options.maxVertices = 272;
        perFace = 254.0;
    }
    // First guess for the face count: 1000 triangles of quads gives 500 faces.
    options.faces = std::max<std::size_t>(1, static_cast<std::size_t>(static_cast<double>(triangles) / perFace));
    Model model = GenerateModel(options);
    // One correction brings the count close to the target.
    const std::size_t first = PlacedTriangles(model);
    // Scales the face count by target over measured: 125 faces giving 1100 triangles become 125 ×
    // 1000 / 1100 + 0.5 = 114. These options put every face at the top level, drawn in order from
    // the same seed, so the new model's faces start with the old one's.
    if (first != 0 && first != triangles) {
        options.faces = std::max<std::size_t>(
            1, static_cast<std::size_t>(static_cast<double>(options.faces) * static_cast<double>(triangles) /
                                        static_cast<double>(first) + 0.5));
        model = GenerateModel(options);
    }
    SpreadOverGroups(model, kShapeFacesPerGroup, depth);
    return model;
}

std::size_t PlacedTriangles(const Model& model)
{
    // Per entity list, once; a list being counted counts nothing again, so a
    // cycle cannot recurse forever.
    constexpr std::size_t kCounting = static_cast<std::size_t>(-1);
    // Each list has one slot: empty means not yet visited, kCounting means in progress, and any
    // other value is the list's finished total.
    std::vector<std::optional<std::size_t>> counted(model.entities.size());
    // The lambda receives itself as self so that it can recurse.
    auto count = [&](auto& self, Index list) -> std::size_t {
        // Out-of-range list indices count nothing rather than indexing outside the vector.
        if (list < 0 || static_cast<std::size_t>(list) >= model.entities.size()) {
            return 0;
        }
        auto& slot = counted[static_cast<std::size_t>(list)];
        if (slot) {
            // A finished total is reused for every further reference. A definition placed 8 times
            // therefore adds its total 8 times while its faces are walked only once.
            return *slot == kCounting ? 0 : *slot;
        }
        slot = kCounting;
        const Entities& entities = model.entities[static_cast<std::size_t>(list)];
        std::size_t total = 0;
        for (const Face& face : entities.faces) {
            std::size_t vertices = face.outer.size();
            for (const auto& hole : face.inner) {
                vertices += hole.size();
            }
            // For example, a quad with one four-point hole gives 4 + 4 + 2 − 2 = 8 triangles.
            total += vertices + 2 * face.inner.size() - 2;
        }
        for (const Group& group : entities.groups) {
            total += self(self, group.entities);
        }
        for (const Instance& instance : entities.instances) {
            if (instance.definition >= 0 && static_cast<std::size_t>(instance.definition) < model.definitions.size()) {
                total += self(self, model.definitions[static_cast<std::size_t>(instance.definition)].entities);
            }
        }
        slot = total;
        return total;
    };
    return model.entities.empty() ? 0 : count(count, 0);
}

void SpreadOverGroups(Model& model, std::size_t facesPerGroup, int depth)
{
    // A model with no lists is left unchanged. A zero group size also stops the loop below, whose
    // step would never advance.
    if (model.entities.empty() || facesPerGroup == 0) {
        return;
    }
    // After the move the old vector is in a valid but unspecified state, so clear leaves the top
    // level with no faces.
    std::vector<Face> faces = std::move(model.entities[0].faces);
    model.entities[0].faces.clear();
    std::size_t parent = 0;
    // A depth of zero or less builds no chain, and the blocks go directly into the top level.
    for (int level = 0; level < depth; ++level) {
        Group group;
        group.name = u"Level";
        group.entities = static_cast<Index>(model.entities.size());
        model.entities.emplace_back();
        model.entities[parent].groups.push_back(group);
        parent = static_cast<std::size_t>(group.entities);
    }
    // For example, 45000 faces at 20000 per group give blocks of 20000, 20000 and 5000.
    for (std::size_t first = 0; first < faces.size(); first += facesPerGroup) {
        const std::size_t last = std::min(faces.size(), first + facesPerGroup);
        Group group;
        group.name = u"Block";
        group.entities = static_cast<Index>(model.entities.size());
        model.entities.emplace_back();
        // Move iterators move the faces out of the buffer instead of copying them.
        model.entities.back().faces.assign(std::make_move_iterator(faces.begin() + static_cast<std::ptrdiff_t>(first)),
                                           std::make_move_iterator(faces.begin() + static_cast<std::ptrdiff_t>(last)));
        model.entities[parent].groups.push_back(group);
    }
}

} // namespace sk
