// The one stage both containers hand what they read to, so that a rule of the
// model is applied in one place however the file stores it. Per face: its
// loops are chained (a face whose loops do not close is left out and
// counted), its sides get their texture placement, and it is cut into simple
// faces. Per model: textures get their images' pixel sizes, faces that cannot
// be drawn are left out and counted, groups are assembled, and the result is
// checked.
#pragma once

#include "sketchup/model/Model.h"
#include "sketchup/read/skp/FaceLoops.h"
#include "sketchup/read/skp/RawModel.h"
#include "sketchup/read/skp/TextureMapping.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sk::skp {

// The side's texture placement from its stored numbers, when its material has
// a texture; `stored` is asked only then.
void PlaceTexture(FaceSide& side, const Point3& normal, const std::function<SideMapping()>& stored, RawModel& raw);

// Ends the face whose loops `chain` holds. Unless it is left out, `place`
// gives the sides of `prototype` (materials, layer, visibility) their
// placement, and its simple faces are appended to `out`. `plane` is the face's
// plane as stored; `position` gives a vertex's point. A template: `place`
// is called once per face and should cost no allocation to pass.
template <class Place>
void FinishFace(LoopChain& chain, Face prototype, const Plane& plane,
                const std::function<Point3(std::int64_t)>& position, Place&& place, RawModel& raw,
                std::vector<Face>& out)
{
    const auto loops = chain.Finish(raw.skipped);
    if (loops.empty()) {
        return;
    }
    place(prototype);
    AppendFaces(loops, position, plane, std::move(prototype), out);
}

// Builds and checks the model from what a container read. False with the
// check's complaint in `invalid`; throws SkpError as AssembleModel does.
// `counts` (may be null) receives what was read before groups were given
// collections of their own.
bool FinishModel(RawModel&& raw, Model& model, std::string& invalid, SkpCounts* counts);

} // namespace sk::skp
