// The script-object base and the process-wide error chain.
#include "ScriptTestSupport.h"

#include "script/Script.h"

#include <gtest/gtest.h>

#include <memory>

using namespace script_test;

namespace {

// The chain exists only while a script object lives. When keepAlive, the only object, leaves its
// block, the chain is gone, and a new object starts with an empty chain. Entries are joined by "->
// ".
TEST(ErrorChain, AppendsWithSeparatorAndDiesWithTheLastObject)
{
    ASSERT_EQ(GetScriptObjectCount(), 0);
    {
        ZVTexture keepAlive;
        EXPECT_EQ(GetErrorChain(), nullptr);
        AppendErrorChain(u"A");
        EXPECT_EQ(ChainText(), u"A");
        AppendErrorChain(u"B");
        EXPECT_EQ(ChainText(), u"A-> B");
    }
    EXPECT_EQ(GetErrorChain(), nullptr);
    ZVTexture again;
    AppendErrorChain(u"C");
    EXPECT_EQ(ChainText(), u"C");
}

TEST(ErrorChain, ACopyKeepsTheChainAlive)
{
    auto original = std::make_unique<ZVMaterial>();
    original->SetName(u"x");
    AppendErrorChain(u"kept");
    // The copy counts as a second live object, so the chain outlives the original's destruction.
    ZVMaterial copy(*original);
    EXPECT_EQ(GetScriptObjectCount(), 2);
    original.reset();
    EXPECT_EQ(ChainText(), u"kept");
    EXPECT_EQ(copy.Name().View(), u"x");
}

TEST(ScriptObject, NamesCopyAndSurviveSelfAssignment)
{
    ZVSensorUnit object;
    ZVString name(u"junk");
    // GetName on an unnamed object empties the target instead of leaving "junk", and
    // SetName(nullptr) empties the name.
    object.GetName(name);
    EXPECT_EQ(name.GetLength(), 0u);
    object.SetName(u"n");
    object.SetName(nullptr);
    EXPECT_EQ(object.Name().GetLength(), 0u);
    object.SetName(u"名前");
    ZVSensorUnit& self = object;
    // Self-assignment through a reference must keep the name intact.
    object = self;
    EXPECT_EQ(object.Name().View(), u"名前");
    ZVSensorUnit assigned;
    assigned = object;
    assigned.GetName(name);
    EXPECT_EQ(name.View(), u"名前");
    EXPECT_TRUE(object.IsValid());
}

TEST(ErrorChain, LevelsAppendFromTheInsideOut)
{
    // A texture without a file name inside the scene's texture section.
    ZVScene scene;
    ZVTexture texture;
    scene.AddTexture(&texture);
    MemoryStream stream;
    try {
        // Each level adds itself while the error unwinds. The texture adds its reason, then its
        // empty name, which gives the doubled "-> -> ", then the texture section. The outermost
        // scene level becomes the raised message rather than a chain entry.
        scene.Write(stream);
        FAIL() << "no message";
    } catch (const ZVScriptError& error) {
        EXPECT_EQ(std::u16string(error.GetMessage()), u"シーン");
    }
    EXPECT_EQ(ChainText(), u"テクスチャファイル名が未設定-> -> テクスチャセクション");
}

} // namespace
