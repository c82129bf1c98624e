// Notices of what a conversion left out or changed, and the counts of what
// it wrote, as the extended export's options ask for them.
#include "ConversionRun.h"
#include "convert/K2XConvert.h"
#include "convert/ResultCodes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace convert_test {
namespace {

// One notice as the tests record it. The four sizes are, in order, the from width, from height, to
// width and to height. A case that names only a kind and a subject leaves all four sizes at zero.
struct Told {
    std::uint32_t kind = 0;
    std::u16string subject;
    std::int32_t sizes[4] = {0, 0, 0, 0};

    // Each array element is compared on its own, because std::tie would otherwise hold the arrays
    // themselves.
    bool operator==(const Told& other) const
    {
        return std::tie(kind, subject, sizes[0], sizes[1], sizes[2], sizes[3]) ==
               std::tie(other.kind, other.subject, other.sizes[0], other.sizes[1], other.sizes[2], other.sizes[3]);
    }
};

// Google Test finds this through argument-dependent lookup and uses it in failure messages, for
// example {kind, "tiny.bmp", 3x2 -> 4x2}.
void PrintTo(const Told& told, std::ostream* out)
{
    *out << "{" << told.kind << ", \"" << Utf8(told.subject) << "\", " << told.sizes[0] << "x" << told.sizes[1]
         << " -> " << told.sizes[2] << "x" << told.sizes[3] << "}";
}

// This is the notice callback. `user` is the vector that Listening passes, so the notices are
// appended in the order the converter tells them.
void Record(void* user, const K2XNotice* notice)
{
    static_cast<std::vector<Told>*>(user)->push_back(
        {notice->kind,
         notice->subject,
         {notice->fromWidth, notice->fromHeight, notice->toWidth, notice->toHeight}});
}

// The size is the whole structure, so the converter reads every field. Record and `told` become
// the notice function and its user, and `counts` is the counts pointer. A null `counts` asks for
// no counts. The other fields are zero or null.
K2XConvertOptions Listening(std::vector<Told>& told, K2XConvertCounts* counts = nullptr)
{
    return {sizeof(K2XConvertOptions), 0, nullptr, nullptr, nullptr, Record, &told, counts};
}

// By default the group is shown and sits on layer 0.
sk::Group GroupOf(sk::Index entities, const std::u16string& name, bool hidden = false, sk::Index layer = 0)
{
    sk::Group group;
    group.entities = entities;
    group.name = name;
    group.hidden = hidden;
    group.layer = layer;
    return group;
}

// A square painted on both sides with the material.
sk::Face Painted(sk::Index material, double x = 0)
{
    sk::Face face = Square(x, 0);
    face.front.material = material;
    face.back.material = material;
    return face;
}

// `what` names the case in output. `build` adds to a model that already has one shown square.
// `want` is the exact sequence of notices expected, in order.
struct NoticeCase {
    const char* what;
    std::function<void(sk::Model&)> build;
    std::vector<Told> want;
};

void PrintTo(const NoticeCase& c, std::ostream* out)
{
    *out << c.what;
}

class Notices : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(Notices, AreToldOnceWhereTheConverterDecides)
{
    const NoticeCase& c = GetParam();
    sk::Model model = EmptyModel();
    // The shown face keeps the scene from being empty, so no no-visible-faces notice is appended
    // to what the case expects.
    model.entities[0].faces.push_back(Square(50, 50));  // something always converts
    c.build(model);
    ConversionRun run;
    std::vector<Told> told;
    const K2XConvertOptions options = Listening(told);
    EXPECT_EQ(run.ConvertFile(run.WriteModel(model), u"P", &options), k2x::kOk);
    // Comparing whole vectors checks the count, the order and that nothing is told twice.
    EXPECT_EQ(told, c.want);
}

const NoticeCase kNoticeCases[] = {
    {"nothing left out or changed: no notice",
     [](sk::Model& model) {
         // A plain colour: a material with no texture cannot be scaled or keyed.
         const sk::Index red = AddColor(model, u"Red", 200, 0, 0);
         model.entities[0].faces.push_back(Painted(red));
         // A 4 x 4 image needs no scaling; one without transparent pixels
         // needs no key.
         model.entities[0].faces.push_back(Painted(AddTextured(model, u"Opaque", u"o.png", RgbaPng(4, 255)), 2));
     },
     {}},
    {"hidden group: one notice, nothing for what it holds",
     [](sk::Model& model) {
         // `inner` is used twice: hidden inside the hidden Cabinet, and shown and unnamed at the
         // top. Only Cabinet is told, because nothing under a hidden group is walked. That covers
         // Drawer and the hidden face in `outer`. The shown use of `inner` holds nothing hidden.
         const sk::Index inner = AddEntities(model);
         model.entities[static_cast<std::size_t>(inner)].faces.push_back(Square());
         const sk::Index outer = AddEntities(model);
         model.entities[static_cast<std::size_t>(outer)].groups.push_back(GroupOf(inner, u"Drawer", true));
         auto hiddenFace = Square(3, 0);
         hiddenFace.hidden = true;
         model.entities[static_cast<std::size_t>(outer)].faces.push_back(hiddenFace);
         model.entities[0].groups.push_back(GroupOf(outer, u"Cabinet", true));
         model.entities[0].groups.push_back(GroupOf(inner, u""));
     },
     {{K2X_NOTICE_HIDDEN_ELEMENT, u"Cabinet"}}},
    {"hidden instance by its name, else its definition's; a hidden face once however often its definition is "
     "placed",
     [](sk::Model& model) {
         // The definition's list holds one shown and one hidden face.
         const sk::Index list = AddEntities(model);
         model.entities[static_cast<std::size_t>(list)].faces.push_back(Square());
         auto hiddenFace = Square(3, 0);
         hiddenFace.hidden = true;
         model.entities[static_cast<std::size_t>(list)].faces.push_back(hiddenFace);
         const sk::Index chair = AddDefinition(model, u"Chair", list);
         // Instance 0 is hidden and named, so it is told by its name. Instance 1 is hidden and
         // unnamed, so it is told by the definition's name, "Chair". Instances 2 and 3 are shown
         // and both walk the list. Their hidden face is told once, with an empty subject.
         for (int i = 0; i < 4; ++i) {
             sk::Instance instance;
             instance.definition = chair;
             instance.name = i == 0 ? u"Left chair" : u"";
             instance.hidden = i < 2;
             model.entities[0].instances.push_back(instance);
         }
     },
     {{K2X_NOTICE_HIDDEN_ELEMENT, u"Left chair"},
      {K2X_NOTICE_HIDDEN_ELEMENT, u"Chair"},
      {K2X_NOTICE_HIDDEN_ELEMENT, u""}}},
    {"hidden tag: one notice for the tag, however many elements it holds back",
     [](sk::Model& model) {
         // The layer's second value is false, which makes Furniture the hidden tag.
         model.layers.push_back({u"Furniture", false});
         const sk::Index furniture = static_cast<sk::Index>(model.layers.size() - 1);
         const sk::Index list = AddEntities(model);
         model.entities[static_cast<std::size_t>(list)].faces.push_back(Square());
         // Table, Bench and the face below all sit on Furniture and together give a single tag
         // notice. Stool is hidden in its own right, so it is told as a hidden element even though
         // it is also on the tag.
         model.entities[0].groups.push_back(GroupOf(list, u"Table", false, furniture));
         model.entities[0].groups.push_back(GroupOf(list, u"Bench", false, furniture));
         auto face = Square(5, 0);
         face.layer = furniture;
         model.entities[0].faces.push_back(face);
         // Hidden itself comes first.
         model.entities[0].groups.push_back(GroupOf(list, u"Stool", true, furniture));
     },
     {{K2X_NOTICE_HIDDEN_TAG, u"Furniture"}, {K2X_NOTICE_HIDDEN_ELEMENT, u"Stool"}}},
    {"texture scaled: once per material, not per face",
     [](sk::Model& model) {
         // Three faces share Wood:Oak but its scaling is told once, from 100x100 to 128x128.
         const sk::Index wood = AddTextured(model, u"Wood:Oak", u"oak.png", PlainPng(100));
         for (int i = 0; i < 3; ++i) {
             model.entities[0].faces.push_back(Painted(wood, i * 2));
         }
         // The material has an empty name, so the notice names the image file instead.
         const sk::Index tiny = AddTextured(model, u"", u"tiny.bmp", TinyBmp());
         model.entities[0].faces.push_back(Painted(tiny, 8));
     },
     {{K2X_NOTICE_TEXTURE_SCALED, u"Wood:Oak", {100, 100, 128, 128}},
      {K2X_NOTICE_TEXTURE_SCALED, u"tiny.bmp", {3, 2, 4, 2}}}},
    {"transparent pixels become the colour key; half transparency alone does not",
     [](sk::Model& model) {
         // Leaf is painted on two faces and still gives one notice. Glass gives none.
         const sk::Index leaf = AddTextured(model, u"Leaf", u"leaf.png", RgbaPng(4, 0));
         model.entities[0].faces.push_back(Painted(leaf));
         model.entities[0].faces.push_back(Painted(leaf, 2));
         model.entities[0].faces.push_back(Painted(AddTextured(model, u"Glass", u"glass.png", RgbaPng(4, 128)), 4));
     },
     {{K2X_NOTICE_ALPHA_COLOUR_KEY, u"Leaf"}}},
    {"image kind not supported, by the image's file name",
     [](sk::Model& model) {
         // In a group: at the top level the kind would also be the result.
         const sk::Index scan = AddTextured(model, u"Scan", u"C:\\scans\\scan.tif", TinyBmp());
         // Only the file name is told, without its folder. Two faces use it, and there is one
         // notice.
         const sk::Index list = AddEntities(model);
         model.entities[static_cast<std::size_t>(list)].faces.push_back(Painted(scan));
         model.entities[static_cast<std::size_t>(list)].faces.push_back(Painted(scan, 2));
         model.entities[0].groups.push_back(GroupOf(list, u"Scans"));
     },
     {{K2X_NOTICE_IMAGE_UNSUPPORTED, u"scan.tif"}}},
};

INSTANTIATE_TEST_SUITE_P(Kinds, Notices, ::testing::ValuesIn(kNoticeCases));

// Only ten names cycle over the 130 hidden groups, and each group is still told. Notices stop at
// 100. The 101st tells the rest: 130 - 100 = 30. told[99] is group i = 99, whose name is "G9".
TEST(NoticeBound, AKindPastAHundredEndsInOneMoreNotice)
{
    sk::Model model = EmptyModel();
    const sk::Index list = AddEntities(model);
    model.entities[static_cast<std::size_t>(list)].faces.push_back(Square());
    for (int i = 0; i < 130; ++i) {
        model.entities[0].groups.push_back(GroupOf(list, u"G" + std::u16string(1, char16_t(u'0' + i % 10)), true));
    }
    model.entities[0].faces.push_back(Square(5, 5));  // not empty: no note on that
    ConversionRun run;
    std::vector<Told> told;
    const K2XConvertOptions options = Listening(told);
    ASSERT_EQ(run.ConvertFile(run.WriteModel(model), u"P", &options), k2x::kOk);
    ASSERT_EQ(told.size(), 101u);
    EXPECT_EQ(told[99], (Told{K2X_NOTICE_HIDDEN_ELEMENT, u"G9"}));
    EXPECT_EQ(told[100], (Told{K2X_NOTICE_HIDDEN_ELEMENT, u"and 30 more"}));
}

// A scene saved empty is still a success; the one notice says why. Whatever
// else is told comes first, and a model with one shown face anywhere or a
// failed conversion tells nothing of the kind.
TEST(NoVisibleFaces, AreToldOnceAfterASuccessfulEmptyConversion)
{
    // `empty` means that zero triangles and exactly one no-visible-faces notice are expected.
    struct Case {
        const char* what;
        std::function<void(sk::Model&)> build;
        bool empty;
    };
    const Case cases[] = {
        {"no faces at all, an empty group",
         [](sk::Model& model) {
             const sk::Index list = AddEntities(model);  // before taking a reference into model.entities
             model.entities[0].groups.push_back(GroupOf(list, u"G"));
         },
         true},
        {"only a hidden face",
         [](sk::Model& model) {
             auto face = Square();
             face.hidden = true;
             model.entities[0].faces.push_back(face);
         },
         true},
        {"only a group on a hidden tag",
         [](sk::Model& model) {
             // The tag is hidden, so the group's face is never converted.
             model.layers.push_back({u"Off", false});
             const sk::Index list = AddEntities(model);
             model.entities[static_cast<std::size_t>(list)].faces.push_back(Square());
             const auto off = static_cast<sk::Index>(model.layers.size() - 1);
             model.entities[0].groups.push_back(GroupOf(list, u"G", false, off));
         },
         true},
        {"one shown face deep inside a group",
         [](sk::Model& model) {
             // A single triangle two groups down is enough for a non-empty scene.
             const sk::Index inner = AddEntities(model);
             model.entities[static_cast<std::size_t>(inner)].faces.push_back(Triangle());
             const sk::Index outer = AddEntities(model);
             model.entities[static_cast<std::size_t>(outer)].groups.push_back(GroupOf(inner, u"Inner"));
             model.entities[0].groups.push_back(GroupOf(outer, u"Outer"));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sk::Model model = EmptyModel();
        c.build(model);
        ConversionRun run;
        std::vector<Told> told;
        // The converter fills these counts through the pointer in the options.
        K2XConvertCounts counts{};
        const K2XConvertOptions options = Listening(told, &counts);
        ASSERT_EQ(run.ConvertFile(run.WriteModel(model), u"P", &options), k2x::kOk);
        EXPECT_EQ(counts.triangles == 0, c.empty);
        std::size_t tellings = 0;
        for (const Told& t : told) {
            tellings += t.kind == K2X_NOTICE_NO_VISIBLE_FACES ? 1 : 0;
        }
        EXPECT_EQ(tellings, c.empty ? 1u : 0u);
        if (c.empty) {
            // The no-visible-faces notice must be the last one told.
            EXPECT_EQ(told.back(), (Told{K2X_NOTICE_NO_VISIBLE_FACES, u""}));
        }
    }

    // A model that cannot be opened saves no scene and tells nothing.
    ConversionRun run;
    std::vector<Told> told;
    const K2XConvertOptions options = Listening(told);
    // A load failure returns before any notice, including the no-visible-faces one.
    EXPECT_EQ(run.ConvertFile(run.PathOf("missing.json"), u"P", &options), k2x::kNotLoaded);
    EXPECT_TRUE(told.empty());
}

// This recounts what the file holds. Each part counts itself as 1, and its meshes are its shapes.
// The triangles are the faces of those meshes, with children summed recursively. The last two
// fields stay zero and are checked against the file separately.
K2XConvertCounts CountsOf(const zvs::Part& part)
{
    K2XConvertCounts counts{1, part.shapes.size(), 0, 0, 0};
    for (const zvs::Mesh& mesh : part.shapes) {
        counts.triangles += mesh.faces.size();
    }
    for (const zvs::Part& child : part.children) {
        const K2XConvertCounts inner = CountsOf(child);
        counts.parts += inner.parts;
        counts.meshes += inner.meshes;
        counts.triangles += inner.triangles;
    }
    return counts;
}

TEST(ConvertCounts, MatchTheWrittenFile)
{
    sk::Model model = EmptyModel();
    const sk::Index red = AddColor(model, u"Red", 200, 0, 0);
    const sk::Index blue = AddColor(model, u"Blue", 0, 0, 200);
    const sk::Index wood = AddTextured(model, u"Wood", u"wood.png", TinyPng());
    model.entities[0].faces.push_back(Painted(red));
    model.entities[0].faces.push_back(Painted(wood, 2));
    model.entities[0].faces.push_back(Square(4, 0));
    const sk::Index list = AddEntities(model);
    model.entities[static_cast<std::size_t>(list)].faces.push_back(Painted(blue));
    model.entities[static_cast<std::size_t>(list)].faces.push_back(Triangle());
    const sk::Index box = AddDefinition(model, u"Box", list);
    for (int i = 0; i < 3; ++i) {
        sk::Instance instance;
        instance.definition = box;
        instance.transform = Translation(0, 10.0 * i, 0);
        model.entities[0].instances.push_back(instance);
    }
    model.entities[0].groups.push_back(GroupOf(list, u"Shelf"));

    ConversionRun run;
    // Every field is seeded with 9, so a field the converter did not set would show up as 9.
    K2XConvertCounts counts{9, 9, 9, 9, 9};
    std::vector<Told> told;
    const K2XConvertOptions options = Listening(told, &counts);
    ASSERT_EQ(run.ConvertFile(run.WriteModel(model), u"P", &options), k2x::kOk);
    const zvs::File file = run.Read();
    ASSERT_EQ(file.parts.size(), 1u);
    const K2XConvertCounts want = CountsOf(file.parts[0]);
    // Five parts: the root, the three Box instances and the Shelf group, 1 + 3 + 1.
    EXPECT_EQ(counts.parts, 5u);
    EXPECT_EQ(counts.parts, want.parts);
    EXPECT_EQ(counts.meshes, want.meshes);
    EXPECT_EQ(counts.triangles, want.triangles);
    EXPECT_GT(counts.triangles, 0u);
    EXPECT_EQ(counts.colours, file.colors.size());
    // The two colours are Red and Blue, and the one texture is Wood.
    EXPECT_EQ(counts.colours, 2u);
    EXPECT_EQ(counts.textures, file.textures.size());
    EXPECT_EQ(counts.textures, 1u);

    // No scene saved: all zero.
    counts = {9, 9, 9, 9, 9};
    EXPECT_EQ(run.ConvertFile(run.PathOf("missing.json"), u"P", &options), k2x::kNotLoaded);
    EXPECT_EQ(counts.parts + counts.meshes + counts.triangles + counts.colours + counts.textures, 0u);
}

TEST(ConvertCounts, AFailureInsideAGroupStillCountsTheSavedScene)
{
    sk::Model model = EmptyModel();
    // This top-level square is what the saved scene still holds after the group fails.
    model.entities[0].faces.push_back(Square());
    // A texture whose image cannot be decoded stops the group's level.
    const sk::Index broken = AddTextured(model, u"Broken", u"broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    const sk::Index list = AddEntities(model);
    model.entities[static_cast<std::size_t>(list)].faces.push_back(Painted(broken));
    model.entities[0].groups.push_back(GroupOf(list, u"Inner"));
    ConversionRun run;
    K2XConvertCounts counts{};
    std::vector<Told> told;
    const K2XConvertOptions options = Listening(told, &counts);
    const std::int32_t r = run.ConvertFile(run.WriteModel(model), u"P", &options);
    EXPECT_NE(r, k2x::kOk);
    const zvs::File file = run.Read();
    ASSERT_EQ(file.parts.size(), 1u);
    // The scene is written even though the result is not kOk. Its counts are one mesh of two
    // triangles, from the top-level square.
    EXPECT_EQ(counts.parts, CountsOf(file.parts[0]).parts);
    EXPECT_EQ(counts.meshes, 1u);
    EXPECT_EQ(counts.triangles, 2u);
}

TEST(NoticeOptions, AShorterStructureOrNullFieldsGetNothing)
{
    sk::Model model = EmptyModel();
    model.entities[0].faces.push_back(Square());
    auto hidden = Square(2, 0);
    hidden.hidden = true;
    model.entities[0].faces.push_back(hidden);
    ConversionRun run;
    const std::u16string path = run.WriteModel(model);
    std::vector<Told> told;
    K2XConvertCounts counts{9, 9, 9, 9, 9};

    // Up to the cancel flag: the notice and counts fields are not there.
    K2XConvertOptions shortOne = Listening(told, &counts);
    // The structure now ends just before the notice field, so neither the notice nor the counts
    // fields are read. `told` stays empty and the counts keep their 9s.
    shortOne.size = offsetof(K2XConvertOptions, notice);
    ASSERT_EQ(run.ConvertFile(path, u"P", &shortOne), k2x::kOk);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(counts.parts, 9u);
    // Up to the notice's user: notices, but no counts.
    shortOne.size = offsetof(K2XConvertOptions, counts);
    ASSERT_EQ(run.ConvertFile(path, u"P", &shortOne), k2x::kOk);
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(counts.parts, 9u);

    // Null function and null counts convert as without them.
    const std::vector<std::uint8_t> plain = [&] {
        EXPECT_EQ(run.ConvertFile(path, u"P"), k2x::kOk);
        return run.Output();
    }();
    // The notice function is null while its user is set, and the counts pointer is null. The
    // output must match the reference byte for byte, and `told` keeps its single earlier entry.
    const K2XConvertOptions none{sizeof(K2XConvertOptions), 0, nullptr, nullptr, nullptr, nullptr, &told, nullptr};
    ASSERT_EQ(run.ConvertFile(path, u"P", &none), k2x::kOk);
    EXPECT_TRUE(run.Output() == plain);
    EXPECT_EQ(told.size(), 1u);
}

} // namespace
} // namespace convert_test
