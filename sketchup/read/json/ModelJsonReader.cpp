// Reading our JSON model form (docs/model-format.md) into the model.
#include "sketchup/read/json/ModelJsonReader.h"

#include "sketchup/read/json/Base64.h"
#include "sketchup/model/ImageInfo.h"
#include "sketchup/read/json/JsonDocument.h"
#include "sketchup/read/json/JsonFileInput.h"
#include "sketchup/model/ModelLimits.h"

#include "platform/ContainedPath.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/Utf.h"

#include <nlohmann/json.hpp>

#include <algorithm>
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

// The value indexes m_listDone and KindName's table, so the order must stay Layer, Material,
// Definition.
enum class RefKind : std::uint8_t { Layer, Material, Definition };
// Front and Back stand for a face side's material; PlaceOf adds "front" or "back" to a late
// reference's place for them.
enum class Field : std::uint8_t { Layer, Material, Definition, Front, Back };
// The value indexes PlaceOf's list names "instances", "groups", "faces", so the order must match.
enum class Element : std::uint8_t { Instance, Group, Face };

// The text's events go straight into the model. Structural objects (the
// model, definitions, entities, groups) are followed by a small stack of
// states; every other value (a face, an instance, a material, a group's name)
// is gathered whole in one JsonDocument, reused from value to value, and read
// when it closes, so that each such object is checked as a whole. After the
// first refusal the rest of the text is still parsed: a fault in the text
// itself is the reason given before any other.
class JsonModelReader : public nlohmann::json_sax<nlohmann::json> {
public:
    JsonModelReader(std::string_view baseFolder, bool allowFiles, Model& model, std::string& error)
        : m_baseFolder(baseFolder), m_allowFiles(allowFiles), m_model(model), m_error(error)
    {
        // The model is cleared at once, so nothing from the caller's earlier model survives; on
        // failure it holds what was read up to then.
        m_model = Model{};
    }

    // The outcome once the parser has seen the whole text.
    bool Finish(bool parsed)
    {
        // Any refusal stops the parser, so parsed is false and the first reason kept by Refuse
        // replaces a message Fail may have written earlier.
        if (!parsed) {
            m_error = "not valid JSON: " + (m_syntaxError.empty() ? std::string("not valid JSON") : m_syntaxError);
            return false;
        }
        return !m_failed;
    }

    bool null() override
    {
        // Every scalar goes through Scalar, which drops it after a failure, begins a gathered
        // value with it, or feeds it to the value being gathered.
        return Scalar([this] { return m_value.Null(); });
    }
    bool boolean(bool value) override
    {
        return Scalar([this, value] { return m_value.Boolean(value); });
    }
    bool number_integer(number_integer_t value) override
    {
        return Scalar([this, value] { return m_value.Integer(value); });
    }
    bool number_unsigned(number_unsigned_t value) override
    {
        return Scalar([this, value] { return m_value.Unsigned(value); });
    }
    bool number_float(number_float_t value, const string_t&) override
    {
        return Scalar([this, value] { return m_value.Float(value); });
    }
    bool string(string_t& value) override
    {
        return Scalar([this, &value] { return m_value.String(value); });
    }
    // Refusing ends the parse, and the reason is treated as a fault in the text itself.
    bool binary(binary_t&) override { return Refuse("binary values are not JSON"); }

    // A key frame is pushed for every object outside a gathered value, even after a failure, so
    // repeated keys are still found and refused.
    bool start_object(std::size_t) override
    {
        if (!m_capturing && !m_failed) {
            Start(Kind::Object);
        }
        // Start may have just begun gathering this object, in which case its opening goes into
        // m_value instead of the structure.
        if (m_capturing) {
            return Forward([this] { return m_value.StartObject(); });
        }
        m_keyFrames.push_back(m_openKeys.size());
        return true;
    }
    bool start_array(std::size_t) override
    {
        if (!m_capturing && !m_failed) {
            Start(Kind::Array);
        }
        if (m_capturing) {
            return Forward([this] { return m_value.StartArray(); });
        }
        return true;
    }
    // Inside a gathered value the document checks repeated keys itself; its false becomes the
    // refusal reason.
    bool key(string_t& value) override
    {
        if (m_capturing) {
            return m_value.Key(value) || Refuse(m_value.Error());
        }
        // Keys are kept even after a failure so end_object can still check the object for repeats.
        m_openKeys.push_back(value);
        if (!m_failed) {
            MemberKey(m_openKeys.back());
        }
        return true;
    }
    bool end_object() override
    {
        if (m_capturing) {
            return Forward([this] { return m_value.End(); });
        }
        // A repeated key is a refusal that stops the parse, while End runs only before any Fail,
        // since after one no frames are followed.
        if (!KeysUnique()) {
            return Refuse("an object repeats a key");
        }
        if (!m_failed) {
            End();
        }
        return true;
    }
    bool end_array() override
    {
        if (m_capturing) {
            return Forward([this] { return m_value.End(); });
        }
        if (!m_failed) {
            End();
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override
    {
        // Kept through Refuse, so a parser error is the reason shown unless an earlier refusal
        // already set one.
        return Refuse(e.what());
    }

private:
    // Where the reader is, for messages: keys and array positions.
    struct Step {
        // A string literal or nullptr for a bare array position; only the pointer is stored, so
        // the text must outlive the step.
        const char* key;
        // SIZE_MAX when the step has no position.
        std::size_t index;
    };
    // Pushes a step for its lifetime, so any Fail inside that scope names the place; copying is
    // deleted so each step is popped once.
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

    // Only the first failure is recorded; later calls return false without touching m_error. The
    // constant false lets callers write "cond || Fail(...)".
    bool Fail(const std::string& what)
    {
        if (m_failed) {
            return false;
        }
        m_failed = true;
        std::string where;
        // A key is joined by a dot unless it starts the text, and a position follows as "[n]":
        // steps entities, groups, 1, faces print "entities.groups[1].faces".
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
        // Cutting needs more than 13 steps, so it always drops at least two: with 20, steps 0 to 5
        // print, then the ellipsis, then i jumps to 14 and 14 to 19 print.
        const bool cut = m_path.size() > 2 * kShownSteps + 1;
        for (std::size_t i = 0; i < m_path.size(); ++i) {
            if (cut && i == kShownSteps) {
                add("\xE2\x80\xA6", SIZE_MAX);  // an ellipsis, in UTF-8 like the rest
                i = m_path.size() - kShownSteps;
            }
            add(m_path[i].key, m_path[i].index);
        }
        // Without any step the message is the bare reason, otherwise "place: reason".
        m_error = where.empty() ? what : where + ": " + what;
        return false;
    }

    static MaybeJson Find(const Json& object, const char* key) { return object.Find(key); }

    // Keys are checked in the object's order and the first one not in allowed fails; an empty
    // object passes.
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
        // An absent key leaves out unchanged, so the caller's default stays.
        const MaybeJson value = Find(object, key);
        return !value || ReadStringValue(*value, key, out);
    }

    bool ReadStringValue(const Json& value, const char* key, std::u16string& out)
    {
        if (!value.IsString()) {
            return Fail(std::string("\"") + key + "\" must be a string");
        }
        const std::string_view text = value.AsString();
        // The bound is in UTF-8 bytes, three per allowed unit, and is checked before the
        // conversion.
        if (text.size() > ModelLimits::kMaxNameUnits * 3) {
            return Fail(std::string("\"") + key + "\" is too long");
        }
        out = platform::FromUtf8(text);
        return true;
    }

    bool ReadBool(const Json& object, const char* key, bool& out)
    {
        const MaybeJson value = Find(object, key);
        return !value || ReadBoolValue(*value, key, out);
    }

    bool ReadBoolValue(const Json& value, const char* key, bool& out)
    {
        if (!value.IsBoolean()) {
            return Fail(std::string("\"") + key + "\" must be true or false");
        }
        out = value.AsBoolean();
        return true;
    }

    // Integers and fractions alike are read as doubles; anything that does not come out as a
    // finite double is refused.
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
        // Exactly N elements; the first bad one ends the read with the same wording, e.g.
        // "\"plane\" must be a number".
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
        // ok stays true when the key is absent, so a null result means "not given" with ok true
        // and a failure with ok false.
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
        // A second use of a name marks it -2, and later uses leave it there, so only a name seen
        // once resolves.
        const auto [it, added] = names.emplace(name, index);
        if (!added) {
            it->second = -2;
        }
    }

    const char* KindName(RefKind kind) const
    {
        static const char* const kNames[] = {"layer", "material", "definition"};
        // Indexed by RefKind's value.
        return kNames[static_cast<std::size_t>(kind)];
    }
    std::size_t CountOf(RefKind kind) const
    {
        switch (kind) {
        case RefKind::Layer:
            return m_model.layers.size();
        case RefKind::Material:
            return m_model.materials.size();
        // Definition is the remaining kind.
        default:
            return m_model.definitions.size();
        }
    }
    const std::unordered_map<std::u16string, Index>& NamesOf(RefKind kind) const
    {
        return kind == RefKind::Layer ? m_layerNames : kind == RefKind::Material ? m_materialNames : m_definitionNames;
    }

    // A reference: a position in the list or a unique name.
    bool Resolve(RefKind kind, bool byName, std::int64_t number, const std::string& name, Index& out)
    {
        // By number the position must exist in the list as it stands now; by name the UTF-8 text
        // is converted and looked up, and -2 is reported as ambiguous.
        const char* what = KindName(kind);
        if (!byName) {
            if (number < 0 || static_cast<std::uint64_t>(number) >= CountOf(kind)) {
                return Fail(std::string("unknown ") + what + " " + std::to_string(number));
            }
            out = static_cast<Index>(number);
            return true;
        }
        const auto& names = NamesOf(kind);
        const auto it = names.find(platform::FromUtf8(name));
        if (it == names.end()) {
            return Fail(std::string("unknown ") + what + " \"" + name + "\"");
        }
        if (it->second < 0) {
            return Fail(std::string("ambiguous ") + what + " name \"" + name + "\"; refer to it by number");
        }
        out = it->second;
        return true;
    }

    // A reference to a list not yet read to its end waits for it, unless it
    // is a position the list already has.
    bool ReadReference(const Json& value, RefKind kind, Field field, Index& out)
    {
        const bool byName = value.IsString();
        if (!byName && !value.IsInteger()) {
            return Fail(std::string("a ") + KindName(kind) + " reference must be a number or a name");
        }
        const std::int64_t number = byName ? 0 : value.AsInteger();
        std::string name = byName ? std::string(value.AsString()) : std::string();
        // A number below the current count, or a negative one that Resolve refuses at once, is
        // settled now; a name or a larger number waits unless its list is done. With two materials
        // read, material 1 is set now and material 3 waits.
        if (m_listDone[static_cast<std::size_t>(kind)] ||
            (!byName && (number < 0 || static_cast<std::uint64_t>(number) < CountOf(kind)))) {
            return Resolve(kind, byName, number, name, out);
        }
        // m_target must already name the element being read, as ReadElement and ReadGroupMember
        // set it; the entry keeps only list and position, through which Assign writes later.
        m_pending.push_back({kind, m_target.element, field, m_target.list, m_target.index, number, byName,
                             std::move(name)});
        return true;
    }

    bool ReadLayer(const Json& item, std::size_t i)
    {
        // The layer is appended only after every field checks out, so each stored layer sits at
        // position i.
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
        return true;
    }

    bool ReadImage(const Json& texture, Texture& out)
    {
        const MaybeJson file = Find(texture, "image");
        const MaybeJson embedded = Find(texture, "imageBase64");
        // Both sources given, or neither, fails.
        if (!file == !embedded) {
            return Fail("a texture needs exactly one of \"image\" and \"imageBase64\"");
        }
        if (embedded.has_value()) {
            if (!embedded->IsString()) {
                return Fail("\"imageBase64\" must be a string");
            }
            const std::string_view text = embedded->AsString();
            // Base64 gives at most three bytes per four characters (8 characters bound 6 bytes),
            // and the bound is tested before decoding so an oversized text is never decoded.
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
            // With files off the path is refused before any check or file system access.
            if (!m_allowFiles) {
                return Fail("image files are not allowed here");
            }
            // A textual check first; ResolveInside then catches links that lead out of the folder.
            if (!SafeRelativePath(relative)) {
                return Fail("\"image\" must be a path relative to the model file, without \"..\"");
            }
            // Links are followed, but the file they reach must stay beside the model too.
            const platform::ContainedPath found =
                platform::ResolveInside(platform::FromNativePath(m_baseFolder), platform::FromNativePath(relative));
            if (found.where == platform::Containment::Outside) {
                return Fail("\"image\" \"" + relative + "\" leads outside the model file's folder");
            }
            // A result that is neither Inside nor Outside, or a file ReadWholeFile does not
            // return, is reported as unreadable.
            std::optional<std::vector<std::uint8_t>> bytes;
            if (found.where == platform::Containment::Inside) {
                bytes = platform::ReadWholeFile(found.path, ModelLimits::kMaxImageBytes);
            }
            if (!bytes) {
                return Fail("the image file \"" + relative + "\" cannot be read");
            }
            out.image = std::move(*bytes);
            // A "fileName" given explicitly, read earlier by ReadTexture, is kept; otherwise the
            // relative path as written is used.
            if (out.fileName.empty()) {
                out.fileName = platform::FromUtf8(relative);
            }
        }
        // The total covers all textures of the model, embedded or from files.
        m_imageBytes += out.image.size();
        if (m_imageBytes > ModelLimits::kMaxTotalImageBytes) {
            return Fail("texture images too large in all");
        }
        // An image whose pixel size cannot be read is still kept, with 0 by 0 pixels.
        if (!ReadImageSize(out.image.data(), out.image.size(), out.pixelWidth, out.pixelHeight)) {
            out.pixelWidth = 0;
            out.pixelHeight = 0;
        }
        return true;
    }

    // Refuses an empty path, a leading slash or backslash, a drive form such as "C:x", any part
    // equal to ".." between separators of either kind, and any NUL byte; "a/./b" and "a//b" pass.
    static bool SafeRelativePath(std::string_view path)
    {
        if (path.empty() || path.front() == '/' || path.front() == '\\' ||
            (path.size() > 1 && path[1] == ':')) {
            return false;
        }
        std::size_t start = 0;
        // Empty parts pass: "a/" yields "a", then "" before find returns npos and the loop ends.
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
        // Sizes are checked before the image is read, so a bad size is reported before any image
        // fault.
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

    // Fields are checked as name, type, color, opacity, texture, then the type and texture
    // pairing, so a "colored" material with a broken texture reports the texture's fault.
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
            // A type that is not a string compares as empty and gets the same message as an
            // unknown name.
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
            // With three values alpha keeps the material's default.
            if (!color->IsArray() || (color->Size() != 3 && color->Size() != 4)) {
                return Fail("\"color\" must be [red, green, blue] or [red, green, blue, alpha]");
            }
            std::uint8_t* channels[] = {&material.red, &material.green, &material.blue, &material.alpha};
            for (std::size_t c = 0; c < color->Size(); ++c) {
                const Json& v = (*color)[c];
                // The largest whole numbers come back from AsInteger at the signed maximum, which
                // still fails the 255 bound.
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
        // With "type" absent, Material's default type decides which of these two checks applies.
        if (material.type == MaterialType::Colored && texture.has_value()) {
            return Fail("a \"colored\" material has no texture");
        }
        if (material.type != MaterialType::Colored && !texture) {
            return Fail("a textured material needs a \"texture\"");
        }
        return true;
    }

    bool ReadPlacement(const Json& object, const char* key, Transform& out)
    {
        const MaybeJson value = Find(object, key);
        // An absent key leaves out as given; a present one needs exactly as many numbers as
        // Transform holds.
        if (!value) {
            return true;
        }
        return ReadNumbers(*value, "\"transform\"", out);
    }

    bool ReadLayerOf(const Json& object, Index& layer)
    {
        const MaybeJson value = Find(object, "layer");
        return !value || ReadReference(*value, RefKind::Layer, Field::Layer, layer);
    }

    bool ReadMaterialOf(const Json& object, Index& material)
    {
        const MaybeJson value = Find(object, "material");
        return !value || ReadReference(*value, RefKind::Material, Field::Material, material);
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
        // "definition" is required and read after the optional fields; its reference may wait
        // until the definitions list closes.
        const MaybeJson definition = Find(item, "definition");
        if (!definition) {
            return Fail("an instance needs a \"definition\"");
        }
        return ReadReference(*definition, RefKind::Definition, Field::Definition, instance.definition);
    }

    // Between 3 and kMaxLoopPoints points of exactly three numbers each; a point's index joins the
    // place only for that point's own fault.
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
        // loop is sized up front, so on failure it holds the points read so far and default points
        // after them.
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

    // Absent leaves side as it is; a string or integer is a bare material reference; an object may
    // carry "material" and a "placement" of as many numbers as TexturePlacement's map.
    bool ReadSide(const Json& face, const char* key, Field field, FaceSide& side)
    {
        const MaybeJson value = Find(face, key);
        if (!value) {
            return true;
        }
        Enter enter(m_path, key);
        // A fractional number is neither reference nor object and falls through to the message
        // below.
        if (value->IsString() || value->IsInteger()) {
            return ReadReference(*value, RefKind::Material, field, side.material);
        }
        if (!value->IsObject()) {
            return Fail("a face side must be a material reference or an object");
        }
        if (!OnlyKeys(*value, {"material", "placement"})) {
            return false;
        }
        if (const MaybeJson material = Find(*value, "material")) {
            if (!ReadReference(*material, RefKind::Material, field, side.material)) {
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

    // Reading runs through the small fields and both sides, then "outer", "plane" and "holes", so
    // an earlier field's fault is the one reported.
    bool ReadFace(const Json& item, Face& face)
    {
        if (!item.IsObject()) {
            return Fail("a face must be an object");
        }
        if (!OnlyKeys(item, {"outer", "holes", "plane", "front", "back", "hidden", "layer"}) ||
            !ReadBool(item, "hidden", face.hidden) || !ReadLayerOf(item, face.layer) ||
            !ReadSide(item, "front", Field::Front, face.front) || !ReadSide(item, "back", Field::Back, face.back)) {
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
            // Only an all-zero normal is refused; the numbers are stored as given, unscaled.
            if (numbers[0] == 0.0 && numbers[1] == 0.0 && numbers[2] == 0.0) {
                return Fail("a face's \"plane\" needs a normal that is not zero");
            }
            face.plane = Plane{{numbers[0], numbers[1], numbers[2]}, numbers[3]};
        }
        bool ok = true;
        const MaybeJson holes = FindArray(item, "holes", ok);
        // Without "holes" this returns ok as true; a non-array left ok false after FindArray's
        // Fail.
        if (!holes) {
            return ok;
        }
        Enter enter(m_path, "holes");
        // The limit covers the outer loop plus every hole: an outer loop of 4 with holes of 3 and
        // 5 counts 12.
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

    bool Count(std::size_t more, std::size_t& total, std::size_t limit)
    {
        // The total grows even past the limit; an item refused here is never gathered.
        total += more;
        if (total > limit) {
            return Fail("too many elements in the model");
        }
        return true;
    }

    // ---- the structure, event by event ----

    enum class Kind : std::uint8_t { Scalar, Object, Array };
    // Root, Definition, Entities and Group are objects whose keys pick a Member; the others are
    // arrays whose items Start handles by position.
    enum class State : std::uint8_t { Root, Layers, Materials, Definitions, Definition, Entities, Instances, Groups, Group, Faces };
    // What the value after a structural object's key is.
    enum class Member : std::uint8_t {
        Format, Version, Layers, Materials, Definitions, Entities, Name, Transform, Hidden, Layer, Material,
        Instances, Groups, Faces
    };
    // A value gathered whole, and what it is.
    enum class Gathered : std::uint8_t { Format, Version, Layer, Material, DefinitionName, GroupMember, Instance, Face };

    // One per open structural object or array.
    struct Frame {
        State state;
        // For a Group frame this is the list holding the group, not the group's own list.
        Index list;            // the entity list read, or holding the group
        std::size_t depth;     // groups around an entities object
        // For array frames it counts the items begun, including any that failed.
        std::size_t item;      // definition or group number; items read by an array
        std::size_t pathSize;  // m_path's size before the frame
    };
    // Where an entity list hangs, for the place of a late reference and for
    // the lists' final order.
    struct ListParent {
        Index parent;          // -1: a definition's list or the model's
        std::size_t index;     // group or definition number
    };
    // Set just before an element is read so ReadReference can file a waiting reference with its
    // place.
    struct Target {
        Element element = Element::Face;
        Index list = 0;
        std::size_t index = 0;
    };
    // The element is found again through list and index, which stay valid because elements are
    // only appended and lists are reordered only after all pending references are written.
    struct Pending {
        RefKind kind;
        Element element;
        Field field;
        Index list;
        std::size_t index;
        std::int64_t number;
        bool byName;
        std::string name;
    };

    bool Refuse(const std::string& why)
    {
        // Only the first reason is kept; false makes the parser stop, and nothing read so far is
        // undone.
        if (m_syntaxError.empty()) {
            m_syntaxError = why;
        }
        return false;
    }

    template <typename Event>
    bool Scalar(Event event)
    {
        if (!m_capturing) {
            // After a failure a scalar outside a gathered value is accepted and ignored, so the
            // parser can go on checking the text.
            if (m_failed) {
                return true;
            }
            Start(Kind::Scalar);
            // Start may fail instead of gathering, e.g. a number where a definition object
            // belongs; the scalar is then dropped.
            if (!m_capturing) {
                return true;
            }
        }
        return Forward(event);
    }

    template <typename Event>
    bool Forward(Event event)
    {
        if (!event()) {
            return Refuse(m_value.Error());
        }
        // A value is whole once its outermost container closes, or at once for a scalar; capturing
        // is cleared before Deliver so the next event starts afresh.
        if (m_value.Complete()) {
            m_capturing = false;
            Deliver();
        }
        return true;
    }

    void Gather(Gathered what)
    {
        m_gathered = what;
        m_capturing = true;
        // Begin reuses the storage of the previous gathered value.
        m_value.Begin();
    }

    bool KeysUnique()
    {
        // The closing object's keys are the last ones on m_openKeys, because objects nest; they
        // are checked, then erased.
        const std::size_t start = m_keyFrames.back();
        m_keyFrames.pop_back();
        const auto first = m_openKeys.begin() + static_cast<std::ptrdiff_t>(start);
        bool unique = true;
        // Up to 8 keys use a pairwise scan; more are sorted in place, which does no harm as they
        // are erased right after.
        if (m_openKeys.end() - first <= 8) {
            for (auto i = first; i != m_openKeys.end() && unique; ++i) {
                unique = std::find(i + 1, m_openKeys.end(), *i) == m_openKeys.end();
            }
        } else {
            std::sort(first, m_openKeys.end());
            unique = std::adjacent_find(first, m_openKeys.end()) == m_openKeys.end();
        }
        m_openKeys.erase(first, m_openKeys.end());
        return unique;
    }

    Index NewList(Index parent, std::size_t index)
    {
        m_model.entities.emplace_back();
        // m_parents grows in step with m_model.entities, so a list's index finds its parent.
        m_parents.push_back({parent, index});
        return static_cast<Index>(m_model.entities.size() - 1);
    }

    void Push(State state, Index list, std::size_t depth, std::size_t item, std::size_t pathSize)
    {
        // pathSize is the length End cuts m_path back to.
        m_frames.push_back({state, list, depth, item, pathSize});
    }

    // A value begins outside any gathered one.
    void Start(Kind kind)
    {
        // The first value begins the model: only an object is accepted, and it gets entity list 0
        // with parent -1.
        if (m_frames.empty()) {
            if (kind != Kind::Object) {
                Fail("the model must be a JSON object");
                return;
            }
            NewList(-1, 0);
            Push(State::Root, 0, 0, 0, 0);
            return;
        }
        Frame& top = m_frames.back();
        switch (top.state) {
        case State::Layers:
            // After Fail the || yields false: with kMaxLayers layers begun, the next one fails
            // "too many layers" and is not gathered.
            GatherItem(top, top.item < ModelLimits::kMaxLayers || Fail("too many layers"), Gathered::Layer);
            return;
        case State::Materials:
            GatherItem(top, top.item < ModelLimits::kMaxMaterials || Fail("too many materials"), Gathered::Material);
            return;
        case State::Definitions:
            // item counts every definition begun, including one that fails.
            StartDefinition(kind, top.item++);
            return;
        case State::Instances:
            GatherItem(top, Count(1, m_elements, ModelLimits::kMaxElements), Gathered::Instance);
            return;
        case State::Faces:
            GatherItem(top, Count(1, m_faces, ModelLimits::kMaxFaces), Gathered::Face);
            return;
        case State::Groups:
            // Groups count as elements together with instances; faces count separately against
            // kMaxFaces.
            if (Count(1, m_elements, ModelLimits::kMaxElements)) {
                StartGroup(kind, top.list, top.depth, top.item++);
            }
            return;
        default:
            // Root, Definition, Entities and Group: the value follows a key MemberKey has just
            // mapped to m_member.
            StartMember(kind, top);
            return;
        }
    }

    // An array's next item, gathered whole when its count is within limits.
    void GatherItem(Frame& top, bool allowed, Gathered what)
    {
        if (allowed) {
            // Deliver pops this step only after a successful read; on a failed read it stays, as
            // Fail has already written the place.
            m_path.push_back({nullptr, top.item++});
            Gather(what);
        }
    }

    void StartDefinition(Kind kind, std::size_t i)
    {
        if (i >= ModelLimits::kMaxDefinitions) {
            Fail("too many definitions");
            return;
        }
        const std::size_t pathSize = m_path.size();
        // The position goes on m_path before the kind check, so a non-object is reported as
        // "definitions[2]: a definition must be an object".
        m_path.push_back({nullptr, i});
        if (kind != Kind::Object) {
            Fail("a definition must be an object");
            return;
        }
        Definition definition;
        // Parent -1 with the definition's number is how PlaceOf tells a definition's list from the
        // model's list 0.
        definition.entities = NewList(-1, i);
        m_model.definitions.push_back(std::move(definition));
        Push(State::Definition, m_model.definitions.back().entities, 0, i, pathSize);
    }

    void StartGroup(Kind kind, Index list, std::size_t depth, std::size_t i)
    {
        const std::size_t pathSize = m_path.size();
        m_path.push_back({nullptr, i});
        if (kind != Kind::Object) {
            Fail("a group must be an object");
            return;
        }
        if (m_model.entities.size() >= ModelLimits::kMaxEntityLists) {
            Fail("too many entity lists");
            return;
        }
        Group group;
        group.entities = NewList(list, i);
        m_model.entities[static_cast<std::size_t>(list)].groups.push_back(std::move(group));
        // The frame keeps the holding list and the group's position there, from which StartMember
        // and ReadGroupMember find the group again.
        Push(State::Group, list, depth, i, pathSize);
    }

    // An array member of the model or of an entities object.
    bool StartList(Kind kind, const char* key, State state, Index list, std::size_t depth)
    {
        // Nothing is pushed when the value is not an array.
        if (kind != Kind::Array) {
            return Fail(std::string("\"") + key + "\" must be an array");
        }
        const std::size_t pathSize = m_path.size();
        m_path.push_back({key, SIZE_MAX});
        Push(state, list, depth, 0, pathSize);
        return true;
    }

    void StartEntities(Kind kind, Index list, std::size_t depth)
    {
        const std::size_t pathSize = m_path.size();
        // The step goes on m_path before the checks, so both failures name "entities". A group in
        // the model's entities gives its own entities depth 1.
        m_path.push_back({"entities", SIZE_MAX});
        if (depth > ModelLimits::kMaxNesting) {
            Fail("groups nested too deeply");
            return;
        }
        if (kind != Kind::Object) {
            Fail("must be an object");
            return;
        }
        Push(State::Entities, list, depth, 0, pathSize);
    }

    void StartMember(Kind kind, const Frame& top)
    {
        const Frame frame = top;  // pushing may move the stack
        // m_member was set by the key event that came just before this value.
        switch (m_member) {
        case Member::Format:
            Gather(Gathered::Format);
            return;
        case Member::Version:
            Gather(Gathered::Version);
            return;
        case Member::Layers:
            m_layersGiven = true;
            StartList(kind, "layers", State::Layers, 0, 0);
            return;
        case Member::Materials:
            StartList(kind, "materials", State::Materials, 0, 0);
            return;
        case Member::Definitions:
            StartList(kind, "definitions", State::Definitions, 0, 0);
            return;
        case Member::Entities:
            if (frame.state == State::Group) {
                // A Group frame's list is the holding list, so the group's own entity list is
                // reached through item.
                const auto& groups = m_model.entities[static_cast<std::size_t>(frame.list)].groups;
                StartEntities(kind, groups[frame.item].entities, frame.depth + 1);
            } else {
                StartEntities(kind, frame.list, 0);
            }
            return;
        case Member::Instances:
            StartList(kind, "instances", State::Instances, frame.list, frame.depth);
            return;
        case Member::Groups:
            StartList(kind, "groups", State::Groups, frame.list, frame.depth);
            return;
        case Member::Faces:
            StartList(kind, "faces", State::Faces, frame.list, frame.depth);
            return;
        case Member::Name:
            // A definition's name is stored directly; a group's name goes through ReadGroupMember
            // like its other fields.
            Gather(frame.state == State::Definition ? Gathered::DefinitionName : Gathered::GroupMember);
            return;
        default:
            // Transform, Hidden, Layer and Material occur only under a group, per MemberKey's
            // table.
            Gather(Gathered::GroupMember);
            return;
        }
    }

    void MemberKey(std::string_view key)
    {
        struct Known {
            State state;
            std::string_view key;
            Member member;
        };
        static const Known kKnown[] = {
            {State::Root, "format", Member::Format},
            {State::Root, "version", Member::Version},
            {State::Root, "layers", Member::Layers},
            {State::Root, "materials", Member::Materials},
            {State::Root, "definitions", Member::Definitions},
            {State::Root, "entities", Member::Entities},
            {State::Definition, "name", Member::Name},
            {State::Definition, "entities", Member::Entities},
            {State::Entities, "instances", Member::Instances},
            {State::Entities, "groups", Member::Groups},
            {State::Entities, "faces", Member::Faces},
            {State::Group, "name", Member::Name},
            {State::Group, "transform", Member::Transform},
            {State::Group, "hidden", Member::Hidden},
            {State::Group, "layer", Member::Layer},
            {State::Group, "material", Member::Material},
            {State::Group, "entities", Member::Entities},
        };
        // Valid keys depend on the innermost frame's state, so e.g. "faces" directly in a
        // definition fails; it belongs inside "entities".
        const State state = m_frames.back().state;
        for (const Known& known : kKnown) {
            if (known.state == state && known.key == key) {
                m_member = known.member;
                return;
            }
        }
        Fail("unknown field \"" + std::string(key) + "\"");
    }

    // A gathered value is whole.
    void Deliver()
    {
        const Json value = m_value.Root();
        // The frame the gathered value sits in: an array frame for items, the structural object
        // for members.
        const Frame& top = m_frames.back();
        const auto list = static_cast<std::size_t>(top.list);
        switch (m_gathered) {
        case Gathered::Format:
            if (!value.IsString() || value.AsString() != std::string_view("trivane-model")) {
                Fail("\"format\" must be \"trivane-model\"");
            }
            return;
        case Gathered::Version:
            if (!value.IsInteger() || value.AsInteger() != 1) {
                Fail("\"version\" must be 1");
            }
            return;
        case Gathered::Layer:
            // GatherItem has already advanced item, so item - 1 is this value's position: the
            // first layer is read with item 1 as position 0.
            if (ReadLayer(value, top.item - 1)) {
                m_path.pop_back();
            }
            return;
        case Gathered::Material: {
            Material material;
            if (ReadMaterial(value, material)) {
                // Only materials that read without fault get their name mapped.
                AddName(m_materialNames, material.name, static_cast<Index>(top.item - 1));
                m_model.materials.push_back(std::move(material));
                m_path.pop_back();
            }
            return;
        }
        case Gathered::DefinitionName:
            // top is the Definition frame, and item is the definition's number.
            ReadStringValue(value, "name", m_model.definitions[top.item].name);
            return;
        case Gathered::GroupMember:
            ReadGroupMember(value, top);
            return;
        case Gathered::Instance:
            ReadElement(m_model.entities[list].instances, Element::Instance, top.list, value,
                        &JsonModelReader::ReadInstance);
            return;
        case Gathered::Face:
            ReadElement(m_model.entities[list].faces, Element::Face, top.list, value, &JsonModelReader::ReadFace);
            return;
        }
    }

    // An instance or face, read in its place in the model.
    template <typename T>
    void ReadElement(std::vector<T>& items, Element element, Index list, const Json& value,
                     bool (JsonModelReader::*read)(const Json&, T&))
    {
        // The element is appended before reading, so items.size() taken first is its position; a
        // failed read leaves the partly filled element in place.
        m_target = {element, list, items.size()};
        if ((this->*read)(value, items.emplace_back())) {
            m_path.pop_back();
        }
    }

    void ReadGroupMember(const Json& value, const Frame& top)
    {
        // A group's fields arrive one gathered value at a time, each written into the group
        // StartGroup already added.
        Group& group = m_model.entities[static_cast<std::size_t>(top.list)].groups[top.item];
        m_target = {Element::Group, top.list, top.item};
        switch (m_member) {
        case Member::Name:
            ReadStringValue(value, "name", group.name);
            return;
        case Member::Transform:
            ReadNumbers(value, "\"transform\"", group.transform);
            return;
        case Member::Hidden:
            ReadBoolValue(value, "hidden", group.hidden);
            return;
        case Member::Layer:
            ReadReference(value, RefKind::Layer, Field::Layer, group.layer);
            return;
        default:
            // Member::Material.
            ReadReference(value, RefKind::Material, Field::Material, group.material);
            return;
        }
    }

    // A structural object or array closes.
    void End()
    {
        // Copied before popping, since pop_back destroys the frame.
        const Frame frame = m_frames.back();
        m_frames.pop_back();
        switch (frame.state) {
        case State::Root:
            FinishModel();
            return;
        case State::Layers:
            // item counts the layers begun, so an empty "layers" array fails; a model with no
            // "layers" key gets a default in FinishModel.
            if (frame.item == 0) {
                Fail("needs at least the default layer");
                return;
            }
            ListDone(RefKind::Layer);
            break;
        case State::Materials:
            ListDone(RefKind::Material);
            break;
        case State::Definitions:
            ListDone(RefKind::Definition);
            break;
        case State::Definition:
            // A definition's name is registered only when it closes, so a reference by name before
            // then waits until the definitions list ends.
            AddName(m_definitionNames, m_model.definitions[frame.item].name, static_cast<Index>(frame.item));
            break;
        default:
            break;
        }
        // Drops every step the frame added, including a definition's or group's position step.
        m_path.resize(frame.pathSize);
    }

    void ListDone(RefKind kind)
    {
        // The list's count is now final, so waiting references to it are settled and later ones
        // resolve at once.
        m_listDone[static_cast<std::size_t>(kind)] = true;
        ResolvePending();
    }

    void FinishModel()
    {
        if (!m_layersGiven) {
            // A model without "layers" gets one visible layer named Layer0 at position 0.
            m_model.layers.push_back({u"Layer0", true});
            AddName(m_layerNames, u"Layer0", 0);
        }
        // Lists the file never gave count as done too, so references to them resolve against empty
        // lists and fail as unknown.
        m_listDone = {true, true, true};
        if (ResolvePending()) {
            // Reordering changes list indexes, so it runs only after every pending reference is
            // written through its old index.
            OrderLists();
        }
    }

    // References that waited for their list, now read to its end.
    bool ResolvePending()
    {
        // Entries whose list is still open are moved down in place; the rest are resolved and
        // written, and the first failure ends the walk.
        std::size_t kept = 0;
        for (Pending& pending : m_pending) {
            if (!m_listDone[static_cast<std::size_t>(pending.kind)]) {
                if (&m_pending[kept] != &pending) {
                    m_pending[kept] = std::move(pending);
                }
                ++kept;
                continue;
            }
            // m_path is swapped for the reference's own place so Resolve's message names where the
            // reference stood, then restored.
            const std::vector<Step> path = std::move(m_path);
            m_path = PlaceOf(pending);
            Index value = -1;
            const bool ok = Resolve(pending.kind, pending.byName, pending.number, pending.name, value);
            m_path = path;
            if (!ok) {
                return false;
            }
            Assign(pending, value);
        }
        m_pending.resize(kept);
        return true;
    }

    std::vector<Step> PlaceOf(const Pending& pending) const
    {
        std::vector<Step> path;
        // Steps are gathered from the reference's list upward and reversed: a face at position 3
        // in the list of group 1 of the model's entities gives
        // "entities.groups[1].entities.faces[3]".
        for (Index list = pending.list;;) {
            const ListParent& parent = m_parents[static_cast<std::size_t>(list)];
            path.push_back({"entities", SIZE_MAX});
            if (parent.parent < 0) {
                if (list != 0) {
                    path.push_back({nullptr, parent.index});
                    path.push_back({"definitions", SIZE_MAX});
                }
                break;
            }
            path.push_back({nullptr, parent.index});
            path.push_back({"groups", SIZE_MAX});
            list = parent.parent;
        }
        std::reverse(path.begin(), path.end());
        static const char* const kLists[] = {"instances", "groups", "faces"};
        path.push_back({kLists[static_cast<std::size_t>(pending.element)], SIZE_MAX});
        path.push_back({nullptr, pending.index});
        if (pending.field == Field::Front || pending.field == Field::Back) {
            path.push_back({pending.field == Field::Front ? "front" : "back", SIZE_MAX});
        }
        return path;
    }

    void Assign(const Pending& pending, Index value)
    {
        Entities& list = m_model.entities[static_cast<std::size_t>(pending.list)];
        // Definition is the remaining instance field; a group has only layer and material; Back is
        // the remaining face field.
        switch (pending.element) {
        case Element::Instance: {
            Instance& instance = list.instances[pending.index];
            (pending.field == Field::Layer        ? instance.layer
             : pending.field == Field::Material ? instance.material
                                                : instance.definition) = value;
            return;
        }
        case Element::Group: {
            Group& group = list.groups[pending.index];
            (pending.field == Field::Layer ? group.layer : group.material) = value;
            return;
        }
        case Element::Face: {
            Face& face = list.faces[pending.index];
            (pending.field == Field::Layer   ? face.layer
             : pending.field == Field::Front ? face.front.material
                                             : face.back.material) = value;
            return;
        }
        }
    }

    // Entity lists are numbered as in the file read from the top: the
    // model's, then each definition's, then the groups' depth first.
    void OrderLists()
    {
        // If the model's entities held a group before "definitions" gave one definition, lists 0,
        // 1, 2 are model, group, definition; order is 0, 2, 1, so the definition's list becomes 1
        // and the group's 2. The definitions' groups come before the model's.
        std::vector<Index> order;
        order.reserve(m_model.entities.size());
        order.push_back(0);
        for (const Definition& definition : m_model.definitions) {
            order.push_back(definition.entities);
        }
        std::vector<std::pair<Index, std::size_t>> stack;
        auto walk = [&](Index start) {
            stack.push_back({start, 0});
            while (!stack.empty()) {
                auto& [list, next] = stack.back();
                const auto& groups = m_model.entities[static_cast<std::size_t>(list)].groups;
                if (next == groups.size()) {
                    stack.pop_back();
                    continue;
                }
                // next is advanced before pushing, since pushing may move the stack and leave the
                // binding dangling.
                const Index inner = groups[next++].entities;
                order.push_back(inner);
                stack.push_back({inner, 0});
            }
        };
        for (const Definition& definition : m_model.definitions) {
            walk(definition.entities);
        }
        walk(0);
        // Maps an old list index to its new one; each list is the model's, a definition's or a
        // group's, so the walks reach each once.
        std::vector<Index> numberOf(m_model.entities.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            numberOf[static_cast<std::size_t>(order[i])] = static_cast<Index>(i);
        }
        std::vector<Entities> lists(m_model.entities.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            lists[i] = std::move(m_model.entities[static_cast<std::size_t>(order[i])]);
        }
        m_model.entities = std::move(lists);
        for (Entities& list : m_model.entities) {
            for (Group& group : list.groups) {
                group.entities = numberOf[static_cast<std::size_t>(group.entities)];
            }
        }
        for (Definition& definition : m_model.definitions) {
            definition.entities = numberOf[static_cast<std::size_t>(definition.entities)];
        }
    }

    // The folder image paths are resolved inside.
    std::string m_baseFolder;
    bool m_allowFiles;
    Model& m_model;
    std::string& m_error;
    // The current place; Enter, GatherItem and the frames push to it.
    std::vector<Step> m_path;
    std::unordered_map<std::u16string, Index> m_layerNames;
    std::unordered_map<std::u16string, Index> m_materialNames;
    std::unordered_map<std::u16string, Index> m_definitionNames;
    // Running total checked against kMaxTotalImageBytes.
    std::uint64_t m_imageBytes = 0;
    // Instances and groups of the whole model together.
    std::size_t m_elements = 0;
    std::size_t m_faces = 0;

    JsonDocument m_value;  // the value gathered now
    bool m_capturing = false;
    // How Deliver reads the finished gathered value.
    Gathered m_gathered = Gathered::Format;
    // Set by each key of a structural object.
    Member m_member = Member::Format;
    std::vector<Frame> m_frames;
    std::vector<std::string> m_openKeys;     // keys of the open objects outside gathered values
    std::vector<std::size_t> m_keyFrames;    // where each open object's keys start
    // Parallel to m_model.entities.
    std::vector<ListParent> m_parents;
    std::vector<Pending> m_pending;
    Target m_target;
    // Indexed by RefKind; true once that list has closed.
    std::array<bool, 3> m_listDone{};
    // Whether the text had a "layers" key.
    bool m_layersGiven = false;
    // Set by the first Fail; from then on events outside gathered values are only checked for
    // syntax.
    bool m_failed = false;
    // The first refusal reason, which Finish reports ahead of any Fail.
    std::string m_syntaxError;
};

} // namespace

namespace {

// The last argument asks the parser to take the whole input, so text after the model is a syntax
// error.
template <typename Input>
bool ReadText(Input first, Input last, std::string_view baseFolder, bool allowFiles, Model& model, std::string& error)
{
    try {
        JsonModelReader reader(baseFolder, allowFiles, model, error);
        const bool parsed =
            nlohmann::json::sax_parse(first, last, &reader, nlohmann::json::input_format_t::json, true);
        return reader.Finish(parsed);
    } catch (const std::bad_alloc&) {
        // The model may be partly filled; this message replaces whatever Fail wrote.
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
    // A null pointer is accepted only with size 0, which gives an empty text the parser refuses.
    if (data == nullptr && size > 0) {
        error = "no data";
        return false;
    }
    const auto* begin = reinterpret_cast<const char*>(data);
    return ReadText(begin, begin + size, baseFolder, allowFiles, model, error);
}

bool ReadModelJsonFile(std::FILE* file, std::uint64_t maxBytes, std::string_view baseFolder, bool allowFiles,
                       Model& model, std::string& error, bool& readFailed)
{
    // Bytes are read from the file's current position.
    FileBytes bytes(file, maxBytes);
    const bool read = ReadText(FileByteIterator(&bytes), FileByteIterator(), baseFolder, allowFiles, model, error);
    readFailed = bytes.Failed();
    // A read error or more than maxBytes replaces any other reason, since the parser then saw a
    // cut text.
    if (readFailed) {
        error = "not valid JSON: the file cannot be read";
        return false;
    }
    return read;
}

} // namespace sk
