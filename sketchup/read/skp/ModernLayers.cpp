// Layers (tags) of a 2021+ file: record 504.
#include "sketchup/read/skp/ModernWalker.h"

#include <string>
#include <utility>

namespace sk::skp::modern {

// Gives each layer an index in raw_.layers in file order and refuses a repeated id. It then remaps
// every id's index through DefaultLayerFirst's order, so the ids follow the layers' final
// positions.
void ModernWalker::ReadLayers(const Rec& layers)
{
    auto list = rec_.Path(layers, {kLayerTable, kLayerList});
    if (!list) {
        return;
    }
    for (const Rec& r : rec_.Children(*list)) {
        if (r.tag != kLayer) {
            continue;
        }
        std::uint64_t id = IdOf(rec_.Need(r, kEntityInfo));
        Layer layer;
        if (auto name = rec_.Find(r, kLayerName)) {
            layer.name = rec_.Text(*name);
        }
        if (auto hidden = rec_.Find(r, kLayerHidden)) {
            // The layer is visible unless this record holds a nonzero value; without the record,
            // Layer's default stands.
            layer.visible = rec_.Int(*hidden) == 0;
        }
        if (!layerIds_.emplace(id, static_cast<Index>(raw_.layers.size())).second) {
            throw SkpError("layer id " + std::to_string(id) + " appears twice", r.at);
        }
        raw_.layers.push_back(std::move(layer));
    }
    LayerOrder order = DefaultLayerFirst(raw_.layers);
    for (auto& [id, index] : layerIds_) {
        index = order(index);
    }
}

} // namespace sk::skp::modern
