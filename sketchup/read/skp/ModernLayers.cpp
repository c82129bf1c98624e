// Layers (tags) of a 2021+ file: record 504.
#include "sketchup/read/skp/ModernWalker.h"

#include <algorithm>
#include <string>
#include <utility>

namespace sk::skp::modern {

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
            layer.visible = rec_.Int(*hidden) == 0;
        }
        if (!layerIds_.emplace(id, static_cast<Index>(raw_.layers.size())).second) {
            throw SkpError("layer id " + std::to_string(id) + " appears twice", r.at);
        }
        raw_.layers.push_back(std::move(layer));
    }
    // The default layer comes first.
    auto layer0 = std::find_if(raw_.layers.begin(), raw_.layers.end(), [](const Layer& l) { return l.name == u"Layer0"; });
    Index from = layer0 == raw_.layers.end() ? kNone : static_cast<Index>(layer0 - raw_.layers.begin());
    if (from == kNone) {
        raw_.layers.insert(raw_.layers.begin(), Layer{u"Layer0", true});
        for (auto& [id, index] : layerIds_) {
            ++index;
        }
    } else if (from != 0) {
        std::swap(raw_.layers[0], raw_.layers[static_cast<std::size_t>(from)]);
        for (auto& [id, index] : layerIds_) {
            index = index == from ? 0 : index == 0 ? from : index;
        }
    }
}

} // namespace sk::skp::modern
