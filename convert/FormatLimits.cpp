// Limits of the ZVS format that no arrangement of parts can meet, checked
// before the walk so that a model that cannot be written fails at once.
#include "convert/HandleList.h"
#include "convert/K2XConverterEx.h"
#include "convert/ResultCodes.h"
#include "convert/SketchUpString.h"
#include "convert/TextureFileName.h"
#include "platform/Console.h"
#include "sketchup/model/ModelLimits.h"

#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace k2x {

namespace {

// Units of a string in a record.
constexpr std::size_t kMaxNameUnits = 0xFFFF;

std::u16string Number(std::size_t n)
{
    const std::string digits = std::to_string(n);
    return {digits.begin(), digits.end()};
}

// The handles of one kind, none when they cannot all be read.
template <class Handle, class Count, class Get>
std::vector<Handle> ReadAll(SUEntitiesHandle entities, Count count, Get get)
{
    bool complete = false;
    return ReadHandles<Handle>(entities, count, get, complete);
}

} // namespace

std::int32_t K2XConverterEx::CheckPlaced(const Placed& placed)
{
    std::u16string what;
    if (placed.faces > sk::ModelLimits::kMaxFaces) {
        what = Number(sk::ModelLimits::kMaxFaces) + u" faces";
    } else if (placed.parts > sk::ModelLimits::kMaxElements) {
        what = Number(sk::ModelLimits::kMaxElements) + u" instances and groups";
    } else {
        return kOk;
    }
    platform::WriteErrorLine(u"cannot convert the model: with its instances expanded it places more than " + what);
    return kSaveFailed;
}

std::int32_t K2XConverterEx::CheckFormatLimits(std::u16string_view partsName)
{
    std::u16string problem;
    if (partsName.size() > kMaxNameUnits) {
        problem = u"the root part name has " + Number(partsName.size()) + u" UTF-16 units; a ZVS file holds " +
                  Number(kMaxNameUnits);
    }

    // The colours and textures the walk would add: those of the visible faces
    // in every level it reaches, each entities list looked at once (and, when
    // inheriting, the paints of the instances and groups it enters).
    std::set<std::array<std::uint8_t, 10>> colors;
    std::unordered_set<std::u16string> textures;
    std::unordered_set<const void*> materialsSeen;
    auto note = [&](SUMaterialHandle material) {
        if (material.ptr == nullptr || !materialsSeen.insert(material.ptr).second) {
            return;
        }
        SUMaterialType type = SU_MATERIAL_COLORED;
        SUMaterialGetType(material, &type);
        if (type == SU_MATERIAL_TEXTURED || type == SU_MATERIAL_COLORIZED_TEXTURE) {
            textures.insert(SanitizeFileName(
                ReadSketchUpString([&](SUStringHandle s) { return SUMaterialGetName(material, s); })));
        } else if (type == SU_MATERIAL_COLORED) {
            ZVMaterial color;
            if (ReadMaterialColor(material, color)) {
                colors.insert(ColorKey(color));
            }
        }
    };
    // Inherited paints count as if some face used them.
    auto notePaint = [&](SUDrawingElementHandle element) {
        SUMaterialHandle paint{};
        if (m_inheritMaterials && SUDrawingElementGetMaterial(element, &paint) == SU_OK) {
            note(paint);
        }
    };
    SUEntitiesHandle top{};
    SUModelGetEntities(m_model, &top);
    std::vector<SUEntitiesHandle> pending;
    std::unordered_set<const void*> listsSeen;
    auto reach = [&](SUEntitiesHandle entities) {
        if (entities.ptr != nullptr && listsSeen.insert(entities.ptr).second) {
            pending.push_back(entities);
        }
    };
    reach(top);
    while (problem.empty() && !pending.empty()) {
        const SUEntitiesHandle entities = pending.back();
        pending.pop_back();
        for (const SUFaceHandle face : ReadAll<SUFaceHandle>(entities, SUEntitiesGetNumFaces, SUEntitiesGetFaces)) {
            size_t vertices = 0;
            if (face.ptr != nullptr && IsVisible(SUFaceToDrawingElement(face), true) &&
                SUFaceGetNumVertices(face, &vertices) == SU_OK && vertices > 0) {
                SUMaterialHandle material{};
                SUFaceGetFrontMaterial(face, &material);
                note(material);
                material = {};
                SUFaceGetBackMaterial(face, &material);
                note(material);
            }
        }
        for (const SUComponentInstanceHandle instance :
             ReadAll<SUComponentInstanceHandle>(entities, SUEntitiesGetNumInstances, SUEntitiesGetInstances)) {
            SUComponentDefinitionHandle definition{};
            SUEntitiesHandle contents{};
            if (IsVisible(SUComponentInstanceToDrawingElement(instance), false) &&
                SUComponentInstanceGetDefinition(instance, &definition) == SU_OK &&
                SUComponentDefinitionGetEntities(definition, &contents) == SU_OK) {
                notePaint(SUComponentInstanceToDrawingElement(instance));
                reach(contents);
            }
        }
        for (const SUGroupHandle group : ReadAll<SUGroupHandle>(entities, SUEntitiesGetNumGroups, SUEntitiesGetGroups)) {
            SUEntitiesHandle contents{};
            if (IsVisible(SUGroupToDrawingElement(group), false) && SUGroupGetEntities(group, &contents) == SU_OK) {
                notePaint(SUGroupToDrawingElement(group));
                reach(contents);
            }
        }
    }
    if (problem.empty() && colors.size() > kMaxSceneColors) {
        problem = u"the model's faces use " + Number(colors.size()) + u" colours; a ZVS file can refer to " +
                  Number(kMaxSceneColors);
    }
    if (problem.empty() && textures.size() > kMaxSceneTextures) {
        problem = u"the model's faces use " + Number(textures.size()) + u" textures; a ZVS file can refer to " +
                  Number(kMaxSceneTextures);
    }
    if (problem.empty()) {
        return kOk;
    }
    platform::WriteErrorLine(u"cannot write the model as a ZVS file: " + problem);
    return kSaveFailed;
}

} // namespace k2x
