// The model file loader: good files load (and survive a write and a read),
// every kind of bad file is refused with a reason.
#include "TestModels.h"

#include "sketchup/read/json/Base64.h"
#include "sketchup/model/FaceGeometry.h"
#include "sketchup/read/ModelFile.h"
#include "sketchup/tools/ModelGenerator.h"
#include "sketchup/tools/ModelJsonWriter.h"
#include "sketchup/tools/SimplePng.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace sktest;

namespace {

// Loads a string as model bytes. folder is where linked images are looked up, and allowFiles lets
// the loader read them. By default, an in-memory model may therefore still name image files.
sk::LoadResult LoadText(const std::string& text, const std::string& folder = {}, bool allowFiles = true)
{
    return sk::LoadModelBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), folder, allowFiles);
}

// Wraps a face list into a model that holds only top-level faces. Inside this namespace it hides
// sktest::Faces, so the handle-taking version must be named in full.
std::string Faces(const std::string& faces) { return R"({"entities": {"faces": [)" + faces + "]}}"; }

const std::string kSquare = R"({"outer": [[0,0,0],[1,0,0],[1,1,0],[0,1,0]]})";

// Groups nested `levels` deep, one in each.
std::string NestedGroups(int levels)
{
    // For levels = 1 this gives {"entities": {"groups": [{"entities": {}}]}}. Each level opens a
    // group whose entities hold the next level, and the closing brackets are gathered in end and
    // appended in one go.
    std::string text = "{\"entities\": ";
    std::string end;
    for (int i = 0; i < levels; ++i) {
        text += "{\"groups\": [{\"entities\": ";
        end += "}]}";
    }
    return text + "{}" + end + "}";
}

TEST(Loader, BadFilesAreRefusedWithAReason)
{
    // 1100 levels of groups go past the loader's nesting limit. The 200000 open brackets reach the
    // JSON parser's own depth instead, and give a JSON error.
    const std::string deep = NestedGroups(1100);
    std::string deepArrays(200000, '[');
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // Each reason is a fragment of the expected message, matched as a substring. The cases cover
    // the JSON text, each field's type and range, references between lists, the geometry of loops
    // and holes, and image links, which are given an empty folder string here.
    const Case cases[] = {
        {"empty", "", "not a model file"},
        {"not JSON", "{\"entities\": ", "not valid JSON"},
        {"deeply nested arrays", "{\"x\":" + deepArrays, "not valid JSON"},
        {"array at the top", "[]", "not a model file"},
        {"repeated key", R"({"version": 1, "version": 1})", "repeats a key"},
        {"text after the model", R"({} {})", "not valid JSON"},
        {"unknown top-level field", R"({"entitys": {}})", "unknown field \"entitys\""},
        {"wrong version", R"({"version": 2})", "\"version\" must be 1"},
        {"layers not an array", R"({"layers": 5})", "\"layers\" must be an array"},
        {"no layers at all", R"({"layers": []})", "default layer"},
        {"visible not a boolean", R"({"layers": [{"name": "Layer0", "visible": 1}]})", "true or false"},
        {"name not a string", R"({"materials": [{"name": 7}]})", "must be a string"},
        {"unknown material type", R"({"materials": [{"type": "wood"}]})", "\"type\" must be"},
        {"colour out of range", R"({"materials": [{"color": [0, 300, 0]}]})", "0 to 255"},
        {"colour with two values", R"({"materials": [{"color": [0, 3]}]})", "[red, green, blue]"},
        {"opacity above 1", R"({"materials": [{"opacity": 1.5}]})", "from 0 to 1"},
        {"textured without texture", R"({"materials": [{"type": "textured"}]})", "needs a \"texture\""},
        {"texture without size",
         R"({"materials": [{"type": "textured", "texture": {"imageBase64": "AAAA"}}]})", "\"width\" and \"height\""},
        {"texture of zero width",
         R"({"materials": [{"type": "textured", "texture": {"imageBase64": "AAAA", "width": 0, "height": 1}}]})",
         "above 0"},
        {"texture with two images",
         R"({"materials": [{"type": "textured", "texture": {"image": "a.png", "imageBase64": "AAAA", "width": 1, "height": 1}}]})",
         "exactly one"},
        {"bad base64",
         R"({"materials": [{"type": "textured", "texture": {"imageBase64": "A*AA", "width": 1, "height": 1}}]})",
         "not base64"},
        {"image file missing",
         R"({"materials": [{"type": "textured", "texture": {"image": "missing.png", "width": 1, "height": 1}}]})",
         "cannot be read"},
        {"image path leaves the folder",
         R"({"materials": [{"type": "textured", "texture": {"image": "../x.png", "width": 1, "height": 1}}]})",
         "relative to the model file"},
        {"absolute image path",
         R"({"materials": [{"type": "textured", "texture": {"image": "/etc/passwd", "width": 1, "height": 1}}]})",
         "relative to the model file"},
        {"unknown material", Faces(R"({"outer": [[0,0,0],[1,0,0],[0,1,0]], "front": "Gold"})"),
         "unknown material \"Gold\""},
        {"material index out of range", Faces(R"({"outer": [[0,0,0],[1,0,0],[0,1,0]], "back": 0})"),
         "unknown material 0"},
        {"ambiguous material name",
         R"({"materials": [{"name": "A"}, {"name": "A"}], "entities": {"faces": [{"outer": [[0,0,0],[1,0,0],[0,1,0]], "front": "A"}]}})",
         "ambiguous"},
        {"unknown layer", Faces(R"({"outer": [[0,0,0],[1,0,0],[0,1,0]], "layer": "Walls"})"), "unknown layer"},
        {"unknown definition", R"({"entities": {"instances": [{"definition": "Chair"}]}})",
         "unknown definition \"Chair\""},
        {"group painted with an unknown material", R"({"entities": {"groups": [{"material": "Red", "entities": {}}]}})",
         "unknown"},
        {"instance painted with a material out of range",
         R"({"materials": [{}], "definitions": [{}], "entities": {"instances": [{"definition": 0, "material": 1}]}})",
         "material"},
        {"instance without definition", R"({"definitions": [{}], "entities": {"instances": [{}]}})",
         "needs a \"definition\""},
        {"definition containing itself",
         R"({"definitions": [{"name": "A", "entities": {"instances": [{"definition": "A"}]}}]})", "contains itself"},
        {"definitions containing each other",
         R"({"definitions": [{"name": "A", "entities": {"instances": [{"definition": "B"}]}},
                             {"name": "B", "entities": {"groups": [{"entities": {"instances": [{"definition": "A"}]}}]}}],
            "entities": {"instances": [{"definition": "A"}]}})",
         "contains itself"},
        {"transform of 15 numbers", R"({"definitions": [{}], "entities": {"instances": [{"definition": 0, "transform": [1,0,0,0,0,1,0,0,0,0,1,0,0,0,0]}]}})",
         "array of 16 numbers"},
        {"infinite transform", R"({"definitions": [{}], "entities": {"instances": [{"definition": 0, "transform": [1e999,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]}]}})",
         "number overflow"},
        {"face without outer loop", Faces("{}"), "needs an \"outer\" loop"},
        {"two points", Faces(R"({"outer": [[0,0,0],[1,0,0]]})"), "at least 3 points"},
        {"point of two numbers", Faces(R"({"outer": [[0,0,0],[1,0],[0,1,0]]})"), "[x, y, z]"},
        {"coordinate as text", Faces(R"({"outer": [[0,0,0],[1,"0",0],[0,1,0]]})"), "must be a number"},
        {"infinite coordinate", Faces(R"({"outer": [[0,0,0],[1e400,0,0],[0,1,0]]})"), "number overflow"},
        {"huge coordinate", Faces(R"({"outer": [[0,0,0],[1e200,0,0],[0,1,0]]})"), "not a finite coordinate"},
        {"not planar", Faces(R"({"outer": [[0,0,0],[1,0,0],[1,1,1],[0,1,0]]})"), "not planar"},
        {"zero area", Faces(R"({"outer": [[0,0,0],[1,0,0],[2,0,0]]})"), "zero area"},
        {"same point twice", Faces(R"({"outer": [[0,0,0],[1,0,0],[1,1,0],[0,0,0],[0,1,0]]})"),
         "the same point twice"},
        {"hole out of the plane", Faces(R"({"outer": [[0,0,0],[4,0,0],[4,4,0],[0,4,0]], "holes": [[[1,1,1],[1,3,1],[3,3,1]]]})"),
         "not in the face's plane"},
        {"hole of zero area", Faces(R"({"outer": [[0,0,0],[4,0,0],[4,4,0],[0,4,0]], "holes": [[[1,1,0],[2,1,0],[3,1,0]]]})"),
         "zero area"},
        {"plane of 3 numbers", Faces(R"({"outer": [[0,0,0],[1,0,0],[0,1,0]], "plane": [0,0,1]})"),
         "\"plane\" must be an array of 4 numbers"},
        {"plane without a normal", Faces(R"({"outer": [[0,0,0],[1,0,0],[0,1,0]], "plane": [0,0,0,1]})"),
         "normal that is not zero"},
        {"unknown face field", Faces(R"({"outer": [[0,0,0],[1,0,0],[0,1,0]], "hiden": true})"),
         "unknown field \"hiden\""},
        {"groups nested too deeply", deep, "nested too deeply"},
    };
    // Every bad file must give no model at all and a message containing the reason; SCOPED_TRACE
    // names the case in any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const sk::LoadResult result = LoadText(c.text);
        EXPECT_EQ(result.model, nullptr);
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
    }
}

TEST(Loader, ReasonsSayWhere)
{
    // The error names its place as a path of field names and indices: the second group, its second
    // face, and the second point of that face's outer loop, where "x" stands in for a coordinate.
    const auto result = LoadText(R"({"entities": {"groups": [{}, {"entities": {"faces": [{"outer": [[0,0,0],[1,0,0],[0,1,0]]}, {"outer": [[0,0,0],[1,0,"x"],[0,1,0]]}]}}]}})");
    ASSERT_EQ(result.model, nullptr);
    EXPECT_EQ(result.error, "entities.groups[1].entities.faces[1].outer[1]: a coordinate must be a number");

    // A place a thousand levels deep shows its first and last levels only.
    EXPECT_EQ(LoadText(NestedGroups(1100)).error,
              "entities.groups[0].entities.groups[0].….groups[0].entities.groups[0].entities: groups nested too deeply");
}

TEST(Loader, ReadsImagesBesideTheModelAndFindsTheirSize)
{
    ScratchFolder folder;
    const auto png = sk::MakeCheckerPng(16, 4, 0xFFFFFF, 0);
    folder.Write("textures/brick.png", png);
    const std::string path = folder.Write("model.json",
        R"({"materials": [{"name": "Brick", "type": "textured", "texture": {"image": "textures/brick.png", "width": 12, "height": 6}}],)"
        R"( "entities": {"faces": [{"outer": [[0,0,0],[1,0,0],[0,1,0]], "front": "Brick"}]}})");
    // The image is read from its path relative to the model file, and fileName keeps that relative
    // path as written. The pixel sizes come from the image itself, 16 for both, and are unrelated
    // to the model's width 12 and height 6.
    const sk::LoadResult result = sk::LoadModelFile(path);
    ASSERT_NE(result.model, nullptr) << result.error;
    const sk::Texture& texture = *result.model->materials[0].texture;
    EXPECT_EQ(texture.image, png);
    EXPECT_EQ(texture.fileName, u"textures/brick.png");
    EXPECT_EQ(texture.pixelWidth, 16);
    EXPECT_EQ(texture.pixelHeight, 16);

    // The fuzzing mode never touches the file system.
    const auto bytes = ReadFile(path);
    // The same bytes with the same folder, but with allowFiles false, give no model, because the
    // texture names a file.
    EXPECT_EQ(sk::LoadModelBytes(bytes.data(), bytes.size(), folder.Path().string(), false).model, nullptr);
}

TEST(Loader, ImageLinksMustStayInTheModelsFolder)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        const char* image;
        bool loads;
    };
    // Layout: outside/secret.png; model/ holds the model, real.png, inner/ and links.
    const Case cases[] = {
        {"plain file", "real.png", true},
        {"link to a file beside the model", "near.png", true},
        {"link in a subfolder back up into the folder", "inner/up.png", true},
        {"link to a file outside", "far.png", false},
        {"relative link climbing out", "inner/climb.png", false},
        {"folder link leading outside", "away/secret.png", false},
        {"link to the model's folder itself", "self", false},
        {"dangling link", "dangling.png", false},
    };
    // Each case is loaded once through the model folder and once through a link to it. Images
    // inside the folder must be accepted however the folder itself was reached. Links whose target
    // lies outside, is the folder itself, or does not exist must be refused.
    ScratchFolder folder;
    const auto png = sk::MakeCheckerPng(4, 4, 0xFFFFFF, 0);
    folder.Write("outside/secret.png", png);
    folder.Write("model/real.png", png);
    folder.Write("model/inner/keep.txt", std::string("x"));
    const fs::path model = folder.Path() / "model";
    std::error_code linkError;
    // Only the first link is made with an error code. If links cannot be made at all the test is
    // skipped, and the later calls use the throwing overloads.
    fs::create_symlink("real.png", model / "near.png", linkError);
    if (linkError) {
        GTEST_SKIP() << "symbolic links cannot be made here: " << linkError.message();
    }
    fs::create_symlink("../real.png", model / "inner/up.png");
    fs::create_symlink(folder.Path() / "outside/secret.png", model / "far.png");
    fs::create_symlink("../../outside/secret.png", model / "inner/climb.png");
    fs::create_directory_symlink(folder.Path() / "outside", model / "away");
    fs::create_directory_symlink(".", model / "self");
    fs::create_symlink("nothing.png", model / "dangling.png");
    // The model reached through a linked folder still reads its own images.
    fs::create_directory_symlink(model, folder.Path() / "linked");

    for (const Case& c : cases) {
        for (const char* through : {"model", "linked"}) {
            SCOPED_TRACE(std::string(c.name) + " via " + through);
            // Writing through linked puts m.json inside model as well, so both passes load the
            // same file reached by two paths.
            const std::string path = folder.Write(std::string(through) + "/m.json",
                std::string(R"({"materials": [{"type": "textured", "texture": {"image": ")") + c.image +
                    R"(", "width": 1, "height": 1}}]})");
            const sk::LoadResult result = sk::LoadModelFile(path);
            EXPECT_EQ(result.model != nullptr, c.loads) << result.error;
            if (result.model) {
                // Every case that loads ends at real.png, so the loaded bytes are its checker
                // image.
                EXPECT_EQ(result.model->materials[0].texture->image, png);
            }
        }
    }
}

TEST(Loader, DefaultsOfAMinimalModel)
{
    // A UTF-8 byte-order mark and spaces before the object are accepted. The minimal model gets
    // one visible layer named Layer0, and its face is unpainted on both sides, not hidden, and on
    // layer 0.
    const auto result = LoadText("\xEF\xBB\xBF  " + Faces(kSquare));
    ASSERT_NE(result.model, nullptr) << result.error;
    const sk::Model& model = *result.model;
    ASSERT_EQ(model.layers.size(), 1u);
    EXPECT_EQ(model.layers[0].name, u"Layer0");
    EXPECT_TRUE(model.layers[0].visible);
    const sk::Face& face = model.entities[0].faces[0];
    EXPECT_EQ(face.front.material, sk::kNone);
    EXPECT_EQ(face.back.material, sk::kNone);
    EXPECT_FALSE(face.hidden);
    EXPECT_EQ(face.layer, 0);
}

// A generated model written as JSON reads back to the same model.
TEST(Loader, WriterAndReaderRoundTrip)
{
    // The generated model has 300 faces, 3 instances, groups nested 4 deep and a holeShare of 0.3.
    sk::GeneratorOptions options;
    options.faces = 300;
    options.instances = 3;
    options.nesting = 4;
    options.holeShare = 0.3;
    const sk::Model model = sk::GenerateModel(options);
    const std::string text = sk::WriteModelJson(model);
    const auto result = LoadText(text);
    ASSERT_NE(result.model, nullptr) << result.error;
    // Writing the read-back model must give the same text byte for byte, so the reader loses or
    // changes nothing the writer puts out. Material 4's texture bytes are also compared directly.
    EXPECT_EQ(sk::WriteModelJson(*result.model), text);
    EXPECT_EQ(result.model->entities.size(), model.entities.size());
    EXPECT_EQ(result.model->materials[4].texture->image, model.materials[4].texture->image);

    sk::JsonWriteOptions pretty;
    pretty.pretty = true;
    // Pretty-printed output must read back to the same model, which then writes out as the same
    // compact text.
    const auto again = LoadText(sk::WriteModelJson(model, pretty));
    ASSERT_NE(again.model, nullptr) << again.error;
    EXPECT_EQ(sk::WriteModelJson(*again.model), text);
}

// Every benchmark shape, small, is a model the reader accepts, and names
// round-trip for modelgen's command line.
TEST(Loader, GeneratedShapesOpen)
{
    for (const sk::ModelShape shape : sk::kModelShapes) {
        SCOPED_TRACE(std::string(sk::ShapeName(shape)));
        EXPECT_EQ(sk::ShapeFromName(sk::ShapeName(shape)), shape);
        const sk::Model model = sk::GenerateShape(shape, 3000);
        // GenerateShape is asked for 3000 triangles. Placed triangles must land between 2000 and
        // 4000, except for Nested, and the reader must count the same number after a JSON round
        // trip.
        const std::size_t triangles = sk::PlacedTriangles(model);
        // Nested never places its top assembly fewer than once (about 100k).
        EXPECT_GE(triangles, 2000u);
        if (shape != sk::ModelShape::Nested) {
            EXPECT_LE(triangles, 4000u);
        }
        const auto result = LoadText(sk::WriteModelJson(model));
        ASSERT_NE(result.model, nullptr) << result.error;
        EXPECT_EQ(sk::PlacedTriangles(*result.model), triangles);
    }
    // An unknown shape name gives no shape.
    EXPECT_FALSE(sk::ShapeFromName("quad"));
}

// The text is read in one pass: lists may come after the references to them,
// in any order, and the entity lists are numbered as in a file read from the
// top all the same (the model's, each definition's, then groups depth first).
TEST(Loader, MembersInAnyOrderGiveTheSameModel)
{
    const std::string face = R"([[0,0,0],[1,0,0],[0,1,0]])";
    const std::string layers = R"("layers": [{"name": "Layer0"}, {"name": "Walls"}])";
    const std::string materials = R"("materials": [{"name": "Red"}])";
    const std::string definitions = R"("definitions": [
        {"name": "A", "entities": {"groups": [{"entities": {"instances": [{"definition": "B"}, {"definition": 1}]}}]}},
        {"entities": {"faces": [{"outer": )" + face + R"(, "layer": "Walls", "front": "Red"}],
                      "groups": [{"entities": {"faces": [{"outer": )" + face + R"(, "back": 0}]}}]}, "name": "B"}])";
    const std::string entities = R"("entities": {"instances": [{"definition": "A", "layer": 1, "material": "Red"}],
        "groups": [{"entities": {"groups": [{"layer": "Walls", "entities": {}}]}}]})";
    // Entity lists are numbered 0 for the model, then 1 and 2 for definitions A and B, then groups
    // depth first: 3 is A's group, 4 is B's group, 5 is the top-level group and 6 is the group
    // nested inside it.
    const auto inOrder = LoadText("{" + layers + "," + materials + "," + definitions + "," + entities + "}");
    ASSERT_NE(inOrder.model, nullptr) << inOrder.error;
    const sk::Model& model = *inOrder.model;
    ASSERT_EQ(model.entities.size(), 7u);
    EXPECT_EQ(model.definitions[0].entities, 1);
    EXPECT_EQ(model.definitions[1].entities, 2);
    EXPECT_EQ(model.entities[1].groups[0].entities, 3);
    EXPECT_EQ(model.entities[2].groups[0].entities, 4);
    EXPECT_EQ(model.entities[0].groups[0].entities, 5);
    EXPECT_EQ(model.entities[5].groups[0].entities, 6);
    // List 3, the contents of A's group, holds the instance of B, which resolves to definition 1.
    // The top-level instance's material, Red, resolves to index 0.
    EXPECT_EQ(model.entities[3].instances[0].definition, 1);
    EXPECT_EQ(model.entities[0].instances[0].material, 0);

    // With the members in reverse order, the references come before the lists they name. The
    // written model and every group's list number must still be the same.
    const auto reversed = LoadText("{" + entities + "," + definitions + "," + materials + "," + layers + "}");
    ASSERT_NE(reversed.model, nullptr) << reversed.error;
    EXPECT_EQ(sk::WriteModelJson(*reversed.model), sk::WriteModelJson(model));
    for (std::size_t i = 0; i < model.entities.size(); ++i) {
        ASSERT_EQ(reversed.model->entities[i].groups.size(), model.entities[i].groups.size());
        for (std::size_t g = 0; g < model.entities[i].groups.size(); ++g) {
            EXPECT_EQ(reversed.model->entities[i].groups[g].entities, model.entities[i].groups[g].entities);
        }
    }
}

// A reference that waited for its list is refused at its own place; a fault
// of the text is the reason even after a fault of the model.
TEST(Loader, LateFaultsSayWhere)
{
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {R"({"entities": {"groups": [{"entities": {"faces": [{"outer": [[0,0,0],[1,0,0],[0,1,0]], "front": "Gold"}]}}]},
            "materials": [{"name": "Red"}]})",
         "entities.groups[0].entities.faces[0].front: unknown material \"Gold\""},
        {R"({"definitions": [{"entities": {"instances": [{"definition": 3}]}}, {}]})",
         "definitions[0].entities.instances[0]: unknown definition 3"},
        {R"({"definitions": [{"name": "A", "entities": {"groups": [{"entities": {"instances": [{"definition": "B"}]}}]}},
            {"name": "B"}, {"name": "B"}]})",
         "definitions[0].entities.groups[0].entities.instances[0]: ambiguous definition name \"B\"; refer to it by number"},
        {R"({"entities": {"groups": [{"layer": 2}]}, "layers": [{}, {}]})", "entities.groups[0]: unknown layer 2"},
        {R"({"entitys": {}, "entities": )", "not valid JSON"},
        {R"({"version": 2, "entities": {"faces": [], "faces": []}})", "not valid JSON: an object repeats a key"},
        {R"({"entities": {"faces": [{"outer": 1}]}, "x": [{"a": 1, "a": 2}]})", "not valid JSON: an object repeats a key"},
    };
    // Only the start of the message is compared, so each case pins its place prefix or leading
    // reason exactly. The first four cases refer to lists read later and must fail at the
    // reference. The last three hold a JSON fault after a model fault, and the JSON fault must be
    // the reason given.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = LoadText(c.text);
        EXPECT_EQ(result.model, nullptr);
        EXPECT_EQ(result.error.substr(0, std::string(c.error).size()), c.error);
    }
}

// The paint of instances and groups is read by name or position and written
// back by reference; unpainted ones write no field.
TEST(Loader, PaintOfInstancesAndGroupsRoundTrips)
{
    const auto result = LoadText(R"({"materials": [{"name": "Red"}, {"name": "Blue"}],
        "definitions": [{"name": "Box"}],
        "entities": {"instances": [{"definition": 0, "material": "Blue"}, {"definition": 0}],
                     "groups": [{"material": 0, "entities": {"groups": [{"material": "Blue"}]}}]}})");
    ASSERT_NE(result.model, nullptr) << result.error;
    // Blue, given by name, is index 1, and material 0 is Red. The nested group is reached through
    // the list number its parent group stores.
    const sk::Entities& top = result.model->entities[0];
    EXPECT_EQ(top.instances[0].material, 1);
    EXPECT_EQ(top.instances[1].material, sk::kNone);
    EXPECT_EQ(top.groups[0].material, 0);
    EXPECT_EQ(result.model->entities[static_cast<std::size_t>(top.groups[0].entities)].groups[0].material, 1);
    const std::string text = sk::WriteModelJson(*result.model);
    std::size_t written = 0;
    // Counts the material fields in the written text. Instance 0, the top group and the nested
    // group are painted, giving 3; the unpainted instance writes no field.
    for (std::size_t at = text.find("\"material\":"); at != std::string::npos; at = text.find("\"material\":", at + 1)) {
        ++written;
    }
    EXPECT_EQ(written, 3u) << text;
    const auto again = LoadText(text);
    ASSERT_NE(again.model, nullptr) << again.error;
    EXPECT_EQ(sk::WriteModelJson(*again.model), text);
    EXPECT_EQ(again.model->entities[0].instances[0].material, 1);
    EXPECT_EQ(again.model->entities[0].instances[1].material, sk::kNone);
}

// A face keeps the plane it was given: it gives the face normal, is written
// back, and holds points a little off it.
TEST(Loader, FacePlaneIsKeptAndWrittenBack)
{
    const auto result = LoadText(Faces(
        R"({"outer": [[0,0,0],[10,0,0.0004],[10,0.05,0],[0,0.05,-0.0004]], "plane": [0,0,-2,0.0]})"));
    ASSERT_NE(result.model, nullptr) << result.error;
    const sk::Face& face = result.model->entities[0].faces[0];
    ASSERT_TRUE(face.plane);
    EXPECT_EQ(face.plane->normal.z, -2.0);
    const sk::Point3 normal = sk::FaceNormal(face);
    EXPECT_EQ(normal.z, -1.0);
    const std::string text = sk::WriteModelJson(*result.model);
    EXPECT_NE(text.find("\"plane\":[0,0,-2,0]"), std::string::npos) << text;
    const auto again = LoadText(text);
    ASSERT_NE(again.model, nullptr) << again.error;
    EXPECT_EQ(sk::WriteModelJson(*again.model), text);
}

// A C-channel section from a user's file, two points 0.000323 inch below the
// rest: the plane through its first point tilts 0.003 rad on so thin a shape
// and puts other points 0.006 inch off, yet every point lies within SketchUp's
// tolerance of the plane z = 0. It opens, and its triangles cover its area.
TEST(Loader, NearPlanarThinFaceOpensAndConverts)
{
    const std::string path = SharedModelPath("near_planar_channel.json");
    // SharedModelPath gives an empty path when the shared fixtures are absent, and the test is
    // then skipped.
    if (path.empty()) {
        GTEST_SKIP() << "shared model fixtures are not available";
    }
    OpenModel model(path);
    ASSERT_EQ(model.result, SU_OK);
    std::size_t count = 0;
    ASSERT_EQ(SUEntitiesGetNumFaces(model.TopLevel(), &count), SU_OK);
    ASSERT_EQ(count, 1u);
    SUFaceHandle face{};
    ASSERT_EQ(SUEntitiesGetFaces(model.TopLevel(), 1, &face, &count), SU_OK);
    Mesh mesh;
    ASSERT_EQ(SUMeshHelperCreate(face, &mesh.handle), SU_OK);
    const auto vertices = mesh.Vertices();
    const auto indices = mesh.Indices();
    // One loop of 14 points triangulates into 14 − 2 = 12 triangles, so 36 indices.
    ASSERT_EQ(vertices.size(), 14u);
    ASSERT_EQ(indices.size(), 3u * 12);
    // The loop's area seen along z.
    double expected = 0;
    // Shoelace sum: half of x_a·y_b − x_b·y_a over each edge gives the loop's signed area
    // projected on the xy plane.
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const SUPoint3D& a = vertices[i];
        const SUPoint3D& b = vertices[(i + 1) % vertices.size()];
        expected += 0.5 * (a.x * b.y - b.x * a.y);
    }
    double area = 0;
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        const SUPoint3D& a = vertices[indices[t]];
        const SUPoint3D& b = vertices[indices[t + 1]];
        const SUPoint3D& c = vertices[indices[t + 2]];
        const double z = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        // Triangles along the edge whose ends dip stand on end: flat seen along z.
        EXPECT_GE(z * expected, 0.0) << "triangle " << t / 3 << " is turned";
        // Absolute areas are summed. With no triangle turned against the loop, they must add up to
        // the loop's area, about 0.3633.
        area += 0.5 * std::fabs(z);
    }
    EXPECT_NEAR(area, std::fabs(expected), 1e-9);
    EXPECT_NEAR(std::fabs(expected), 0.3633, 0.0001);
}

// A model file is read in pieces straight from the disk: every verdict and
// every model must be the one the same bytes give in memory.
TEST(Loader, FilesReadInPiecesMatchTheBytes)
{
    const std::string square = Faces(R"({"outer": [[0.5,0,0],[1.5,0,0],[1.5,1.5,0],[0,1.5,0.25]]})");
    // The cases include an empty file, a byte-order mark with CRLF, 5000 leading spaces, trailing
    // spaces, trailing text, a top-level array and a repeated key. They also include points with
    // too many or too few numbers, a material placement, fractional colours, and a format field
    // with a fractional version.
    const std::string cases[] = {
        "",
        "\xEF\xBB\xBF \r\n" + square,
        std::string(5000, ' ') + square,
        square + "   \n",
        square + " {}",
        "[]",
        R"({"version": 1, "version": 1})",
        Faces(R"({"outer": [[0.5,0.5,0.5],[1.5,0,0,1.5],[0.5,1.5,0.5]]})"),
        Faces(R"({"outer": [[0.5,0.5,0.5],[1.5,0.5],[0.5,1.5,0.5]]})"),
        Faces(R"({"outer": [[0.5,0.5,0.5,0.5],[1.5,0.5,0.5,0.5],[0.5,1.5,0.5,0.5]]})"),
        Faces(R"({"outer": [[0.5,0,0.5],[1,0.5,0.5],[0.5,1.5,0.5]]})"),
        Faces(R"({"outer": [[0.5,0.5,0.5],[1.5,0.5,0.5],[0.5,1.5,0.5]], "front": {"placement": [1.5,0,0,0, 0,1.5,0,0, 0,0,1.5,0, 0,0,0,1]}})"),
        R"({"materials": [{"color": [0.5, 3.5, 4.5]}]})",
        R"({"format": "trivane-model", "version": 1.0})",
    };
    ScratchFolder folder;
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 120));
        const std::string path = folder.Write("model.json", text);
        const sk::LoadResult fromFile = sk::LoadModelFile(path);
        const sk::LoadResult fromBytes = LoadText(text, folder.Path().string());
        // Both routes must agree on success or failure. On failure, the file's message is the
        // bytes' message prefixed with the path and ": ", and fileUnreadable stays false because
        // the file itself could be read.
        ASSERT_EQ(fromFile.model == nullptr, fromBytes.model == nullptr) << fromFile.error << " / " << fromBytes.error;
        if (fromBytes.model) {
            EXPECT_EQ(sk::WriteModelJson(*fromFile.model), sk::WriteModelJson(*fromBytes.model));
        } else {
            EXPECT_EQ(fromFile.error, path + ": " + fromBytes.error);
            EXPECT_FALSE(fromFile.fileUnreadable);
        }
    }

    // Large enough to span many reads and several blocks of the parsed tree.
    sk::GeneratorOptions options;
    options.faces = 20000;
    options.nesting = 3;
    options.holeShare = 0.2;
    const std::string text = sk::WriteModelJson(sk::GenerateModel(options));
    const sk::LoadResult large = sk::LoadModelFile(folder.Write("large.json", text));
    ASSERT_NE(large.model, nullptr) << large.error;
    EXPECT_EQ(sk::WriteModelJson(*large.model), text);
}

TEST(Loader, ExampleModelOpens)
{
    // SKETCHUP_EXAMPLES is a preprocessor string naming the examples folder.
    const std::string path = std::string(SKETCHUP_EXAMPLES) + "/house.json";
    OpenModel model(path);
    ASSERT_EQ(model.result, SU_OK);
    EXPECT_GT(sktest::Faces(model.TopLevel()).size(), 0u);
}

// The complete example of the format's documentation stays valid.
TEST(Loader, DocumentedExampleOpens)
{
    const auto doc = ReadFile(std::string(SKETCHUP_DOCS) + "/model-format.md");
    const std::string text(doc.begin(), doc.end());
    // The first json code fence is taken. Its opening "```json\n" is 8 characters, so the model
    // text runs from start + 8 up to the next fence.
    const std::size_t start = text.find("```json\n");
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = text.find("```", start + 8);
    ASSERT_NE(end, std::string::npos);
    ScratchFolder folder;
    // The documented example links brick.png, so a copy is placed in the folder passed to the
    // loader.
    folder.Write("brick.png", ReadFile(std::string(SKETCHUP_EXAMPLES) + "/brick.png"));
    const auto result = LoadText(text.substr(start + 8, end - start - 8), folder.Path().string());
    ASSERT_NE(result.model, nullptr) << result.error;
    // The example is expected to yield 3 entity lists, and its second top-level instance has −1 in
    // the first transform slot.
    EXPECT_EQ(result.model->entities.size(), 3u);
    EXPECT_EQ(result.model->entities[0].instances[1].transform[0], -1.0);
}

// Inputs the fuzzer found once: each must fail cleanly.
TEST(Loader, KeptFuzzFindingsFailCleanly)
{
    const std::filesystem::path folder = std::string(SKETCHUP_TEST_DATA) + "/fuzz";
    // Without the fuzz folder the test returns and passes without checking anything.
    if (!std::filesystem::exists(folder)) {
        return;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        const auto bytes = ReadFile(entry.path().string());
        // Each kept input is loaded with no folder and with file access off, and must give no
        // model and a non-empty reason.
        const auto result = sk::LoadModelBytes(bytes.data(), bytes.size(), {}, false);
        EXPECT_EQ(result.model, nullptr);
        EXPECT_FALSE(result.error.empty());
    }
}

} // namespace
