// Reading our JSON model form (docs/model-format.md) into the model.
#include "sketchup/read/json/ModelJsonReader.h"

#include "sketchup/read/json/Base64.h"
#include "sketchup/model/ImageInfo.h"
#include "sketchup/read/json/JsonDocument.h"
#include "sketchup/model/ModelLimits.h"

#include "platform/ContainedPath.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/Utf.h"

#include <cmath>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sk {
namespace {

using Json = JsonValue;
using MaybeJson = std::optional<JsonValue>;

class JsonModelReader {
public:
    JsonModelReader(std::string_view baseFolder, bool allowFiles, Model& model, std::string& error)
        : m_baseFolder(baseFolder), m_allowFiles(allowFiles), m_model(model), m_error(error)
    {
    }

    bool Read(const Json& root)
    {
        m_model = Model{};
        if (!root.IsObject()) {
            return Fail("the model must be a JSON object");
        }
        if (!OnlyKeys(root, {"format", "version", "layers", "materials", "definitions", "entities"})) {
            return false;
        }
        if (const MaybeJson format = Find(root, "format")) {
            if (!format->IsString() || format->AsString() != std::string_view("trivane-model")) {
                return Fail("\"format\" must be \"trivane-model\"");
            }
        }
        if (const MaybeJson version = Find(root, "version")) {
            if (!version->IsInteger() || version->AsInteger() != 1) {
                return Fail("\"version\" must be 1");
            }
        }
        m_model.entities.emplace_back();
        return ReadLayers(root) && ReadMaterials(root) && ReadDefinitions(root) &&
               ReadEntitiesOf(root, "entities", 0, 0);
    }

private:
    // Where the reader is, for messages: keys and array positions.
    struct Step {
        const char* key;
        std::size_t index;
    };
    class Enter {
    public:
        Enter(std::vector<Step>& path, const char* key, std::size_t index = SIZE_MAX) : m_path(path)
        {
            m_path.push_back({key, index});
        }
        ~Enter() { m_path.pop_back(); }
        Enter(const Enter&) = delete;
        Enter& operator=(const Enter&) = delete;

    private:
        std::vector<Step>& m_path;
    };

    // A place deep in a file (a thousand nested groups) shows its first and
    // last steps only, so that the reason stays one readable line.
    static constexpr std::size_t kShownSteps = 6;

    bool Fail(const std::string& what)
    {
        std::string where;
        auto add = [&where](const char* key, std::size_t index) {
            if (key != nullptr) {
                if (!where.empty()) {
                    where += '.';
                }
                where += key;
            }
            if (index != SIZE_MAX) {
                where += '[' + std::to_string(index) + ']';
            }
        };
        const bool cut = m_path.size() > 2 * kShownSteps + 1;
        for (std::size_t i = 0; i < m_path.size(); ++i) {
            if (cut && i == kShownSteps) {
                add("\xE2\x80\xA6", SIZE_MAX);  // an ellipsis, in UTF-8 like the rest
                i = m_path.size() - kShownSteps;
            }
            add(m_path[i].key, m_path[i].index);
        }
        m_error = where.empty() ? what : where + ": " + what;
        return false;
    }

    static MaybeJson Find(const Json& object, const char* key) { return object.Find(key); }

    bool OnlyKeys(const Json& object, std::initializer_list<std::string_view> allowed)
    {
        for (std::size_t i = 0; i < object.Size(); ++i) {
            const std::string_view name = object.KeyAt(i);
            bool known = false;
            for (const std::string_view key : allowed) {
                known = known || name == key;
            }
            if (!known) {
                return Fail("unknown field \"" + std::string(name) + "\"");
            }
        }
        return true;
    }

    bool ReadString(const Json& object, const char* key, std::u16string& out)
    {
        const MaybeJson value = Find(object, key);
        if (!value) {
            return true;
        }
        if (!value->IsString()) {
            return Fail(std::string("\"") + key + "\" must be a string");
        }
        const std::string_view text = value->AsString();
        if (text.size() > ModelLimits::kMaxNameUnits * 3) {
            return Fail(std::string("\"") + key + "\" is too long");
        }
        out = platform::FromUtf8(text);
        return true;
    }

    bool ReadBool(const Json& object, const char* key, bool& out)
    {
        const MaybeJson value = Find(object, key);
        if (!value) {
            return true;
        }
        if (!value->IsBoolean()) {
            return Fail(std::string("\"") + key + "\" must be true or false");
        }
        out = value->AsBoolean();
        return true;
    }

    bool ReadNumber(const Json& value, const char* what, double& out)
    {
        if (!value.IsNumber()) {
            return Fail(std::string(what) + " must be a number");
        }
        out = value.AsDouble();
        if (!std::isfinite(out)) {
            return Fail(std::string(what) + " is not finite");
        }
        return true;
    }

    template <std::size_t N>
    bool ReadNumbers(const Json& value, const char* what, std::array<double, N>& out)
    {
        if (!value.IsArray() || value.Size() != N) {
            return Fail(std::string(what) + " must be an array of " + std::to_string(N) + " numbers");
        }
        for (std::size_t i = 0; i < N; ++i) {
            if (!ReadNumber(value[i], what, out[i])) {
                return false;
            }
        }
        return true;
    }

    MaybeJson FindArray(const Json& object, const char* key, bool& ok)
    {
        ok = true;
        MaybeJson value = Find(object, key);
        if (value && !value->IsArray()) {
            ok = Fail(std::string("\"") + key + "\" must be an array");
            return std::nullopt;
        }
        return value;
    }

    // Names of a list, for references by name; an ambiguous name maps to -2.
    static void AddName(std::unordered_map<std::u16string, Index>& names, const std::u16string& name, Index index)
    {
        const auto [it, added] = names.emplace(name, index);
        if (!added) {
            it->second = -2;
        }
    }

    // A reference: a position in the list or a unique name.
    bool ReadReference(const Json& value, const char* kind, std::size_t count,
                       const std::unordered_map<std::u16string, Index>& names, Index& out)
    {
        if (value.IsInteger()) {
            const auto index = value.AsInteger();
            if (index < 0 || static_cast<std::uint64_t>(index) >= count) {
                return Fail(std::string("unknown ") + kind + " " + std::to_string(index));
            }
            out = static_cast<Index>(index);
            return true;
        }
        if (value.IsString()) {
            const std::string name(value.AsString());
            const auto it = names.find(platform::FromUtf8(name));
            if (it == names.end()) {
                return Fail(std::string("unknown ") + kind + " \"" + name + "\"");
            }
            if (it->second < 0) {
                return Fail(std::string("ambiguous ") + kind + " name \"" + name + "\"; refer to it by number");
            }
            out = it->second;
            return true;
        }
        return Fail(std::string("a ") + kind + " reference must be a number or a name");
    }

    bool ReadLayers(const Json& root)
    {
        bool ok = true;
        const MaybeJson layers = FindArray(root, "layers", ok);
        if (!ok) {
            return false;
        }
        if (!layers) {
            m_model.layers.push_back({u"Layer0", true});
            AddName(m_layerNames, u"Layer0", 0);
            return true;
        }
        Enter enter(m_path, "layers");
        if (layers->Size() == 0) {
            return Fail("needs at least the default layer");
        }
        if (layers->Size() > ModelLimits::kMaxLayers) {
            return Fail("too many layers");
        }
        for (std::size_t i = 0; i < layers->Size(); ++i) {
            Enter at(m_path, nullptr, i);
            const Json& item = (*layers)[i];
            Layer layer;
            if (!item.IsObject()) {
                return Fail("a layer must be an object");
            }
            if (!OnlyKeys(item, {"name", "visible"}) || !ReadString(item, "name", layer.name) ||
                !ReadBool(item, "visible", layer.visible)) {
                return false;
            }
            AddName(m_layerNames, layer.name, static_cast<Index>(i));
            m_model.layers.push_back(std::move(layer));
        }
        return true;
    }

    bool ReadImage(const Json& texture, Texture& out)
    {
        const MaybeJson file = Find(texture, "image");
        const MaybeJson embedded = Find(texture, "imageBase64");
        if (!file == !embedded) {
            return Fail("a texture needs exactly one of \"image\" and \"imageBase64\"");
        }
        if (embedded.has_value()) {
            if (!embedded->IsString()) {
                return Fail("\"imageBase64\" must be a string");
            }
            const std::string_view text = embedded->AsString();
            if (text.size() / 4 * 3 > ModelLimits::kMaxImageBytes) {
                return Fail("the embedded image is too large");
            }
            auto bytes = DecodeBase64(text);
            if (!bytes) {
                return Fail("\"imageBase64\" is not base64");
            }
            out.image = std::move(*bytes);
        } else {
            if (!file->IsString()) {
                return Fail("\"image\" must be a string");
            }
            const std::string relative(file->AsString());
            if (!m_allowFiles) {
                return Fail("image files are not allowed here");
            }
            if (!SafeRelativePath(relative)) {
                return Fail("\"image\" must be a path relative to the model file, without \"..\"");
            }
            // Links are followed, but the file they reach must stay beside the model too.
            const platform::ContainedPath found =
                platform::ResolveInside(platform::FromNativePath(m_baseFolder), platform::FromNativePath(relative));
            if (found.where == platform::Containment::Outside) {
                return Fail("\"image\" \"" + relative + "\" leads outside the model file's folder");
            }
            std::optional<std::vector<std::uint8_t>> bytes;
            if (found.where == platform::Containment::Inside) {
                bytes = platform::ReadWholeFile(found.path, ModelLimits::kMaxImageBytes);
            }
            if (!bytes) {
                return Fail("the image file \"" + relative + "\" cannot be read");
            }
            out.image = std::move(*bytes);
            if (out.fileName.empty()) {
                out.fileName = platform::FromUtf8(relative);
            }
        }
        m_imageBytes += out.image.size();
        if (m_imageBytes > ModelLimits::kMaxTotalImageBytes) {
            return Fail("texture images too large in all");
        }
        if (!ReadImageSize(out.image.data(), out.image.size(), out.pixelWidth, out.pixelHeight)) {
            out.pixelWidth = 0;
            out.pixelHeight = 0;
        }
        return true;
    }

    static bool SafeRelativePath(std::string_view path)
    {
        if (path.empty() || path.front() == '/' || path.front() == '\\' ||
            (path.size() > 1 && path[1] == ':')) {
            return false;
        }
        std::size_t start = 0;
        while (start <= path.size()) {
            const std::size_t end = path.find_first_of("/\\", start);
            const std::string_view part = path.substr(start, end == std::string_view::npos ? path.npos : end - start);
            if (part == "..") {
                return false;
            }
            if (end == std::string_view::npos) {
                break;
            }
            start = end + 1;
        }
        return path.find('\0') == std::string_view::npos;
    }

    bool ReadTexture(const Json& value, Texture& out)
    {
        Enter enter(m_path, "texture");
        if (!value.IsObject()) {
            return Fail("must be an object");
        }
        if (!OnlyKeys(value, {"fileName", "image", "imageBase64", "width", "height"}) ||
            !ReadString(value, "fileName", out.fileName)) {
            return false;
        }
        const MaybeJson width = Find(value, "width");
        const MaybeJson height = Find(value, "height");
        if (!width || !height) {
            return Fail("\"width\" and \"height\" (inches) are needed");
        }
        if (!ReadNumber(*width, "\"width\"", out.width) || !ReadNumber(*height, "\"height\"", out.height)) {
            return false;
        }
        if (!(out.width > 0.0) || !(out.height > 0.0)) {
            return Fail("\"width\" and \"height\" must be above 0");
        }
        return ReadImage(value, out);
    }

    bool ReadMaterial(const Json& item, Material& material)
    {
        if (!item.IsObject()) {
            return Fail("a material must be an object");
        }
        if (!OnlyKeys(item, {"name", "type", "color", "opacity", "texture"}) ||
            !ReadString(item, "name", material.name)) {
            return false;
        }
        if (const MaybeJson type = Find(item, "type")) {
            const std::string_view text = type->IsString() ? type->AsString() : std::string_view();
            if (text == "colored") {
                material.type = MaterialType::Colored;
            } else if (text == "textured") {
                material.type = MaterialType::Textured;
            } else if (text == "colorized") {
                material.type = MaterialType::ColorizedTexture;
            } else {
                return Fail("\"type\" must be \"colored\", \"textured\" or \"colorized\"");
            }
        }
        if (const MaybeJson color = Find(item, "color")) {
            if (!color->IsArray() || (color->Size() != 3 && color->Size() != 4)) {
                return Fail("\"color\" must be [red, green, blue] or [red, green, blue, alpha]");
            }
            std::uint8_t* channels[] = {&material.red, &material.green, &material.blue, &material.alpha};
            for (std::size_t c = 0; c < color->Size(); ++c) {
                const Json& v = (*color)[c];
                if (!v.IsInteger() || v.AsInteger() < 0 || v.AsInteger() > 255) {
                    return Fail("\"color\" values must be whole numbers from 0 to 255");
                }
                *channels[c] = static_cast<std::uint8_t>(v.AsInteger());
            }
        }
        if (const MaybeJson opacity = Find(item, "opacity")) {
            if (!ReadNumber(*opacity, "\"opacity\"", material.opacity)) {
                return false;
            }
            if (material.opacity < 0.0 || material.opacity > 1.0) {
                return Fail("\"opacity\" must be from 0 to 1");
            }
        }
        const MaybeJson texture = Find(item, "texture");
        if (texture.has_value()) {
            Texture t;
            if (!ReadTexture(*texture, t)) {
                return false;
            }
            material.texture = std::move(t);
        }
        if (material.type == MaterialType::Colored && texture.has_value()) {
            return Fail("a \"colored\" material has no texture");
        }
        if (material.type != MaterialType::Colored && !texture) {
            return Fail("a textured material needs a \"texture\"");
        }
        return true;
    }

    bool ReadMaterials(const Json& root)
    {
        bool ok = true;
        const MaybeJson materials = FindArray(root, "materials", ok);
        if (!materials) {
            return ok;
        }
        Enter enter(m_path, "materials");
        if (materials->Size() > ModelLimits::kMaxMaterials) {
            return Fail("too many materials");
        }
        m_model.materials.reserve(materials->Size());
        for (std::size_t i = 0; i < materials->Size(); ++i) {
            Enter at(m_path, nullptr, i);
            Material material;
            if (!ReadMaterial((*materials)[i], material)) {
                return false;
            }
            AddName(m_materialNames, material.name, static_cast<Index>(i));
            m_model.materials.push_back(std::move(material));
        }
        return true;
    }

    bool ReadDefinitions(const Json& root)
    {
        bool ok = true;
        const MaybeJson definitions = FindArray(root, "definitions", ok);
        if (!definitions) {
            return ok;
        }
        Enter enter(m_path, "definitions");
        if (definitions->Size() > ModelLimits::kMaxDefinitions) {
            return Fail("too many definitions");
        }
        // Names first, so that definitions can use each other in any order.
        for (std::size_t i = 0; i < definitions->Size(); ++i) {
            Enter at(m_path, nullptr, i);
            const Json& item = (*definitions)[i];
            Definition definition;
            if (!item.IsObject()) {
                return Fail("a definition must be an object");
            }
            if (!OnlyKeys(item, {"name", "entities"}) || !ReadString(item, "name", definition.name)) {
                return false;
            }
            definition.entities = static_cast<Index>(m_model.entities.size());
            m_model.entities.emplace_back();
            AddName(m_definitionNames, definition.name, static_cast<Index>(i));
            m_model.definitions.push_back(std::move(definition));
        }
        for (std::size_t i = 0; i < definitions->Size(); ++i) {
            Enter at(m_path, nullptr, i);
            if (!ReadEntitiesOf((*definitions)[i], "entities", m_model.definitions[i].entities, 0)) {
                return false;
            }
        }
        return true;
    }

    bool ReadPlacement(const Json& object, const char* key, Transform& out)
    {
        const MaybeJson value = Find(object, key);
        if (!value) {
            return true;
        }
        return ReadNumbers(*value, "\"transform\"", out);
    }

    bool ReadLayerOf(const Json& object, Index& layer)
    {
        const MaybeJson value = Find(object, "layer");
        return !value || ReadReference(*value, "layer", m_model.layers.size(), m_layerNames, layer);
    }

    bool ReadMaterialOf(const Json& object, Index& material)
    {
        const MaybeJson value = Find(object, "material");
        return !value || ReadReference(*value, "material", m_model.materials.size(), m_materialNames, material);
    }

    bool ReadInstance(const Json& item, Instance& instance)
    {
        if (!item.IsObject()) {
            return Fail("an instance must be an object");
        }
        if (!OnlyKeys(item, {"name", "definition", "transform", "hidden", "layer", "material"}) ||
            !ReadString(item, "name", instance.name) || !ReadPlacement(item, "transform", instance.transform) ||
            !ReadBool(item, "hidden", instance.hidden) || !ReadLayerOf(item, instance.layer) ||
            !ReadMaterialOf(item, instance.material)) {
            return false;
        }
        const MaybeJson definition = Find(item, "definition");
        if (!definition) {
            return Fail("an instance needs a \"definition\"");
        }
        return ReadReference(*definition, "definition", m_model.definitions.size(), m_definitionNames,
                             instance.definition);
    }

    bool ReadLoop(const Json& value, std::vector<Point3>& loop)
    {
        if (!value.IsArray()) {
            return Fail("a loop must be an array of points");
        }
        if (value.Size() < 3) {
            return Fail("a loop needs at least 3 points");
        }
        if (value.Size() > ModelLimits::kMaxLoopPoints) {
            return Fail("a loop has too many points");
        }
        loop.resize(value.Size());
        for (std::size_t i = 0; i < value.Size(); ++i) {
            const Json& point = value[i];
            if (!point.IsArray() || point.Size() != 3) {
                Enter at(m_path, nullptr, i);
                return Fail("a point must be [x, y, z]");
            }
            double* xyz[] = {&loop[i].x, &loop[i].y, &loop[i].z};
            for (std::size_t c = 0; c < 3; ++c) {
                const Json& v = point[c];
                if (!v.IsNumber()) {
                    Enter at(m_path, nullptr, i);
                    return Fail("a coordinate must be a number");
                }
                *xyz[c] = v.AsDouble();
            }
        }
        return true;
    }

    bool ReadSide(const Json& face, const char* key, FaceSide& side)
    {
        const MaybeJson value = Find(face, key);
        if (!value) {
            return true;
        }
        Enter enter(m_path, key);
        if (value->IsString() || value->IsInteger()) {
            return ReadReference(*value, "material", m_model.materials.size(), m_materialNames, side.material);
        }
        if (!value->IsObject()) {
            return Fail("a face side must be a material reference or an object");
        }
        if (!OnlyKeys(*value, {"material", "placement"})) {
            return false;
        }
        if (const MaybeJson material = Find(*value, "material")) {
            if (!ReadReference(*material, "material", m_model.materials.size(), m_materialNames, side.material)) {
                return false;
            }
        }
        if (const MaybeJson placement = Find(*value, "placement")) {
            TexturePlacement map;
            if (!ReadNumbers(*placement, "\"placement\"", map.map)) {
                return false;
            }
            side.placement = map;
        }
        return true;
    }

    bool ReadFace(const Json& item, Face& face)
    {
        if (!item.IsObject()) {
            return Fail("a face must be an object");
        }
        if (!OnlyKeys(item, {"outer", "holes", "plane", "front", "back", "hidden", "layer"}) ||
            !ReadBool(item, "hidden", face.hidden) || !ReadLayerOf(item, face.layer) ||
            !ReadSide(item, "front", face.front) || !ReadSide(item, "back", face.back)) {
            return false;
        }
        const MaybeJson outer = Find(item, "outer");
        if (!outer) {
            return Fail("a face needs an \"outer\" loop");
        }
        {
            Enter enter(m_path, "outer");
            if (!ReadLoop(*outer, face.outer)) {
                return false;
            }
        }
        if (const MaybeJson plane = Find(item, "plane")) {
            std::array<double, 4> numbers{};
            if (!ReadNumbers(*plane, "\"plane\"", numbers)) {
                return false;
            }
            if (numbers[0] == 0.0 && numbers[1] == 0.0 && numbers[2] == 0.0) {
                return Fail("a face's \"plane\" needs a normal that is not zero");
            }
            face.plane = Plane{{numbers[0], numbers[1], numbers[2]}, numbers[3]};
        }
        bool ok = true;
        const MaybeJson holes = FindArray(item, "holes", ok);
        if (!holes) {
            return ok;
        }
        Enter enter(m_path, "holes");
        std::size_t points = face.outer.size();
        face.inner.resize(holes->Size());
        for (std::size_t h = 0; h < holes->Size(); ++h) {
            Enter at(m_path, nullptr, h);
            if (!ReadLoop((*holes)[h], face.inner[h])) {
                return false;
            }
            points += face.inner[h].size();
            if (points > ModelLimits::kMaxFacePoints) {
                return Fail("the face has too many points");
            }
        }
        return true;
    }

    // Reads object[key] (an entities object; absent means empty) into
    // m_model.entities[target]. Indices, not references: the list of entity
    // lists grows while nested groups are read.
    bool ReadEntitiesOf(const Json& object, const char* key, Index target, std::size_t depth)
    {
        const MaybeJson value = Find(object, key);
        if (!value) {
            return true;
        }
        Enter enter(m_path, key);
        if (depth > ModelLimits::kMaxNesting) {
            return Fail("groups nested too deeply");
        }
        if (!value->IsObject()) {
            return Fail("must be an object");
        }
        if (!OnlyKeys(*value, {"instances", "groups", "faces"})) {
            return false;
        }
        bool ok = true;
        const auto slot = static_cast<std::size_t>(target);
        if (const MaybeJson instances = FindArray(*value, "instances", ok)) {
            Enter list(m_path, "instances");
            if (!Count(instances->Size(), m_elements, ModelLimits::kMaxElements)) {
                return false;
            }
            std::vector<Instance> read(instances->Size());
            for (std::size_t i = 0; i < read.size(); ++i) {
                Enter at(m_path, nullptr, i);
                if (!ReadInstance((*instances)[i], read[i])) {
                    return false;
                }
            }
            m_model.entities[slot].instances = std::move(read);
        }
        if (!ok) {
            return false;
        }
        if (const MaybeJson groups = FindArray(*value, "groups", ok)) {
            Enter list(m_path, "groups");
            if (!Count(groups->Size(), m_elements, ModelLimits::kMaxElements)) {
                return false;
            }
            for (std::size_t i = 0; i < groups->Size(); ++i) {
                Enter at(m_path, nullptr, i);
                const Json& item = (*groups)[i];
                Group group;
                if (!item.IsObject()) {
                    return Fail("a group must be an object");
                }
                if (!OnlyKeys(item, {"name", "transform", "hidden", "layer", "material", "entities"}) ||
                    !ReadString(item, "name", group.name) || !ReadPlacement(item, "transform", group.transform) ||
                    !ReadBool(item, "hidden", group.hidden) || !ReadLayerOf(item, group.layer) ||
                    !ReadMaterialOf(item, group.material)) {
                    return false;
                }
                if (m_model.entities.size() >= ModelLimits::kMaxEntityLists) {
                    return Fail("too many entity lists");
                }
                group.entities = static_cast<Index>(m_model.entities.size());
                m_model.entities.emplace_back();
                const Index inner = group.entities;
                m_model.entities[slot].groups.push_back(std::move(group));
                if (!ReadEntitiesOf(item, "entities", inner, depth + 1)) {
                    return false;
                }
            }
        }
        if (!ok) {
            return false;
        }
        if (const MaybeJson faces = FindArray(*value, "faces", ok)) {
            Enter list(m_path, "faces");
            if (!Count(faces->Size(), m_faces, ModelLimits::kMaxFaces)) {
                return false;
            }
            std::vector<Face> read(faces->Size());
            for (std::size_t i = 0; i < read.size(); ++i) {
                Enter at(m_path, nullptr, i);
                if (!ReadFace((*faces)[i], read[i])) {
                    return false;
                }
            }
            m_model.entities[slot].faces = std::move(read);
        }
        return ok;
    }

    bool Count(std::size_t more, std::size_t& total, std::size_t limit)
    {
        total += more;
        if (total > limit) {
            return Fail("too many elements in the model");
        }
        return true;
    }

    std::string m_baseFolder;
    bool m_allowFiles;
    Model& m_model;
    std::string& m_error;
    std::vector<Step> m_path;
    std::unordered_map<std::u16string, Index> m_layerNames;
    std::unordered_map<std::u16string, Index> m_materialNames;
    std::unordered_map<std::u16string, Index> m_definitionNames;
    std::uint64_t m_imageBytes = 0;
    std::size_t m_elements = 0;
    std::size_t m_faces = 0;
};

} // namespace

namespace {

// Parses with `parse` (which fills the document), then builds the model; the
// document is gone before the model is handed back.
template <typename Parse>
bool ReadDocument(Parse parse, std::string_view baseFolder, bool allowFiles, Model& model, std::string& error)
{
    try {
        JsonDocument document;
        std::string why;
        if (!parse(document, why)) {
            error = "not valid JSON: " + why;
            return false;
        }
        return JsonModelReader(baseFolder, allowFiles, model, error).Read(document.Root());
    } catch (const std::bad_alloc&) {
        error = "out of memory while reading the model";
    } catch (const std::exception& e) {
        error = std::string("cannot read the model: ") + e.what();
    }
    return false;
}

} // namespace

bool ReadModelJson(const std::uint8_t* data, std::size_t size, std::string_view baseFolder, bool allowFiles,
                   Model& model, std::string& error)
{
    if (data == nullptr && size > 0) {
        error = "no data";
        return false;
    }
    const auto* begin = reinterpret_cast<const char*>(data);
    return ReadDocument([&](JsonDocument& document, std::string& why) { return document.Parse(begin, begin + size, why); },
                        baseFolder, allowFiles, model, error);
}

bool ReadModelJsonFile(std::FILE* file, std::uint64_t maxBytes, std::string_view baseFolder, bool allowFiles,
                       Model& model, std::string& error, bool& readFailed)
{
    readFailed = false;
    return ReadDocument(
        [&](JsonDocument& document, std::string& why) { return document.Parse(file, maxBytes, why, readFailed); },
        baseFolder, allowFiles, model, error);
}

} // namespace sk
