// The walk over a model's levels: one child part per visible instance and
// group, then the level's faces.
#include "convert/K2XConverterEx.h"

#include "convert/HandleList.h"
#include "convert/ResultCodes.h"
#include "convert/SketchUpString.h"
#include "script/ZVFrame.h"
#include "script/ZVScene.h"
#include "sketchup/model/ModelLimits.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace k2x {

namespace {

struct DepthScope {
    explicit DepthScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~DepthScope() { --m_depth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
    int& m_depth;
};

Matrix4d ToMatrix(const SUTransform& t)
{
    Matrix4d m{};
    for (int i = 0; i < 16; ++i) {
        m[static_cast<std::size_t>(i)] = t.values[i];
    }
    return m;
}

SUTransform IdentityTransform()
{
    SUTransform t{};
    for (int i = 0; i < 16; ++i) {
        t.values[i] = kIdentity[static_cast<std::size_t>(i)];
    }
    return t;
}

} // namespace

template <class Handle, class ToElement, class Name, class Entities, class Transform>
void K2XConverterEx::ConvertChildren(SUEntitiesHandle, const Matrix4d& m, ZVFrame& part, ZVScene& scene,
                                     std::vector<Handle> items, ToElement toElement, Name name,
                                     Entities childEntities, Transform transform)
{
    for (const Handle& item : items) {
        if (Cancelled()) {
            break;
        }
        SULayerHandle layer{};
        const Visibility visibility = VisibilityOf(toElement(item), false, layer);
        if (visibility != Visibility::Shown) {
            if (m_tellLevel) {
                // Named as its part would have been.
                ZVFrame unnamed;
                if (visibility == Visibility::Hidden) {
                    name(item, unnamed);
                }
                TellLeftOut(visibility, layer, std::u16string(unnamed.Name().View()));
            }
            continue;
        }
        auto child = std::make_unique<ZVFrame>();
        child->m_pmid[0] = -1;
        child->m_pmid[1] = 0;
        SUEntitiesHandle contents{};
        const bool haveContents = childEntities(item, contents) && contents.ptr != nullptr;
        name(item, *child);

        SUTransform t = IdentityTransform();
        transform(item, &t);
        Matrix4d local = ToMatrix(t);
        local[12] *= sk::kMetresPerInch;
        local[13] *= sk::kMetresPerInch;
        local[14] *= sk::kMetresPerInch;
        Matrix4d composed{};
        MultiplyTransform(m, local, composed);

        // The child's own paint is in force inside it, else the one around it.
        const SUMaterialHandle around = m_paint;
        if (m_inheritMaterials) {
            SUMaterialHandle own{};
            if (SUDrawingElementGetMaterial(toElement(item), &own) == SU_OK && own.ptr != nullptr) {
                m_paint = own;
            }
        }
        // Without its own entities a child must not fall back to the model's
        // top level (that would walk the model inside itself without end).
        if (haveContents && m_depth < sk::ModelLimits::kMaxWalkDepth) {
            DepthScope depth(m_depth);
            ConvertEntities(contents, &composed, child.get(), &scene);
        }
        m_paint = around;
        // The local part is not used again: hand it over instead of copying.
        part.AddChild(child.release());
    }
}

void K2XConverterEx::TellLeftOut(Visibility visibility, SULayerHandle layer, const std::u16string& name)
{
    if (visibility == Visibility::Hidden) {
        m_notices.Tell(K2X_NOTICE_HIDDEN_ELEMENT, name);
    } else if (visibility == Visibility::OnHiddenTag && m_toldTags.insert(layer.ptr).second) {
        m_notices.Tell(K2X_NOTICE_HIDDEN_TAG,
                       ReadSketchUpString([&](SUStringHandle s) { return SULayerGetName(layer, s); }));
    }
}

std::vector<SUEntitiesHandle> K2XConverterEx::PlacedContents(SUEntitiesHandle entities) const
{
    std::vector<SUEntitiesHandle> contents;
    bool complete = false;
    for (const auto instance :
         ReadHandles<SUComponentInstanceHandle>(entities, SUEntitiesGetNumInstances, SUEntitiesGetInstances, complete)) {
        if (IsVisible(SUComponentInstanceToDrawingElement(instance), false)) {
            SUComponentDefinitionHandle definition{};
            SUEntitiesHandle inside{};
            if (SUComponentInstanceGetDefinition(instance, &definition) != SU_OK ||
                SUComponentDefinitionGetEntities(definition, &inside) != SU_OK) {
                inside = {};
            }
            contents.push_back(inside);
        }
    }
    for (const auto group : ReadHandles<SUGroupHandle>(entities, SUEntitiesGetNumGroups, SUEntitiesGetGroups, complete)) {
        if (IsVisible(SUGroupToDrawingElement(group), false)) {
            SUEntitiesHandle inside{};
            if (SUGroupGetEntities(group, &inside) != SU_OK) {
                inside = {};
            }
            contents.push_back(inside);
        }
    }
    return contents;
}

namespace {

void Add(std::uint64_t& total, std::uint64_t more)
{
    total += std::min(more, UINT64_MAX - total);
}

void Add(K2XConverterEx::Placed& total, const K2XConverterEx::Placed& more)
{
    Add(total.faces, more.faces);
    Add(total.parts, more.parts);
}

} // namespace

// Depth first without recursion: a chain of definitions may be far longer
// than the stack is deep.
K2XConverterEx::Placed K2XConverterEx::CountPlaced()
{
    struct Level {
        const void* key;
        std::vector<SUEntitiesHandle> contents;
        std::size_t next = 0;
        Placed sum;
    };
    std::unordered_map<const void*, Placed> totals;
    std::vector<Level> open;
    std::unordered_set<const void*> openKeys;
    auto enter = [&](SUEntitiesHandle entities) {
        openKeys.insert(entities.ptr);
        Level level{entities.ptr, PlacedContents(entities), 0, {}};
        size_t faces = 0;
        SUEntitiesGetNumFaces(entities, &faces);
        level.sum = {faces, level.contents.size()};
        open.push_back(std::move(level));
    };
    SUEntitiesHandle top{};
    SUModelGetEntities(m_model, &top);
    if (top.ptr == nullptr) {
        return {};
    }
    enter(top);
    Placed whole;
    while (!open.empty()) {
        Level& level = open.back();
        if (level.next < level.contents.size()) {
            const SUEntitiesHandle inside = level.contents[level.next++];
            if (inside.ptr == nullptr) {
                continue;
            }
            if (const auto found = totals.find(inside.ptr); found != totals.end()) {
                Add(level.sum, found->second);
            } else if (openKeys.count(inside.ptr) != 0) {
                level.sum = {UINT64_MAX, UINT64_MAX};
            } else {
                enter(inside);
            }
            continue;
        }
        const Placed done = level.sum;
        totals.emplace(level.key, done);
        openKeys.erase(level.key);
        open.pop_back();
        Add(open.empty() ? whole : open.back().sum, done);
    }
    return whole;
}

std::int32_t K2XConverterEx::ConvertEntities(SUEntitiesHandle entities, const Matrix4d* transform, ZVFrame* part,
                                             ZVScene* scene)
{
    if (transform == nullptr || part == nullptr || scene == nullptr) {
        return kUnavailable;
    }
    if (entities.ptr == nullptr) {
        SUModelGetEntities(m_model, &entities);
    }
    const Matrix4d m = *transform;
    const bool tellOuter = m_tellLevel;
    m_tellLevel = m_notices.Wanted() && m_toldLevels.insert(entities.ptr).second;

    bool complete = false;
    auto instances = ReadHandles<SUComponentInstanceHandle>(entities, SUEntitiesGetNumInstances,
                                                            SUEntitiesGetInstances, complete);
    if (complete) {
        ConvertChildren(
            entities, m, *part, *scene, std::move(instances), SUComponentInstanceToDrawingElement,
            [this](SUComponentInstanceHandle instance, ZVFrame& child) {
                if (!NameInstancePart(instance, child)) {
                    SUComponentDefinitionHandle definition{};
                    SUComponentInstanceGetDefinition(instance, &definition);
                    NameDefinitionPart(definition, child);
                }
            },
            [](SUComponentInstanceHandle instance, SUEntitiesHandle& contents) {
                SUComponentDefinitionHandle definition{};
                return SUComponentInstanceGetDefinition(instance, &definition) == SU_OK &&
                       SUComponentDefinitionGetEntities(definition, &contents) == SU_OK;
            },
            SUComponentInstanceGetTransform);
    }

    auto groups = ReadHandles<SUGroupHandle>(entities, SUEntitiesGetNumGroups, SUEntitiesGetGroups, complete);
    if (complete) {
        ConvertChildren(
            entities, m, *part, *scene, std::move(groups), SUGroupToDrawingElement,
            [this](SUGroupHandle group, ZVFrame& child) { NameGroupPart(group, child); },
            [](SUGroupHandle group, SUEntitiesHandle& contents) {
                return SUGroupGetEntities(group, &contents) == SU_OK;
            },
            SUGroupGetTransform);
    }

    std::int32_t r = ConvertFaces(entities, m, *scene, *part);
    m_tellLevel = tellOuter;
    if (Cancelled()) {
        r = kCancelled;
    }
    // A nested level's result is not looked at by its parent; the failure
    // still has to reach the caller of the walk.
    if (m_firstFailure == kOk && r != kOk && r != kTextureUnsupported) {
        m_firstFailure = r;
    }
    return r;
}

} // namespace k2x
