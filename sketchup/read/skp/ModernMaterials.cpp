// Materials of a 2021+ file: record 503, each material's XML and image in
// the archive, and the texture placement of a face side.
#include "sketchup/read/skp/ModernWalker.h"

#include "sketchup/model/ImageInfo.h"
#include "sketchup/model/ModelLimits.h"
#include "sketchup/read/skp/TextureMapping.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

namespace sk::skp::modern {

namespace {

// Strips an XML namespace prefix: "mat:material" gives "material", and a name without a colon is
// kept whole.
std::string LocalName(const char* name)
{
    std::string_view n(name);
    auto colon = n.find(':');
    return std::string(colon == std::string_view::npos ? n : n.substr(colon + 1));
}

// Returns the first element child with a matching local name, whatever its prefix. When none
// matches it returns an empty node, on which pugixml's further lookups return empty results.
pugi::xml_node Child(pugi::xml_node node, std::string_view local)
{
    for (pugi::xml_node c : node.children()) {
        if (c.type() == pugi::node_element && LocalName(c.name()) == local) {
            return c;
        }
    }
    return {};
}

// Joins a folder and a relative path, folding "." and ".." inside the archive.
std::optional<std::string> JoinArchivePath(const std::string& folder, std::string_view relative)
{
    // Splits on both / and \, drops empty and "." parts, and pops one part for each "..". A ".."
    // with nothing left to pop, or an empty result, gives nothing. For example, folder
    // "materials/Wood" with "../Stone/a.png" gives "materials/Stone/a.png".
    std::vector<std::string> parts;
    auto push = [&](std::string_view path) {
        std::size_t start = 0;
        while (start <= path.size()) {
            std::size_t end = path.find_first_of("/\\", start);
            if (end == std::string_view::npos) {
                end = path.size();
            }
            std::string_view part = path.substr(start, end - start);
            if (part == "..") {
                if (parts.empty()) {
                    return false;
                }
                parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.emplace_back(part);
            }
            start = end + 1;
        }
        return true;
    };
    if (!push(folder) || !push(relative) || parts.empty()) {
        return std::nullopt;
    }
    std::string out;
    for (const std::string& p : parts) {
        out += (out.empty() ? "" : "/") + p;
    }
    return out;
}

} // namespace

// Maps each material record's id to an index in raw_.materials. The id maps to kNone when its XML
// cannot be read or it carries a layer's colour. Layers must already be read for the colour check.
void ModernWalker::ReadMaterials(const Rec& materials)
{
    auto list = rec_.Path(materials, {kMaterialTable, kMaterialList});
    if (!list) {
        return;
    }
    for (const Rec& r : rec_.Children(*list)) {
        if (r.tag != kMaterial) {
            continue;
        }
        std::uint64_t id = IdOf(rec_.Need(r, kEntityInfo));
        std::string folder = platform::ToUtf8(rec_.Text(rec_.Need(r, kMaterialFolder)));
        std::optional<Material> m = ReadMaterialXml(folder);
        if (!m) {
            // Faces painted with it show the default material.
            raw_.skipped.Add(SkipReason::MaterialUnreadable);
        }
        bool layerColour = false;
        // A material named "Layer_X" is left out when a layer named X exists, for example
        // "Layer_Walls" beside a layer "Walls".
        if (m && m->name.rfind(u"Layer_", 0) == 0) {
            std::u16string layerName = m->name.substr(6);
            layerColour = std::any_of(raw_.layers.begin(), raw_.layers.end(),
                                      [&](const Layer& l) { return l.name == layerName; });
        }
        Index index = kNone;
        if (m && !layerColour) {
            index = static_cast<Index>(raw_.materials.size());
            raw_.materials.push_back(std::move(*m));
        }
        // Ids are recorded even for materials left out, so a repeated id is refused either way.
        if (!materialIds_.emplace(id, index).second) {
            throw SkpError("material id " + std::to_string(id) + " appears twice", r.at);
        }
    }
}

// Reads materials/<folder>/material.xml and takes the material element under the materialDocument
// root. Colour channels are clamped to 0..255 and alpha is fixed at 255. Opacity is 1 − trans only
// when useTrans is set, else 1; for example, trans 0.25 gives 0.75. Nothing is returned when the
// folder is empty, the path climbs above the archive root, or either element is absent.
std::optional<Material> ModernWalker::ReadMaterialXml(const std::string& folder)
{
    auto xmlPath = JoinArchivePath("materials/" + folder, "material.xml");
    std::vector<std::uint8_t> xml;
    std::string error;
    if (folder.empty() || !xmlPath || !zip_.Read(*xmlPath, kMaxXmlBytes, xml, error)) {
        return std::nullopt;
    }
    pugi::xml_document doc;
    pugi::xml_node node;
    if (doc.load_buffer(xml.data(), xml.size())) {
        node = Child(doc, "materialDocument");
        node = node ? Child(node, "material") : node;
    }
    if (!node) {
        return std::nullopt;
    }
    Material m;
    m.name = platform::FromUtf8(node.attribute("name").as_string());
    auto byte = [&](const char* name) {
        return static_cast<std::uint8_t>(std::clamp(node.attribute(name).as_int(0), 0, 255));
    };
    m.red = byte("colorRed");
    m.green = byte("colorGreen");
    m.blue = byte("colorBlue");
    m.alpha = 255;
    double trans = node.attribute("trans").as_double(0.0);
    bool useTrans = node.attribute("useTrans").as_int(0) != 0;
    m.opacity = useTrans && std::isfinite(trans) ? std::clamp(1.0 - trans, 0.0, 1.0) : 1.0;
    int type = node.attribute("type").as_int(0);
    pugi::xml_node texture = Child(node, "texture");
    // A texture counts when type is 1 or 2, or hasTexture is nonzero; type 2 makes it a colorized
    // texture, and any other value a plain one.
    if (texture && (type == 1 || type == 2 || node.attribute("hasTexture").as_int(0) != 0)) {
        Texture t;
        t.fileName = platform::FromUtf8(texture.attribute("textureFilename").as_string());
        t.width = texture.attribute("xScale").as_double(0.0);
        t.height = texture.attribute("yScale").as_double(0.0);
        // A texture that cannot be used leaves the material its colour.
        if (!(t.width > 0) || !(t.height > 0) || !std::isfinite(t.width) || !std::isfinite(t.height)) {
            raw_.skipped.Add(SkipReason::TextureSizeUnusable, m.name);
            return m;
        }
        std::string imagePath = FindImage("materials/" + folder, texture);
        if (imagePath.empty() || !zip_.Read(imagePath, ModelLimits::kMaxImageBytes, t.image, error)) {
            raw_.skipped.Add(SkipReason::ImageMissing, m.name);
            return m;
        }
        // The pixel size is taken from the image's own bytes, not from the XML.
        ReadImageSize(t.image.data(), t.image.size(), t.pixelWidth, t.pixelHeight);
        m.type = type == 2 ? MaterialType::ColorizedTexture : MaterialType::Textured;
        m.texture = std::move(t);
    }
    return m;
}

// Tries the image element's path from the material's folder, then from the archive root. Next it
// tries a file in the folder named as the last part of that path or of textureFilename. Last, it
// takes the only other file directly in the folder, skipping material.xml and names starting with
// "thumbnail". It returns an empty string when nothing matches, or when that last step finds more
// than one file.
std::string ModernWalker::FindImage(const std::string& base, pugi::xml_node texture) const
{
    std::string_view given = Child(Child(texture, "images"), "image").attribute("path").as_string();
    // The path is mostly "./name" beside the XML, but a material sharing
    // another's image gives it from the archive's root
    // ("materials/<other folder>/name").
    if (!given.empty()) {
        for (const std::string& from : {base, std::string()}) {
            if (auto path = JoinArchivePath(from, given); path && zip_.Has(*path)) {
                return *path;
            }
        }
    }
    // Else a file of the same name beside the XML.
    for (std::string_view wanted : {given, std::string_view(texture.attribute("textureFilename").as_string())}) {
        auto slash = wanted.find_last_of("/\\");
        std::string_view name = slash == std::string_view::npos ? wanted : wanted.substr(slash + 1);
        // "." and ".." are refused so that the name cannot point at the folder or its parent.
        if (!name.empty() && name != "." && name != ".." && zip_.Has(base + "/" + std::string(name))) {
            return base + "/" + std::string(name);
        }
    }
    std::string only;
    int found = 0;
    for (const std::string& entry : zip_.Names()) {
        if (entry.rfind(base + "/", 0) != 0) {
            continue;
        }
        std::string_view rest = std::string_view(entry).substr(base.size() + 1);
        if (rest.find('/') != std::string_view::npos || rest == "material.xml" || rest.rfind("thumbnail", 0) == 0) {
            continue;
        }
        only = entry;
        ++found;
    }
    return found == 1 ? only : std::string();
}

// Places one face side's texture from its position record. A side with no material, or whose
// material has no texture, is left unplaced. Missing flags, matrix or projection leave
// SideMapping's defaults. MakePlacement combines the mapping with the face normal and texture
// size, and textureRecords counts each placement made.
void ModernWalker::PlaceSide(const Rec& positions, std::uint16_t tag, const Point3& normal, FaceSide& side)
{
    auto record = rec_.Path(positions, {tag, kPosition3});
    if (!record || side.material == kNone) {
        return;
    }
    // side.material is a valid index here because ReadMaterials runs before any collection is
    // read.
    const auto& texture = raw_.materials[static_cast<std::size_t>(side.material)].texture;
    if (!texture) {
        return;
    }
    SideMapping mapping;
    if (auto flags = rec_.Find(*record, kPositionFlags)) {
        mapping.flags = static_cast<std::uint32_t>(rec_.Int(*flags));
    }
    // Without its matrix a positioned side is degenerate (all zeros).
    if (auto m = rec_.Find(*record, kPositionMatrix)) {
        const auto v = rec_.Doubles<9>(*m);
        std::copy(v.begin(), v.end(), mapping.matrix.begin());
    }
    if (auto p = rec_.Find(*record, kProjection)) {
        const auto v = rec_.Doubles<3>(*p);
        mapping.projection = {v[0], v[1], v[2]};
    }
    side.placement = MakePlacement(mapping, normal, texture->width, texture->height, raw_.skipped);
    raw_.textureRecords += side.placement ? 1 : 0;
}

} // namespace sk::skp::modern
