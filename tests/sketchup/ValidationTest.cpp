// Whole-model checks on models built in memory, as the .skp reader hands them.
#include "sketchup/model/FaceGeometry.h"
#include "sketchup/tools/ModelGenerator.h"
#include "sketchup/model/ModelValidation.h"
#include "sketchup/model/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Builds the smallest model that passes validation, and every broken case starts from it. It has
// one visible layer, three entity lists (list 0 is the top level, and lists 1 and 2 are owned by
// definitions A and B), a unit square face in list 0 and one default material.
sk::Model Base()
{
    sk::Model model;
    model.layers.push_back({u"Layer0", true});
    // Three lists are needed so that each definition owns its own list apart from the top level,
    // which no definition may own.
    model.entities.resize(3);
    model.definitions.push_back({u"A", 1});
    model.definitions.push_back({u"B", 2});
    sk::Face face;
    face.outer = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    model.entities[0].faces.push_back(face);
    model.materials.push_back({});
    return model;
}

TEST(Validation, GeneratedModelsPass)
{
    sk::GeneratorOptions options;
    options.faces = 2000;
    options.instances = 5;
    options.nesting = 10;
    std::string error;
    // The generated model and the hand-built one share a single error string, which is only
    // printed when a check fails.
    EXPECT_TRUE(sk::ValidateModel(sk::GenerateModel(options), error)) << error;
    EXPECT_TRUE(sk::ValidateModel(Base(), error)) << error;
}

TEST(Validation, RefusesBrokenModels)
{
    const double nan = std::nan("");
    // Each case names a fault for the trace, applies it to a fresh model and gives a substring
    // that the validator's error message must contain.
    struct Case {
        const char* what;
        std::function<void(sk::Model&)> breakIt;
        const char* reason;
    };
    const Case cases[] = {
        {"no top level", [](sk::Model& m) { m.entities.clear(); }, "no top-level"},
        {"no layers", [](sk::Model& m) { m.layers.clear(); }, "no default layer"},
        {"instance of a missing definition",
         [](sk::Model& m) { m.entities[0].instances.push_back({u"", 5, sk::kIdentityTransform, false, 0}); },
         "unknown definition"},
        {"definition of a missing list", [](sk::Model& m) { m.definitions[0].entities = 9; }, "unknown entities"},
        {"definition of the top level", [](sk::Model& m) { m.definitions[0].entities = 0; }, "top-level"},
        {"direct cycle",
         [](sk::Model& m) { m.entities[1].instances.push_back({u"", 0, sk::kIdentityTransform, false, 0}); },
         "contains itself"},
        {"cycle through a group",
         [](sk::Model& m) {
             // Builds the cycle 1 → 3 → 2 → 1. List 1 (A's) holds a group of the new list 3, list
             // 3 holds an instance of B (list 2), and list 2 holds an instance of A, so the loop
             // passes through a group as well as through instances.
             m.entities.emplace_back();
             m.entities[1].groups.push_back({u"", 3, sk::kIdentityTransform, false, 0});
             m.entities[3].instances.push_back({u"", 1, sk::kIdentityTransform, false, 0});
             m.entities[2].instances.push_back({u"", 0, sk::kIdentityTransform, false, 0});
         },
         "contains itself"},
        {"group sharing a definition's list",
         [](sk::Model& m) { m.entities[0].groups.push_back({u"", 1, sk::kIdentityTransform, false, 0}); },
         "two owners"},
        {"unknown layer", [](sk::Model& m) { m.entities[0].faces[0].layer = 1; }, "unknown layer"},
        {"unknown material", [](sk::Model& m) { m.entities[0].faces[0].back.material = 1; }, "unknown material"},
        {"group painted with a missing material",
         [](sk::Model& m) {
             m.entities.emplace_back();
             // The trailing 3 paints the group with material 3, while Base has only material 0.
             m.entities[0].groups.push_back({u"", 2, sk::kIdentityTransform, false, 0, 3});
         },
         "unknown material"},
        {"instance painted with a negative material",
         [](sk::Model& m) { m.entities[0].instances.push_back({u"", 0, sk::kIdentityTransform, false, 0, -2}); },
         "unknown material"},
        {"NaN point", [nan](sk::Model& m) { m.entities[0].faces[0].outer[1].y = nan; }, "not a finite"},
        {"NaN transform",
         [nan](sk::Model& m) {
             sk::Transform t = sk::kIdentityTransform;
             // A single NaN element anywhere in the matrix is enough for the transform to be
             // refused.
             t[13] = nan;
             m.entities[0].instances.push_back({u"", 0, t, false, 0});
         },
         "not finite"},
        {"transform dividing by 0",
         [](sk::Model& m) {
             sk::Transform t = sk::kIdentityTransform;
             // Setting the last element to zero makes the homogeneous divisor zero, which the
             // validator reports by that wording.
             t[15] = 0;
             m.entities[0].instances.push_back({u"", 0, t, false, 0});
         },
         "last element of 0"},
        {"NaN placement",
         [nan](sk::Model& m) {
             sk::TexturePlacement p;
             // A NaN in the texture map must be caught even on a face that is otherwise valid.
             p.map[4] = nan;
             m.entities[0].faces[0].front.placement = p;
         },
         "placement"},
        {"NaN opacity", [nan](sk::Model& m) { m.materials[0].opacity = nan; }, "opacity"},
        {"textured without texture", [](sk::Model& m) { m.materials[0].type = sk::MaterialType::Textured; },
         "without a texture"},
        {"unknown material type", [](sk::Model& m) { m.materials[0].type = static_cast<sk::MaterialType>(7); },
         "unknown type"},
        {"zero tile size",
         [](sk::Model& m) {
             // A default-constructed texture has a zero tile size.
             m.materials[0].texture = sk::Texture{};
         },
         "texture size"},
        {"two points", [](sk::Model& m) { m.entities[0].faces[0].outer.resize(2); }, "fewer than 3"},
        {"hole of two points", [](sk::Model& m) { m.entities[0].faces[0].inner.push_back({{0.2, 0.2, 0}, {0.5, 0.5, 0}}); },
         "fewer than 3"},
        {"not planar", [](sk::Model& m) { m.entities[0].faces[0].outer[2].z = 0.5; }, "not planar"},
        {"long name", [](sk::Model& m) { m.layers[0].name.assign(70000, u'x'); }, "too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy of Base for each case keeps exactly one fault in each model, so the
        // expected reason is the only one that can fire.
        sk::Model model = Base();
        c.breakIt(model);
        std::string error;
        EXPECT_FALSE(sk::ValidateModel(model, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// Planarity allows SketchUp's own tolerance of a thousandth of an inch off
// the best plane. A unit square with one corner raised by h lies at best h/4
// off a plane (the corners alternate above and below it), so the boundary
// is h = 0.004; a face larger than 1000 inches may lie a millionth of its
// size (the diagonal) off.
TEST(Validation, PlanarityToleranceBoundary)
{
    struct Case {
        double size;
        double raised;
        bool planar;
    };
    const Case cases[] = {
        {1, 0.0039, true}, {1, 0.0041, false}, {1e4, 0.056, true}, {1e4, 0.057, false},
    };
    // Worked case at size 1e4: the diagonal is about 14142 inches, so the allowance is about
    // 0.0141, and h/4 = 0.0141 gives h ≈ 0.0566. That boundary sits between 0.056 and 0.057.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " raised " + std::to_string(c.raised));
        sk::Model model = Base();
        for (sk::Point3& p : model.entities[0].faces[0].outer) {
            // The whole square is scaled before the corner is raised, so only the face's extent
            // changes the allowance, not the raise.
            p = p * c.size;
        }
        // Corner 2 is the one diagonally opposite the origin.
        model.entities[0].faces[0].outer[2].z = c.raised;
        std::string error;
        EXPECT_EQ(sk::ValidateModel(model, error), c.planar) << error;
    }
}

// A thin face with points a little off its plane: the plane through one
// point with the loop's normal tilts, the fitted or the stored plane holds
// them all. A stored plane also gives the face normal.
TEST(Validation, ThinFaceAFewThousandthsOffItsLoopPlane)
{
    sk::Model model = Base();
    sk::Face& face = model.entities[0].faces[0];
    // The face is 10 by 0.02 with two opposite corners 0.0009 above and below z = 0. That is
    // within the thousandth of an inch allowed, yet enough to tilt a plane built from one point
    // and the loop normal.
    face.outer = {{0, 0, 0}, {10, 0, 0.0009}, {10, 0.02, 0}, {0, 0.02, -0.0009}};
    std::string error;
    EXPECT_TRUE(sk::ValidateModel(model, error)) << error;
    // The stored plane z = 0 leaves every point at most 0.0009 off it.
    face.plane = sk::Plane{{0, 0, 1}, 0};
    EXPECT_TRUE(sk::ValidateModel(model, error)) << error;
    // With a stored plane present, the face normal is taken from it exactly, not recomputed from
    // the loop.
    EXPECT_EQ(sk::FaceNormal(face).z, 1.0);
    // A point 0.01 off exceeds the tolerance whichever plane is used.
    face.outer[1].z = 0.01;
    EXPECT_FALSE(sk::ValidateModel(model, error));
    EXPECT_NE(error.find("outer loop not planar"), std::string::npos) << error;
    // The point is restored first, so the only fault left is the NaN in the stored normal.
    face.outer[1].z = 0.0;
    face.plane = sk::Plane{{0, 0, std::nan("")}, 0};
    EXPECT_FALSE(sk::ValidateModel(model, error));
    EXPECT_NE(error.find("plane needs a finite normal"), std::string::npos) << error;
}

// A long chain of definitions is walked without recursion.
TEST(Validation, DeepDefinitionChain)
{
    sk::Model model;
    model.layers.push_back({u"Layer0", true});
    const int depth = 100000;
    // The extra list at index depth is the empty end of the chain.
    model.entities.resize(depth + 1);
    for (int i = 0; i < depth; ++i) {
        model.definitions.push_back({u"", i + 1});
        // List i instances definition i, which owns list i + 1, so the walk descends 100000 levels
        // from the top level.
        model.entities[static_cast<std::size_t>(i)].instances.push_back({u"", i, sk::kIdentityTransform, false, 0});
    }
    std::string error;
    EXPECT_TRUE(sk::ValidateModel(model, error)) << error;
    // An instance of definition 0 in the last list points back to list 1, closing a cycle 100000
    // lists long that must still be found.
    model.entities[depth].instances.push_back({u"", 0, sk::kIdentityTransform, false, 0});
    EXPECT_FALSE(sk::ValidateModel(model, error));
}

} // namespace
