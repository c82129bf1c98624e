/*
 * Checks a freshly loaded Model against the limits and cross-references the rest of the program
 * relies on, stopping at the first fault and writing it in words to the caller's string. One
 * Checker walks sizes, layers, materials, definitions, entity lists with their faces, ownership of
 * entity lists and nesting cycles, in that order. Each later check indexes lists through
 * references an earlier check has already confirmed. Place carries the position of the current
 * element cheaply and builds text only when a check fails. The Settled flags let a caller skip the
 * face-shape test and the cycle search.
 */
#include "sketchup/model/ModelValidation.h"

#include "sketchup/model/FaceGeometry.h"
#include "sketchup/model/ModelLimits.h"
#include "sketchup/model/NestingCycle.h"
#include "sketchup/model/Vector3.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace sk {
namespace {

bool Finite(double v) { return std::isfinite(v); }

// Finite and no farther than kMaxCoordinate inches from the origin on every axis; a coordinate of
// 2e12 fails just as a NaN does.
bool FinitePoint(const Point3& p)
{
    return Finite(p.x) && Finite(p.y) && Finite(p.z) && std::fabs(p.x) <= ModelLimits::kMaxCoordinate &&
           std::fabs(p.y) <= ModelLimits::kMaxCoordinate && std::fabs(p.z) <= ModelLimits::kMaxCoordinate;
}

// Where a check looks, put into words only when it fails: a model holds
// millions of elements and almost all of them pass.
class Place {
public:
    Place(const char* kind, std::size_t index) : m_kind(kind), m_index(index) {}
    // Without an entities number the place stands outside any entity list, such as a layer or a
    // material, and Text leaves out the "entities" prefix.
    Place(std::size_t entities, const char* kind, std::size_t index)
        : m_entities(entities), m_kind(kind), m_index(index)
    {
    }

    // A part of this place, such as " front" or " hole" with its number.
    Place Part(const char* part, std::size_t number = kNone) const
    {
        // A copy, so the caller's place stays as it was; parts do not stack, since a second Part
        // replaces the first.
        Place place = *this;
        place.m_part = part;
        place.m_number = number;
        return place;
    }

    // For example, Place(3, "face", 7).Part(" hole", 2) reads "entities 3, face 7 hole 2", and
    // Place("layer", 5) reads "layer 5".
    std::string Text() const
    {
        std::string text;
        if (m_entities != kNone) {
            text += "entities ";
            text += std::to_string(m_entities);
            text += ", ";
        }
        text += m_kind;
        text += ' ';
        text += std::to_string(m_index);
        if (m_part != nullptr) {
            text += m_part;
            if (m_number != kNone) {
                text += ' ';
                text += std::to_string(m_number);
            }
        }
        return text;
    }

private:
    // SIZE_MAX, not the namespace's Index kNone of -1, because these numbers are unsigned; Part's
    // default argument takes this one.
    static constexpr std::size_t kNone = SIZE_MAX;

    std::size_t m_entities = kNone;
    // Kept as given, not copied: every caller passes a string literal.
    const char* m_kind;
    std::size_t m_index;
    const char* m_part = nullptr;
    std::size_t m_number = kNone;
};

class Checker {
public:
    Checker(const Model& model, std::string& error, Settled settled)
        : m_model(model), m_error(error), m_settled(settled)
    {
    }

    // The short-circuit order matters. Ownership and cycles index entity lists and definitions
    // through references that CheckDefinitions and CheckEntities have already range-checked, and
    // those checks rely on CheckSizes for a non-empty top level.
    bool Run()
    {
        return CheckSizes() && CheckLayers() && CheckMaterials() && CheckDefinitions() && CheckEntities() &&
               CheckOwnership() && (m_settled.nesting || CheckCycles());
    }

private:
    // Only one message survives, because Run stops at the first false.
    bool Fail(const std::string& what)
    {
        m_error = what;
        return false;
    }

    bool CheckSizes()
    {
        // Later steps take entities[0] as the top level and layer 0 as the default, so both must
        // exist.
        if (m_model.entities.empty()) {
            return Fail("the model has no top-level entities");
        }
        if (m_model.layers.empty()) {
            return Fail("the model has no default layer");
        }
        if (m_model.entities.size() > ModelLimits::kMaxEntityLists ||
            m_model.definitions.size() > ModelLimits::kMaxDefinitions ||
            m_model.layers.size() > ModelLimits::kMaxLayers || m_model.materials.size() > ModelLimits::kMaxMaterials) {
            return Fail("the model has more entity lists, definitions, layers or materials than allowed");
        }
        return true;
    }

    bool CheckName(const std::u16string& name, const Place& where)
    {
        if (name.size() > ModelLimits::kMaxNameUnits) {
            return Fail(where.Text() + ": name too long");
        }
        return true;
    }

    bool CheckLayers()
    {
        for (std::size_t i = 0; i < m_model.layers.size(); ++i) {
            if (!CheckName(m_model.layers[i].name, Place("layer", i))) {
                return false;
            }
        }
        return true;
    }

    bool CheckMaterials()
    {
        // 64 bits comfortably hold the sum: at most 100,000 images of at most 256 MiB each.
        std::uint64_t imageBytes = 0;
        for (std::size_t i = 0; i < m_model.materials.size(); ++i) {
            const Material& material = m_model.materials[i];
            const Place where("material", i);
            if (!CheckName(material.name, where)) {
                return false;
            }
            // Compared as a number because a loader can cast any integer into the enum; 0 to 2 are
            // its three values.
            const auto type = static_cast<std::int32_t>(material.type);
            if (type < 0 || type > 2) {
                return Fail(where.Text() + ": unknown type " + std::to_string(type));
            }
            if (!Finite(material.opacity) || material.opacity < 0.0 || material.opacity > 1.0) {
                return Fail(where.Text() + ": opacity outside 0 to 1");
            }
            // Only plain colours may come without an image.
            if (material.type != MaterialType::Colored && !material.texture) {
                return Fail(where.Text() + ": textured material without a texture");
            }
            if (material.texture) {
                const Texture& texture = *material.texture;
                if (!CheckName(texture.fileName, where.Part(" texture"))) {
                    return false;
                }
                if (!Finite(texture.width) || !Finite(texture.height) || texture.width <= 0.0 ||
                    texture.height <= 0.0 || texture.width > ModelLimits::kMaxCoordinate ||
                    texture.height > ModelLimits::kMaxCoordinate) {
                    return Fail(where.Text() + ": texture size must be positive and finite");
                }
                // A pixel size of zero passes, for an image whose header could not be read.
                if (texture.pixelWidth < 0 || texture.pixelHeight < 0) {
                    return Fail(where.Text() + ": negative texture pixel size");
                }
                if (texture.image.size() > ModelLimits::kMaxImageBytes) {
                    return Fail(where.Text() + ": texture image too large");
                }
                imageBytes += texture.image.size();
            }
        }
        // Checked after the loop, so a failing material is reported before the total is.
        if (imageBytes > ModelLimits::kMaxTotalImageBytes) {
            return Fail("texture images too large in all");
        }
        return true;
    }

    bool CheckEntitiesIndex(Index index, const Place& where)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= m_model.entities.size()) {
            return Fail(where.Text() + ": unknown entities list " + std::to_string(index));
        }
        return true;
    }

    bool CheckDefinitions()
    {
        for (std::size_t i = 0; i < m_model.definitions.size(); ++i) {
            const Place where("definition", i);
            if (!CheckName(m_model.definitions[i].name, where) ||
                !CheckEntitiesIndex(m_model.definitions[i].entities, where)) {
                return false;
            }
            // List 0 is the model's top level, which no definition may reuse; an instance of it
            // would also contain itself.
            if (m_model.definitions[i].entities == 0) {
                return Fail(where.Text() + ": uses the model's top-level entities");
            }
        }
        return true;
    }

    bool CheckLayer(Index layer, const Place& where)
    {
        if (layer < 0 || static_cast<std::size_t>(layer) >= m_model.layers.size()) {
            return Fail(where.Text() + ": unknown layer " + std::to_string(layer));
        }
        return true;
    }

    bool CheckTransform(const Transform& t, const Place& where)
    {
        for (const double v : t) {
            if (!Finite(v) || std::fabs(v) > ModelLimits::kMaxCoordinate) {
                return Fail(where.Text() + ": transform has a number that is not finite");
            }
        }
        // Element 15 divides the rest: a zero one places nothing anywhere.
        if (t[15] == 0.0) {
            return Fail(where.Text() + ": transform has a last element of 0");
        }
        return true;
    }

    bool CheckMaterial(Index material, const Place& where)
    {
        // kNone (-1) means unpainted and passes; any other negative value fails.
        if (material != kNone && (material < 0 || static_cast<std::size_t>(material) >= m_model.materials.size())) {
            return Fail(where.Text() + ": unknown material " + std::to_string(material));
        }
        return true;
    }

    bool CheckSide(const FaceSide& side, const Place& where)
    {
        if (!CheckMaterial(side.material, where)) {
            return false;
        }
        if (side.placement) {
            for (const double v : side.placement->map) {
                if (!Finite(v)) {
                    return Fail(where.Text() + ": texture placement has a number that is not finite");
                }
            }
        }
        return true;
    }

    bool CheckLoop(const std::vector<Point3>& loop, const Place& where)
    {
        // Fewer than three points cannot enclose area, and CheckFaceShape relies on every loop
        // being non-empty.
        if (loop.size() < 3) {
            return Fail(where.Text() + ": fewer than 3 points");
        }
        if (loop.size() > ModelLimits::kMaxLoopPoints) {
            return Fail(where.Text() + ": too many points");
        }
        // Points are checked finite before the sort: a NaN would break the comparator's strict
        // ordering.
        for (std::size_t i = 0; i < loop.size(); ++i) {
            if (!FinitePoint(loop[i])) {
                return Fail(where.Text() + ", point " + std::to_string(i) + ": not a finite coordinate");
            }
        }
        // A vertex cannot appear twice in a loop.
        m_sorted.assign(loop.begin(), loop.end());
        // Sorting a copy lexicographically by x, y, z brings equal points next to each other, so
        // one adjacent pass finds any repeat; m_sorted is reused to save an allocation per loop.
        std::sort(m_sorted.begin(), m_sorted.end(), [](const Point3& a, const Point3& b) {
            return a.x != b.x ? a.x < b.x : (a.y != b.y ? a.y < b.y : a.z < b.z);
        });
        // Only exactly equal coordinates count as the same point; points a hair apart pass here.
        if (std::adjacent_find(m_sorted.begin(), m_sorted.end()) != m_sorted.end()) {
            return Fail(where.Text() + ": the same point twice");
        }
        return true;
    }

    bool CheckFace(const Face& face, const Place& where)
    {
        if (!CheckLayer(face.layer, where) || !CheckSide(face.front, where.Part(" front")) ||
            !CheckSide(face.back, where.Part(" back")) || !CheckLoop(face.outer, where.Part(" outer loop"))) {
            return false;
        }
        // Counted loop by loop, so a face fails as soon as it passes kMaxFacePoints rather than
        // after summing every hole.
        std::size_t points = face.outer.size();
        for (std::size_t h = 0; h < face.inner.size(); ++h) {
            if (!CheckLoop(face.inner[h], where.Part(" hole", h))) {
                return false;
            }
            points += face.inner[h].size();
            if (points > ModelLimits::kMaxFacePoints) {
                return Fail(where.Text() + ": too many points");
            }
        }
        // Running total over all faces of the model, kept across calls in m_points.
        m_points += points;
        if (m_points > ModelLimits::kMaxPoints) {
            return Fail(where.Text() + ": the model has too many points");
        }
        if (face.plane) {
            const Plane& plane = *face.plane;
            // A zero or infinite normal would leave CheckFaceShape and FaceNormal with nothing to
            // use.
            if (!FinitePoint(plane.normal) || !Finite(plane.offset) || Length(plane.normal) == 0.0) {
                return Fail(where.Text() + ": plane needs a finite normal that is not zero");
            }
        }
        // The caller already knows the shapes are sound, so the costly plane test is skipped;
        // every structural check above still runs.
        if (m_settled.faceShapes) {
            return true;
        }
        // Safe to call only here: every loop is now non-empty and finite, and any stored plane is
        // finite and non-zero, as CheckFaceShape needs.
        const FaceCheck shape = CheckFaceShape(face);
        if (shape.flaw == FaceFlaw::None) {
            return true;
        }
        // SIZE_MAX means the outer loop itself is at fault, so the message names the face rather
        // than one of its holes.
        const Place loop = shape.hole == SIZE_MAX ? where : where.Part(" hole", shape.hole);
        if (shape.flaw == FaceFlaw::NoArea) {
            return Fail(loop.Text() + ": zero area");
        }
        return Fail(shape.hole == SIZE_MAX ? where.Text() + ": outer loop not planar"
                                           : loop.Text() + ": not in the face's plane");
    }

    bool CheckEntities()
    {
        std::size_t faces = 0;
        std::size_t elements = 0;
        for (std::size_t e = 0; e < m_model.entities.size(); ++e) {
            const Entities& list = m_model.entities[e];
            // Totals grow before the list's elements are checked, so a model past kMaxFaces or
            // kMaxElements fails at the first list that crosses the limit.
            faces += list.faces.size();
            elements += list.instances.size() + list.groups.size();
            if (faces > ModelLimits::kMaxFaces || elements > ModelLimits::kMaxElements) {
                return Fail("the model has too many faces, instances or groups");
            }
            for (std::size_t i = 0; i < list.instances.size(); ++i) {
                const Instance& instance = list.instances[i];
                const Place where(e, "instance", i);
                if (!CheckName(instance.name, where) || !CheckLayer(instance.layer, where) ||
                    !CheckMaterial(instance.material, where) || !CheckTransform(instance.transform, where)) {
                    return false;
                }
                // This range check is what lets CheckCycles look up the definition of any instance
                // without further tests.
                if (instance.definition < 0 ||
                    static_cast<std::size_t>(instance.definition) >= m_model.definitions.size()) {
                    return Fail(where.Text() + ": unknown definition " + std::to_string(instance.definition));
                }
            }
            for (std::size_t i = 0; i < list.groups.size(); ++i) {
                const Group& group = list.groups[i];
                const Place where(e, "group", i);
                if (!CheckName(group.name, where) || !CheckLayer(group.layer, where) ||
                    !CheckMaterial(group.material, where) || !CheckTransform(group.transform, where) || !CheckEntitiesIndex(group.entities, where)) {
                    return false;
                }
            }
            for (std::size_t i = 0; i < list.faces.size(); ++i) {
                if (!CheckFace(list.faces[i], Place(e, "face", i))) {
                    return false;
                }
            }
        }
        return true;
    }

    // A group's entities belong to that group alone; the top level to nobody.
    bool CheckOwnership()
    {
        // One mark per entity list; a second claim on a marked list fails.
        std::vector<std::uint8_t> owned(m_model.entities.size(), 0);
        // Pre-marked so that a group whose contents are the top level fails as a second owner.
        owned[0] = 1;
        for (const Definition& definition : m_model.definitions) {
            // In range: CheckDefinitions confirmed every definition's index. Several instances may
            // share a definition, since only the definition itself claims the list.
            auto& mark = owned[static_cast<std::size_t>(definition.entities)];
            if (mark != 0) {
                return Fail("entities list " + std::to_string(definition.entities) + " has two owners");
            }
            mark = 1;
        }
        for (const Entities& list : m_model.entities) {
            for (const Group& group : list.groups) {
                auto& mark = owned[static_cast<std::size_t>(group.entities)];
                if (mark != 0) {
                    return Fail("entities list " + std::to_string(group.entities) + " has two owners");
                }
                mark = 1;
            }
        }
        return true;
    }

    // An entities list must never contain itself through groups and instances.
    bool CheckCycles()
    {
        // Number of child lists under a list: one per instance and one per group.
        const auto children = [this](std::size_t list) {
            return m_model.entities[list].instances.size() + m_model.entities[list].groups.size();
        };
        // Instances first, then groups.
        const auto child = [this](std::size_t list, std::size_t k) {
            const Entities& entities = m_model.entities[list];
            // With 2 instances and 3 groups, k = 1 yields the list of instance 1's definition and
            // k = 3 the list of group 1.
            return k < entities.instances.size()
                       ? static_cast<std::size_t>(
                             m_model.definitions[static_cast<std::size_t>(entities.instances[k].definition)].entities)
                       : static_cast<std::size_t>(entities.groups[k - entities.instances.size()].entities);
        };
        // Any cycle found is reported by the entity list it runs through.
        if (const auto cycle = FindNestingCycle(m_model.entities.size(), children, child)) {
            return Fail("entities list " + std::to_string(cycle->list) + " contains itself");
        }
        return true;
    }

    const Model& m_model;
    std::string& m_error;
    const Settled m_settled;
    // Scratch buffer for CheckLoop; its capacity is kept from one loop to the next.
    std::vector<Point3> m_sorted;
    std::size_t m_points = 0;
};

} // namespace

bool ValidateModel(const Model& model, std::string& error, Settled settled)
{
    // Message strings, the sort buffer and the ownership marks all allocate; running out of memory
    // becomes an ordinary failure with its own message.
    try {
        return Checker(model, error, settled).Run();
    } catch (const std::bad_alloc&) {
        error = "out of memory while checking the model";
        return false;
    }
}

} // namespace sk
