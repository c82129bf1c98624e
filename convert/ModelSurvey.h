// What the walk reaches, read once before the conversion: for each entities
// list its instances and groups (shown or why not, their contents and own
// paint) and its faces (shown, usable, own materials), and what each material
// is. The conversion walk, the material mapping ahead of it, the placed counts
// and the format limits all read these, so the rules of what a level reaches
// are kept here only.
#pragma once

#include "convert/ElementVisibility.h"
#include "script/ZVMaterial.h"
#include "sketchup/api/SketchUpApi.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace k2x {

struct SurveyChild {
    // One of the two, the other null.
    SUComponentInstanceHandle instance{};
    SUGroupHandle group{};
    Visibility visibility = Visibility::Shown;
    SULayerHandle layer{};
    // What the walk enters; null when there is nothing to enter (a child
    // never falls back to the model's top level).
    SUEntitiesHandle contents{};
    // Its own paint, read only when inheriting.
    SUMaterialHandle paint{};
};

struct SurveyFace {
    SUFaceHandle face{};
    Visibility visibility = Visibility::Shown;
    SULayerHandle layer{};
    // Shown and with vertices: the face gives meshes.
    bool usable = false;
    SUMaterialHandle material[2]{};  // front, back: its own
};

struct SurveyLevel {
    // Instances, then groups; a kind whose handles cannot all be read is left
    // out.
    std::vector<SurveyChild> children;
    // The faces as listed; false when the list cannot be read whole.
    bool facesRead = true;
    std::vector<SurveyFace> faces;
    // As the list counts them, whether read or not.
    std::uint64_t faceCount = 0;
};

// What a material is, read once.
struct SurveyMaterial {
    SUMaterialType type = SU_MATERIAL_COLORED;
    std::u16string rawName;
    std::u16string name;  // as in file names
    bool colorRead = false;
    ZVMaterial color;     // unnamed; coloured materials only
    bool Textured() const { return type == SU_MATERIAL_TEXTURED || type == SU_MATERIAL_COLORIZED_TEXTURE; }
};

// What the walk places with every instance expanded; the sums saturate.
struct PlacedCounts {
    std::uint64_t faces = 0;
    std::uint64_t parts = 0;
};

class ModelSurvey {
public:
    explicit ModelSurvey(bool inheritPaint) : m_inheritPaint(inheritPaint) {}

    // Reads every entities list reachable from `top`, each once.
    void ReadAll(SUEntitiesHandle top);
    // A list's level, read now when it was not yet.
    const SurveyLevel& Level(SUEntitiesHandle entities);
    const SurveyMaterial& Material(SUMaterialHandle material);

    // Whether the walk enters a shown child at `depth` (the top is 0).
    static bool Enters(const SurveyChild& child, int depth);
    // The paint in force inside a child, given the one around it.
    SUMaterialHandle PaintInside(const SurveyChild& child, SUMaterialHandle around) const
    {
        return child.paint.ptr != nullptr ? child.paint : around;
    }
    // The material a face side takes: its own, else the paint in force when
    // inheriting; `inherited` tells which.
    SUMaterialHandle SideMaterial(const SurveyFace& face, int side, SUMaterialHandle paint, bool& inherited) const;

    // Each entities list counted once, so linear in the model; a list that
    // places itself counts as without end. Deeper than the walk goes it is
    // an upper bound.
    PlacedCounts CountPlaced(SUEntitiesHandle top);
    // The materials the walk could map from the lists read: the usable faces'
    // own and, when inheriting, the paints of the children entered.
    std::vector<SUMaterialHandle> MaterialsReached() const;

private:
    SurveyLevel ReadLevel(SUEntitiesHandle entities) const;

    bool m_inheritPaint;
    std::unordered_map<const void*, SurveyLevel> m_levels;
    // The lists in the order they were read.
    std::vector<const SurveyLevel*> m_readOrder;
    std::unordered_map<const void*, SurveyMaterial> m_materials;
};

} // namespace k2x
