// What a model read by the .skp reader must hold: references in range.
// Shared by the fuzz harnesses, which abort when it fails.
#pragma once

#include "sketchup/model/Model.h"

#include <cstddef>

namespace skpfuzz {

inline bool HoldsTogether(const sk::Model& model)
{
    if (model.entities.empty() || model.layers.empty()) {
        return false;
    }
    for (const sk::Entities& e : model.entities) {
        for (const sk::Group& g : e.groups) {
            if (g.entities <= 0 || static_cast<std::size_t>(g.entities) >= model.entities.size()) {
                return false;
            }
        }
        for (const sk::Instance& i : e.instances) {
            if (i.definition < 0 || static_cast<std::size_t>(i.definition) >= model.definitions.size()) {
                return false;
            }
        }
        for (const sk::Face& f : e.faces) {
            for (const sk::FaceSide* side : {&f.front, &f.back}) {
                if (side->material != sk::kNone &&
                    (side->material < 0 || static_cast<std::size_t>(side->material) >= model.materials.size())) {
                    return false;
                }
            }
            if (f.layer < 0 || static_cast<std::size_t>(f.layer) >= model.layers.size()) {
                return false;
            }
        }
    }
    return true;
}

} // namespace skpfuzz
