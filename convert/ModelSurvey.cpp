/*
 * Reads the model once into levels and material records that later passes share. ReadAll visits
 * every entities list reachable from the top with an explicit stack, each list once by pointer.
 * Level reads a list lazily and records it in read order, which MaterialsReached later follows.
 * Material caches each material's type, names and colour. CountPlaced totals faces and parts with
 * every instance expanded, reusing each list's total, and the saturating Add keeps those sums from
 * wrapping.
 */
#include "convert/ModelSurvey.h"

#include "convert/HandleList.h"
#include "convert/MaterialColor.h"
#include "convert/SketchUpString.h"
#include "convert/TextureFileName.h"
#include "sketchup/model/ModelLimits.h"

#include <algorithm>
#include <unordered_set>

namespace k2x {

namespace {

void Add(std::uint64_t& total, std::uint64_t more)
{
    // Adds at most the room left, so UINT64_MAX - 1 plus 5 gives UINT64_MAX instead of wrapping.
    total += std::min(more, UINT64_MAX - total);
}

void Add(PlacedCounts& total, const PlacedCounts& more)
{
    Add(total.faces, more.faces);
    Add(total.parts, more.parts);
}

} // namespace

SurveyLevel ModelSurvey::ReadLevel(SUEntitiesHandle entities) const
{
    SurveyLevel level;
    auto paintOf = [&](SUDrawingElementHandle element) {
        SUMaterialHandle own{};
        // Without inheriting, no paint is read and the child's paint stays null; a failed read
        // also leaves it null.
        if (m_inheritPaint && SUDrawingElementGetMaterial(element, &own) != SU_OK) {
            own = {};
        }
        return own;
    };
    bool complete = false;
    // Instances come first, then groups, so the children keep that order.
    for (const auto instance :
         ReadHandles<SUComponentInstanceHandle>(entities, SUEntitiesGetNumInstances, SUEntitiesGetInstances, complete)) {
        SurveyChild child;
        child.instance = instance;
        const SUDrawingElementHandle element = SUComponentInstanceToDrawingElement(instance);
        child.visibility = VisibilityOf(element, false, child.layer);
        if (child.visibility == Visibility::Shown) {
            SUComponentDefinitionHandle definition{};
            if (SUComponentInstanceGetDefinition(instance, &definition) != SU_OK ||
                SUComponentDefinitionGetEntities(definition, &child.contents) != SU_OK) {
                // A failed definition or entities read leaves contents null, so the walk does not
                // enter this child.
                child.contents = {};
            }
            child.paint = paintOf(element);
        }
        level.children.push_back(child);
    }
    for (const auto group : ReadHandles<SUGroupHandle>(entities, SUEntitiesGetNumGroups, SUEntitiesGetGroups, complete)) {
        SurveyChild child;
        child.group = group;
        const SUDrawingElementHandle element = SUGroupToDrawingElement(group);
        child.visibility = VisibilityOf(element, false, child.layer);
        if (child.visibility == Visibility::Shown) {
            if (SUGroupGetEntities(group, &child.contents) != SU_OK) {
                child.contents = {};
            }
            child.paint = paintOf(element);
        }
        level.children.push_back(child);
    }

    size_t n = 0;
    SUEntitiesGetNumFaces(entities, &n);
    level.faceCount = n;
    if (n == 0) {
        return level;
    }
    std::vector<SUFaceHandle> faces;
    size_t got = 0;
    // A list above the face limit is not fetched: got stays 0, so facesRead turns false.
    if (n <= sk::ModelLimits::kMaxFaces) {
        faces.resize(n);
        SUEntitiesGetFaces(entities, n, faces.data(), &got);
    }
    if (got != n) {
        level.facesRead = false;
        return level;
    }
    level.faces.reserve(n);
    for (const SUFaceHandle handle : faces) {
        SurveyFace face;
        face.face = handle;
        // A null handle stays in the list as an unusable face, so positions still match the listed
        // faces.
        if (handle.ptr != nullptr) {
            face.visibility = VisibilityOf(SUFaceToDrawingElement(handle), true, face.layer);
            size_t vertices = 0;
            // A face is usable only when it is shown and has at least one vertex; only then are
            // its front and back materials read, into material[0] and material[1].
            face.usable = face.visibility == Visibility::Shown && SUFaceGetNumVertices(handle, &vertices) == SU_OK &&
                          vertices > 0;
            if (face.usable) {
                SUFaceGetFrontMaterial(handle, &face.material[0]);
                SUFaceGetBackMaterial(handle, &face.material[1]);
            }
        }
        level.faces.push_back(face);
    }
    return level;
}

const SurveyLevel& ModelSurvey::Level(SUEntitiesHandle entities)
{
    // Keyed by the list's pointer, so a list placed by many instances is read once.
    const auto found = m_levels.find(entities.ptr);
    if (found != m_levels.end()) {
        return found->second;
    }
    const SurveyLevel& level = m_levels.emplace(entities.ptr, ReadLevel(entities)).first->second;
    m_readOrder.push_back(&level);
    return level;
}

void ModelSurvey::ReadAll(SUEntitiesHandle top)
{
    if (top.ptr == nullptr) {
        return;
    }
    std::vector<SUEntitiesHandle> pending{top};
    // reached marks lists already queued, so shared definitions and lists that contain themselves
    // are read once and the loop ends.
    std::unordered_set<const void*> reached{top.ptr};
    while (!pending.empty()) {
        const SUEntitiesHandle entities = pending.back();
        pending.pop_back();
        for (const SurveyChild& child : Level(entities).children) {
            if (child.contents.ptr != nullptr && reached.insert(child.contents.ptr).second) {
                pending.push_back(child.contents);
            }
        }
    }
}

const SurveyMaterial& ModelSurvey::Material(SUMaterialHandle material)
{
    const auto found = m_materials.find(material.ptr);
    if (found != m_materials.end()) {
        return found->second;
    }
    SurveyMaterial info;
    SUMaterialGetType(material, &info.type);
    info.rawName = ReadSketchUpString([&](SUStringHandle s) { return SUMaterialGetName(material, s); });
    info.name = SanitizeFileName(info.rawName);
    if (info.type == SU_MATERIAL_COLORED) {
        // Colour is read only for coloured materials; a false colorRead makes MapMaterial return
        // kUnavailable.
        info.colorRead = ReadMaterialColor(material, info.color);
    }
    return m_materials.emplace(material.ptr, std::move(info)).first->second;
}

bool ModelSurvey::Enters(const SurveyChild& child, int depth)
{
    // Depth is bounded by the model limit, so a deeper child is neither entered nor expanded.
    return child.visibility == Visibility::Shown && child.contents.ptr != nullptr &&
           depth < sk::ModelLimits::kMaxWalkDepth;
}

SUMaterialHandle ModelSurvey::SideMaterial(const SurveyFace& face, int side, SUMaterialHandle paint,
                                           bool& inherited) const
{
    const SUMaterialHandle own = face.material[side];
    // A face's own material wins; the paint applies only when the side has none, inheriting is on
    // and a paint is in force.
    inherited = own.ptr == nullptr && m_inheritPaint && paint.ptr != nullptr;
    return inherited ? paint : own;
}

// Depth first without recursion: a chain of definitions may be far longer
// than the stack is deep.
PlacedCounts ModelSurvey::CountPlaced(SUEntitiesHandle top)
{
    if (top.ptr == nullptr) {
        return {};
    }
    // One frame for each list being summed: next is the next child to look at, and sum holds its
    // faces and parts so far.
    struct Open {
        const void* key;
        const SurveyLevel* level;
        std::size_t next = 0;
        PlacedCounts sum;
    };
    std::unordered_map<const void*, PlacedCounts> totals;
    std::vector<Open> open;
    std::unordered_set<const void*> openKeys;
    auto enter = [&](SUEntitiesHandle entities) {
        openKeys.insert(entities.ptr);
        const SurveyLevel& level = Level(entities);
        std::uint64_t parts = 0;
        for (const SurveyChild& child : level.children) {
            parts += child.visibility == Visibility::Shown ? 1 : 0;
        }
        open.push_back(Open{entities.ptr, &level, 0, {level.faceCount, parts}});
    };
    enter(top);
    PlacedCounts whole;
    while (!open.empty()) {
        Open& at = open.back();
        if (at.next < at.level->children.size()) {
            const SurveyChild& child = at.level->children[at.next++];
            if (child.visibility != Visibility::Shown || child.contents.ptr == nullptr) {
                continue;
            }
            // A list already summed is added from totals, so each list is walked once however
            // often it is placed.
            if (const auto found = totals.find(child.contents.ptr); found != totals.end()) {
                Add(at.sum, found->second);
            } else if (openKeys.count(child.contents.ptr) != 0) {
                // A list still open is reached again through itself, so it places itself without
                // end and its sum saturates.
                at.sum = {UINT64_MAX, UINT64_MAX};
            } else {
                enter(child.contents);
            }
            continue;
        }
        const PlacedCounts done = at.sum;
        // Closing a list records its total and adds it to the parent frame, or to the whole at the
        // top.
        totals.emplace(at.key, done);
        openKeys.erase(at.key);
        open.pop_back();
        Add(open.empty() ? whole : open.back().sum, done);
    }
    return whole;
}

std::vector<SUMaterialHandle> ModelSurvey::MaterialsReached() const
{
    std::vector<SUMaterialHandle> materials;
    std::unordered_set<const void*> seen;
    auto note = [&](SUMaterialHandle material) {
        if (material.ptr != nullptr && seen.insert(material.ptr).second) {
            materials.push_back(material);
        }
    };
    // Materials come in the order their lists were read, each once; a paint counts only for
    // children with contents.
    for (const SurveyLevel* level : m_readOrder) {
        for (const SurveyFace& face : level->faces) {
            if (face.usable) {
                note(face.material[0]);
                note(face.material[1]);
            }
        }
        for (const SurveyChild& child : level->children) {
            if (child.contents.ptr != nullptr) {
                note(child.paint);
            }
        }
    }
    return materials;
}

} // namespace k2x
