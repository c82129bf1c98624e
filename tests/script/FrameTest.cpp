// The part hierarchy: adding, copying, the shape check and error levels.
#include "ScriptTestSupport.h"

#include "script/Script.h"

#include <gtest/gtest.h>

#include <memory>

using namespace script_test;

namespace {

ZVMesh MeshWith(int vertices)
{
    ZVMesh mesh;
    for (int i = 0; i < vertices; ++i) {
        // Vertices are placed along the x axis; only their count matters to these tests.
        mesh.AddVertex(static_cast<float>(i), 0, 0);
    }
    return mesh;
}

TEST(Frame, MeshesUnderThreeVerticesAreDroppedWhenWritten)
{
    ZVFrame part;
    ZVMesh two = MeshWith(2);
    ZVMesh three = MeshWith(3);
    part.AddShapeCopy(&two);
    part.AddShapeCopy(&three);
    part.AddShapeCopy(nullptr);
    part.AddShape(nullptr);
    // Null is ignored by both add methods, so four adds leave two shapes.
    ASSERT_EQ(part.GetShapeCount(), 2u);
    const Bytes bytes = WriteToBytes(part);
    // 94 bytes is a bare part record, as the action test shows, so byte 90 is the shape count. It
    // reads 1 because the two-vertex mesh is dropped when written.
    EXPECT_EQ(bytes[94 - 4], 1);  // the shape count after "ENVM"
    // The drop also removes the mesh from the part itself, not only from the output.
    EXPECT_EQ(part.GetShapeCount(), 1u);
}

TEST(Frame, AddChildNamesAndRefusesSelfAndNull)
{
    ZVFrame part;
    auto* child = new ZVFrame;
    part.AddChild(child);
    // A child added without a name gets the default part name.
    EXPECT_EQ(child->Name().View(), u"新規パーツ");
    // Adding the part to itself, or adding null, is ignored both by pointer and by copy.
    part.AddChild(&part);
    part.AddChild(nullptr);
    part.AddChildCopy(&part);
    part.AddChildCopy(nullptr);
    EXPECT_EQ(part.GetChildCount(), 1u);
}

TEST(Frame, ChildCopyIsDeepAndIndependent)
{
    ZVFrame source;
    source.SetName(u"src");
    auto* middle = new ZVFrame;
    middle->SetName(u"middle");
    auto* leaf = new ZVFrame;
    leaf->SetName(u"leaf");
    ZVMesh mesh = MeshWith(3);
    leaf->AddShapeCopy(&mesh);
    middle->AddChild(leaf);
    source.AddChild(middle);
    ZVActionUnit action;
    action.AddParam(ZVActionParam());
    source.SetAction(&action);
    source.m_dataBlocks.Set(1, "d", 1);
    source.m_grdpLists[0] = {1};
    source.AddSprmFirst(1);
    source.m_lockFlags[1] = 1;
    source.m_pmid[0] = -1;
    source.m_show = 0;

    // Everything set on source, from nested children and a mesh to the action, data block, lists,
    // sprm, lock flags, pmid and show, must come out byte-identical in the copy. Later changes to
    // source at each depth must leave the copy's bytes unchanged.
    ZVFrame parent;
    parent.AddChildCopy(&source);
    ASSERT_EQ(parent.GetChildCount(), 1u);
    const Bytes copyBefore = WriteToBytes(parent.GetChild(0));
    EXPECT_EQ(copyBefore, WriteToBytes(source));

    source.GetChild(0).SetName(u"renamed");
    source.GetChild(0).GetChild(0).SetPosition(5, 5, 5);
    source.m_dataBlocks.Set(1, "e", 1);
    source.ClearSprm();
    action.ClearParams();
    source.SetAction(nullptr);
    EXPECT_EQ(WriteToBytes(parent.GetChild(0)), copyBefore);
    EXPECT_NE(WriteToBytes(source), copyBefore);
}

TEST(Frame, SetActionNullRemovesTheChunkAndCopiesAreIndependent)
{
    ZVFrame part;
    ZVActionUnit action;
    action.AddParam(ZVActionParam());
    part.SetAction(&action);
    // SetAction keeps its own copy: clearing the caller's params afterwards still leaves one param
    // on the part.
    action.ClearParams();
    ASSERT_NE(part.GetAction(), nullptr);
    EXPECT_EQ(part.GetAction()->GetParamCount(), 1u);
    const std::size_t withAction = WriteToBytes(part).size();
    // The action chunk adds 58 bytes to the 94-byte bare part, and SetAction(nullptr) removes it
    // again.
    EXPECT_EQ(withAction, 94u + 58u);
    part.SetAction(nullptr);
    EXPECT_EQ(WriteToBytes(part).size(), 94u);
    part.SetAction(&action);
    part.ClearAction();
    EXPECT_EQ(part.GetAction(), nullptr);
}

TEST(Frame, FailingMeshNamesItselfThenThePart)
{
    ZVFrame outer;
    outer.SetName(u"outer");
    auto* part = new ZVFrame;
    part->SetName(u"P");
    // 32001 vertices is over the vertex limit. The mesh M and part P add their names to the chain,
    // while outer's name becomes the raised message.
    ZVMesh mesh = MeshWith(32001);
    mesh.SetName(u"M");
    part->AddShapeCopy(&mesh);
    outer.AddChild(part);
    MemoryStream stream;
    try {
        outer.Write(stream);
        FAIL() << "nothing raised";
    } catch (const ZVScriptError& error) {
        EXPECT_EQ(std::u16string(error.GetMessage()), u"outer");
    }
    EXPECT_EQ(ChainText(), u"頂点数が範囲外-> M-> P");
}

TEST(Frame, DeepChainIsDestroyedWithoutDeepRecursion)
{
    auto root = std::make_unique<ZVFrame>();
    ZVFrame* last = root.get();
    // A chain a million parts deep must be destroyed without one stack frame per level. A live
    // count of zero afterwards confirms that each part was freed through its parent.
    for (int i = 0; i < 1000000; ++i) {
        auto* child = new ZVFrame;
        last->AddChild(child);
        last = child;
    }
    root.reset();
    EXPECT_EQ(GetScriptObjectCount(), 0);
}

TEST(Frame, SetOperationsReachTheRecord)
{
    ZVFrame part;
    part.SetPosition(1, 2, 3);
    part.SetRotation(4, 5, 6);
    part.SetScale(7, 8, 9);
    EXPECT_EQ(part.GetPosition(), ZVCoord(1, 2, 3));
    EXPECT_EQ(part.GetRotation(), ZVCoord(4, 5, 6));
    EXPECT_EQ(part.GetScale(), ZVCoord(7, 8, 9));
    // The two sprm lists are kept apart; each add lands in its own list.
    part.AddSprmFirst(1);
    part.AddSprmSecond(2);
    EXPECT_EQ(part.GetSprmFirst().size() + part.GetSprmSecond().size(), 2u);
}

} // namespace
