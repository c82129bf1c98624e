// Colours and textures: values, copies and the texture's file checks.
#include "ScriptTestSupport.h"

#include "script/Script.h"

#include <gtest/gtest.h>

#include <memory>

using namespace script_test;

namespace {

TEST(Color, GettersCopiesAndNullPointers)
{
    ZVMaterial color;
    color.SetName(u"c");
    color.SetColor1(1, 2, 3);
    color.SetOpacity(77);
    // Block 3 holds three bytes here; the clone must still hold three after the original's block
    // is replaced below.
    color.m_dataBlocks.Set(3, "abc", 3);
    std::uint8_t r = 0, g = 0, b = 0, a = 0, e = 0;
    color.GetColor1(&r, &g, &b);
    EXPECT_EQ(r + g + b, 6);
    // Null pointers are skipped per channel, so one component can be read alone. Colours 2 and 3
    // default to 128 in that channel, and colour 4 to 0.
    color.GetColor2(&r, nullptr, nullptr);
    EXPECT_EQ(r, 128);
    color.GetColor3(nullptr, &g, nullptr);
    EXPECT_EQ(g, 128);
    color.GetColor4(nullptr, nullptr, &b);
    EXPECT_EQ(b, 0);
    color.GetOpacity(&a);
    color.GetExtra(&e);
    // Null pointers must be accepted without touching a or e, which keep the values read just
    // before.
    color.GetOpacity(nullptr);
    color.GetExtra(nullptr);
    EXPECT_EQ(a, 77);
    EXPECT_EQ(e, 128);

    // The clone and the assigned copy are taken before the original changes its colour and block
    // 3. Equal bytes from the two copies and different bytes from the original show that both are
    // separate copies.
    std::unique_ptr<ZVMaterial> clone(color.Clone());
    ZVMaterial assigned;
    assigned = color;
    color.m_dataBlocks.Set(3, "x", 1);
    color.SetColor1(9, 9, 9);
    const Bytes cloneBytes = WriteToBytes(*clone);
    EXPECT_EQ(WriteToBytes(assigned), cloneBytes);
    EXPECT_NE(WriteToBytes(color), cloneBytes);
    ASSERT_NE(clone->m_dataBlocks.Find(3), nullptr);
    EXPECT_EQ(clone->m_dataBlocks.Find(3)->size(), 3u);
}

TEST(Texture, EmptyPathRaisesBeforeWritingAndChainsAnEmptyText)
{
    ZVTexture texture;
    MemoryStream stream;
    // The raised message is empty and the reason goes to the chain. The stream stays empty because
    // the check runs before anything is written.
    try {
        texture.Write(stream);
        FAIL() << "nothing raised";
    } catch (const ZVScriptError& error) {
        EXPECT_EQ(std::u16string(error.GetMessage()), u"");
    }
    EXPECT_TRUE(stream.Bytes().empty());
    EXPECT_EQ(ChainText(), u"テクスチャファイル名が未設定");
}

TEST(Texture, MissingFileWritesThePathThenRaises)
{
    test_support::ScratchFolder dir;
    const std::u16string path = dir.U16("none.bmp");
    ZVTexture texture;
    texture.SetFileName(path.c_str());
    MemoryStream stream;
    // For a missing file the path string is written first, then the error is raised with the path
    // as its message. The stream therefore holds exactly that one string.
    try {
        texture.Write(stream);
        FAIL() << "nothing raised";
    } catch (const ZVScriptError& error) {
        EXPECT_EQ(std::u16string(error.GetMessage()), path);
    }
    EXPECT_EQ(stream.Bytes(), ByteBuilder().Str(path).Get());
    EXPECT_EQ(ChainText(), u"テクスチャファイルが存在しない");
}

TEST(Texture, CloneKeepsTheName)
{
    ZVTexture texture;
    texture.SetName(u"wood");
    texture.SetFileName(u"w.bmp");
    // Both Clone and the copy constructor carry the name as well as the file name.
    std::unique_ptr<ZVTexture> clone(texture.Clone());
    EXPECT_EQ(clone->Name().View(), u"wood");
    EXPECT_EQ(clone->GetFileName().View(), u"w.bmp");
    ZVTexture copy(texture);
    EXPECT_EQ(copy.Name().View(), u"wood");
}

} // namespace
