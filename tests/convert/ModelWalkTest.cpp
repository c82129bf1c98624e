// The walk: one part per visible instance and group, names, visibility,
// transforms down the levels, failures of nested levels.
#include "ConversionRun.h"
#include "convert/K2XConvert.h"
#include "convert/K2XConverterEx.h"
#include "convert/ResultCodes.h"
#include "platform/MessageReporter.h"
#include "platform/Utf.h"
#include "script/ZVFrame.h"
#include "script/ZVScene.h"
#include "sketchup/api/FaultInjection.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>
#include <fstream>
#include <functional>

namespace convert_test {
namespace {

// Builds an instance of `definition`. An empty name lets the walk name the part after the
// definition, or "SKPComponent" when that name is empty too.
sk::Instance InstanceOf(sk::Index definition, const std::u16string& name = u"",
                        sk::Transform transform = sk::kIdentityTransform)
{
    sk::Instance instance;
    instance.name = name;
    instance.definition = definition;
    instance.transform = transform;
    return instance;
}

// Builds a group over the entities list `entities`; a group left with an empty name becomes a part
// called "SKPGroup".
sk::Group GroupOf(sk::Index entities, const std::u16string& name = u"",
                  sk::Transform transform = sk::kIdentityTransform)
{
    sk::Group group;
    group.name = name;
    group.entities = entities;
    group.transform = transform;
    return group;
}

// A group with an empty entities list of its own, at the top level.
void AddEmptyGroup(sk::Model& model, const std::u16string& name = u"")
{
    // AddEntities returns the index of a new list, and index 0 is the model's top level, so the
    // group lands at the top.
    const sk::Index entities = AddEntities(model);
    model.entities[0].groups.push_back(GroupOf(entities, name));
}

// Three instances and two groups at the top level check the naming: instance name first, then
// definition name, then the default. Groups use their own name or "SKPGroup".
TEST(ModelWalk, PartsAreNamedAfterInstanceDefinitionOrDefault)
{
    sk::Model model = EmptyModel();
    const sk::Index inner = AddEntities(model);
    model.entities[inner].faces.push_back(Square());
    const sk::Index named = AddDefinition(model, u"Window", inner);
    const sk::Index unnamed = AddDefinition(model, u"", inner);
    AddEmptyGroup(model, u"Fence");
    AddEmptyGroup(model);
    model.entities[0].instances.push_back(InstanceOf(named, u"Door"));
    model.entities[0].instances.push_back(InstanceOf(named));
    model.entities[0].instances.push_back(InstanceOf(unnamed));

    ConversionRun run;
    ASSERT_EQ(run.Convert(model), k2x::kOk);
    const zvs::File file = run.Read();
    const auto& children = file.parts.at(0).children;
    // Even the two empty groups give a part each, so five children appear.
    ASSERT_EQ(children.size(), 5u);
    // Instances first, then groups, each in list order.
    EXPECT_EQ(children[0].name, u"Door");
    EXPECT_EQ(children[1].name, u"Window");
    EXPECT_EQ(children[2].name, u"SKPComponent");
    EXPECT_EQ(children[3].name, u"Fence");
    EXPECT_EQ(children[4].name, u"SKPGroup");
    for (const auto& child : children) {
        // Every part, whatever its kind or name, carries pmid -1 and 0.
        EXPECT_EQ(child.pmid[0], -1);
        EXPECT_EQ(child.pmid[1], 0);
    }
    // The definition's single square reaches the Door part as one shape.
    EXPECT_EQ(children[0].shapes.size(), 1u);
}

// Each case puts an instance, a group and a face on the same layer with the same hidden flag. A
// hidden Layer0 hides the instance and the group but not the face, and Layer0 is matched without
// regard to case.
TEST(ModelWalk, VisibilityOfInstancesGroupsAndFaces)
{
    struct Case {
        const char* what;
        bool hidden;
        std::u16string layerName;  // empty: the default layer
        bool layerVisible;
        bool instanceShown;
        bool faceShown;
    };
    const Case cases[] = {
        {"plain", false, u"", true, true, true},
        {"hidden itself", true, u"", true, false, false},
        {"hidden layer", false, u"Walls", false, false, false},
        {"hidden Layer0", false, u"Layer0", false, false, true},
        {"hidden LAYER0 in other case", false, u"lAYER0", false, false, true},
        {"shown other layer", false, u"Walls", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sk::Model model = EmptyModel();
        sk::Index layer = 0;
        // layers[0] is the default Layer0, so the Layer0 case changes its visibility, while any
        // other named layer is appended at index 1.
        if (c.layerName == u"Layer0") {
            model.layers[0].visible = c.layerVisible;
        } else if (!c.layerName.empty()) {
            model.layers.push_back({c.layerName, c.layerVisible});
            layer = 1;
        }
        const sk::Index inner = AddEntities(model);
        model.entities[inner].faces.push_back(Square());
        sk::Instance instance = InstanceOf(AddDefinition(model, u"D", inner));
        instance.hidden = c.hidden;
        instance.layer = layer;
        model.entities[0].instances.push_back(instance);
        sk::Group group = GroupOf(AddEntities(model));
        model.entities[group.entities].faces.push_back(Square());
        group.hidden = c.hidden;
        group.layer = layer;
        model.entities[0].groups.push_back(group);
        sk::Face face = Square();
        face.hidden = c.hidden;
        face.layer = layer;
        model.entities[0].faces.push_back(face);

        ConversionRun run;
        ASSERT_EQ(run.Convert(model), k2x::kOk);
        const zvs::File file = run.Read();
        // The instance and the group are always shown or hidden together, so the top part holds
        // either two children or none.
        EXPECT_EQ(file.parts.at(0).children.size(), c.instanceShown ? 2u : 0u);
        EXPECT_EQ(file.parts.at(0).shapes.size(), c.faceShown ? 1u : 0u);
    }
}

// The face here sits on the default layer. Each case makes one query fail, and the conversion must
// still succeed and decide the face's visibility from defaults.
TEST(ModelWalk, FailedVisibilityQueriesFallBackToDefaults)
{
    struct Case {
        const char* what;
        sk::Operation fault;
        bool faceHidden;
        bool layer0Hidden;
        bool faceShown;
    };
    const Case cases[] = {
        {"hidden flag unreadable", sk::Operation::DrawingElementGetHidden, true, false, true},
        {"layer unreadable", sk::Operation::DrawingElementGetLayer, false, true, true},
        {"layer visibility unreadable", sk::Operation::LayerGetVisibility, false, true, true},
        // A name that cannot be read never counts as Layer0.
        {"layer name unreadable", sk::Operation::LayerGetName, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sk::Model model = EmptyModel();
        model.layers[0].visible = !c.layer0Hidden;
        sk::Face face = Square();
        face.hidden = c.faceHidden;
        model.entities[0].faces.push_back(face);
        ConversionRun run;
        // The model file is written before the fault is armed, so the injected failure meets only
        // the conversion's queries.
        const std::u16string path = run.WriteModel(model);
        sk::FaultScope faults;
        sk::FailOperation(c.fault);
        ASSERT_EQ(run.ConvertFile(path), k2x::kOk);
        EXPECT_EQ(run.Read().parts.at(0).shapes.size(), c.faceShown ? 1u : 0u);
    }
}

// Inches become metres at 0.0254 m per inch: the composed offset (10, 20, 0) inches puts the
// triangle's first vertex at (0.254, 0.508, 0).
TEST(ModelWalk, TransformsComposeDownTheLevelsInMetres)
{
    // An instance at (10, 0, 0) inches inside a group at (0, 20, 0) inches.
    sk::Model model = EmptyModel();
    const sk::Index definitionEntities = AddEntities(model);
    model.entities[definitionEntities].faces.push_back(Triangle());
    const sk::Index groupEntities = AddEntities(model);
    model.entities[groupEntities].instances.push_back(
        InstanceOf(AddDefinition(model, u"T", definitionEntities), u"", Translation(10, 0, 0)));
    model.entities[0].groups.push_back(GroupOf(groupEntities, u"G", Translation(0, 20, 0)));

    ConversionRun run;
    ASSERT_EQ(run.Convert(model), k2x::kOk);
    const zvs::File file = run.Read();
    // Part 0 is the root, its first child the group G, and that part's first child the instance.
    const auto& instancePart = file.parts.at(0).children.at(0).children.at(0);
    ASSERT_EQ(instancePart.shapes.size(), 1u);
    const zvs::Vec3 origin = instancePart.shapes[0].vertices.at(0);
    EXPECT_FLOAT_EQ(origin.x, 0.254f);
    EXPECT_FLOAT_EQ(origin.y, 0.508f);
    EXPECT_FLOAT_EQ(origin.z, 0.0f);
    // Parts carry no transform of their own.
    EXPECT_EQ(instancePart.position.x, 0.0f);
    // The composed transform is baked into the vertices, so each part keeps position 0 and scale
    // 1.
    EXPECT_EQ(instancePart.scale.x, 1.0f);
}

// Element 15 divides the point uniformly. The inner level maps (0, 0, 0) to (0, 8, 0) / 4 = (0, 2,
// 0), and the outer level then gives ((0 + 10), 2, 0) / 0.5 = (20, 4, 0).
TEST(ModelWalk, ElementFifteenScalesUniformlyAsItsInverse)
{
    // A group at (10, 0, 0) with element 15 at 0.5 (twice the size) holds one
    // at (0, 8, 0) with 4 (a quarter) and a perspective element, which no
    // instance has and which is left aside.
    sk::Transform outer = Translation(10, 0, 0);
    outer[15] = 0.5;
    sk::Transform inner = Translation(0, 8, 0);
    inner[15] = 4;
    // Element 3 is the perspective slot; the expected vertices below show that it has no effect.
    inner[3] = 7;
    sk::Model model = EmptyModel();
    const sk::Index innerEntities = AddEntities(model);
    model.entities[innerEntities].faces.push_back(Triangle());
    const sk::Index outerEntities = AddEntities(model);
    model.entities[outerEntities].groups.push_back(GroupOf(innerEntities, u"Inner", inner));
    model.entities[0].groups.push_back(GroupOf(outerEntities, u"Outer", outer));

    ConversionRun run;
    ASSERT_EQ(run.Convert(model), k2x::kOk);
    const zvs::File file = run.Read();
    const auto& part = file.parts.at(0).children.at(0).children.at(0);
    ASSERT_EQ(part.shapes.size(), 1u);
    const auto& vertices = part.shapes[0].vertices;
    ASSERT_EQ(vertices.size(), 3u);
    // (0, 0, 0) -> (0, 2, 0) -> (20, 4, 0); (1, 0, 0) -> (0.25, 2, 0) -> (20.5, 4, 0) inches.
    EXPECT_FLOAT_EQ(vertices[0].x, 20 * 0.0254f);
    EXPECT_FLOAT_EQ(vertices[0].y, 4 * 0.0254f);
    EXPECT_FLOAT_EQ(vertices[1].x, 20.5f * 0.0254f);
    EXPECT_FLOAT_EQ(vertices[1].y, 4 * 0.0254f);
    EXPECT_FLOAT_EQ(vertices[2].x, 20 * 0.0254f);
    EXPECT_FLOAT_EQ(vertices[2].y, 4.5f * 0.0254f);
    EXPECT_FLOAT_EQ(vertices[2].z, 0.0f);
}

TEST(ModelWalk, EachInstanceGetsItsOwnCopyOfTheGeometry)
{
    sk::Model model = EmptyModel();
    const sk::Index inner = AddEntities(model);
    model.entities[inner].faces.push_back(Triangle());
    const sk::Index definition = AddDefinition(model, u"Post", inner);
    for (int i = 0; i < 3; ++i) {
        // The instances are 100 inches apart, so part i must start at x = 100 * i * 0.0254 = 2.54
        // * i metres. This shows that each copy is transformed separately.
        model.entities[0].instances.push_back(InstanceOf(definition, u"", Translation(100.0 * i, 0, 0)));
    }
    ConversionRun run;
    ASSERT_EQ(run.Convert(model), k2x::kOk);
    const zvs::File file = run.Read();
    ASSERT_EQ(file.parts.at(0).children.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const auto& part = file.parts[0].children[static_cast<std::size_t>(i)];
        EXPECT_EQ(part.name, u"Post");
        ASSERT_EQ(part.shapes.size(), 1u);
        EXPECT_FLOAT_EQ(part.shapes[0].vertices.at(0).x, static_cast<float>(2.54 * i));
    }
}

TEST(ModelWalk, DeepNestingKeepsEveryLevel)
{
    // 20 nested groups, each moved 1 inch along x, a triangle at the bottom.
    sk::Model model = EmptyModel();
    sk::Index parent = 0;
    // Each new list becomes the parent of the next group, which builds a chain 20 levels deep.
    for (int level = 0; level < 20; ++level) {
        const sk::Index entities = AddEntities(model);
        model.entities[parent].groups.push_back(GroupOf(entities, u"L", Translation(1, 0, 0)));
        parent = entities;
    }
    model.entities[parent].faces.push_back(Triangle());
    ConversionRun run;
    ASSERT_EQ(run.Convert(model), k2x::kOk);
    const zvs::File file = run.Read();
    const zvs::Part* part = &file.parts.at(0);
    for (int level = 0; level < 20; ++level) {
        ASSERT_EQ(part->children.size(), 1u);
        part = &part->children[0];
    }
    ASSERT_EQ(part->shapes.size(), 1u);
    // Twenty 1-inch offsets add up to 20 * 0.0254 = 0.508 m.
    EXPECT_NEAR(part->shapes[0].vertices.at(0).x, 20 * 0.0254, 1e-6);
}

// The top level holds two instances, one group and one face. A list returned shorter than its
// count drops the whole kind, just as a failed call does. Losing the instances leaves 1 child,
// losing the group leaves 2, and the face stays in every case.
TEST(ModelWalk, FailedListQueriesSkipOnlyThatKind)
{
    struct Case {
        const char* what;
        sk::Operation operation;
        bool shorten;
        std::size_t children;
    };
    const Case cases[] = {
        {"instance list short", sk::Operation::EntitiesGetInstances, true, 1},
        {"instance list fails", sk::Operation::EntitiesGetInstances, false, 1},
        {"instance count fails", sk::Operation::EntitiesGetNumInstances, false, 1},
        {"group list short", sk::Operation::EntitiesGetGroups, true, 2},
        {"group count fails", sk::Operation::EntitiesGetNumGroups, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sk::Model model = EmptyModel();
        const sk::Index inner = AddEntities(model);
        const sk::Index definition = AddDefinition(model, u"D", inner);
        model.entities[0].instances.push_back(InstanceOf(definition));
        model.entities[0].instances.push_back(InstanceOf(definition));
        AddEmptyGroup(model);
        model.entities[0].faces.push_back(Square());
        ConversionRun run;
        const std::u16string path = run.WriteModel(model);
        sk::FaultScope faults;
        if (c.shorten) {
            sk::ShortenList(c.operation, 1);
        } else {
            sk::FailOperation(c.operation);
        }
        ASSERT_EQ(run.ConvertFile(path), k2x::kOk);
        const zvs::File file = run.Read();
        EXPECT_EQ(file.parts.at(0).children.size(), c.children);
        EXPECT_EQ(file.parts.at(0).shapes.size(), 1u);
    }
}

TEST(ModelWalk, ChildWithoutReadableContentsStaysEmpty)
{
    // A definition whose entities cannot be read must not make the walk fall
    // back to the model's top level (which holds the instance itself).
    for (const sk::Operation operation :
         {sk::Operation::ComponentDefinitionGetEntities, sk::Operation::ComponentInstanceGetDefinition,
          sk::Operation::GroupGetEntities}) {
        sk::Model model = EmptyModel();
        const sk::Index inner = AddEntities(model);
        model.entities[inner].faces.push_back(Square());
        model.entities[0].instances.push_back(InstanceOf(AddDefinition(model, u"D", inner), u"I"));
        AddEmptyGroup(model, u"G");
        model.entities[0].faces.push_back(Triangle());
        ConversionRun run;
        const std::u16string path = run.WriteModel(model);
        sk::FaultScope faults;
        sk::FailOperation(operation);
        ASSERT_EQ(run.ConvertFile(path), k2x::kOk);
        const zvs::File file = run.Read();
        ASSERT_EQ(file.parts.at(0).children.size(), 2u);
        for (const auto& child : file.parts[0].children) {
            EXPECT_TRUE(child.children.empty());
        }
        // When the group's entities fail, only the empty group loses anything: the definition's
        // square (2 triangles) plus the top triangle make 3. The other two faults drop the square
        // and leave just the top triangle.
        EXPECT_EQ(zvs::CountTriangles(file), operation == sk::Operation::GroupGetEntities ? 3u : 1u);
    }
}

// Four queries fail at once. Both parts fall back to the default names, and the instance's
// triangle stays at the origin instead of 100 inches along x.
TEST(ModelWalk, FailedNameAndTransformQueriesFallBackToDefaults)
{
    sk::Model model = EmptyModel();
    const sk::Index inner = AddEntities(model);
    model.entities[inner].faces.push_back(Triangle());
    model.entities[0].instances.push_back(
        InstanceOf(AddDefinition(model, u"Def", inner), u"Inst", Translation(100, 0, 0)));
    AddEmptyGroup(model, u"Grp");
    ConversionRun run;
    const std::u16string path = run.WriteModel(model);
    sk::FaultScope faults;
    sk::FailOperation(sk::Operation::ComponentInstanceGetName);
    sk::FailOperation(sk::Operation::ComponentDefinitionGetName);
    sk::FailOperation(sk::Operation::GroupGetName);
    sk::FailOperation(sk::Operation::ComponentInstanceGetTransform);
    ASSERT_EQ(run.ConvertFile(path), k2x::kOk);
    const zvs::File file = run.Read();
    ASSERT_EQ(file.parts.at(0).children.size(), 2u);
    EXPECT_EQ(file.parts[0].children[0].name, u"SKPComponent");
    EXPECT_EQ(file.parts[0].children[1].name, u"SKPGroup");
    // The identity stands in for the transform that could not be read.
    EXPECT_EQ(file.parts[0].children[0].shapes.at(0).vertices.at(0).x, 0.0f);
}

// The image bytes of Wood cannot be read, which stops the group's level after its red square was
// already met.
TEST(ModelWalk, MappingFailureInANestedLevelFailsTheConversion)
{
    sk::Model model = EmptyModel();
    const sk::Index red = AddColor(model, u"Red", 255, 0, 0);
    const sk::Index wood = AddTextured(model, u"Wood", u"wood.bmp", TinyBmp());
    const sk::Index inner = AddEntities(model);
    sk::Face coloured = Square();
    coloured.front.material = red;
    sk::Face textured = Square(5, 0);
    textured.front.material = wood;
    model.entities[inner].faces = {coloured, textured};
    model.entities[0].groups.push_back(GroupOf(inner, u"Broken"));
    sk::Face top = Triangle();
    top.front.material = red;
    model.entities[0].faces.push_back(top);

    ConversionRun run;
    const std::u16string path = run.WriteModel(model);
    sk::FaultScope faults;
    sk::FailOperation(sk::Operation::TextureGetImageBytes);
    ::testing::internal::CaptureStdout();
    const std::int32_t r = run.ConvertFile(path);
    // The texture failure prints exactly one message, given by TextureMessage(), to stdout.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), TextureMessage());
    // The group's failure is the conversion's, as one at the top level would
    // be; the rest of the model is still written.
    EXPECT_EQ(r, k2x::kTextureNotWritten);
    const zvs::File file = run.Read();
    ASSERT_EQ(file.parts.at(0).children.size(), 1u);
    // The group's coloured square was pending when its level stopped: it is
    // discarded, not handed to the parent.
    EXPECT_TRUE(file.parts[0].children[0].shapes.empty());
    ASSERT_EQ(file.parts[0].shapes.size(), 1u);
    // The top triangle survives as one shape holding one face.
    EXPECT_EQ(file.parts[0].shapes[0].faces.size(), 1u);
}

#if defined(_WIN32)
// Windows has no limit of file sizes per process to make a write fail.
constexpr bool kCanLimitFileSize = false;

// Never called on Windows: the only case that needs a size limit is skipped before this point.
std::int32_t WithFileSizeLimit(std::uint64_t, const std::function<std::int32_t()>&)
{
    return 1;
}
#else
constexpr bool kCanLimitFileSize = true;

// Runs `body` in a child process whose files cannot grow past `limit` bytes
// (a write past it fails as on a full disk); the result `body` returned.
std::int32_t WithFileSizeLimit(std::uint64_t limit, const std::function<std::int32_t()>& body)
{
    int channel[2];
    if (::pipe(channel) != 0) {
        ADD_FAILURE() << "no pipe";
        return 1;
    }
    const pid_t child = ::fork();
    // This branch runs in the child. SIGXFSZ is ignored so that a write past the limit fails with
    // an error instead of killing the process, and both the soft and the hard limit are set.
    if (child == 0) {
        ::close(channel[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &small);
        // A message handler that does nothing keeps the converter's write-error message from being
        // shown.
        platform::SetMessageHandler([](std::u16string_view) {});  // the "write error" box
        const std::int32_t r = body();
        // The child exits with 0 only if the whole result went through the pipe. _exit skips the
        // destructors and exit handlers copied from the parent.
        const bool sent = ::write(channel[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    // If nothing arrives, r stays 1, which matches no expected result. The check below also
    // requires that the child exited normally with status 0.
    std::int32_t r = 1;
    const bool got = ::read(channel[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(got && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return r;
}
#endif

// Every failure must be the conversion's result whether the textured square sits one level down (a
// group) or two (an instance in that group). The rest of the model must still be written.
// sk::Operation::Count stands for no injected fault, and fileSizeLimit 0 for no limit.
TEST(ModelWalk, FirstFailureOfAnyLevelIsTheResult)
{
    enum class Temp { Given, Missing, IsAFile };
    struct Case {
        const char* what;
        std::u16string materialName;
        std::u16string fileName;
        std::vector<std::uint8_t> image;
        sk::Operation fault;
        Temp temp;
        std::uint64_t fileSizeLimit;  // 0: none
        std::int32_t expected;
    };
    const std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    const Case cases[] = {
        {"texture not written", u"Wood", u"wood.bmp", TinyBmp(), sk::Operation::TextureGetImageBytes, Temp::Given, 0,
         k2x::kTextureNotWritten},
        {"image not decodable", u"Wood", u"wood.jpg", garbage, sk::Operation::Count, Temp::Given, 0,
         k2x::kTextureUndecodable},
        {"temporary folder missing", u"Wood", u"wood.bmp", TinyBmp(), sk::Operation::Count, Temp::Missing, 0,
         k2x::kTextureNotWritten},
        {"temporary folder is a file", u"Wood", u"wood.bmp", TinyBmp(), sk::Operation::Count, Temp::IsAFile, 0,
         k2x::kTextureNotWritten},
        {"bitmap name too long", std::u16string(300, u'w'), u"wood.bmp", TinyBmp(), sk::Operation::Count,
         Temp::Given, 0, k2x::kTextureEncodeFailed},
        // The PNG is small, its 512 x 512 bitmap is not.
        {"disk full while the bitmap is written", u"Wood", u"wood.png", PlainPng(512), sk::Operation::Count,
         Temp::Given, 100000, k2x::kTexturePngFailed},
        // -989 only means no texture for the material.
        {"image of a kind not converted", u"Wood", u"wood.tif", TinyBmp(), sk::Operation::Count, Temp::Given, 0,
         k2x::kOk},
    };
    // Holds the last case skipped for lack of a size limit. The skip is reported only after all
    // other cases have run, so they still count.
    const char* skipped = nullptr;
    for (const Case& c : cases) {
        if (c.fileSizeLimit != 0 && !kCanLimitFileSize) {
            skipped = c.what;
            continue;
        }
        // Depth 1: a group at the top level; depth 2: a component in it.
        for (const int depth : {1, 2}) {
            SCOPED_TRACE(std::string(c.what) + ", depth " + std::to_string(depth));
            sk::Model model = EmptyModel();
            const sk::Index red = AddColor(model, u"Red", 255, 0, 0);
            const sk::Index texture = AddTextured(model, c.materialName, c.fileName, c.image);
            sk::Index level = AddEntities(model);
            model.entities[0].groups.push_back(GroupOf(level, u"Outer"));
            if (depth == 2) {
                const sk::Index inner = AddEntities(model);
                model.entities[level].instances.push_back(InstanceOf(AddDefinition(model, u"Inner", inner)));
                level = inner;
            }
            sk::Face textured = Square();
            textured.front.material = texture;
            model.entities[level].faces.push_back(textured);
            sk::Face top = Triangle();
            top.front.material = red;
            model.entities[0].faces.push_back(top);

            ConversionRun run;
            const std::u16string path = run.WriteModel(model);
            std::u16string temp = run.TempFolder();
            // Missing swaps in a path under a folder that does not exist; IsAFile creates a
            // regular file and uses it as the folder.
            if (c.temp == Temp::Missing) {
                temp = run.PathOf("missing/");
            } else if (c.temp == Temp::IsAFile) {
                std::ofstream(run.Folder() / "file") << "a file";
                temp = run.PathOf("file/");
            }
            const std::u16string out = run.PathOf("out.zvs");
            // The conversion is wrapped in a lambda so that it can run either directly or inside
            // the size-limited child.
            const auto convert = [&] { return K2X_Convert(path.c_str(), temp.c_str(), out.c_str(), u"P"); };
            sk::FaultScope faults;
            if (c.fault != sk::Operation::Count) {
                sk::FailOperation(c.fault);
            }
            ::testing::internal::CaptureStdout();
            // Stdout is captured only to keep the texture messages out of the test log.
            const std::int32_t r = c.fileSizeLimit != 0 ? WithFileSizeLimit(c.fileSizeLimit, convert) : convert();
            ::testing::internal::GetCapturedStdout();
            EXPECT_EQ(r, c.expected);
            // The rest of the model is written, as after a failure at the top.
            const zvs::File file = run.Read();
            EXPECT_EQ(file.parts.at(0).shapes.size(), 1u);
            // No case leaves a texture in the output: the failed textures are never added, and the
            // tif case yields none either.
            EXPECT_TRUE(file.textures.empty());
        }
    }
    if (skipped) {
        GTEST_SKIP() << "case \"" << skipped << "\" left out: no file size limit per process here";
    }
}

TEST(ModelWalk, CancelBeforeTheWalkCreatesNothing)
{
    sk::Model model = EmptyModel();
    const sk::Index inner = AddEntities(model);
    model.entities[inner].faces.push_back(Square());
    model.entities[0].instances.push_back(InstanceOf(AddDefinition(model, u"D", inner)));
    model.entities[0].faces.push_back(Square());
    ConversionRun run;
    const std::u16string path = run.WriteModel(model);

    k2x::K2XConverterEx converter(run.TempFolder());
    converter.Initialize();
    ASSERT_EQ(converter.LoadModel(path), k2x::kOk);
    // The flag is already set before the walk starts, so the walk must stop before it creates any
    // child or shape.
    const volatile std::uint8_t cancel = 1;
    converter.SetCancel(&cancel);
    ZVScene scene;
    ZVFrame root;
    EXPECT_EQ(converter.ConvertEntities(SUEntitiesHandle{}, &k2x::kIdentity, &root, &scene), k2x::kCancelled);
    EXPECT_EQ(root.GetChildCount(), 0u);
    EXPECT_EQ(root.GetShapeCount(), 0u);
    // A null transform is refused with kUnavailable.
    EXPECT_EQ(converter.ConvertEntities(SUEntitiesHandle{}, nullptr, &root, &scene), k2x::kUnavailable);
    converter.Terminate();
}

TEST(ModelWalk, ProgressIsPostedOncePerFaceHandle)
{
    sk::Model model = EmptyModel();
    sk::Face hidden = Square();
    hidden.hidden = true;
    model.entities[0].faces = {Square(), hidden, Triangle()};
    ConversionRun run;
    const std::u16string path = run.WriteModel(model);

    k2x::K2XConverterEx converter(run.TempFolder());
    converter.Initialize();
    ASSERT_EQ(converter.LoadModel(path), k2x::kOk);
    // The post lambda captures nothing, so it can only count into a static, which is reset here in
    // case the test runs again.
    static int posted = 0;
    posted = 0;
    k2x::ProgressWindow window;
    window.post = [](void*, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
        if (message == k2x::kProgressMessage && wParam == 1 && lParam == 0) {
            ++posted;
        }
    };
    converter.SetProgressWindow(&window);
    ZVScene scene;
    ZVFrame root;
    EXPECT_EQ(converter.ConvertEntities(SUEntitiesHandle{}, &k2x::kIdentity, &root, &scene), k2x::kOk);
    // Of the three faces one is hidden, yet three posts arrive, one for each face handle the walk
    // goes through.
    EXPECT_EQ(posted, 3);
    converter.Terminate();
}

// Every colour a walk will use is in the scene before the first part is
// built, in the order the walk meets them: a definition placed again under
// another paint still brings that paint in where it is first placed.
TEST(ModelWalk, MaterialsGetTheirIndicesAheadInTheWalksOrder)
{
    sk::Model model = EmptyModel();
    const sk::Index own = AddColor(model, u"Own", 10, 0, 0);
    const sk::Index first = AddColor(model, u"FirstPaint", 20, 0, 0);
    const sk::Index second = AddColor(model, u"SecondPaint", 30, 0, 0);
    const sk::Index top = AddColor(model, u"Top", 40, 0, 0);
    const sk::Index inner = AddEntities(model);
    sk::Face coloured = Square();
    coloured.front.material = own;
    model.entities[inner].faces = {Square(), coloured};
    const sk::Index definition = AddDefinition(model, u"D", inner);
    for (const sk::Index paint : {first, second, first}) {
        sk::Instance instance = InstanceOf(definition);
        instance.material = paint;
        model.entities[0].instances.push_back(instance);
    }
    sk::Face topFace = Square(5, 0);
    topFace.front.material = top;
    model.entities[0].faces.push_back(topFace);
    ConversionRun run;
    const std::u16string path = run.WriteModel(model);

    k2x::K2XConverterEx converter(run.TempFolder());
    converter.Initialize();
    converter.SetInheritMaterials(true);
    ASSERT_EQ(converter.LoadModel(path), k2x::kOk);
    // The definition's 2 faces placed 3 times make 6, and the top face makes 7.
    EXPECT_EQ(converter.SurveyModel().faces, 7u);
    ZVScene scene;
    converter.MapMaterialsAhead(SUEntitiesHandle{}, scene);
    // The first instance brings FirstPaint (taken by its plain square) and then Own, the second
    // brings SecondPaint, the third nothing new, and the top face brings Top.
    const std::vector<std::u16string> expected = {u"FirstPaint", u"Own", u"SecondPaint", u"Top"};
    auto names = [&scene] {
        std::vector<std::u16string> found;
        for (std::size_t i = 0; i < scene.GetColorCount(); ++i) {
            found.emplace_back(scene.GetColor(i).Name().View());
        }
        return found;
    };
    EXPECT_EQ(names(), expected);
    ZVFrame root;
    EXPECT_EQ(converter.ConvertEntities(SUEntitiesHandle{}, &k2x::kIdentity, &root, &scene), k2x::kOk);
    // The walk adds no colour of its own: the list after ConvertEntities is the one mapped ahead.
    EXPECT_EQ(names(), expected);
    ASSERT_EQ(root.GetChildCount(), 3u);
    converter.Terminate();
}

// A texture whose image gives no bitmap stops its level; placed again after
// another material of the same file name wrote that bitmap, it takes the
// texture, as the walk met them in that order.
TEST(ModelWalk, ATextureWithoutBitmapTakesOneWrittenUnderItsNameLater)
{
    const std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    sk::Model model = EmptyModel();
    const sk::Index broken = AddTextured(model, u"X/", u"x.jpg", garbage);
    const sk::Index good = AddTextured(model, u"XSLA", u"good.bmp", TinyBmp());
    sk::Index definitions[2];
    for (const sk::Index material : {broken, good}) {
        const sk::Index inner = AddEntities(model);
        sk::Face face = Square();
        face.front.material = material;
        model.entities[inner].faces.push_back(face);
        definitions[material == broken ? 0 : 1] = AddDefinition(model, material == broken ? u"B" : u"G", inner);
    }
    for (const sk::Index definition : {definitions[0], definitions[1], definitions[0]}) {
        model.entities[0].instances.push_back(InstanceOf(definition));
    }
    ConversionRun run;
    // The first B fails to decode, which gives the result, but the conversion goes on with the
    // later instances.
    EXPECT_EQ(run.Convert(model, u"P"), k2x::kTextureUndecodable);
    const zvs::File file = run.Read();
    ASSERT_EQ(file.textures.size(), 1u);
    const auto& parts = file.parts.at(0).children;
    ASSERT_EQ(parts.size(), 3u);
    // The first B part gets no shape. The G part and the second B part both point at texture 0,
    // the single texture written.
    EXPECT_TRUE(parts[0].shapes.empty());
    for (const std::size_t placed : {1u, 2u}) {
        ASSERT_EQ(parts[placed].shapes.size(), 1u);
        EXPECT_EQ(parts[placed].shapes[0].textureIndex, 0);
    }
}

} // namespace
} // namespace convert_test
