/*
 * The last stage both containers share: it gives face sides their texture placement and turns a
 * RawModel into a checked Model, counting what it leaves out.
 */
#include "sketchup/read/skp/SkpFinishing.h"

#include "sketchup/model/ImageInfo.h"
#include "sketchup/model/ModelValidation.h"

#include <utility>

namespace sk::skp {

void PlaceTexture(FaceSide& side, const Point3& normal, const std::function<SideMapping()>& stored, RawModel& raw)
{
    // Sides without a material, or whose material has no texture, get no placement and never call
    // `stored`.
    if (side.material == kNone) {
        return;
    }
    const auto& texture = raw.materials[static_cast<std::size_t>(side.material)].texture;
    if (!texture) {
        return;
    }
    // MakePlacement may yield nothing; only a placement that exists is counted.
    side.placement = MakePlacement(stored(), normal, texture->width, texture->height, raw.skipped);
    raw.textureRecords += side.placement ? 1 : 0;
}

bool FinishModel(RawModel&& raw, Model& model, std::string& invalid, SkpCounts* counts)
{
    for (Material& material : raw.materials) {
        if (material.texture) {
            Texture& texture = *material.texture;
            // Both sizes start from 0, so any size ReadImageSize does not set stays 0.
            texture.pixelWidth = 0;
            texture.pixelHeight = 0;
            ReadImageSize(texture.image.data(), texture.image.size(), texture.pixelWidth, texture.pixelHeight);
        }
    }
    if (raw.layers.empty()) {
        raw.layers.push_back({u"Layer0", true});
    }
    // Done before counting, so the counts leave out the dropped faces.
    SkipUnusableFaces(raw);
    if (counts) {
        *counts = CountRaw(raw);
    }
    AssembleModel(std::move(raw), model);
    // Unusable faces were left out above, and assembling refuses definition
    // cycles: neither is looked for again.
    return ValidateModel(model, invalid, Settled{.faceShapes = true, .nesting = true});
}

} // namespace sk::skp
