// Real .skp files through the trivane program: the ZVS file it writes is read
// back and checked against the model (area, winding, texture bitmaps).
#include "ProgramRun.h"
#include "SkpTestSupport.h"

#include "ZvsReader.h"
#include "platform/Utf.h"
#include "sketchup/read/skp/SkpReader.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <set>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr double kInch = 0.0254;

struct V {
    double x, y, z;
};
V Sub(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V Cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(V a) { return std::sqrt(Dot(a, a)); }

sk::Transform Multiply(const sk::Transform& a, const sk::Transform& b)
{
    sk::Transform r{};
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += a[static_cast<std::size_t>(4 * k + row)] * b[static_cast<std::size_t>(4 * c + k)];
            }
            r[static_cast<std::size_t>(4 * c + row)] = sum;
        }
    }
    return r;
}

// A point in model coordinates, metres, rounded to the file's float precision.
V Apply(const sk::Transform& t, const sk::Point3& p)
{
    auto f = [](double v) {
        volatile float rounded = static_cast<float>(v * kInch);  // kept apart from the double maths
        return static_cast<double>(rounded);
    };
    return {f(t[0] * p.x + t[4] * p.y + t[8] * p.z + t[12]), f(t[1] * p.x + t[5] * p.y + t[9] * p.z + t[13]),
            f(t[2] * p.x + t[6] * p.y + t[10] * p.z + t[14])};
}

double LoopArea(const std::vector<sk::Point3>& loop, const sk::Transform& t)
{
    V n{0, 0, 0};
    for (std::size_t i = 0; i < loop.size(); ++i) {
        V a = Apply(t, loop[i]);
        V b = Apply(t, loop[(i + 1) % loop.size()]);
        V c = Cross(a, b);
        n = {n.x + c.x, n.y + c.y, n.z + c.z};
    }
    return Length(n) / 2;
}

bool LayerShown(const sk::Model& model, sk::Index layer, bool layer0Exception)
{
    const sk::Layer& l = model.layers[static_cast<std::size_t>(layer)];
    if (l.visible) {
        return true;
    }
    std::u16string name = l.name;
    for (char16_t& c : name) {
        c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    }
    return layer0Exception && name == u"layer0";
}

// Area (square metres) of the visible faces, once for each side written.
double VisibleArea(const sk::Model& model, sk::Index entities, const sk::Transform& t, int depth = 0)
{
    if (depth > 64) {
        return 0;
    }
    const sk::Entities& e = model.entities[static_cast<std::size_t>(entities)];
    double area = 0;
    for (const sk::Face& f : e.faces) {
        if (f.hidden || !LayerShown(model, f.layer, true)) {
            continue;
        }
        double a = LoopArea(f.outer, t);
        for (const auto& hole : f.inner) {
            a -= LoopArea(hole, t);
        }
        int sides = (f.front.material != sk::kNone && f.back.material != sk::kNone) ? 2 : 1;
        area += a * sides;
    }
    for (const sk::Instance& i : e.instances) {
        if (!i.hidden && LayerShown(model, i.layer, false)) {
            area += VisibleArea(model, model.definitions[static_cast<std::size_t>(i.definition)].entities,
                                Multiply(t, i.transform), depth + 1);
        }
    }
    for (const sk::Group& g : e.groups) {
        if (!g.hidden && LayerShown(model, g.layer, false)) {
            area += VisibleArea(model, g.entities, Multiply(t, g.transform), depth + 1);
        }
    }
    return area;
}

struct MeshStats {
    double area = 0;
    std::size_t triangles = 0;
    std::size_t misWound = 0;
};

void Collect(const zvs::Part& part, MeshStats& stats)
{
    for (const zvs::Mesh& mesh : part.shapes) {
        for (const zvs::Face& face : mesh.faces) {
            if (face.vertexIndices.size() != 3) {
                continue;
            }
            V p[3], n{0, 0, 0};
            for (int k = 0; k < 3; ++k) {
                const zvs::Vec3& v = mesh.vertices.at(face.vertexIndices[static_cast<std::size_t>(k)]);
                p[k] = {v.x, v.y, v.z};
                if (!face.normalIndices.empty()) {
                    const zvs::Vec3& m = mesh.normals.at(face.normalIndices[static_cast<std::size_t>(k)]);
                    n = {n.x + m.x, n.y + m.y, n.z + m.z};
                }
            }
            const V e1 = Sub(p[1], p[0]);
            const V e2 = Sub(p[2], p[0]);
            V c = Cross(e1, e2);
            stats.area += Length(c) / 2;
            ++stats.triangles;
            // Counter-clockwise seen from the side the normals point to. The
            // file keeps floats: a sliver whose cross product is within their
            // rounding (far from the origin, nearly collinear points of an arc)
            // has no reliable turn and is left out.
            double reach = 0;
            for (const V& q : p) {
                reach = std::max({reach, std::fabs(q.x), std::fabs(q.y), std::fabs(q.z)});
            }
            const double rounding = 4 * std::numeric_limits<float>::epsilon() * reach * (Length(e1) + Length(e2));
            if (Length(c) > std::max(rounding, 1e-9) && Length(n) > 0 && Dot(c, n) <= 0) {
                ++stats.misWound;
            }
        }
    }
    for (const zvs::Part& child : part.children) {
        Collect(child, stats);
    }
}

bool PowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Converts a model into folder/out.zvs (temporary files in folder/temp). The
// model's path is made absolute: on Windows "/..." lies on the drive of the
// program's working folder.
ProgramOutput RunTrivane(const fs::path& model, const fs::path& folder)
{
    return RunProgram(TRIVANE_PROGRAM,
                      {Utf8Of(fs::absolute(model)), Utf8Of(folder / "temp" / ""), Utf8Of(folder / "out.zvs")}, folder,
                      {}, Quoting::PlainQuotes);
}

// stb_image opens files by narrow names, which Windows takes in the ANSI code page.
unsigned char* LoadBitmap(const std::string& utf8Path, int& w, int& h, int& channels)
{
    std::ifstream in(PathOfUtf8(utf8Path), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &w,
                                 &h, &channels, 3);
}

class Converted : public testing::TestWithParam<const char*> {};

// Converts the file at `path` (its bytes in `bytes`) and checks the ZVS file
// against the model read from it; the areas agree within `tolerance`.
void ExpectConversionAgreesWithTheModel(const std::string& name, const std::vector<std::uint8_t>& bytes,
                                        const fs::path& path, double tolerance = 1e-6)
{
    sk::Model model;
    std::string error;
    ASSERT_TRUE(sk::skp::ReadSkp(bytes.data(), bytes.size(), model, error)) << error;

    fs::path folder = fs::temp_directory_path() / PathOfUtf8("skp_conversion_" + std::to_string(::getpid()) + "_" +
                                                             Utf8Of(PathOfUtf8(name).stem()));
    fs::remove_all(folder);
    fs::create_directories(folder / "temp");
    fs::path out = folder / "out.zvs";
    const ProgramOutput run = RunTrivane(path, folder);
    ASSERT_EQ(run.exitStatus, 0) << name << ": " << run.out << run.err;

    zvs::File file;
    ASSERT_TRUE(zvs::ReadZvsFile(Utf8Of(out), file, &error)) << error;
    MeshStats stats;
    for (const zvs::Part& part : file.parts) {
        Collect(part, stats);
    }
    double expected = VisibleArea(model, 0, sk::kIdentityTransform);
    EXPECT_NEAR(stats.area, expected, tolerance * expected + 1e-12) << name;
    EXPECT_EQ(stats.misWound, 0u) << "of " << stats.triangles << " triangles";

    // Each texture bitmap has power-of-two sides and shows the stored picture.
    std::set<std::u16string> seen;
    for (const std::u16string& texture : file.textures) {
        std::string path = platform::ToUtf8(texture);
        int w = 0, h = 0, channels = 0;
        unsigned char* bitmap = LoadBitmap(path, w, h, channels);
        ASSERT_NE(bitmap, nullptr) << path;
        EXPECT_TRUE(PowerOfTwo(w) && PowerOfTwo(h)) << path << " " << w << " x " << h;
        // The material's stored image, by the bitmap's name.
        std::string stem = Utf8Of(PathOfUtf8(path).stem());
        for (const sk::Material& m : model.materials) {
            std::string materialName = platform::ToUtf8(m.name);
            if (!m.texture || stem.rfind(materialName + "_", 0) != 0 || !seen.insert(m.name).second) {
                continue;
            }
            int sw = 0, sh = 0, sc = 0;
            unsigned char* stored = stbi_load_from_memory(m.texture->image.data(),
                                                          static_cast<int>(m.texture->image.size()), &sw, &sh, &sc, 3);
            ASSERT_NE(stored, nullptr) << materialName;
            // Nearest sample of the stored picture at each bitmap pixel, either row order.
            double best = 1e9;
            for (bool flip : {false, true}) {
                double sum = 0;
                for (int y = 0; y < h; ++y) {
                    int sy = (y * sh) / h;
                    int by = flip ? h - 1 - y : y;
                    for (int x = 0; x < w; ++x) {
                        int sx = (x * sw) / w;
                        for (int k = 0; k < 3; ++k) {
                            sum += std::abs(bitmap[(by * w + x) * 3 + k] - stored[(sy * sw + sx) * 3 + k]);
                        }
                    }
                }
                best = std::min(best, sum / (3.0 * w * h));
            }
            // Colourised textures are recoloured, so only plain ones are compared.
            if (m.type == sk::MaterialType::Textured) {
                EXPECT_LT(best, 24.0) << materialName;
            }
            stbi_image_free(stored);
        }
        stbi_image_free(bitmap);
    }
    fs::remove_all(folder);
}

TEST_P(Converted, AreaWindingAndTextureBitmapsAgreeWithTheModel)
{
    const std::string name = GetParam();
    SKP_FIXTURE_OR_SKIP(bytes, name);
    ExpectConversionAgreesWithTheModel(name, bytes, fs::path(skptest::FixtureFolder()) / name);
}

class ConvertedUsersModel : public testing::TestWithParam<std::string> {};

TEST_P(ConvertedUsersModel, AreaWindingAndTextureBitmapsAgreeWithTheModel)
{
    const std::string name = GetParam();
    auto bytes = skptest::LoadWorld(name);
    if (!bytes) {
        GTEST_SKIP() << "users' .skp files are not available";
    }
    // Faces with points off their plane by about SketchUp's tolerance: their
    // triangles follow the points, so in space they take a little more area
    // than the loops enclose in the plane (README.md beside this file).
    static const std::map<std::string, double> kOffPlane = {
        {"more/ornato_Cesto_Toalhas.skp", 1e-5},
        {"round3/3D_box.skp", 2e-5},
        {"round3/3F_3d_models_Untitled.skp", 1e-5},
        {"round3/woodworkingpla_table_saw_sled.skp", 1e-5},
    };
    auto offPlane = kOffPlane.find(name);
    ExpectConversionAgreesWithTheModel(name, *bytes, PathOfUtf8(skptest::WorldFolder()) / PathOfUtf8(name),
                                       offPlane == kOffPlane.end() ? 1e-6 : offPlane->second);
}

TEST(Converted, DamagedFileEndsTheProgramWithTheLoadFailure)
{
    SKP_FIXTURE_OR_SKIP(bytes, "openskp_synthetic_chair_and_table_v17.skp");
    fs::path folder = fs::temp_directory_path() / ("skp_conversion_" + std::to_string(::getpid()) + "_cut");
    fs::remove_all(folder);
    fs::create_directories(folder / "temp");
    {
        std::ofstream cut(folder / "cut.skp", std::ios::binary);
        cut.write(reinterpret_cast<const char*>(bytes.data()), 20000);
    }
    const ProgramOutput run = RunTrivane(folder / "cut.skp", folder);
    EXPECT_EQ(run.exitStatus, ExpectedExitStatus(-995)); // the model cannot be loaded
    EXPECT_FALSE(fs::exists(folder / "out.zvs"));
    fs::remove_all(folder);
}

// Painted instances and groups of real files, one of each container: with
// InheritMaterials=1 their plain faces take the paint (the table's 13 painted
// instances hold every face of it), without it they stay plain.
TEST(Converted, PaintedInstancesColourTheirFacesWhenInheriting)
{
    struct Case {
        const char* name;
        std::size_t colours[2];  // without, with the option
        std::size_t textures[2];
    };
    const Case cases[] = {
        {"ocl_table_2017.skp", {0, 1}, {0, 1}},  // legacy
        {"afochka_final.skp", {13, 22}, {5, 10}}, // 2021+
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!fs::exists(fs::path(skptest::WorldFolder()) / c.name)) {
            GTEST_SKIP() << "users' .skp files are not available";
        }
        fs::path folder = fs::temp_directory_path() / ("skp_conversion_" + std::to_string(::getpid()) + "_painted");
        fs::remove_all(folder);
        fs::create_directories(folder / "temp");
        for (const int inherit : {0, 1}) {
            SCOPED_TRACE(inherit);
            std::ofstream(folder / "job.ini") << "[Trivane]\nskp=" << Utf8Of(fs::path(skptest::WorldFolder()) / c.name)
                                              << "\nTempPath=" << Utf8Of(folder / "temp" / "") << "\nzvs="
                                              << Utf8Of(folder / "out.zvs") << "\nInheritMaterials=" << inherit << "\n";
            const ProgramOutput run =
                RunProgram(TRIVANE_PROGRAM, {Utf8Of(folder / "job.ini")}, folder, {}, Quoting::PlainQuotes);
            ASSERT_EQ(run.exitStatus, 0) << run.err;
            zvs::File file;
            std::string error;
            ASSERT_TRUE(zvs::ReadZvsFile(Utf8Of(folder / "out.zvs"), file, &error)) << error;
            EXPECT_EQ(file.colors.size(), c.colours[inherit]);
            EXPECT_EQ(file.textures.size(), c.textures[inherit]);
        }
        fs::remove_all(folder);
    }
}

// A 2015 lid whose group and figure store the uniform scale 0.001: drawn a
// thousand times too large, shown at its true size. Its author's STL export
// tops out at 15.1164 mm, and an independent reading that leaves the scale
// aside measures 7391.3774 square metres, a million times the area here.
TEST(Converted, AGroupScaledToAThousandthKeepsTheScale)
{
    const std::string name = "round3/navxmxp_enclosure_navx-micro_navx-micro_lid.skp";
    const fs::path path = fs::path(skptest::WorldFolder()) / name;
    if (skptest::WorldFolder().empty() || !fs::exists(path)) {
        GTEST_SKIP() << "users' .skp files are not available";
    }
    fs::path folder = fs::temp_directory_path() / ("skp_conversion_" + std::to_string(::getpid()) + "_scaled");
    fs::remove_all(folder);
    fs::create_directories(folder / "temp");
    const ProgramOutput run = RunTrivane(path, folder);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    zvs::File file;
    std::string error;
    ASSERT_TRUE(zvs::ReadZvsFile(Utf8Of(folder / "out.zvs"), file, &error)) << error;
    MeshStats stats;
    float top = -1;
    std::function<void(const zvs::Part&)> highest = [&](const zvs::Part& part) {
        for (const zvs::Mesh& mesh : part.shapes) {
            for (const zvs::Vec3& v : mesh.vertices) {
                top = std::max(top, v.z);
            }
        }
        for (const zvs::Part& child : part.children) {
            highest(child);
        }
    };
    for (const zvs::Part& part : file.parts) {
        Collect(part, stats);
        highest(part);
    }
    EXPECT_NEAR(top, 0.0151164, 1e-6);
    EXPECT_NEAR(stats.area, 7391.3774e-6, 1e-4 * 7391.3774e-6);
    fs::remove_all(folder);
}

TEST(Converted, ComponentInstancesOfA2021FileBringTheirFaces)
{
    // The top level of this file places two component instances (the Laura
    // figure and a sliding door) and nothing else.
    const std::string name = "testup_live_component_v21.skp";
    SKP_FIXTURE_OR_SKIP(bytes, name);
    sk::Model model;
    std::string error;
    ASSERT_TRUE(sk::skp::ReadSkp(bytes.data(), bytes.size(), model, error)) << error;
    EXPECT_EQ(model.entities[0].instances.size(), 2u);
    EXPECT_TRUE(model.entities[0].faces.empty() && model.entities[0].groups.empty());

    fs::path folder = fs::temp_directory_path() / ("skp_conversion_" + std::to_string(::getpid()) + "_instances");
    fs::remove_all(folder);
    fs::create_directories(folder / "temp");
    const ProgramOutput run = RunTrivane(fs::path(skptest::FixtureFolder()) / name, folder);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    zvs::File file;
    ASSERT_TRUE(zvs::ReadZvsFile(Utf8Of(folder / "out.zvs"), file, &error)) << error;
    MeshStats stats;
    for (const zvs::Part& part : file.parts) {
        Collect(part, stats);
    }
    // Every face is painted on both sides, so each is written twice: 25.87 m²
    // of faces in some 3,890 triangles a side.
    EXPECT_NEAR(stats.area, 2 * 25.873, 0.01);
    EXPECT_GT(stats.triangles, 2 * 3800u);
    EXPECT_LT(stats.triangles, 2 * 4000u);
    fs::remove_all(folder);
}

// The converted area, each face once, of files where an independent reading
// differs: the area of the faces a walk to each list's count meets, less
// those on hidden layers and tags (tests/skp/README.md explains each figure).
TEST(Converted, AreaIsTheExplainedReading)
{
    struct Case {
        const char* file;
        double area;
    };
    const Case cases[] = {
        {"round3/miscplans_weight-plate-storage.skp", 1.3205},  // 4 instances after a guide line
        {"round3/lightdrill_Untitled.skp", 0.3280},             // 47 faces after a guide line
        {"round3/wood_vanity_vanityfinal.skp", 11.0671},        // 3.2369 on hidden tags left out
        {"round3/wood_vanity_vanity.skp", 7.9947},              // 5.0010 on hidden tags left out
        {"round3/SketchupAPICWr_models_issue-48.skp", 10.3055}, // two boxes first written in a dimension
        {"round3/navxmxp_enclosure_navx-micro_navx-micro_lid.skp", 0.0074},  // a group's stored scale 0.001
    };
    for (const Case& c : cases) {
        if (!skptest::LoadWorld(c.file)) {
            GTEST_SKIP() << "users' .skp files are not available";
        }
        fs::path folder = fs::temp_directory_path() / PathOfUtf8("skp_conversion_" + std::to_string(::getpid()) + "_" +
                                                                 Utf8Of(PathOfUtf8(c.file).stem()));
        fs::remove_all(folder);
        fs::create_directories(folder / "temp");
        const ProgramOutput run = RunTrivane(fs::path(skptest::WorldFolder()) / PathOfUtf8(c.file), folder);
        ASSERT_EQ(run.exitStatus, 0) << c.file << ": " << run.err;
        zvs::File file;
        std::string error;
        ASSERT_TRUE(zvs::ReadZvsFile(Utf8Of(folder / "out.zvs"), file, &error)) << error;
        EXPECT_NEAR(zvs::OneSideArea(file), c.area, 1e-4) << c.file;
        fs::remove_all(folder);
    }
}

// The files with geometry.
const char* const kFiles[] = {
    "openskp_gondola_v20.skp",
    "openskp_su_file_v25.skp",
    "openskp_synthetic_attributes_v17.skp",
    "openskp_synthetic_auto_triangulate_v17.skp",
    "openskp_synthetic_chair_and_table_v17.skp",
    "openskp_synthetic_circle_v17.skp",
    "openskp_synthetic_holes_v17.skp",
    "openskp_synthetic_materials_and_layers_v17.skp",
    "openskp_synthetic_multi_face_shared_edge_v17.skp",
    "openskp_synthetic_single_face_v17.skp",
    "openskp_synthetic_slot_boundary_v17.skp",
    "testup_2020_v20.skp",
    "testup_glued_images_v14.skp",
    "testup_laura_v20.skp",
    "testup_live_component_legacy_v21.skp",
    "testup_live_component_v21.skp",
    "testup_material_tests_v15.skp",
    "testup_skp_v6.skp",
    "testup_ui_textured_v16.skp",
    "testup_uv_tile_at_v21.skp",
    "testup_uv_tile_at_variations_v21.skp",
};

// Test names take ASCII letters, digits and underscores only.
std::string TestName(const std::string& file)
{
    std::string name = fs::path(file).stem().string();
    name = name.substr(0, name.find('.'));
    std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)) && c != '_'; });
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, Converted, testing::ValuesIn(kFiles),
                         [](const testing::TestParamInfo<const char*>& info) { return TestName(info.param); });

// Every model of the users' folder, whatever it holds.
INSTANTIATE_TEST_SUITE_P(Users, ConvertedUsersModel, testing::ValuesIn(skptest::WorldNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return TestName(info.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ConvertedUsersModel);

} // namespace
