// Materials as scene colours and textures; texture bitmaps in the temporary
// folder.
#include "ConversionRun.h"
#include "convert/K2XConvert.h"
#include "convert/ResultCodes.h"
#include "sketchup/read/json/Base64.h"
#include "sketchup/api/FaultInjection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace convert_test {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, because
// the stream iterators then meet end of input at once.
std::string FileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Names of the files in the folder other than the model and the output.
std::vector<std::string> LeftOver(const ConversionRun& run)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(run.Folder())) {
        const std::string name = entry.path().filename().string();
        if (name != "model.json" && name != "out.zvs") {
            names.push_back(name);
        }
    }
    // The order of directory iteration is unspecified, so the names are sorted before tests
    // compare them with sorted expected lists.
    std::sort(names.begin(), names.end());
    return names;
}

// One square a material at the top level, side by side.
void AddFrontFaces(sk::Model& model, const std::vector<sk::Index>& frontMaterials)
{
    double x = 0;
    for (const sk::Index material : frontMaterials) {
        sk::Face face = Square(x, 0);
        face.front.material = material;
        model.entities[0].faces.push_back(face);
        // Each square starts 2 units further along x than the one before, so the faces stay apart
        // from each other.
        x += 2;
    }
}

// Brick and Brick2 have equal RGB and opacity, so they become one colour named after Brick, which
// comes first. Glass has the same RGB but opacity 0.5, so it stays separate. Together with the
// unnamed and Odd materials, that gives four colours.
TEST(MaterialMapping, ColoursAreSharedByValueAndNamedAfterTheFirst)
{
    sk::Model model = EmptyModel();
    const sk::Index a = AddColor(model, u"Brick", 10, 200, 30);
    const sk::Index b = AddColor(model, u"Brick2", 10, 200, 30);
    const sk::Index half = AddColor(model, u"Glass", 10, 200, 30, 0.5);
    // An empty material name gets a generated name. Here it is expected to end in 3, the colour's
    // one-based place among the four.
    const sk::Index unnamed = AddColor(model, u"", 1, 2, 3);
    const sk::Index odd = AddColor(model, u"Odd<1>", 0, 0, 0, 1.0);
    AddFrontFaces(model, {a, b, half, unnamed, odd});
    ConversionRun run;
    ASSERT_EQ(run.Convert(model), k2x::kOk);
    const zvs::File file = run.Read();
    ASSERT_EQ(file.colors.size(), 4u);
    EXPECT_EQ(file.colors[0].name, u"Brick");
    // The first three bytes are the RGB given to AddColor and byte 12 carries opacity on a 0 to
    // 255 scale. The other bytes are fixed values that this test pins.
    const std::array<std::uint8_t, 14> brick = {10, 200, 30, 200, 200, 200, 128, 128, 128, 0, 0, 0, 255, 128};
    EXPECT_EQ(file.colors[0].values, brick);
    EXPECT_EQ(file.colors[1].name, u"Glass");
    // Opacity 0.5 gives 127 and not 128: 0.5 × 255 = 127.5 is cut down, not rounded.
    EXPECT_EQ(file.colors[1].values[12], 127);
    EXPECT_EQ(file.colors[2].name, u"新規色3");
    // Colour names are sanitised like texture names.
    EXPECT_EQ(file.colors[3].name, u"OddLSI1RSI");
    const auto& shapes = file.parts.at(0).shapes;
    // One mesh per face side; the two faces of one colour come first.
    ASSERT_EQ(shapes.size(), 5u);
    // The meshes of the Brick and Brick2 faces both point at colour 0, and the Glass mesh points
    // at colour 1.
    EXPECT_EQ(shapes[0].colorIndex, 0);
    EXPECT_EQ(shapes[1].colorIndex, 0);
    EXPECT_EQ(shapes[2].colorIndex, 1);
    // A single square's mesh holds two faces.
    EXPECT_EQ(shapes[0].faces.size(), 2u);
}

TEST(MaterialMapping, OpacityOutOfRangeIsClamped)
{
    // The values lie below 0 and above 1, one on each side of the range.
    for (const double opacity : {-0.5, 1.5}) {
        sk::Model model = EmptyModel();
        const sk::Index c = AddColor(model, u"C", 1, 1, 1, opacity);
        AddFrontFaces(model, {c});
        ConversionRun run;
        const std::int32_t r = run.Convert(model);
        if (r != k2x::kOk) {
            continue;  // the model file itself may refuse such a value
        }
        // Below 0 clamps to 0 and above 1 clamps to 255. The check runs only when the conversion
        // accepted the value at all.
        EXPECT_EQ(run.Read().colors.at(0).values[12], opacity < 0 ? 0 : 255);
    }
}

TEST(MaterialMapping, TextureBitmapIsNamedAfterMaterialAndParts)
{
    sk::Model model = EmptyModel();
    // The material name holds a colon and a slash, and the texture path is a Windows path. Only
    // the material name and the parts name appear in the expected bitmap name.
    const sk::Index wood = AddTextured(model, u"Wood:Oak/1", u"C:\\Textures\\oak.bmp", TinyBmp());
    AddFrontFaces(model, {wood, wood});
    ConversionRun run;
    // The third argument is the parts name, which is joined after an underscore at the end of
    // every bitmap name.
    ASSERT_EQ(run.Convert(model, u"SkpParts"), k2x::kOk);
    const zvs::File file = run.Read();
    ASSERT_EQ(file.textures.size(), 1u);
    // ":" becomes COL and "/" becomes SLA, so "Wood:Oak/1" gives WoodCOLOakSLA1 and then
    // _SkpParts.bmp. Both faces share this one texture entry.
    EXPECT_EQ(file.textures[0], run.TempFolder() + u"WoodCOLOakSLA1_SkpParts.bmp");
    // The exported image is gone; the bitmap stays.
    EXPECT_EQ(LeftOver(run), std::vector<std::string>{"WoodCOLOakSLA1_SkpParts.bmp"});
    const auto& shapes = file.parts.at(0).shapes;
    ASSERT_EQ(shapes.size(), 2u);
    for (const zvs::Mesh& mesh : shapes) {
        EXPECT_EQ(mesh.textureIndex, 0);
        ASSERT_TRUE(mesh.textureParams.has_value());
        EXPECT_EQ(mesh.textureParams->mappingType, 'D');
        EXPECT_EQ(mesh.textureParams->modeMark, 'M');
        EXPECT_EQ(mesh.textureParams->alphaMark, 'N');
        // There is one texture coordinate per mesh vertex.
        EXPECT_EQ(mesh.texCoords.size(), mesh.vertices.size());
    }
}

TEST(MaterialMapping, PngSourceMarksOnlyTheSideThatConvertedIt)
{
    // The first face converts the PNG image (alpha mark); the second finds
    // the bitmap made by this conversion and maps without converting.
    sk::Model model = EmptyModel();
    const sk::Index glass = AddTextured(model, u"Glass", u"glass.png", TinyPng());
    AddFrontFaces(model, {glass, glass});
    ConversionRun run;
    ASSERT_EQ(run.Convert(model, u"P"), k2x::kOk);
    const zvs::File file = run.Read();
    const auto& shapes = file.parts.at(0).shapes;
    ASSERT_EQ(shapes.size(), 2u);
    // Only the first side carries the alpha mark A, even though both sides use the same PNG
    // material.
    EXPECT_EQ(shapes[0].textureParams->alphaMark, 'A');
    EXPECT_EQ(shapes[1].textureParams->alphaMark, 'N');
    // Only the converted bitmap stays in the folder; no PNG is left.
    EXPECT_EQ(LeftOver(run), std::vector<std::string>{"Glass_P.bmp"});
}

TEST(MaterialMapping, UnnamedAndSameSanitisedNamesShareOneTexture)
{
    sk::Model model = EmptyModel();
    // Materials a and b both have empty names, so both give "_Parts.bmp" and share the first
    // texture.
    const sk::Index a = AddTextured(model, u"", u"a.bmp", TinyBmp());
    const sk::Index b = AddTextured(model, u"", u"b.bmp", TinyBmp());
    const sk::Index c = AddTextured(model, u"A/B", u"c.bmp", TinyBmp());
    // "A/B" is cleaned to ASLAB, which is the very name of material d, so c and d share the second
    // texture.
    const sk::Index d = AddTextured(model, u"ASLAB", u"d.bmp", TinyBmp());
    AddFrontFaces(model, {a, b, c, d});
    ConversionRun run;
    ASSERT_EQ(run.Convert(model, u"Parts"), k2x::kOk);
    const zvs::File file = run.Read();
    // Four materials give two textures, in the order their names first appear.
    ASSERT_EQ(file.textures.size(), 2u);
    EXPECT_EQ(file.textures[0], run.TempFolder() + u"_Parts.bmp");
    EXPECT_EQ(file.textures[1], run.TempFolder() + u"ASLAB_Parts.bmp");
}

TEST(MaterialMapping, RootPartNameIsCleanedInBitmapNamesOnly)
{
    struct Case {
        std::u16string partsName;
        std::u16string inFileName;
        // The default expects success. Only the Windows control-character case expects a failure
        // code.
        std::int32_t result = k2x::kOk;
    };
    // In the root part name, "/" becomes SLA, "\" becomes YEN, ":" COL, "*" AST, "?" QES, "\""
    // DQM, "<" LSI, ">" RSI and "|" LIN. Dots, underscores and control characters are left
    // unchanged.
    const Case cases[] = {
        {u"/../../escaped", u"SLA..SLA..SLAescaped"},
        {u"..\\..\\escaped", u"..YEN..YENescaped"},
        {u"Wood_/x", u"Wood_SLAx"},
        {u"..", u".."},
        {u"/", u"SLA"},
        {u"", u""},
        {u"C:*?\"<>|", u"CCOLASTQESDQMLSIRSILIN"},
#if defined(_WIN32)
        // Control characters pass the cleaning, and Windows refuses them in names.
        {u"tab\tbell\x07", u"tab\tbell\x07", k2x::kTextureEncodeFailed},
#else
        {u"tab\tbell\x07", u"tab\tbell\x07"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.partsName));
        sk::Model model = EmptyModel();
        const sk::Index wood = AddTextured(model, u"Wood", u"wood.bmp", TinyBmp());
        AddFrontFaces(model, {wood});
        ConversionRun run;
        // The model is written by hand and K2X_Convert is called directly, so that the temporary
        // folder can be one nested below the run folder.
        const std::u16string path = run.WriteModel(model);
        // A folder named like the start of the bitmap lets a name with
        // slashes lead out of the temporary folder.
        const fs::path temp = run.Folder() / "up" / "temp";
        // With this folder in place, an uncleaned name such as Wood_/../../escaped would resolve
        // to a real path above up/temp.
        fs::create_directories(temp / "Wood_");
        // The temporary path is passed with a trailing slash, and the expected texture path is
        // formed by plain string concatenation onto it.
        const std::u16string tempPath = run.PathOf("up/temp/");
        const std::u16string out = run.PathOf("out.zvs");
        ASSERT_EQ(K2X_Convert(path.c_str(), tempPath.c_str(), out.c_str(), c.partsName.c_str()), c.result);
        if (c.result != k2x::kOk) {
            continue;
        }
        const zvs::File file = run.Read();
        // The part keeps the raw name that was passed in; only the bitmap name is cleaned. An
        // empty name gives the default part name.
        EXPECT_EQ(file.parts.at(0).name, c.partsName.empty() ? u"新規パーツ" : c.partsName);
        ASSERT_EQ(file.textures.size(), 1u);
        EXPECT_EQ(file.textures[0], tempPath + u"Wood_" + c.inFileName + u".bmp");
        // The bitmap is the one file written, and it lies in the folder.
        std::vector<fs::path> written;
        // Files directly in the run folder, such as model.json and out.zvs, are skipped. Any other
        // regular file at any depth counts as written, so a bitmap that escaped into "up" would
        // also be found.
        for (const auto& entry : fs::recursive_directory_iterator(run.Folder())) {
            if (entry.is_regular_file() && entry.path().parent_path() != run.Folder()) {
                written.push_back(entry.path());
            }
        }
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(written[0].parent_path(), temp);
        // A written bitmap starts with the two bytes BM.
        EXPECT_EQ(FileText(written[0]).substr(0, 2), "BM");
    }
}

TEST(MaterialMapping, NamesWithUnpairedSurrogatesGiveBitmapsUnderTheReplacementCharacter)
{
    // No file name stands for an unpaired surrogate: the bitmap keeps the
    // name it always had on disk, and the scene refers to it by that name.
    for (const char16_t* partsName : {u"P\xD800", u"P\xDCE9"}) {
        sk::Model model = EmptyModel();
        AddFrontFaces(model, {AddTextured(model, u"Wood", u"w.bmp", TinyBmp())});
        ConversionRun run;
        ASSERT_EQ(run.Convert(model, partsName), k2x::kOk);
        const zvs::File file = run.Read();
        // The part name in the scene keeps the surrogate unchanged.
        EXPECT_EQ(file.parts.at(0).name, partsName);
        ASSERT_EQ(file.textures.size(), 1u);
        EXPECT_EQ(file.textures[0], run.TempFolder() + u"Wood_P\uFFFD.bmp");
        // On disk, U+FFFD takes its three UTF-8 bytes EF BF BD.
        EXPECT_EQ(LeftOver(run), std::vector<std::string>{"Wood_P\xEF\xBF\xBD.bmp"});
    }
}

TEST(MaterialMapping, LongNamesKeepTheirFullLength)
{
    // Names that agree in their first 200 characters still get bitmaps of
    // their own: nothing is cut, so no two materials share a bitmap.
    const std::u16string stem(200, u'w');
    sk::Model model = EmptyModel();
    const sk::Index a = AddTextured(model, stem + u"A", u"a.bmp", TinyBmp());
    const sk::Index b = AddTextured(model, stem + u"B", u"b.bmp", TinyBmp());
    AddFrontFaces(model, {a, b});
    ConversionRun run;
    ASSERT_EQ(run.Convert(model, u"P"), k2x::kOk);
    const zvs::File file = run.Read();
    ASSERT_EQ(file.textures.size(), 2u);
    EXPECT_EQ(file.textures[0], run.TempFolder() + stem + u"A_P.bmp");
    EXPECT_EQ(file.textures[1], run.TempFolder() + stem + u"B_P.bmp");
}

TEST(MaterialMapping, UnsupportedImageKindGivesNoTexture)
{
    // A BMP image kept under a .tif name decodes, but its kind is not taken.
    sk::Model model = EmptyModel();
    // The bytes are BMP but the extension is .tif. The extension alone makes the conversion give
    // up on this texture.
    const sk::Index scan = AddTextured(model, u"Scan", u"scan.tif", TinyBmp());
    AddFrontFaces(model, {scan});
    ConversionRun run;
    // The conversion returns the unsupported code but still writes the output file, which is read
    // just below.
    EXPECT_EQ(run.Convert(model, u"P"), k2x::kTextureUnsupported);
    const zvs::File file = run.Read();
    EXPECT_TRUE(file.textures.empty());
    ASSERT_EQ(file.parts.at(0).shapes.size(), 1u);
    // With no texture, the mesh is still written, with texture index -1.
    EXPECT_EQ(file.parts[0].shapes[0].textureIndex, -1);
    // No exported image or bitmap is left behind for the unsupported kind.
    EXPECT_TRUE(LeftOver(run).empty());
}

TEST(MaterialMapping, FailuresStopTheTopLevel)
{
    struct Case {
        const char* what;
        bool textured;
        std::vector<std::uint8_t> image;
        std::u16string fileName;
        // Operation::Count is used as the value for no injected fault. Cases with Count fail
        // through their file name or image bytes instead.
        sk::Operation fault;
        std::int32_t expected;
        // The console line the conversion is expected to print; empty means it prints nothing.
        std::string console;
    };
    const std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    const Case cases[] = {
        {"texture not written", true, TinyBmp(), u"t.bmp", sk::Operation::TextureGetImageBytes,
         k2x::kTextureNotWritten, TextureMessage()},
        {"texture without file name", true, TinyBmp(), u"C:\\dir\\", sk::Operation::Count,
         k2x::kTextureNotWritten, TextureMessage()},
        {"undecodable image", true, garbage, u"t.jpg", sk::Operation::Count, k2x::kTextureUndecodable, ""},
        {"colour unreadable", false, {}, u"", sk::Operation::MaterialGetColor, k2x::kUnavailable, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sk::Model model = EmptyModel();
        const sk::Index first = AddColor(model, u"First", 1, 2, 3);
        const sk::Index bad =
            c.textured ? AddTextured(model, u"Bad", c.fileName, c.image) : AddColor(model, u"Bad", 4, 5, 6);
        // The failing material sits between two faces that convert fine, so the test shows that
        // faces before the failure are dropped too.
        AddFrontFaces(model, {first, bad, first});
        ConversionRun run;
        const std::u16string path = run.WriteModel(model);
        // The scope is created before FailOperation so that the injected fault lasts only for this
        // case.
        sk::FaultScope faults;
        if (c.fault != sk::Operation::Count) {
            // The first face's colour still reads.
            sk::FailOperation(c.fault, c.fault == sk::Operation::MaterialGetColor ? 1 : 0);
        }
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(run.ConvertFile(path), c.expected);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.console);
        // The level stopped: its pending meshes are not written.
        const zvs::File file = run.Read();
        // Even the first face, which converted before the failure, is missing from the top level.
        EXPECT_TRUE(file.parts.at(0).shapes.empty());
        EXPECT_TRUE(file.textures.empty());
    }
}

TEST(MaterialMapping, TextureWithoutBitmapIsTriedOnceAndLeavesNoImage)
{
    // A definition whose square carries the material, placed many times, and
    // a good texture on the top level.
    struct Case {
        const char* what;
        std::u16string fileName;
        std::vector<std::uint8_t> image;
        bool failFirstExport;
        // Such a file must be neither overwritten nor removed by the conversion.
        std::string existing;  // a user's file already in the folder, "" for none
        std::int32_t expected;
        // The expected sorted leftovers of the run folder after conversion.
        std::vector<std::string> left;
    };
    const std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    const Case cases[] = {
        {"good texture", u"wood.png", TinyPng(), false, "", k2x::kOk, {"Good_P.bmp", "Wood_P.bmp"}},
        {"broken image", u"wood.png", garbage, false, "", k2x::kTextureUndecodable, {"Good_P.bmp"}},
        {"broken image beside a user's file of its name", u"wood.png", garbage, false, "wood.png",
         k2x::kTextureUndecodable, {"Good_P.bmp", "wood.png"}},
        // Exported again, the image would convert: it must not be.
        {"export failing once", u"wood.png", TinyPng(), true, "", k2x::kTextureNotWritten, {"Good_P.bmp"}},
        {"kind not converted", u"wood.tif", TinyBmp(), false, "", k2x::kOk, {"Good_P.bmp"}},
    };
    constexpr int kInstances = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sk::Model model = EmptyModel();
        const sk::Index wood = AddTextured(model, u"Wood", c.fileName, c.image);
        const sk::Index good = AddTextured(model, u"Good", u"good.bmp", TinyBmp());
        // A second entity list holds the definition's geometry, apart from entities[0].
        const sk::Index inner = AddEntities(model);
        sk::Face square = Square();
        square.front.material = wood;
        model.entities[inner].faces.push_back(square);
        const sk::Index definition = AddDefinition(model, u"D", inner);
        for (int i = 0; i < kInstances; ++i) {
            sk::Instance instance;
            instance.definition = definition;
            // Each instance is moved 2 units further along x.
            instance.transform = Translation(2.0 * i, 0, 0);
            model.entities[0].instances.push_back(instance);
        }
        // The Good texture is added to the top level after all the instances.
        AddFrontFaces(model, {good});
        ConversionRun run;
        if (!c.existing.empty()) {
            std::ofstream(run.Folder() / c.existing, std::ios::binary) << "precious";
        }
        const std::u16string path = run.WriteModel(model);
        sk::FaultScope faults;
        if (c.failFirstExport) {
            // Only the TextureGetImageBytes call at index 0 fails; later calls go through.
            sk::FailOperation(sk::Operation::TextureGetImageBytes, 0, 1);
        }
        ::testing::internal::CaptureStdout();
        const std::int32_t r = run.ConvertFile(path);
        const std::string console = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(r, c.expected);
        // The console holds exactly one message for the failed export, not one for each of the 50
        // instances.
        EXPECT_EQ(console, c.failFirstExport ? TextureMessage() : "");
        // Good_P.bmp is present in every case, so the top level still converts when the
        // definition's texture fails.
        EXPECT_EQ(LeftOver(run), c.left);
        if (!c.existing.empty()) {
            EXPECT_EQ(FileText(run.Folder() / c.existing), "precious");
        }
        const zvs::File file = run.Read();
        // All 50 instances are written as children even when the wood texture failed.
        EXPECT_EQ(file.parts.at(0).children.size(), static_cast<std::size_t>(kInstances));
    }
}

// An embedded image kept without a file name is exported under one after its
// kind, as a named image of that kind would be.
TEST(MaterialMapping, EmbeddedImageWithoutFileNameConverts)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> image;
        std::int32_t expected;
        std::vector<std::string> left;
    };
    const std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    const Case cases[] = {
        {"PNG", TinyPng(), k2x::kOk, {"Wood_P.bmp"}},
        {"BMP", TinyBmp(), k2x::kOk, {"Wood_P.bmp"}},
        {"not an image", garbage, k2x::kTextureUndecodable, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConversionRun run;
        // The model JSON is written by hand so that the texture has base64 image bytes with no
        // file name at all.
        std::ofstream(run.Folder() / "model.json")
            << R"({"materials": [{"name": "Wood", "type": "textured", "texture": {"imageBase64": ")"
            << sk::EncodeBase64(c.image.data(), c.image.size())
            << R"(", "width": 10, "height": 10}}], "entities": {"faces": [{"outer": [[0,0,0],[1,0,0],[1,1,0],[0,1,0]],
               "front": "Wood"}]}})";
        ::testing::internal::CaptureStdout();
        // None of the three cases prints a console line, not even the undecodable one.
        EXPECT_EQ(run.ConvertFile(run.PathOf("model.json")), c.expected);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        // A failed decode leaves nothing in the folder, not even the exported image.
        EXPECT_EQ(LeftOver(run), c.left);
        if (c.expected == k2x::kOk) {
            const zvs::File file = run.Read();
            ASSERT_EQ(file.textures.size(), 1u);
            EXPECT_EQ(file.textures[0], run.TempFolder() + u"Wood_P.bmp");
        }
    }
}

#if !defined(_WIN32)
// The line goes out in the user's language by the rule the dialog follows:
// the first of LC_ALL, LC_MESSAGES and LANG that is set.
TEST(MaterialMapping, TextureLineInTheUsersLanguage)
{
    // Japanese form of the expected console line.
    const std::string japanese = "テクスチャが取得できませんでした。\n";
    const std::string english = "The texture could not be obtained.\n";
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        const std::string& line;
    };
    // LC_ALL overrides LANG, and "C" counts as English. A plain "ja" and a non-UTF-8 Japanese
    // locale both count as Japanese. Empty values are treated as unset, so the last case falls
    // through to LANG.
    const Case cases[] = {
        {"ja_JP.UTF-8", nullptr, nullptr, japanese}, {nullptr, "ja_JP.eucJP", "en_US.UTF-8", japanese},
        {nullptr, nullptr, "ja", japanese},          {"C", nullptr, "ja_JP.UTF-8", english},
        {nullptr, nullptr, "en_GB.UTF-8", english},  {nullptr, nullptr, nullptr, english},
        {"", "", "ja_JP.UTF-8", japanese},
    };
    const char* const names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // The old values are saved so that the environment can be restored after all cases have run.
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i) {
        if (const char* value = std::getenv(names[i])) {
            saved[i] = value;
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.all ? c.all : "-") + " " + (c.messages ? c.messages : "-") + " " +
                     (c.lang ? c.lang : "-"));
        const char* const values[] = {c.all, c.messages, c.lang};
        for (int i = 0; i < 3; ++i) {
            // A null in the case unsets the variable, so values left over from the previous case
            // cannot leak into this one.
            values[i] ? ::setenv(names[i], values[i], 1) : ::unsetenv(names[i]);
        }
        sk::Model model = EmptyModel();
        AddFrontFaces(model, {AddTextured(model, u"Wood", u"wood.bmp", TinyBmp())});
        ConversionRun run;
        const std::u16string path = run.WriteModel(model);
        sk::FaultScope faults;
        // The first image export fails, so the conversion prints the texture line.
        sk::FailOperation(sk::Operation::TextureGetImageBytes, 0);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(run.ConvertFile(path), k2x::kTextureNotWritten);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.line);
    }
    for (int i = 0; i < 3; ++i) {
        // Variables that were unset at the start are unset again instead of being set to an empty
        // string.
        saved[i] ? ::setenv(names[i], saved[i]->c_str(), 1) : ::unsetenv(names[i]);
    }
}
#endif

TEST(MaterialMapping, StaleBitmapOfAnEarlierConversionIsReplaced)
{
    ConversionRun run;
    const fs::path bitmap = run.Folder() / "Wood_P.bmp";
    // The file already holds a bitmap's exact name, with content that is not a bitmap.
    std::ofstream(bitmap, std::ios::binary) << "another model's picture";
    sk::Model model = EmptyModel();
    const sk::Index wood = AddTextured(model, u"Wood", u"wood.bmp", TinyBmp());
    AddFrontFaces(model, {wood});
    ASSERT_EQ(run.Convert(model, u"P"), k2x::kOk);
    const std::string bytes = FileText(bitmap);
    // The size check keeps substr from working on a file shorter than two bytes.
    ASSERT_GE(bytes.size(), 2u);
    // The old content was replaced by a real bitmap, which starts with BM.
    EXPECT_EQ(bytes.substr(0, 2), "BM");
}

TEST(MaterialMapping, ExportedImageNeverReplacesAForeignFile)
{
    struct Case {
        const char* what;
        std::u16string textureFile;
        std::string existing;  // a file already in the folder, "" for none
    };
    const Case cases[] = {
        {"same name as a user's file", u"D:\\pics\\photo.bmp", "photo.bmp"},
        // The exported image would be the bitmap itself.
        {"same name as the bitmap", u"Wood_P.bmp", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConversionRun run;
        if (!c.existing.empty()) {
            std::ofstream(run.Folder() / c.existing, std::ios::binary) << "precious";
        }
        sk::Model model = EmptyModel();
        const sk::Index wood = AddTextured(model, u"Wood", c.textureFile, TinyBmp());
        AddFrontFaces(model, {wood});
        // Both cases still convert successfully.
        ASSERT_EQ(run.Convert(model, u"P"), k2x::kOk);
        if (!c.existing.empty()) {
            // The user's file keeps its bytes.
            EXPECT_EQ(FileText(run.Folder() / c.existing), "precious");
        }
        // Even where the texture file name equals the bitmap's name, the file left at the end is
        // the bitmap.
        EXPECT_EQ(FileText(run.Folder() / "Wood_P.bmp").substr(0, 2), "BM");
        const zvs::File file = run.Read();
        ASSERT_EQ(file.textures.size(), 1u);
        std::vector<std::string> expected = {"Wood_P.bmp"};
        if (!c.existing.empty()) {
            // The user's file is expected to stay alongside the bitmap, and the list is sorted to
            // match the order LeftOver returns.
            expected.insert(expected.begin(), c.existing);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(LeftOver(run), expected);
    }
}

TEST(MaterialMapping, TextureCoordinatesAreSOverQAndMinusTOverQ)
{
    sk::Model model = EmptyModel();
    const sk::Index wood = AddTextured(model, u"Wood", u"wood.bmp", TinyBmp());
    sk::Face face = Square();
    face.front.material = wood;
    sk::TexturePlacement placement;
    // Constant (s, t, q) = (0.5, 0.25, 2) at every point.
    placement.map = {0, 0, 0, 0.5, 0, 0, 0, 0.25, 0, 0, 0, 2};
    face.front.placement = placement;
    model.entities[0].faces.push_back(face);
    ConversionRun run;
    ASSERT_EQ(run.Convert(model, u"P"), k2x::kOk);
    const zvs::File file = run.Read();
    const zvs::Mesh& mesh = file.parts.at(0).shapes.at(0);
    ASSERT_EQ(mesh.texCoords.size(), 4u);
    for (const zvs::TexCoord& uv : mesh.texCoords) {
        EXPECT_FLOAT_EQ(uv.u, 0.25f);
        // u = s / q = 0.5 / 2 = 0.25, and v = -(t / q) = -(0.25 / 2) = -0.125.
        EXPECT_FLOAT_EQ(uv.v, -0.125f);
    }
}

TEST(MaterialMapping, BackOnlyTextureUsesBackCoordinatesAndFrontWinding)
{
    sk::Model model = EmptyModel();
    const sk::Index wood = AddTextured(model, u"Wood", u"wood.bmp", TinyBmp());
    sk::Face face = Square();
    face.back.material = wood;
    sk::TexturePlacement front;
    // On its own, the front map would give u = 1 and v = -1.
    front.map = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    sk::TexturePlacement back;
    // The back map gives u = 3 / 1 = 3 and v = -(4 / 1) = -4, which the checks below expect.
    back.map = {0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 1};
    // Both placements are set, but only the back side has a material.
    face.front.placement = front;
    face.back.placement = back;
    model.entities[0].faces.push_back(face);
    ConversionRun run;
    ASSERT_EQ(run.Convert(model, u"P"), k2x::kOk);
    const zvs::File file = run.Read();
    const zvs::Mesh& mesh = file.parts.at(0).shapes.at(0);
    EXPECT_EQ(mesh.flagC, 'N');
    EXPECT_FLOAT_EQ(mesh.texCoords.at(0).u, 3.0f);
    EXPECT_FLOAT_EQ(mesh.texCoords.at(0).v, -4.0f);
    // The normal points along +z, the front side's winding, even though the coordinates come from
    // the back map.
    EXPECT_FLOAT_EQ(mesh.normals.at(0).z, 1.0f);
    // A back side that mapped sets the mark, whatever the image kind.
    EXPECT_EQ(mesh.textureParams->alphaMark, 'A');
}

} // namespace
} // namespace convert_test
