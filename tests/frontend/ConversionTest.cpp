// The program run as a process with the real converter library beside it:
// failures that only the converter can tell, and the bundled example model
// converted and read back.
#include "BitmapSize.h"
#include "ProgramRun.h"
#include "ScratchFolder.h"
#include "ZvsReader.h"
#include "platform/NativePath.h"
#include "platform/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
// GetTempPathW's first choice.
constexpr char kTempVariable[] = "TMP";
#else
constexpr char kTempVariable[] = "TMPDIR";
#endif

// The environment of a run: the system's temporary folder, and no library
// search beside the program's own folder.
EnvironmentChanges Environment(const fs::path& systemTemp)
{
    EnvironmentChanges environment{{kTempVariable, Utf8Of(systemTemp)}};
#if !defined(_WIN32)
    environment["LD_LIBRARY_PATH"] = std::nullopt;
#endif
    return environment;
}

constexpr float kMetresPerInch = 0.0254f;

struct Box {
    zvs::Vec3 low{1e30f, 1e30f, 1e30f};
    zvs::Vec3 high{-1e30f, -1e30f, -1e30f};
};

Box VertexBox(const zvs::Part& part)
{
    Box box;
    for (const zvs::Mesh& mesh : part.shapes) {
        for (const zvs::Vec3& v : mesh.vertices) {
            box.low = {std::min(box.low.x, v.x), std::min(box.low.y, v.y), std::min(box.low.z, v.z)};
            box.high = {std::max(box.high.x, v.x), std::max(box.high.y, v.y), std::max(box.high.z, v.z)};
        }
    }
    return box;
}

void ExpectBoxInInches(const zvs::Part& part, zvs::Vec3 low, zvs::Vec3 high)
{
    const Box box = VertexBox(part);
    const float tolerance = 1e-4f;
    EXPECT_NEAR(box.low.x, low.x * kMetresPerInch, tolerance);
    EXPECT_NEAR(box.low.y, low.y * kMetresPerInch, tolerance);
    EXPECT_NEAR(box.low.z, low.z * kMetresPerInch, tolerance);
    EXPECT_NEAR(box.high.x, high.x * kMetresPerInch, tolerance);
    EXPECT_NEAR(box.high.y, high.y * kMetresPerInch, tolerance);
    EXPECT_NEAR(box.high.z, high.z * kMetresPerInch, tolerance);
}

std::string Utf8(const std::u16string& text)
{
    return platform::ToUtf8(text);
}

// "name{child,child{grandchild}}" with meshes and triangles per part.
std::string Tree(const zvs::Part& part)
{
    std::size_t triangles = 0;
    for (const zvs::Mesh& mesh : part.shapes) {
        triangles += mesh.faces.size();
    }
    std::string text = Utf8(part.name) + " " + std::to_string(part.shapes.size()) + "/" + std::to_string(triangles);
    if (!part.children.empty()) {
        text += "{";
        for (std::size_t i = 0; i < part.children.size(); ++i) {
            text += (i ? "," : "") + Tree(part.children[i]);
        }
        text += "}";
    }
    return text;
}

const zvs::Part* FindPart(const zvs::Part& part, const std::u16string& name)
{
    if (part.name == name) {
        return &part;
    }
    for (const zvs::Part& child : part.children) {
        if (const zvs::Part* found = FindPart(child, name)) {
            return found;
        }
    }
    return nullptr;
}

void ForEachMesh(const zvs::Part& part, const std::function<void(const zvs::Mesh&)>& visit)
{
    for (const zvs::Mesh& mesh : part.shapes) {
        visit(mesh);
    }
    for (const zvs::Part& child : part.children) {
        ForEachMesh(child, visit);
    }
}

class TrivaneConversion : public ::testing::Test {
protected:
    TrivaneConversion()
    {
        fs::create_directories(m_work);
        fs::create_directories(m_temp);
    }

    ProgramOutput Run(const std::vector<std::string>& arguments)
    {
        return RunProgram(TRIVANE_PROGRAM, arguments, m_work, Environment(m_temp), Quoting::PlainQuotes);
    }

    test_support::ScratchFolder m_scratch;
    fs::path m_work = m_scratch.Path() / "work";
    fs::path m_temp = m_scratch.Path() / "temp";
    // Absolute on Windows too, where "/..." would lie on the work folder's drive.
    fs::path m_model = fs::absolute(fs::path(EXAMPLE_MODEL_DIR) / "house.json");
};

TEST_F(TrivaneConversion, MissingModelEndsWith995AndWritesNothing)
{
    const fs::path output = m_work / "out.zvs";
    const ProgramOutput run = Run({Utf8Of(m_work / "missing.skp"), Utf8Of(m_temp / ""), Utf8Of(output)});
    EXPECT_EQ(run.exitStatus, ExpectedExitStatus(-995));
    EXPECT_NE(run.err.find("trivane: -995: the model cannot be loaded"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(output));
}

#if !defined(_WIN32)
// A FIFO, as the model or as a texture image, would block an open for
// reading until a writer came: it is refused at once. The program is ended
// should it block all the same.
TEST_F(TrivaneConversion, RefusesAFifoAsModelOrTextureImage)
{
    for (const char* name : {"pipe.json", "pipe.skp", "wood.png"}) {
        ASSERT_EQ(::mkfifo((m_work / name).c_str(), 0600), 0);
    }
    fs::create_symlink("pipe.json", m_work / "link.json");
    fs::create_directory(m_work / "folder.skp");
    std::ofstream(m_work / "piped.json")
        << R"({"materials": [{"name": "Wood", "type": "textured",
               "texture": {"image": "wood.png", "width": 10, "height": 10}}],
               "entities": {"faces": [{"outer": [[0,0,0],[1,0,0],[1,1,0],[0,1,0]], "front": "Wood"}]}})";
    const struct {
        const char* model;
        std::string reason;
    } cases[] = {
        {"pipe.json", "\"" + Utf8Of(m_work / "pipe.json") + "\" is not a regular file"},
        {"pipe.skp", "\"" + Utf8Of(m_work / "pipe.skp") + "\" is not a regular file"},
        {"link.json", "\"" + Utf8Of(m_work / "link.json") + "\" is not a regular file"},
        {"folder.skp", "\"" + Utf8Of(m_work / "folder.skp") + "\" is not a regular file"},
        {"piped.json", "the image file \"wood.png\" cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        const fs::path output = m_work / "out.zvs";
        const StartedProgram started =
            StartProgram(TRIVANE_PROGRAM, {Utf8Of(m_work / c.model), Utf8Of(m_temp / ""), Utf8Of(output)}, m_work,
                         Environment(m_temp), Quoting::PlainQuotes);
        const ProgramOutput run = WaitForProgram(started, std::chrono::seconds(20));
        if (run.timedOut) {
            ADD_FAILURE() << "blocked on the FIFO";
            continue;
        }
        EXPECT_EQ(run.exitStatus, ExpectedExitStatus(-995));
        EXPECT_NE(run.err.find("cannot open the model: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(output));
        EXPECT_TRUE(fs::is_empty(m_temp));
    }
}
#endif

TEST_F(TrivaneConversion, MissingOutputFolderEndsWith994AndWritesNothing)
{
    const fs::path output = m_work / "no such folder" / "out.zvs";
    const ProgramOutput run = Run({Utf8Of(m_model), Utf8Of(m_temp / ""), Utf8Of(output)});
    EXPECT_EQ(run.exitStatus, ExpectedExitStatus(-994));
    EXPECT_NE(run.err.find("trivane: -994: "), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(output.parent_path()));
    EXPECT_TRUE(fs::is_empty(m_work));
}

TEST_F(TrivaneConversion, TextureFailureInANestedGroupIsTheExitStatus)
{
    // The example's one texture lies on walls inside groups.
    std::ofstream(m_scratch.Path() / "a file") << "not a folder";
    for (const fs::path& temp : {m_scratch.Path() / "no such folder", m_scratch.Path() / "a file"}) {
        SCOPED_TRACE(Utf8Of(temp));
        const fs::path output = m_work / "house.zvs";
        const ProgramOutput run = Run({Utf8Of(m_model), Utf8Of(temp / ""), Utf8Of(output)});
        EXPECT_EQ(run.exitStatus, ExpectedExitStatus(-993));
        EXPECT_NE(run.err.find(std::string("trivane: -993: a texture image could not be exported into the temporary "
                                           "folder") +
                               kLineEnd),
                  std::string::npos)
            << run.err;
    }
}

// "InheritMaterials=1" in the INI file binds the extended export: a painted
// group's plain face takes the paint; any other value leaves it plain.
// An empty scene is a success all the same; one line says why it is empty,
// and a model with something to show gets no such line.
TEST_F(TrivaneConversion, AModelWithoutVisibleFacesSaysSoInOneLine)
{
    std::ofstream(m_work / "empty.json") << "{}";
    std::ofstream(m_work / "hidden.json")
        << R"({"entities": {"faces": [{"outer": [[0,0,0],[1,0,0],[0,1,0]], "hidden": true}]}})";
    for (const char* name : {"empty.json", "hidden.json"}) {
        SCOPED_TRACE(name);
        const ProgramOutput run = Run({Utf8Of(m_work / name), Utf8Of(m_temp / ""), Utf8Of(m_work / "out.zvs")});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.err.rfind("trivane: no visible faces", 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(fs::exists(m_work / "out.zvs"));
    }
    const ProgramOutput run = Run({Utf8Of(m_model), Utf8Of(m_temp / ""), Utf8Of(m_work / "out.zvs")});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

TEST_F(TrivaneConversion, IniFileAsksForInheritedMaterials)
{
    std::ofstream(m_work / "painted.json")
        << R"({"materials": [{"name": "Red", "color": [200, 0, 0]}], "entities": {"groups": [{"material": "Red",
               "entities": {"faces": [{"outer": [[0,0,0],[1,0,0],[1,1,0],[0,1,0]]}]}}]}})";
    for (const char* value : {"1", "0", "yes"}) {
        SCOPED_TRACE(value);
        std::ofstream(m_work / "painted.ini") << "[Trivane]\nskp=" << Utf8Of(m_work / "painted.json")
                                              << "\nzvs=" << Utf8Of(m_work / "painted.zvs")
                                              << "\nInheritMaterials=" << value << "\n";
        const ProgramOutput run = Run({Utf8Of(m_work / "painted.ini")});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        zvs::File file;
        std::string error;
        ASSERT_TRUE(zvs::ReadZvsFile((m_work / "painted.zvs").string(), file, &error)) << error;
        EXPECT_EQ(file.colors.size(), std::string(value) == "1" ? 1u : 0u);
    }
}

TEST_F(TrivaneConversion, ConvertsTheExampleThroughAnIniFile)
{
    // Only the paths in the INI file: the system's temporary folder and the
    // default root part name apply.
    std::ofstream(m_work / "house.ini") << "[Trivane]\nskp=" << Utf8Of(m_model) << "\nzvs=house.zvs\n";
#if defined(_WIN32)
    // A bare name would be looked up in the Windows folder.
    const ProgramOutput run = Run({Utf8Of(m_work / "house.ini")});
#else
    const ProgramOutput run = Run({"house.ini"});
#endif
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");

    zvs::File file;
    std::string error;
    ASSERT_TRUE(zvs::ReadZvsFile((m_work / "house.zvs").string(), file, &error)) << error;
    ASSERT_EQ(file.parts.size(), 1u);
    const zvs::Part& root = file.parts[0];

    // Instances before groups; the hidden instance and the hidden layer's face
    // are left out; an unnamed instance takes its definition's name.
    EXPECT_EQ(Tree(root), "SkpParts 1/8{Signpost by the road 6/14,Signpost 6/14,Mirrored signpost 6/14,"
                          "House 15/66{Roof 4/6{Chimney 4/8}}}");
    EXPECT_EQ(zvs::CountParts(file), 7u);
    EXPECT_EQ(zvs::CountMeshes(file), 42u);
    EXPECT_EQ(zvs::CountTriangles(file), 130u);

    // Vertices in metres, in model coordinates: the ground (a square with a
    // square hole, on the hidden Layer0 which never hides geometry) and the
    // signposts, one of them mirrored.
    ExpectBoxInInches(root, {-240, -240, 0}, {480, 420, 0});
    ASSERT_NE(FindPart(root, u"Signpost by the road"), nullptr);
    ExpectBoxInInches(*FindPart(root, u"Signpost by the road"), {298, -62.5f, 0}, {330, -58, 60});
    ASSERT_NE(FindPart(root, u"Mirrored signpost"), nullptr);
    ExpectBoxInInches(*FindPart(root, u"Mirrored signpost"), {-90, -62.5f, 0}, {-58, -58, 60});

    // Colours once each, in first use; the glass keeps its opacity (0.4).
    ASSERT_EQ(file.colors.size(), 4u);
    std::vector<std::string> colourNames;
    for (const zvs::Color& color : file.colors) {
        colourNames.push_back(Utf8(color.name));
    }
    EXPECT_EQ(colourNames, (std::vector<std::string>{"Plaster", "Roof Tiles", "Glass", "Grass"}));
    EXPECT_EQ(file.colors[2].values[0], 150);
    EXPECT_EQ(file.colors[2].values[1], 200);
    EXPECT_EQ(file.colors[2].values[2], 255);
    EXPECT_EQ(file.colors[2].values[12], 102);
    EXPECT_EQ(file.colors[3].values[12], 255);

    // The one texture lies in the system's temporary folder under the
    // material's and the root part's names, as a 24-bit power-of-two bitmap.
    ASSERT_EQ(file.textures.size(), 1u);
    EXPECT_EQ(Utf8(file.textures[0]), Utf8Of(m_temp / "Brick_SkpParts.bmp"));
    for (const std::u16string& texture : file.textures) {
        const std::optional<BitmapSize> size = ReadBitmapSize(Utf8(texture));
        ASSERT_TRUE(size) << Utf8(texture);
        EXPECT_TRUE(IsPowerOfTwo(size->width) && size->width <= 512) << size->width;
        EXPECT_TRUE(IsPowerOfTwo(std::abs(size->height)) && std::abs(size->height) <= 512) << size->height;
        EXPECT_EQ(size->bitsPerPixel, 24);
    }

    // Every mesh: indices in range, unit normals, texture coordinates when textured.
    std::size_t texturedMeshes = 0;
    ForEachMesh(root, [&](const zvs::Mesh& mesh) {
        EXPECT_EQ(mesh.kind, "POLY");
        EXPECT_GE(mesh.vertices.size(), 3u);
        EXPECT_LT(mesh.colorIndex, static_cast<int>(file.colors.size()));
        EXPECT_LT(mesh.textureIndex, static_cast<int>(file.textures.size()));
        EXPECT_TRUE(mesh.colorIndex >= 0 || mesh.textureIndex >= 0);
        if (mesh.textureIndex >= 0) {
            ++texturedMeshes;
            EXPECT_EQ(mesh.texCoords.size(), mesh.vertices.size());
        }
        for (const zvs::Vec3& n : mesh.normals) {
            EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0f, 1e-4f);
        }
        for (const zvs::Face& face : mesh.faces) {
            EXPECT_EQ(face.vertexIndices.size(), 3u);
            for (std::uint16_t index : face.vertexIndices) {
                EXPECT_LT(index, mesh.vertices.size());
            }
            for (std::uint16_t index : face.normalIndices) {
                EXPECT_LT(index, mesh.normals.size());
            }
        }
    });
    EXPECT_GT(texturedMeshes, 0u);
}

TEST_F(TrivaneConversion, NamesTheRootPartAndItsBitmapsAfterTheGivenName)
{
    const fs::path output = m_work / "house.zvs";
    const fs::path temp = m_scratch.Path() / "bitmaps";
    fs::create_directories(temp);
    const ProgramOutput run = Run({Utf8Of(m_model), Utf8Of(temp / ""), Utf8Of(output), "家"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    zvs::File file;
    std::string error;
    ASSERT_TRUE(zvs::ReadZvsFile(Utf8Of(output), file, &error)) << error;
    ASSERT_EQ(file.parts.size(), 1u);
    EXPECT_EQ(file.parts[0].name, u"家");
    ASSERT_EQ(file.textures.size(), 1u);
    EXPECT_EQ(Utf8(file.textures[0]), Utf8Of(temp / PathOfUtf8("Brick_家.bmp")));
    EXPECT_TRUE(fs::exists(temp / PathOfUtf8("Brick_家.bmp")));
}

// File names are bytes: one that is not UTF-8 names its own file, whether it
// comes as an argument, from the environment or from an INI file; a name that
// is not a path stays text as before.
TEST_F(TrivaneConversion, ConvertsUnderNamesThatAreNotUtf8)
{
#if defined(_WIN32)
    GTEST_SKIP() << "Windows names files in UTF-16: no name is bytes that are not UTF-8";
#endif
    struct Case {
        const char* what;
        std::string modelFolder;
        std::string model;
        std::string output;
        std::string temp;
        bool throughIni = false;
        std::string partsName = "SkpParts";
        std::u16string partName = u"SkpParts";
    };
    const std::vector<Case> cases{
        {"output", "m", "house.json", "o\xFE.zvs", "t"},
        {"model and its folder", "m\xE9", "caf\xE9.json", "o.zvs", "t"},
        {"temporary folder", "m", "house.json", "o.zvs", "tmp\xFF"},
        {"INI file and its paths", "m\xE9", "caf\xE9.json", "o\xFE.zvs", "tmp\xFF", true},
        {"root part name", "m", "house.json", "o.zvs", "t", false, "\xFF", u"\uFFFD"},
    };
    // A lambda, so that a failed assertion ends only its own case.
    const auto convert = [&](const Case& c) {
        const fs::path folder = m_scratch.Path() / c.what;
        const fs::path work = folder / "work";
        const fs::path models = folder / c.modelFolder;
        const fs::path temp = folder / c.temp;
        for (const fs::path& made : {work, models, temp}) {
            fs::create_directories(made);
        }
        fs::copy_file(m_model, models / c.model);
        fs::copy_file(m_model.parent_path() / "brick.png", models / "brick.png");

        std::vector<std::string> arguments{(models / c.model).string(), "", c.output, c.partsName};
        if (c.throughIni) {
            std::ofstream(work / "p\xE9.ini") << "[Trivane]\nskp=" << arguments[0] << "\nzvs=" << c.output
                                               << "\nTempPath=" << (temp / "").string() << "\n";
            arguments = {"p\xE9.ini"};
        }
        // An empty temporary folder argument means $TMPDIR.
        const fs::path systemTemp = c.throughIni ? m_temp : temp;
        const ProgramOutput run = RunProgram(TRIVANE_PROGRAM, arguments, work, Environment(systemTemp));
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.err, "");

        std::set<std::string> written;
        for (const fs::directory_entry& entry : fs::directory_iterator(work)) {
            written.insert(entry.path().filename().string());
        }
        std::set<std::string> expected{c.output};
        if (c.throughIni) {
            expected.insert("p\xE9.ini");
        }
        EXPECT_EQ(written, expected);

        zvs::File file;
        std::string error;
        ASSERT_TRUE(zvs::ReadZvsFile((work / c.output).string(), file, &error)) << error;
        ASSERT_EQ(file.parts.size(), 1u);
        EXPECT_EQ(file.parts[0].name, c.partName);
        const std::string bitmap = (temp / ("Brick_" + platform::ToUtf8(c.partName) + ".bmp")).string();
        ASSERT_EQ(file.textures.size(), 1u);
        EXPECT_EQ(file.textures[0], platform::FromNativePath(bitmap));
        EXPECT_TRUE(ReadBitmapSize(bitmap)) << bitmap;
        EXPECT_EQ(std::distance(fs::directory_iterator(temp), fs::directory_iterator()), 1);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        convert(c);
    }
}

} // namespace
