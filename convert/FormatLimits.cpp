// Limits of the ZVS format that no arrangement of parts can meet, checked
// before the walk so that a model that cannot be written fails at once.
#include "convert/K2XConverterEx.h"
#include "convert/MaterialColor.h"
#include "convert/ResultCodes.h"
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

} // namespace

std::int32_t K2XConverterEx::CheckPlaced(const PlacedCounts& placed)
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

    // The colours and textures the walk would add, from every level it
    // reaches (SurveyModel read them).
    std::set<std::array<std::uint8_t, 10>> colors;
    std::unordered_set<std::u16string> textures;
    for (const SUMaterialHandle material :
         problem.empty() ? Survey().MaterialsReached() : std::vector<SUMaterialHandle>{}) {
        const SurveyMaterial& info = Survey().Material(material);
        if (info.Textured()) {
            textures.insert(info.name);
        } else if (info.type == SU_MATERIAL_COLORED && info.colorRead) {
            colors.insert(ColorKey(info.color));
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
