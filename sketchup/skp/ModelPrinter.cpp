/*
 * Turns a Model into indented JSON text for inspection. Layers, materials, definitions and entity
 * collections each become an array. Text fields are converted to UTF-8, while references to
 * materials, layers and definitions are printed as the stored indices. Texture images appear only
 * as a byte count and sizes, and placements only through their map. Object keys come out in sorted
 * order, because nlohmann::json keeps objects in a std::map.
 */
#include "sketchup/skp/ModelPrinter.h"

#include "platform/Utf.h"

#include <nlohmann/json.hpp>

namespace sk::skp {
namespace {

using nlohmann::json;

// Each point becomes a three-number array [x, y, z]. Starting from json::array() makes an empty
// list print as [] rather than null.
json Points(const std::vector<Point3>& points)
{
    json out = json::array();
    for (const Point3& p : points) {
        out.push_back({p.x, p.y, p.z});
    }
    return out;
}

// The material index is always written. The "placement" key appears only when the side has a
// placement, and only its map member is printed.
json Side(const FaceSide& side)
{
    json out = {{"material", side.material}};
    if (side.placement) {
        out["placement"] = side.placement->map;
    }
    return out;
}

} // namespace

std::string PrintModel(const Model& model)
{
    json root;
    // Unlike the other top-level arrays, "layers" is created by the first push_back onto a null
    // value, so a model without layers has no "layers" key at all.
    for (const Layer& l : model.layers) {
        root["layers"].push_back({{"name", platform::ToUtf8(l.name)}, {"visible", l.visible}});
    }
    root["materials"] = json::array();
    for (const Material& m : model.materials) {
        json jm = {{"name", platform::ToUtf8(m.name)},
                   {"type", static_cast<int>(m.type)},
                   {"color", {m.red, m.green, m.blue, m.alpha}},
                   {"opacity", m.opacity}};
        if (m.texture) {
            // Only the image's byte count is printed, not its contents, so large textures keep the
            // listing short.
            jm["texture"] = {{"fileName", platform::ToUtf8(m.texture->fileName)},
                             {"bytes", m.texture->image.size()},
                             {"pixels", {m.texture->pixelWidth, m.texture->pixelHeight}},
                             {"size", {m.texture->width, m.texture->height}}};
        }
        root["materials"].push_back(jm);
    }
    root["definitions"] = json::array();
    for (const Definition& d : model.definitions) {
        root["definitions"].push_back({{"name", platform::ToUtf8(d.name)}, {"entities", d.entities}});
    }
    root["entities"] = json::array();
    for (const Entities& e : model.entities) {
        json je = {{"faces", json::array()}, {"instances", json::array()}, {"groups", json::array()}};
        for (const Face& f : e.faces) {
            json jf = {{"outer", Points(f.outer)}, {"front", Side(f.front)}, {"back", Side(f.back)},
                       {"hidden", f.hidden}, {"layer", f.layer}};
            // The "inner" key is created by the first push_back, so it appears only on faces that
            // have holes.
            for (const auto& hole : f.inner) {
                jf["inner"].push_back(Points(hole));
            }
            je["faces"].push_back(jf);
        }
        for (const Instance& i : e.instances) {
            je["instances"].push_back({{"name", platform::ToUtf8(i.name)}, {"definition", i.definition},
                                       {"transform", i.transform}, {"hidden", i.hidden}, {"layer", i.layer}});
        }
        for (const Group& g : e.groups) {
            je["groups"].push_back({{"name", platform::ToUtf8(g.name)}, {"entities", g.entities},
                                    {"transform", g.transform}, {"hidden", g.hidden}, {"layer", g.layer}});
        }
        root["entities"].push_back(je);
    }
    // An indent of one space per level; the trailing newline ends the text as a line.
    return root.dump(1) + "\n";
}

} // namespace sk::skp
