// The walk over a model's levels: one child part per visible instance and
// group, then the level's faces.
#include "convert/K2XConverterEx.h"

#include "convert/ResultCodes.h"
#include "convert/SketchUpString.h"
#include "script/ZVFrame.h"
#include "script/ZVScene.h"
#include "sketchup/model/ModelLimits.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace k2x {

namespace {

// Raises the referenced counter for as long as the scope lives and lowers it on leaving, early
// return or exception included. The counter must outlive the scope, and copying is deleted so one
// scope cannot lower it twice.
struct DepthScope {
    explicit DepthScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~DepthScope() { --m_depth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
    int& m_depth;
};

// Copies the 16 values in the same order, without transposing, so the matrix keeps the transform's
// own layout.
Matrix4d ToMatrix(const SUTransform& t)
{
    Matrix4d m{};
    for (int i = 0; i < 16; ++i) {
        m[static_cast<std::size_t>(i)] = t.values[i];
    }
    return m;
}

// The starting value for a child's transform, before the group or instance transform is read into
// it.
SUTransform IdentityTransform()
{
    SUTransform t{};
    for (int i = 0; i < 16; ++i) {
        t.values[i] = kIdentity[static_cast<std::size_t>(i)];
    }
    return t;
}

} // namespace

// Created on first use with the inherit-materials flag as it is at that moment; later calls return
// the same survey.
ModelSurvey& K2XConverterEx::Survey()
{
    if (!m_survey) {
        m_survey = std::make_unique<ModelSurvey>(m_inheritMaterials);
    }
    return *m_survey;
}

// ReadAll has to run over the top level before CountPlaced, which counts from what was read.
PlacedCounts K2XConverterEx::SurveyModel()
{
    SUEntitiesHandle top{};
    SUModelGetEntities(m_model, &top);
    Survey().ReadAll(top);
    return Survey().CountPlaced(top);
}

// A group is named from the group itself. An instance is named from its own name, and from its
// definition only when NameInstancePart reports no name.
void K2XConverterEx::NameChildPart(const SurveyChild& child, ZVFrame& part) const
{
    if (child.group.ptr != nullptr) {
        NameGroupPart(child.group, part);
    } else if (!NameInstancePart(child.instance, part)) {
        SUComponentDefinitionHandle definition{};
        SUComponentInstanceGetDefinition(child.instance, &definition);
        NameDefinitionPart(definition, part);
    }
}

// A hidden element is told each time it is met. A hidden tag is told only the first time its layer
// pointer enters m_toldTags, so many elements on one tag give one notice. Shown visibility tells
// nothing.
void K2XConverterEx::TellLeftOut(Visibility visibility, SULayerHandle layer, const std::u16string& name)
{
    if (visibility == Visibility::Hidden) {
        m_notices.Tell(K2X_NOTICE_HIDDEN_ELEMENT, name);
    } else if (visibility == Visibility::OnHiddenTag && m_toldTags.insert(layer.ptr).second) {
        m_notices.Tell(K2X_NOTICE_HIDDEN_TAG,
                       ReadSketchUpString([&](SUStringHandle s) { return SULayerGetName(layer, s); }));
    }
}

MaterialUse K2XConverterEx::MapUse(ZVScene& scene, SUMaterialHandle material)
{
    MaterialUse use;
    use.textured = Survey().Material(material).Textured();
    use.result = MapMaterial(scene, material, use.textureIndex, use.colorIndex);
    return use;
}

// The flag is set first, so the ConvertEntities walk this serves never starts a second pass. A
// null handle means the model's top level; the pass starts at the current depth and paint.
void K2XConverterEx::MapMaterialsAhead(SUEntitiesHandle entities, ZVScene& scene)
{
    m_mappedAhead = true;
    if (entities.ptr == nullptr) {
        SUModelGetEntities(m_model, &entities);
    }
    MapLevelAhead(entities, m_depth, m_paint, scene);
}

// The walk's order and stops without its geometry: children first, then the
// faces up to the first side whose mapping stops the level.
bool K2XConverterEx::MapLevelAhead(SUEntitiesHandle entities, int depth, SUMaterialHandle paint, ZVScene& scene)
{
    ModelSurvey& survey = Survey();
    const SurveyLevel& level = survey.Level(entities);
    // Left-out things are told only when a listener exists, and only on a level's first visit. A
    // level reached through many instances is reported once.
    const bool tell = m_notices.Wanted() && m_toldLevels.insert(entities.ptr).second;
    bool steady = true;
    for (const SurveyChild& child : level.children) {
        if (Cancelled()) {
            return false;
        }
        if (child.visibility != Visibility::Shown) {
            if (tell) {
                // Named as its part would have been.
                ZVFrame unnamed;
                // Only a hidden child is named; one on a hidden tag leaves the name empty, since
                // its tag is told instead.
                if (child.visibility == Visibility::Hidden) {
                    NameChildPart(child, unnamed);
                }
                TellLeftOut(child.visibility, child.layer, std::u16string(unnamed.Name().View()));
            }
            continue;
        }
        if (!ModelSurvey::Enters(child, depth)) {
            continue;
        }
        const SUMaterialHandle inside = survey.PaintInside(child, paint);
        // Contents are keyed together with the paint they inherit, because the same contents under
        // another paint can give their faces other materials.
        const auto visit = std::make_pair(child.contents.ptr, inside.ptr);
        const auto done = m_steadyVisits.find(visit);
        // An earlier steady visit recorded at this depth or shallower covers this one. For
        // example, recorded 2 and entering now at 3 is skipped; recorded 4 and entering at 3 is
        // walked again.
        if (done != m_steadyVisits.end() && done->second <= depth + 1) {
            continue;
        }
        // Only a steady result is remembered, so a level that stopped is tried again on its next
        // visit.
        if (MapLevelAhead(child.contents, depth + 1, inside, scene)) {
            m_steadyVisits[visit] = depth + 1;
        } else {
            steady = false;
        }
    }
    // Without read faces the level's children are all there is to map.
    if (!level.facesRead) {
        return steady;
    }
    for (const SurveyFace& face : level.faces) {
        if (Cancelled()) {
            return false;
        }
        if (face.face.ptr == nullptr) {
            continue;
        }
        if (face.visibility != Visibility::Shown && tell) {
            // A face has no name of its own.
            TellLeftOut(face.visibility, face.layer, std::u16string());
        }
        if (!face.usable) {
            continue;
        }
        // Sides 0 and 1 are each looked up with the paint around them; a side without a material
        // is skipped.
        for (int side = 0; side < 2; ++side) {
            bool inherited = false;
            const SUMaterialHandle material = survey.SideMaterial(face, side, paint, inherited);
            if (material.ptr == nullptr) {
                continue;
            }
            const MaterialUse use =
                m_materialTable.Ahead(material.ptr, [&] { return MapUse(scene, material); }, steady);
            // kFromPng and kTextureUnsupported let the walk go on. Any other result ends this
            // level's faces, returning the steadiness gathered so far.
            if (use.result != kOk && use.result != kFromPng && use.result != kTextureUnsupported) {
                return steady;
            }
        }
    }
    return steady;
}

std::int32_t K2XConverterEx::ConvertEntities(SUEntitiesHandle entities, const Matrix4d* transform, ZVFrame* part,
                                             ZVScene* scene)
{
    // A missing argument fails before any state is touched.
    if (transform == nullptr || part == nullptr || scene == nullptr) {
        return kUnavailable;
    }
    if (entities.ptr == nullptr) {
        SUModelGetEntities(m_model, &entities);
    }
    // The first call maps every material of the walk ahead, starting from this level.
    if (!m_mappedAhead) {
        MapMaterialsAhead(entities, *scene);
    }
    const Matrix4d m = *transform;
    const SurveyLevel& level = Survey().Level(entities);

    for (const SurveyChild& item : level.children) {
        if (Cancelled()) {
            break;
        }
        if (item.visibility != Visibility::Shown) {
            continue;
        }
        auto child = std::make_unique<ZVFrame>();
        child->m_pmid[0] = -1;
        child->m_pmid[1] = 0;
        NameChildPart(item, *child);

        SUTransform t = IdentityTransform();
        if (item.group.ptr != nullptr) {
            SUGroupGetTransform(item.group, &t);
        } else {
            SUComponentInstanceGetTransform(item.instance, &t);
        }
        // Only the translation (elements 12 to 14) carries a length, so only it is turned from
        // inches into metres. For example, 100 inches become 100 × kMetresPerInch metres.
        Matrix4d local = AffinePart(ToMatrix(t));
        local[12] *= sk::kMetresPerInch;
        local[13] *= sk::kMetresPerInch;
        local[14] *= sk::kMetresPerInch;
        Matrix4d composed{};
        // The composed matrix goes to the child's contents; this level's own faces keep m.
        MultiplyTransform(m, local, composed);

        // Paint is saved and restored around the nested walk so later siblings see this level's
        // paint. DepthScope keeps m_depth one higher only for the nested call.
        if (ModelSurvey::Enters(item, m_depth)) {
            const SUMaterialHandle around = m_paint;
            m_paint = Survey().PaintInside(item, around);
            {
                DepthScope depth(m_depth);
                ConvertEntities(item.contents, &composed, child.get(), scene);
            }
            m_paint = around;
        }
        // The local part is not used again: hand it over instead of copying.
        part->AddChild(child.release());
    }

    std::int32_t r = ConvertFaces(level, m, *scene, *part);
    // Cancellation wins over whatever the faces returned.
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
