/*
 * Walks the model once and returns the first broken rule it finds as a short message, or an empty
 * string. Each definition and group adds one to the owner count of the entities collection it
 * points at; collection 0 is exempt, groups may not point at it, and every other collection needs
 * exactly one owner.
 */
#include "ModelReferences.h"

#include <cmath>
#include <vector>

namespace test_support {

std::string CheckReferences(const sk::Model& model)
{
    // The index is tested as signed first, so any negative index fails.
    auto inRange = [](sk::Index i, std::size_t n) { return i >= 0 && static_cast<std::size_t>(i) < n; };
    if (model.entities.empty() || model.layers.empty()) {
        return "no top level or no layers";
    }
    std::vector<int> owners(model.entities.size(), 0);
    for (const sk::Definition& d : model.definitions) {
        if (!inRange(d.entities, model.entities.size())) {
            return "definition entities out of range";
        }
        ++owners[static_cast<std::size_t>(d.entities)];
    }
    for (const sk::Entities& e : model.entities) {
        for (const sk::Face& f : e.faces) {
            if (f.outer.size() < 3 || !inRange(f.layer, model.layers.size())) {
                return "face with fewer than 3 points or a bad layer";
            }
            for (const sk::FaceSide* side : {&f.front, &f.back}) {
                // A side without a material is allowed; only a set material must index
                // model.materials.
                if (side->material != sk::kNone && !inRange(side->material, model.materials.size())) {
                    return "face material out of range";
                }
            }
            for (const auto* loop : {&f.outer}) {
                for (const sk::Point3& p : *loop) {
                    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                        return "point not finite";
                    }
                }
            }
        }
        for (const sk::Instance& i : e.instances) {
            if (!inRange(i.definition, model.definitions.size()) || !inRange(i.layer, model.layers.size())) {
                return "instance reference out of range";
            }
        }
        for (const sk::Group& g : e.groups) {
            if (!inRange(g.entities, model.entities.size()) || g.entities == 0 || !inRange(g.layer, model.layers.size())) {
                return "group reference out of range";
            }
            ++owners[static_cast<std::size_t>(g.entities)];
        }
    }
    for (std::size_t i = 1; i < owners.size(); ++i) {
        if (owners[i] != 1) {
            // Two groups sharing collection 3 give "collection 3 has 2 owners", and a collection
            // nobody reaches gives 0 owners.
            return "collection " + std::to_string(i) + " has " + std::to_string(owners[i]) + " owners";
        }
    }
    return {};
}

} // namespace test_support
