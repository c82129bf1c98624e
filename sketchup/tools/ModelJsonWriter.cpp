// Writing a model as our JSON form (docs/model-format.md).
#include "sketchup/tools/ModelJsonWriter.h"

#include "sketchup/read/json/Base64.h"

#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/Utf.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <unordered_map>

namespace sk {
namespace {

// Appends a Model to one string as JSON in a fixed key order. The name counts made in the
// constructor decide whether a reference is written as a name or as a position.
class JsonModelWriter {
public:
    // Counts are built before any output, because Reference consults them throughout Write.
    JsonModelWriter(const Model& model, const JsonWriteOptions& options) : m_model(model), m_pretty(options.pretty)
    {
        CountNames(model.layers, m_layerNames, [](const Layer& l) -> const std::u16string& { return l.name; });
        CountNames(model.materials, m_materialNames, [](const Material& m) -> const std::u16string& { return m.name; });
        CountNames(model.definitions, m_definitionNames,
                   [](const Definition& d) -> const std::u16string& { return d.name; });
    }

    // Call this once per writer, because the buffer is moved out at the end. Keys appear in the
    // order format, version, layers, materials, definitions, entities.
    std::string Write()
    {
        m_out += "{";
        Key(1, "format");
        m_out += "\"trivane-model\",";
        Key(1, "version");
        m_out += "1,";
        Key(1, "layers");
        m_out += '[';
        for (std::size_t i = 0; i < m_model.layers.size(); ++i) {
            const Layer& layer = m_model.layers[i];
            Line(2);
            m_out += "{\"name\":";
            String(layer.name);
            m_out += ",\"visible\":";
            m_out += layer.visible ? "true}" : "false}";
            Comma(i, m_model.layers.size());
        }
        Line(1);
        m_out += "],";
        Key(1, "materials");
        m_out += '[';
        for (std::size_t i = 0; i < m_model.materials.size(); ++i) {
            Line(2);
            WriteMaterial(m_model.materials[i]);
            Comma(i, m_model.materials.size());
        }
        Line(1);
        m_out += "],";
        Key(1, "definitions");
        m_out += '[';
        for (std::size_t i = 0; i < m_model.definitions.size(); ++i) {
            const Definition& definition = m_model.definitions[i];
            Line(2);
            m_out += "{\"name\":";
            String(definition.name);
            m_out += ",\"entities\":";
            // A definition's list is written inline, with its keys at depth 3.
            WriteEntities(static_cast<std::size_t>(definition.entities), 3);
            m_out += '}';
            Comma(i, m_model.definitions.size());
        }
        Line(1);
        m_out += "],";
        Key(1, "entities");
        // List 0 is written as the top-level entities.
        WriteEntities(0, 2);
        Line(0);
        m_out += "}\n";
        return std::move(m_out);
    }

private:
    template <typename T, typename Name>
    static void CountNames(const std::vector<T>& list, std::unordered_map<std::u16string, int>& names, Name name)
    {
        // Each name maps to how many items carry it; any count above 1 marks a duplicate.
        for (const T& item : list) {
            ++names[name(item)];
        }
    }

    // In compact mode nothing is added, so the output has no line breaks or indentation.
    void Line(int depth)
    {
        if (m_pretty) {
            m_out += '\n';
            m_out.append(static_cast<std::size_t>(depth) * 2, ' ');
        }
    }

    void Key(int depth, const char* key)
    {
        Line(depth);
        m_out += '"';
        m_out += key;
        m_out += "\":";
    }

    // Adds a comma after every element except the last: with n = 3, only after elements 0 and 1.
    void Comma(std::size_t i, std::size_t n)
    {
        if (i + 1 < n) {
            m_out += ',';
        }
    }

    // Converts the UTF-16 text to UTF-8 and lets nlohmann::json quote and escape it.
    void String(const std::u16string& text) { m_out += nlohmann::json(platform::ToUtf8(text)).dump(); }

    void Number(double v)
    {
        char buffer[32];
        // Without a format argument, to_chars writes the shortest text that reads back as the same
        // double, for example 0.1 as "0.1".
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
        m_out.append(buffer, result.ptr);
    }

    void Numbers(const double* v, std::size_t n)
    {
        m_out += '[';
        for (std::size_t i = 0; i < n; ++i) {
            if (i > 0) {
                m_out += ',';
            }
            Number(v[i]);
        }
        m_out += ']';
    }

    // A name when it is unique and not empty, else the position.
    void Reference(Index index, const std::u16string& name, const std::unordered_map<std::u16string, int>& names)
    {
        const auto it = names.find(name);
        // Two layers both named Wall give a count of 2, so each is written as its index. An empty
        // name is also written as its index.
        if (!name.empty() && it != names.end() && it->second == 1) {
            String(name);
        } else {
            m_out += std::to_string(index);
        }
    }

    void WriteMaterial(const Material& material)
    {
        static const char* const kTypes[] = {"colored", "textured", "colorized"};
        m_out += "{\"name\":";
        String(material.name);
        m_out += ",\"type\":\"";
        // The material type's enum value, taken modulo 3, picks its name from kTypes.
        m_out += kTypes[static_cast<std::size_t>(material.type) % 3];
        // The colour array always has four entries: red, green, blue and alpha.
        m_out += "\",\"color\":[" + std::to_string(material.red) + ',' + std::to_string(material.green) + ',' +
                 std::to_string(material.blue) + ',' + std::to_string(material.alpha) + "],\"opacity\":";
        Number(material.opacity);
        if (material.texture) {
            const Texture& texture = *material.texture;
            m_out += ",\"texture\":{\"fileName\":";
            String(texture.fileName);
            m_out += ",\"width\":";
            Number(texture.width);
            m_out += ",\"height\":";
            Number(texture.height);
            m_out += ",\"imageBase64\":\"";
            // The texture image bytes are embedded as base64 between quotes.
            m_out += EncodeBase64(texture.image.data(), texture.image.size());
            m_out += "\"}";
        }
        m_out += '}';
    }

    // Default values are left out: layer 0 and kNone material. Faces pass no material, because
    // their sides carry it.
    void Common(bool hidden, Index layer, Index material = kNone)
    {
        if (hidden) {
            m_out += ",\"hidden\":true";
        }
        if (layer != 0) {
            m_out += ",\"layer\":";
            Reference(layer, m_model.layers[static_cast<std::size_t>(layer)].name, m_layerNames);
        }
        if (material != kNone) {
            m_out += ",\"material\":";
            Reference(material, m_model.materials[static_cast<std::size_t>(material)].name, m_materialNames);
        }
    }

    void WriteTransform(const Transform& transform)
    {
        // Identity transforms are omitted, which keeps most entries short.
        if (transform != kIdentityTransform) {
            m_out += ",\"transform\":";
            Numbers(transform.data(), transform.size());
        }
    }

    void WriteLoop(const std::vector<Point3>& loop)
    {
        m_out += '[';
        for (std::size_t i = 0; i < loop.size(); ++i) {
            if (i > 0) {
                m_out += ',';
            }
            const double xyz[] = {loop[i].x, loop[i].y, loop[i].z};
            Numbers(xyz, 3);
        }
        m_out += ']';
    }

    void WriteSide(const char* key, const FaceSide& side)
    {
        // A side with neither a material nor a placement is omitted entirely.
        if (side.material == kNone && !side.placement) {
            return;
        }
        m_out += ",\"";
        m_out += key;
        m_out += "\":{";
        // first records whether a key is already inside the braces, so placement gets a leading
        // comma only when one is.
        bool first = true;
        if (side.material != kNone) {
            m_out += "\"material\":";
            Reference(side.material, m_model.materials[static_cast<std::size_t>(side.material)].name,
                      m_materialNames);
            first = false;
        }
        if (side.placement) {
            m_out += first ? "\"placement\":" : ",\"placement\":";
            Numbers(side.placement->map.data(), side.placement->map.size());
        }
        m_out += '}';
    }

    // All three keys are always present, even when their arrays are empty. Groups recurse with
    // depth + 2 so that nested lists indent under the group object, and the closing brace is
    // written at depth − 1.
    void WriteEntities(std::size_t index, int depth)
    {
        const Entities& entities = m_model.entities[index];
        m_out += '{';
        Key(depth, "instances");
        m_out += '[';
        for (std::size_t i = 0; i < entities.instances.size(); ++i) {
            const Instance& instance = entities.instances[i];
            Line(depth + 1);
            m_out += "{\"name\":";
            String(instance.name);
            m_out += ",\"definition\":";
            Reference(instance.definition, m_model.definitions[static_cast<std::size_t>(instance.definition)].name,
                      m_definitionNames);
            WriteTransform(instance.transform);
            Common(instance.hidden, instance.layer, instance.material);
            m_out += '}';
            Comma(i, entities.instances.size());
        }
        m_out += "],";
        Key(depth, "groups");
        m_out += '[';
        for (std::size_t i = 0; i < entities.groups.size(); ++i) {
            const Group& group = entities.groups[i];
            Line(depth + 1);
            m_out += "{\"name\":";
            String(group.name);
            WriteTransform(group.transform);
            Common(group.hidden, group.layer, group.material);
            m_out += ",\"entities\":";
            WriteEntities(static_cast<std::size_t>(group.entities), depth + 2);
            m_out += '}';
            Comma(i, entities.groups.size());
        }
        m_out += "],";
        Key(depth, "faces");
        m_out += '[';
        for (std::size_t i = 0; i < entities.faces.size(); ++i) {
            const Face& face = entities.faces[i];
            Line(depth + 1);
            m_out += "{\"outer\":";
            WriteLoop(face.outer);
            // The holes key appears only for faces that have holes.
            if (!face.inner.empty()) {
                m_out += ",\"holes\":[";
                for (std::size_t h = 0; h < face.inner.size(); ++h) {
                    if (h > 0) {
                        m_out += ',';
                    }
                    WriteLoop(face.inner[h]);
                }
                m_out += ']';
            }
            if (face.plane) {
                const Plane& plane = *face.plane;
                // The plane is written as four numbers: the normal's x, y and z, then the offset.
                const double numbers[] = {plane.normal.x, plane.normal.y, plane.normal.z, plane.offset};
                m_out += ",\"plane\":";
                Numbers(numbers, 4);
            }
            WriteSide("front", face.front);
            WriteSide("back", face.back);
            // For faces only hidden and layer are written here; materials go with the sides above.
            Common(face.hidden, face.layer);
            m_out += '}';
            Comma(i, entities.faces.size());
        }
        m_out += ']';
        Line(depth - 1);
        m_out += '}';
    }

    const Model& m_model;
    bool m_pretty;
    std::string m_out;
    std::unordered_map<std::u16string, int> m_layerNames;
    std::unordered_map<std::u16string, int> m_materialNames;
    std::unordered_map<std::u16string, int> m_definitionNames;
};

} // namespace

std::string WriteModelJson(const Model& model, const JsonWriteOptions& options)
{
    return JsonModelWriter(model, options).Write();
}

bool WriteModelJsonFile(const Model& model, std::string_view nativePath, const JsonWriteOptions& options,
                        std::string& error)
{
    // The whole text is built before the file is touched. Any bad_alloc is reported through error,
    // while other exceptions propagate.
    try {
        const std::string text = WriteModelJson(model, options);
        const std::u16string path = platform::FromNativePath(nativePath);
        if (!platform::WriteWholeFile(path, text.data(), text.size())) {
            // A failed write may leave part of a file behind, so it is removed before returning.
            platform::RemoveFile(path);
            error = "cannot write " + std::string(nativePath);
            return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        error = "out of memory while writing the model";
        return false;
    }
}

} // namespace sk
