// Inherited materials: with the option, a face side without a material of its
// own converts exactly as if it carried the paint of the nearest enclosing
// instance or group; without it, paint changes nothing.
#include "ConversionRun.h"
#include "convert/K2XConvert.h"
#include "convert/ResultCodes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

namespace convert_test {
namespace {

// Full-size options with only the inherit flag set: no callbacks and no cancel flag.
constexpr K2XConvertOptions kInherit{sizeof(K2XConvertOptions), K2X_INHERIT_MATERIALS, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// Builds a group over the given entities with the given paint; sk::kNone leaves it unpainted.
sk::Group PaintedGroup(sk::Index entities, sk::Index paint, sk::Transform transform = sk::kIdentityTransform)
{
    sk::Group group;
    group.entities = entities;
    group.material = paint;
    group.transform = transform;
    return group;
}

// A face standing upright, so that the default texture frame is not the
// plain x, y one.
sk::Face Wall()
{
    sk::Face face;
    face.outer = {{2, 0, 0}, {5, 1, 0}, {5, 1, 3}, {2, 0, 3}};
    return face;
}

// Negates x through entry 0 and sets entry 12 to 7, an offset along x.
sk::Transform Mirror()
{
    sk::Transform t = sk::kIdentityTransform;
    t[0] = -1;
    t[12] = 7;
    return t;
}

// Each scenario's build fills both models with the same structure in the same order. Material and
// entity indices then match, and only the place of the paint differs.
struct Case {
    const char* what;
    // Builds the painted model and the model that holds the same paint on
    // its faces instead.
    std::function<void(sk::Model& painted, sk::Model& expected)> build;
};

TEST(InheritMaterials, FacesConvertAsIfTheyCarriedThePaint)
{
    // In every case the expected model leaves its groups and instances unpainted and puts the
    // paint on the face sides themselves.
    const Case cases[] = {
        {"painted group; top-level faces stay plain",
         [](sk::Model& p, sk::Model& e) {
             for (sk::Model* m : {&p, &e}) {
                 const sk::Index red = AddColor(*m, u"Red", 200, 0, 0);
                 const sk::Index inner = AddEntities(*m);
                 m->entities[inner].faces = {Square(), Triangle()};
                 // Only the painted model's group carries red. The expected model instead gets red
                 // on both sides of the inner faces.
                 m->entities[0].groups.push_back(PaintedGroup(inner, m == &p ? red : sk::kNone));
                 // This face lies outside every group, so it has nothing to inherit and stays
                 // plain in both models.
                 m->entities[0].faces.push_back(Square(3, 3));
                 if (m == &e) {
                     for (sk::Face& f : m->entities[inner].faces) {
                         f.front.material = f.back.material = red;
                     }
                 }
             }
         }},
        {"nested painted groups: the innermost wins, an unpainted one passes the outer paint on",
         [](sk::Model& p, sk::Model& e) {
             for (sk::Model* m : {&p, &e}) {
                 const bool painted = m == &p;
                 const sk::Index red = AddColor(*m, u"Red", 200, 0, 0);
                 const sk::Index blue = AddColor(*m, u"Blue", 0, 0, 200);
                 const sk::Index outer = AddEntities(*m);
                 const sk::Index middle = AddEntities(*m);
                 const sk::Index inner = AddEntities(*m);
                 m->entities[outer].faces = {Square()};
                 m->entities[middle].faces = {Square(1, 0)};
                 m->entities[inner].faces = {Square(2, 0)};
                 // A blue inner group sits inside an unpainted middle group inside a red outer
                 // group. The outer and middle faces become red, and the inner face blue.
                 m->entities[middle].groups.push_back(PaintedGroup(inner, painted ? blue : sk::kNone));
                 m->entities[outer].groups.push_back(PaintedGroup(middle, sk::kNone));
                 m->entities[0].groups.push_back(PaintedGroup(outer, painted ? red : sk::kNone));
                 if (!painted) {
                     for (sk::Index at : {outer, middle}) {
                         m->entities[at].faces[0].front.material = m->entities[at].faces[0].back.material = red;
                     }
                     m->entities[inner].faces[0].front.material = m->entities[inner].faces[0].back.material = blue;
                 }
             }
         }},
        {"a side's own material wins; the other side takes the paint",
         [](sk::Model& p, sk::Model& e) {
             for (sk::Model* m : {&p, &e}) {
                 const sk::Index red = AddColor(*m, u"Red", 200, 0, 0);
                 const sk::Index green = AddColor(*m, u"Green", 0, 200, 0);
                 const sk::Index inner = AddEntities(*m);
                 sk::Face own = Square();
                 // own keeps its green front and ownBack its green back. Only the sides without a
                 // material take red.
                 own.front.material = green;
                 sk::Face ownBack = Square(2, 0);
                 ownBack.back.material = green;
                 m->entities[inner].faces = {own, ownBack};
                 m->entities[0].groups.push_back(PaintedGroup(inner, m == &p ? red : sk::kNone));
                 if (m == &e) {
                     m->entities[inner].faces[0].back.material = red;
                     m->entities[inner].faces[1].front.material = red;
                 }
             }
         }},
        {"one definition, two instances painted differently: each copy its own paint",
         [](sk::Model& p, sk::Model& e) {
             // The painted model shares one definition between a red and a blue instance placed 5
             // apart in x.
             const sk::Index redP = AddColor(p, u"Red", 200, 0, 0);
             const sk::Index blueP = AddColor(p, u"Blue", 0, 0, 200);
             const sk::Index list = AddEntities(p);
             p.entities[list].faces = {Square()};
             const sk::Index box = AddDefinition(p, u"Box", list);
             for (const auto& [paint, x] : {std::pair{redP, 0.0}, std::pair{blueP, 5.0}}) {
                 sk::Instance instance;
                 instance.definition = box;
                 instance.material = paint;
                 instance.transform = Translation(x, 0, 0);
                 p.entities[0].instances.push_back(instance);
             }

             // Colours are added in the same order as in the painted model, so their indices
             // match. Each copy gets a definition of its own, since each needs faces of its own
             // colour.
             const sk::Index redE = AddColor(e, u"Red", 200, 0, 0);
             const sk::Index blueE = AddColor(e, u"Blue", 0, 0, 200);
             for (const auto& [paint, x] : {std::pair{redE, 0.0}, std::pair{blueE, 5.0}}) {
                 const sk::Index copy = AddEntities(e);
                 sk::Face face = Square();
                 face.front.material = face.back.material = paint;
                 e.entities[copy].faces = {face};
                 sk::Instance instance;
                 instance.definition = AddDefinition(e, u"Box", copy);
                 instance.transform = Translation(x, 0, 0);
                 e.entities[0].instances.push_back(instance);
             }
         }},
        {"textured paint: the face's default frame in the texture's tiles",
         [](sk::Model& p, sk::Model& e) {
             for (sk::Model* m : {&p, &e}) {
                 const sk::Index wood = AddTextured(*m, u"Wood", u"wood.bmp", TinyBmp());
                 // The 4 × 8 tile size is unequal, so mixing up width and height would change the
                 // written texture coordinates.
                 m->materials[static_cast<std::size_t>(wood)].texture->width = 4;
                 m->materials[static_cast<std::size_t>(wood)].texture->height = 8;
                 const sk::Index red = AddColor(*m, u"Red", 200, 0, 0);
                 const sk::Index inner = AddEntities(*m);
                 sk::Face frontOwn = Square(1, 1);
                 frontOwn.front.material = red;
                 m->entities[inner].faces = {Wall(), Square(3, 2), frontOwn};
                 m->entities[0].groups.push_back(PaintedGroup(inner, m == &p ? wood : sk::kNone));
                 if (m == &e) {
                     auto& faces = m->entities[inner].faces;
                     faces[0].front.material = faces[0].back.material = wood;
                     faces[1].front.material = faces[1].back.material = wood;
                     // frontOwn keeps its red front, and only its back takes the wood.
                     faces[2].back.material = wood;
                 }
             }
         }},
        {"hidden: a hidden painted group paints nothing, a hidden face stays out",
         [](sk::Model& p, sk::Model& e) {
             for (sk::Model* m : {&p, &e}) {
                 const sk::Index red = AddColor(*m, u"Red", 200, 0, 0);
                 const sk::Index blue = AddColor(*m, u"Blue", 0, 0, 200);
                 const sk::Index shown = AddEntities(*m);
                 const sk::Index hidden = AddEntities(*m);
                 sk::Face hiddenFace = Square(2, 0);
                 hiddenFace.hidden = true;
                 m->entities[shown].faces = {Square(), hiddenFace};
                 m->entities[hidden].faces = {Square(4, 0)};
                 m->entities[0].groups.push_back(PaintedGroup(shown, m == &p ? red : sk::kNone));
                 // The hidden group is painted blue in both models, so both hold the same
                 // materials while blue reaches no face.
                 sk::Group hiddenGroup = PaintedGroup(hidden, blue);
                 hiddenGroup.hidden = true;
                 m->entities[0].groups.push_back(hiddenGroup);
                 if (m == &e) {
                     for (sk::Face& f : m->entities[shown].faces) {
                         // The hidden face also gets red in the expected model, but it is left out
                         // either way.
                         f.front.material = f.back.material = red;
                     }
                 }
             }
         }},
        {"mirrored painted instance",
         [](sk::Model& p, sk::Model& e) {
             for (sk::Model* m : {&p, &e}) {
                 const sk::Index red = AddColor(*m, u"Red", 200, 0, 0);
                 const sk::Index wood = AddTextured(*m, u"Wood", u"wood.bmp", TinyBmp());
                 const sk::Index list = AddEntities(*m);
                 sk::Face textured = Wall();
                 // The wall keeps its own wood on the back. Its front and both sides of the square
                 // take red through the mirrored instance.
                 textured.back.material = wood;
                 m->entities[list].faces = {Square(), textured};
                 sk::Instance instance;
                 instance.definition = AddDefinition(*m, u"Box", list);
                 instance.transform = Mirror();
                 instance.material = m == &p ? red : sk::kNone;
                 m->entities[0].instances.push_back(instance);
                 if (m == &e) {
                     m->entities[list].faces[0].front.material = m->entities[list].faces[0].back.material = red;
                     m->entities[list].faces[1].front.material = red;
                 }
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sk::Model painted = EmptyModel();
        sk::Model expected = EmptyModel();
        c.build(painted, expected);
        // One folder, so that texture paths inside both files agree.
        ConversionRun run;
        const std::u16string expectedPath = run.WriteModel(expected, "expected.json");
        const std::u16string paintedPath = run.WriteModel(painted, "painted.json");
        ASSERT_EQ(run.ConvertFile(expectedPath), k2x::kOk);
        // The expected bytes, taken before the painted model's conversion replaces the output.
        const std::vector<std::uint8_t> want = run.Output();
        // Prevents a vacuous comparison: the expected output must hold at least one colour or
        // texture.
        EXPECT_FALSE(run.Read().colors.empty() && run.Read().textures.empty());
        // Only the painted model is converted with K2X_INHERIT_MATERIALS; the expected model needs
        // no option.
        ASSERT_EQ(run.ConvertFile(paintedPath, u"P", &kInherit), k2x::kOk);
        EXPECT_TRUE(run.Output() == want);
    }
}

// Without the option the paint is ignored: the same bytes as the model
// without any paint, through either export.
TEST(InheritMaterials, WithoutTheOptionPaintChangesNothing)
{
    sk::Model painted = EmptyModel();
    const sk::Index red = AddColor(painted, u"Red", 200, 0, 0);
    const sk::Index wood = AddTextured(painted, u"Wood", u"wood.bmp", TinyBmp());
    const sk::Index list = AddEntities(painted);
    painted.entities[list].faces = {Square(), Wall()};
    painted.entities[0].groups.push_back(PaintedGroup(list, red));
    sk::Instance instance;
    instance.definition = AddDefinition(painted, u"Box", AddEntities(painted));
    // The definition just added is the model's first, so definitions[0].entities is the list
    // created for Box.
    painted.entities[static_cast<std::size_t>(painted.definitions[0].entities)].faces = {Square(3, 0)};
    instance.material = wood;
    painted.entities[0].instances.push_back(instance);
    // plain is a copy that differs only in dropping both paints.
    sk::Model plain = painted;
    plain.entities[0].groups[0].material = sk::kNone;
    plain.entities[0].instances[0].material = sk::kNone;

    ConversionRun run;
    const std::u16string plainPath = run.WriteModel(plain, "plain.json");
    const std::u16string paintedPath = run.WriteModel(painted, "painted.json");
    ASSERT_EQ(run.ConvertFile(plainPath), k2x::kOk);
    const std::vector<std::uint8_t> want = run.Output();
    ASSERT_EQ(run.ConvertFile(paintedPath), k2x::kOk);
    EXPECT_TRUE(run.Output() == want);
    // Null options, flags 0 and a structure too short for the flags must all give the plain
    // model's bytes. Only kInherit, below, must change them.
    const K2XConvertOptions none{sizeof(K2XConvertOptions), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    ASSERT_EQ(run.ConvertFile(paintedPath, u"P", &none), k2x::kOk);
    EXPECT_TRUE(run.Output() == want);
    // A structure too short to hold the flags has none.
    const K2XConvertOptions shortOne{4, K2X_INHERIT_MATERIALS, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    ASSERT_EQ(run.ConvertFile(paintedPath, u"P", &shortOne), k2x::kOk);
    EXPECT_TRUE(run.Output() == want);
    ASSERT_EQ(run.ConvertFile(paintedPath, u"P", &kInherit), k2x::kOk);
    EXPECT_FALSE(run.Output() == want);
}

// The JSON form's paint on instances and groups, written by hand.
TEST(InheritMaterials, PaintFromAJsonFile)
{
    ConversionRun run;
    const std::string faces = R"("faces": [{"outer": [[0,0,0],[1,0,0],[1,1,0],[0,1,0]]}])";
    // Materials are referred to by name. The top-level Box instance is painted Blue, and the Red
    // group holds an unpainted Box instance that inherits Red.
    std::ofstream(run.Folder() / "painted.json")
        << R"({"materials": [{"name": "Red", "color": [200, 0, 0]}, {"name": "Blue", "color": [0, 0, 200]}],
               "definitions": [{"name": "Box", "entities": {)" << faces << R"(}}],
               "entities": {"instances": [{"definition": "Box", "material": "Blue"}],
                            "groups": [{"material": "Red", "entities": {"instances": [{"definition": "Box"}]}}]}})";
    ASSERT_EQ(run.ConvertFile(run.PathOf("painted.json"), u"P", &kInherit), k2x::kOk);
    const zvs::File file = run.Read();
    // The colour table must list Blue at index 0 and Red at 1, although the materials array names
    // Red first.
    ASSERT_EQ(file.colors.size(), 2u);
    EXPECT_EQ(file.colors[0].name, u"Blue");
    EXPECT_EQ(file.colors[1].name, u"Red");
    ASSERT_EQ(file.parts.size(), 1u);
    const zvs::Part& root = file.parts[0];
    ASSERT_EQ(root.children.size(), 2u);
    ASSERT_FALSE(root.children[0].shapes.empty());
    // Child 0 is the top-level Blue instance. Child 1 is the Red group, whose own child is the
    // inner instance that takes Red.
    EXPECT_EQ(root.children[0].shapes[0].colorIndex, 0);
    ASSERT_EQ(root.children[1].children.size(), 1u);
    ASSERT_FALSE(root.children[1].children[0].shapes.empty());
    EXPECT_EQ(root.children[1].children[0].shapes[0].colorIndex, 1);
}

} // namespace
} // namespace convert_test
