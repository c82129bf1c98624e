// libFuzzer harness of the .skp reader: any input must be read or refused
// cleanly, and a model that is read must hold together.
#include "sketchup/skp/SkpReader.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    sk::Model model;
    std::string error;
    if (sk::skp::ReadSkp(data, size, model, error)) {
        if (model.entities.empty() || model.layers.empty()) {
            std::abort();
        }
        for (const sk::Entities& e : model.entities) {
            for (const sk::Group& g : e.groups) {
                if (g.entities <= 0 || static_cast<std::size_t>(g.entities) >= model.entities.size()) {
                    std::abort();
                }
            }
            for (const sk::Instance& i : e.instances) {
                if (i.definition < 0 || static_cast<std::size_t>(i.definition) >= model.definitions.size()) {
                    std::abort();
                }
            }
            for (const sk::Face& f : e.faces) {
                for (const sk::FaceSide* side : {&f.front, &f.back}) {
                    if (side->material != sk::kNone &&
                        (side->material < 0 || static_cast<std::size_t>(side->material) >= model.materials.size())) {
                        std::abort();
                    }
                }
                if (f.layer < 0 || static_cast<std::size_t>(f.layer) >= model.layers.size()) {
                    std::abort();
                }
            }
        }
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
