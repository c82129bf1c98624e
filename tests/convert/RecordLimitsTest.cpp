// Levels larger than a part record can count: the shapes and child parts past
// 65535 go into extra child parts named after the part, and nothing is lost.
#include "ConversionRun.h"
#include "convert/PartLimits.h"
#include "convert/ResultCodes.h"
#include "sketchup/api/FaultInjection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace convert_test {
namespace {

constexpr std::size_t kMaxEntries = 65535;

// Triangle i lies at x = i inches, so the order of the meshes read back shows
// that every triangle is there once.
void AddTriangles(sk::Entities& entities, std::size_t n)
{
    entities.faces.reserve(entities.faces.size() + n);
    for (std::size_t i = 0; i < n; ++i) {
        sk::Face face = Triangle();
        for (sk::Point3& p : face.outer) {
            p.x += static_cast<double>(i);
        }
        entities.faces.push_back(std::move(face));
    }
}

std::u16string Numbered(const std::u16string& name, std::size_t n)
{
    const std::string digits = std::to_string(n);
    return name + u" (" + std::u16string(digits.begin(), digits.end()) + u")";
}

// The meshes of `part` and then of its extra parts, which must come after
// `ownChildren` children and carry the part's name with " (2)", " (3)"...
std::vector<const zvs::Mesh*> MeshesWithExtras(const zvs::Part& part, std::size_t ownChildren)
{
    std::vector<const zvs::Mesh*> meshes;
    for (const zvs::Mesh& mesh : part.shapes) {
        meshes.push_back(&mesh);
    }
    EXPECT_GE(part.children.size(), ownChildren);
    for (std::size_t i = ownChildren; i < part.children.size(); ++i) {
        const zvs::Part& extra = part.children[i];
        EXPECT_EQ(extra.name, Numbered(part.name, i - ownChildren + 2));
        EXPECT_EQ(extra.pmid[0], -1);
        EXPECT_TRUE(extra.children.empty());
        EXPECT_LE(extra.shapes.size(), kMaxEntries);
        for (const zvs::Mesh& mesh : extra.shapes) {
            meshes.push_back(&mesh);
        }
    }
    return meshes;
}

TEST(RecordLimits, FaceSidesPastTheShapeCountGoToExtraParts)
{
    struct Case {
        std::size_t triangles;
        bool inGroup;
        const char16_t* partsName;
    };
    const Case cases[] = {
        {kMaxEntries, false, u"House"},
        // An unnamed root is written as "新規パーツ"; its extra parts follow that name.
        {kMaxEntries + 1, false, nullptr},
        {kMaxEntries + 1, true, u"House"},
        // Three parts, the last holding one triangle.
        {2 * kMaxEntries + 1, true, u"House"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.triangles) + (c.inGroup ? " in a group" : " at the top level"));
        sk::Model model = EmptyModel();
        sk::Index level = 0;
        if (c.inGroup) {
            level = AddEntities(model);
            sk::Group group;
            group.name = u"Terrain";
            group.entities = level;
            model.entities[0].groups.push_back(group);
        }
        AddTriangles(model.entities[static_cast<std::size_t>(level)], c.triangles);

        ConversionRun run;
        ASSERT_EQ(run.Convert(model, c.partsName), k2x::kOk);
        const zvs::File file = run.Read();
        ASSERT_EQ(file.parts.size(), 1u);
        const zvs::Part& root = file.parts[0];
        EXPECT_EQ(root.name, c.partsName != nullptr ? c.partsName : u"新規パーツ");
        const zvs::Part* part = &root;
        if (c.inGroup) {
            ASSERT_EQ(root.children.size(), 1u);
            EXPECT_TRUE(root.shapes.empty());
            part = &root.children[0];
            EXPECT_EQ(part->name, u"Terrain");
        }
        const std::size_t extras = (c.triangles - 1) / kMaxEntries;
        EXPECT_EQ(part->shapes.size(), std::min(c.triangles, kMaxEntries));
        EXPECT_EQ(part->children.size(), extras);
        const std::vector<const zvs::Mesh*> meshes = MeshesWithExtras(*part, 0);
        ASSERT_EQ(meshes.size(), c.triangles);
        for (std::size_t i = 0; i < meshes.size(); ++i) {
            ASSERT_EQ(meshes[i]->faces.size(), 1u) << i;
            ASSERT_FLOAT_EQ(meshes[i]->vertices.at(0).x, static_cast<float>(0.0254 * static_cast<double>(i))) << i;
        }
        EXPECT_EQ(zvs::CountTriangles(file), c.triangles);
    }
}

TEST(RecordLimits, ChildPartsPastTheCountGoToExtraParts)
{
    // 65536 groups at one level: the level keeps 65534 groups and its extra
    // part, which takes the last two.
    sk::Model model = EmptyModel();
    const std::size_t groups = kMaxEntries + 1;
    for (std::size_t i = 0; i < groups; ++i) {
        const sk::Index entities = AddEntities(model);
        sk::Group group;
        const std::string digits = std::to_string(i);
        group.name = std::u16string(digits.begin(), digits.end());
        group.entities = entities;
        model.entities[0].groups.push_back(group);
    }

    ConversionRun run;
    ASSERT_EQ(run.Convert(model, u"Site"), k2x::kOk);
    const zvs::File file = run.Read();
    const zvs::Part& root = file.parts.at(0);
    ASSERT_EQ(root.children.size(), kMaxEntries);
    const zvs::Part& extra = root.children.back();
    EXPECT_EQ(extra.name, u"Site (2)");
    EXPECT_TRUE(extra.shapes.empty());

    // Every group once, in order, first under the level, then under its extra part.
    std::vector<std::u16string> names;
    for (std::size_t i = 0; i + 1 < root.children.size(); ++i) {
        names.push_back(root.children[i].name);
    }
    for (const zvs::Part& moved : extra.children) {
        names.push_back(moved.name);
    }
    ASSERT_EQ(names.size(), groups);
    for (std::size_t i = 0; i < groups; ++i) {
        const std::string digits = std::to_string(i);
        ASSERT_EQ(names[i], std::u16string(digits.begin(), digits.end()));
    }
}

TEST(RecordLimits, WhatNoArrangementFitsIsRefusedBeforeTheWalk)
{
    // Shapes hold colour and texture indices as signed 16 bits, and a record's
    // string holds 65535 units: past that the model is refused at once, with a
    // line saying which limit, and no output or bitmap is written.
    struct Case {
        const char* what;
        std::size_t materials;
        bool textured;
        bool lastFaceHidden;
        std::size_t partsNameUnits;
        std::int32_t result;
        const char* line;
    };
    const Case cases[] = {
        {"one colour more than can be referred to", 32769, false, false, 5, k2x::kSaveFailed,
         "cannot write the model as a ZVS file: the model's faces use 32769 colours; a ZVS file can refer to 32768"},
        // Colours of faces the walk leaves out do not count.
        {"as many colours as can be referred to, and one on a hidden face", 32769, false, true, 5, k2x::kOk, ""},
        {"one texture more", 32769, true, false, 5, k2x::kSaveFailed,
         "cannot write the model as a ZVS file: the model's faces use 32769 textures; a ZVS file can refer to 32768"},
        {"a root part name too long", 1, false, false, 65536, k2x::kSaveFailed,
         "cannot write the model as a ZVS file: the root part name has 65536 UTF-16 units; a ZVS file holds 65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sk::Model model = EmptyModel();
        AddTriangles(model.entities[0], c.materials);
        for (std::size_t i = 0; i < c.materials; ++i) {
            const std::u16string name = u"M" + Numbered(u"", i);
            model.entities[0].faces[i].front.material =
                c.textured ? AddTextured(model, name, u"t.bmp", TinyBmp())
                           : AddColor(model, name, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8),
                                      static_cast<std::uint8_t>(i >> 16));
        }
        model.entities[0].faces.back().hidden = c.lastFaceHidden;
        const std::u16string partsName(c.partsNameUnits, u'P');

        ConversionRun run;
        testing::internal::CaptureStderr();
        const std::int32_t r = run.Convert(model, partsName.c_str());
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(r, c.result);
        if (r != k2x::kOk) {
            EXPECT_EQ(err, std::string(c.line) + "\n");
            EXPECT_FALSE(std::filesystem::exists(run.Folder() / "out.zvs"));
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(run.Folder()), {}), 1) << "only the model";
            continue;
        }
        const zvs::File file = run.Read();
        EXPECT_EQ(file.colors.size(), 32768u);
        const zvs::Mesh& last = file.parts.at(0).shapes.back();
        EXPECT_EQ(last.colorIndex, 32767);
    }
}

// Definitions each placing the next one twice: a file of a few kilobytes
// that places 2^(levels - 1) copies of the last definition.
std::string InstanceBomb(int levels, bool withFace, const std::string& topInstance)
{
    std::string json = R"({"format": "trivane-model", "version": 1,)"
                       R"( "layers": [{"name": "Layer0"}, {"name": "Off", "visible": false}], "definitions": [)";
    for (int i = 0; i < levels; ++i) {
        json += i == 0 ? "" : ",\n";
        json += R"({"name": "D)" + std::to_string(i) + R"(", "entities": {)";
        if (i + 1 < levels) {
            const std::string next = R"({"definition": "D)" + std::to_string(i + 1) + R"("})";
            json += R"("instances": [)" + next + ", " + next + "]";
        } else if (withFace) {
            json += R"("faces": [{"outer": [[0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0]]}])";
        }
        json += "}}";
    }
    return json + R"(], "entities": {"instances": [{"definition": "D0")" + topInstance + "}]}}";
}

TEST(RecordLimits, InstanceBombIsRefusedBeforeTheWalk)
{
    // Counted with every instance expanded, as the walk would place them; a
    // count past 2^64 saturates.
    struct Case {
        const char* what;
        int levels;
        bool withFace;
        std::string topInstance;
        std::int32_t result;
        const char* line;
    };
    const Case cases[] = {
        {"2^39 faces", 40, true, "", k2x::kSaveFailed,
         "cannot convert the model: with its instances expanded it places more than 50000000 faces"},
        {"2^99 faces", 100, true, "", k2x::kSaveFailed,
         "cannot convert the model: with its instances expanded it places more than 50000000 faces"},
        {"2^40 empty parts", 40, false, "", k2x::kSaveFailed,
         "cannot convert the model: with its instances expanded it places more than 50000000 instances and groups"},
        // What the walk leaves out is not counted.
        {"2^39 faces on a hidden tag", 40, true, R"(, "layer": "Off")", k2x::kOk, ""},
        {"2^39 faces hidden", 40, true, R"(, "hidden": true)", k2x::kOk, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConversionRun run;
        std::ofstream(run.Folder() / "bomb.json", std::ios::binary) << InstanceBomb(c.levels, c.withFace, c.topInstance);
        testing::internal::CaptureStderr();
        const std::int32_t r = run.ConvertFile(run.PathOf("bomb.json"));
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(r, c.result);
        if (r != k2x::kOk) {
            EXPECT_EQ(err, std::string(c.line) + "\n");
            EXPECT_FALSE(std::filesystem::exists(run.Folder() / "out.zvs"));
            continue;
        }
        const zvs::File file = run.Read();
        ASSERT_EQ(file.parts.size(), 1u);
        EXPECT_TRUE(file.parts[0].children.empty());
    }
}

TEST(RecordLimits, ExtraPartNames)
{
    const std::u16string emoji = u"\U0001F600";
    struct Case {
        std::u16string name;
        std::size_t number;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"House", 2, u"House (2)"},
        {u"", 3, u"新規パーツ (3)"},
        // Cut to fit a record's 65535 units, never inside a surrogate pair.
        {std::u16string(kMaxEntries, u'a'), 2, std::u16string(kMaxEntries - 4, u'a') + u" (2)"},
        {std::u16string(kMaxEntries - 5, u'a') + emoji + u"b", 2, std::u16string(kMaxEntries - 5, u'a') + u" (2)"},
        {std::u16string(kMaxEntries - 6, u'a') + emoji + u"b", 2, std::u16string(kMaxEntries - 6, u'a') + emoji + u" (2)"},
    };
    for (const Case& c : cases) {
        const std::u16string name = k2x::ExtraPartName(c.name, c.number);
        EXPECT_EQ(name.size(), c.expected.size());
        EXPECT_TRUE(name == c.expected);
    }
}

} // namespace
} // namespace convert_test

namespace convert_test {
namespace {

// A face of n vertices: a straight bottom edge and a saw-tooth top.
sk::Face SawFace(std::size_t n)
{
    sk::Face face;
    const std::size_t teeth = n - 2;
    face.outer.push_back({0, 0, 0});
    face.outer.push_back({static_cast<double>(teeth - 1), 0, 0});
    for (std::size_t i = teeth; i-- > 0;) {
        face.outer.push_back({static_cast<double>(i), 2.0 + static_cast<double>(i % 2), 0});
    }
    return face;
}

double TwiceArea(const std::vector<sk::Point3>& loop)
{
    double sum = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const sk::Point3& a = loop[i];
        const sk::Point3& b = loop[(i + 1) % loop.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

TEST(RecordLimits, FaceSidePastTheVertexCountFillsSeveralMeshes)
{
    // A mesh record carries at most 32000 vertices. A bigger side goes on in
    // further meshes with the same colour or texture, each holding the
    // vertices its triangles use.
    struct Case {
        std::size_t vertices;
        bool textured;
        bool twoSided;
    };
    const Case cases[] = {
        {32000, false, false},
        {32001, false, true},
        {70000, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.vertices) + " vertices");
        sk::Model model = EmptyModel();
        sk::Face face = SawFace(c.vertices);
        face.front.material =
            c.textured ? AddTextured(model, u"Wood", u"wood.bmp", TinyBmp()) : AddColor(model, u"Red", 255, 0, 0);
        if (c.twoSided) {
            face.back.material = AddColor(model, u"Blue", 0, 0, 255);
        }
        model.entities[0].faces.push_back(face);

        ConversionRun run;
        ASSERT_EQ(run.Convert(model), k2x::kOk);
        const zvs::File file = run.Read();
        const zvs::Part& root = file.parts.at(0);
        const std::size_t sides = c.twoSided ? 2 : 1;
        // Vertices shared by triangles in different meshes are in each.
        const std::size_t meshesPerSide = root.shapes.size() / sides;
        ASSERT_EQ(root.shapes.size(), sides * meshesPerSide);
        EXPECT_GE(meshesPerSide, (c.vertices + 31999) / 32000);
        EXPECT_TRUE(root.children.empty());
        const double squareMetres = 0.0254 * 0.0254;
        const double expectedArea = TwiceArea(face.outer) / 2 * squareMetres;
        for (std::size_t side = 0; side < sides; ++side) {
            SCOPED_TRACE(side == 0 ? "front" : "back");
            std::size_t triangles = 0;
            double area = 0;
            for (std::size_t k = 0; k < meshesPerSide; ++k) {
                const zvs::Mesh& mesh = root.shapes[side * meshesPerSide + k];
                EXPECT_LE(mesh.vertices.size(), 32000u);
                EXPECT_EQ(mesh.colorIndex, c.textured ? -1 : static_cast<std::int16_t>(side));
                EXPECT_EQ(mesh.textureIndex, c.textured ? 0 : -1);
                EXPECT_EQ(mesh.texCoords.size(), c.textured ? mesh.vertices.size() : 0u);
                EXPECT_EQ(mesh.flagC, c.twoSided ? 'C' : 'N');
                ASSERT_EQ(mesh.normals.size(), mesh.vertices.size());
                std::vector<bool> used(mesh.vertices.size(), false);
                for (const zvs::Face& f : mesh.faces) {
                    ASSERT_EQ(f.vertexIndices.size(), 3u);
                    for (const std::uint16_t i : f.vertexIndices) {
                        ASSERT_LT(i, mesh.vertices.size());
                        used[i] = true;
                    }
                    const zvs::Vec3& a = mesh.vertices[f.vertexIndices[0]];
                    const zvs::Vec3& b = mesh.vertices[f.vertexIndices[1]];
                    const zvs::Vec3& d = mesh.vertices[f.vertexIndices[2]];
                    // The back side winds the other way round.
                    const double z = (double{b.x} - a.x) * (double{d.y} - a.y) - (double{b.y} - a.y) * (double{d.x} - a.x);
                    area += (side == 0 ? z : -z) / 2;
                }
                for (const zvs::Vec3& n : mesh.normals) {
                    EXPECT_EQ(n.z, side == 0 ? 1.0f : -1.0f);
                }
                EXPECT_EQ(std::count(used.begin(), used.end(), false), 0);
                triangles += mesh.faces.size();
            }
            EXPECT_EQ(triangles, c.vertices - 2);
            EXPECT_NEAR(area, expectedArea, expectedArea * 1e-3);
        }
    }
}

TEST(RecordLimits, SideThatWouldOverfillTheSharedMeshStartsItsOwn)
{
    // The first face's triangles cannot be read and its vertices stay in the
    // mesh; the next face of the same colour would take it past 32000
    // vertices, so it goes into a mesh of its own.
    sk::Model model = EmptyModel();
    for (int i = 0; i < 2; ++i) {
        model.entities[0].faces.push_back(SawFace(20000));
        for (sk::Point3& p : model.entities[0].faces.back().outer) {
            p.y += 10 * i;
        }
        model.entities[0].faces.back().front.material = 0;
    }
    AddColor(model, u"Red", 255, 0, 0);
    ConversionRun run;
    const std::u16string path = run.WriteModel(model);
    sk::FaultScope faults;
    sk::FailOperation(sk::Operation::MeshHelperGetVertexIndices, 0, 1);
    ASSERT_EQ(run.ConvertFile(path), k2x::kOk);
    const auto shapes = run.Read().parts.at(0).shapes;
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].vertices.size(), 20000u);
    EXPECT_TRUE(shapes[0].faces.empty());
    EXPECT_EQ(shapes[1].vertices.size(), 20000u);
    EXPECT_EQ(shapes[1].faces.size(), 19998u);
    EXPECT_EQ(shapes[1].colorIndex, 0);
    EXPECT_GE(shapes[1].vertices.at(0).y, 10 * 0.0254f);
}

} // namespace
} // namespace convert_test
