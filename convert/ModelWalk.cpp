// The walk over a model's levels: one child part per visible instance and
// group, then the level's faces.
#include "convert/K2XConverterEx.h"

#include "convert/HandleList.h"
#include "convert/ResultCodes.h"
#include "convert/SketchUpString.h"
#include "script/ZVFrame.h"
#include "script/ZVScene.h"
#include "sketchup/ModelLimits.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace k2x {

namespace {

constexpr double kMetresPerInch = 0.0254;

// Levels deeper than any sane model; the contents below are left out rather
// than exhausting the stack.
constexpr int kMaxDepth = 1000;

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
        local[12] *= kMetresPerInch;
        local[13] *= kMetresPerInch;
        local[14] *= kMetresPerInch;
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
        if (haveContents && m_depth < kMaxDepth) {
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

std::uint64_t K2XConverterEx::CountWalkFaces()
{
    std::unordered_map<const void*, std::uint64_t> totals;
    SUEntitiesHandle top{};
    SUModelGetEntities(m_model, &top);
    return CountLevelFaces(top, totals, 0);
}

// Each entities list is counted once, however often the walk goes through it.
std::uint64_t K2XConverterEx::CountLevelFaces(SUEntitiesHandle entities,
                                              std::unordered_map<const void*, std::uint64_t>& totals, int depth)
{
    if (entities.ptr == nullptr) {
        return 0;
    }
    if (const auto found = totals.find(entities.ptr); found != totals.end()) {
        return found->second;
    }
    size_t faces = 0;
    SUEntitiesGetNumFaces(entities, &faces);
    std::uint64_t total = faces;
    auto add = [&total](std::uint64_t more) { total += std::min(more, UINT64_MAX - total); };
    if (depth < kMaxDepth) {
        bool complete = false;
        for (const auto instance : ReadHandles<SUComponentInstanceHandle>(entities, SUEntitiesGetNumInstances,
                                                                          SUEntitiesGetInstances, complete)) {
            SUComponentDefinitionHandle definition{};
            SUEntitiesHandle contents{};
            if (IsVisible(SUComponentInstanceToDrawingElement(instance), false) &&
                SUComponentInstanceGetDefinition(instance, &definition) == SU_OK &&
                SUComponentDefinitionGetEntities(definition, &contents) == SU_OK) {
                add(CountLevelFaces(contents, totals, depth + 1));
            }
        }
        for (const auto group : ReadHandles<SUGroupHandle>(entities, SUEntitiesGetNumGroups, SUEntitiesGetGroups,
                                                           complete)) {
            SUEntitiesHandle contents{};
            if (IsVisible(SUGroupToDrawingElement(group), false) && SUGroupGetEntities(group, &contents) == SU_OK) {
                add(CountLevelFaces(contents, totals, depth + 1));
            }
        }
    }
    totals.emplace(entities.ptr, total);
    return total;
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
