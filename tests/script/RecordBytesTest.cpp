// Byte-exact records: the worked examples and the small edge cases, one table
// of object -> expected bytes.
#include "ScriptTestSupport.h"

#include "script/Script.h"

#include <gtest/gtest.h>

#include <functional>

using namespace script_test;

namespace {

// A shape of a kind other than "POLY", for the header alone.
class TestShape : public ZVPrimitiveShape {
public:
    // Writes one object of each record type through WriteToBytes and compares the result byte for
    // byte with a sequence built by ByteBuilder. The records are parts with and without names or
    // optional chunks, meshes, shapes of other kinds, partial wraps, faces, colours, textures,
    // action units and sensors. Cases pairs each name with a lambda and its expected bytes, so one
    // test reports every mismatch with both hex dumps. PartTail and MeshHead hold byte runs shared
    // by several cases, and a scratch folder supplies a real texture file path. WorkedExampleSizes
    // pins the total sizes of the smallest records.
    explicit TestShape(const char* kind) { SetKind(kind); }
    TestShape* Clone() const override { return new TestShape(*this); }
};

// The chunks that close a plain part record: PMID, whose first value comes from the argument, then
// TCDN, PTPL and ENVM with default values. Each case writes the counts that follow itself.
ByteBuilder PartTail(std::int32_t pmid0 = 0)
{
    ByteBuilder b;
    b.Tag("PMID").I32(pmid0).I32(0).Tag("TCDN").I32(0).Tag("PTPL").I32(0);
    b.Tag("ENVM").I32(0).I32(-1).I32(0).I32(0);
    return b;
}

// Opens a mesh record with the POLY tag, the name, the default transform and the colour index.
// Each case appends the fields after these.
ByteBuilder MeshHead(std::u16string_view name, std::int16_t color)
{
    ByteBuilder b;
    b.Tag("POLY").Str(name).DefaultTransform().I16(color);
    return b;
}

struct RecordCase {
    const char* name;
    std::function<Bytes()> write;
    Bytes expected;
};

// Takes the scratch folder so the texture case can name a file that exists; the file holds one
// byte.
std::vector<RecordCase> Cases(const test_support::ScratchFolder& dir)
{
    const std::u16string textureFile = dir.U16("tex.bmp");
    WriteFileBytes(dir.Path() / "tex.bmp", {1});

    std::vector<RecordCase> cases;
    cases.push_back({"part A with the converter's pmid (96 bytes)",
                     [] {
                         ZVFrame part;
                         part.SetName(u"A");
                         // Only the first PMID value changes, as PartTail(-1) in the expected
                         // bytes shows.
                         part.m_pmid[0] = -1;
                         return WriteToBytes(part);
                     },
                     ByteBuilder().Tag("PART").Str(u"A").DefaultTransform().Append(PartTail(-1)).U16(0).U16(0)});
    cases.push_back({"new part A",
                     [] {
                         ZVFrame part;
                         part.SetName(u"A");
                         return WriteToBytes(part);
                     },
                     ByteBuilder().Tag("PART").Str(u"A").DefaultTransform().Append(PartTail()).U16(0).U16(0)});
    // An unnamed part writes a zero-length name, two bytes shorter than part A.
    cases.push_back({"unnamed part (94 bytes)",
                     [] {
                         ZVFrame part;
                         return WriteToBytes(part);
                     },
                     ByteBuilder().Tag("PART").U16(0).DefaultTransform().Append(PartTail()).U16(0).U16(0)});
    // The chunks come out in a fixed order whatever order they were set in: SHWP, LCKP, LYRL,
    // GRDP, the PMID group, DVBL blocks sorted by signed key (-3 before 9), ENVM, then SPRM after
    // the first count.
    cases.push_back({"optional part chunks in order",
                     [] {
                         ZVFrame part;
                         part.m_show = 0;
                         part.m_lyrl = 1;
                         part.m_lockFlags[0] = 1;
                         part.m_lockFlags[2] = 7;
                         part.m_grdpLists[1] = {2.0f};
                         part.m_dataBlocks.Set(9, "xy", 2);
                         part.m_dataBlocks.Set(-3, "z", 1);
                         part.AddSprmSecond(5);
                         part.m_envmValue = 3;
                         return WriteToBytes(part);
                     },
                     ByteBuilder()
                         .Tag("PART").U16(0).DefaultTransform()
                         .Tag("SHWP").Chars("N")
                         .Tag("LCKP").U16(6).U16(7).U16(0)
                         .Tag("LYRL").Chars("Y")
                         .Tag("GRDP").U16(0).U16(1).F32(2.0f).U16(0)
                         .Tag("PMID").I32(0).I32(0).Tag("TCDN").I32(0).Tag("PTPL").I32(0)
                         .Tag("DVBL").I32(-3).U32(1).Chars("z")
                         .Tag("DVBL").I32(9).U32(2).Chars("xy")
                         .Tag("ENVM").I32(1).I32(3).I32(0).I32(0)
                         .U16(0)
                         .Tag("SPRM").U16(0).U16(1).U16(5)
                         .U16(0)});
    // With no name set, the mesh writes the name MeshHead is given here. The normal (0,0,2) is
    // written as (0,0,1), and AddIndex fills both index lists, so 0, 1, 2 appears twice in the
    // face.
    cases.push_back({"mesh worked example",
                     [] {
                         ZVMesh mesh;
                         mesh.AddVertex(0, 0, 0);
                         mesh.AddVertex(1, 0, 0);
                         mesh.AddVertex(0, 1, 0);
                         mesh.AddNormal(0, 0, 2);
                         ZVFace face;
                         face.AddIndex(0);
                         face.AddIndex(1);
                         face.AddIndex(2);
                         mesh.AddFace(face);
                         mesh.SetColorIndex(5);
                         return WriteToBytes(mesh);
                     },
                     MeshHead(u"多角形パッチ", 5)
                         .I16(-1)
                         .U16(3).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0})
                         .U16(1).Floats({0, 0, 1})
                         .U16(1).Raw({0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00})
                         .Raw({0x4E, 0x4E})});
    // Each vertex writes its texture coordinate after its position, five floats per vertex. For x
    // = 0, -x gives -0.0f, and the expected bytes keep that sign.
    cases.push_back({"textured mesh with alpha mark and flags",
                     [] {
                         ZVMesh mesh;
                         for (float x : {0.0f, 1.0f, 2.0f}) {
                             mesh.AddVertex(x, 0, 0);
                             mesh.AddTexCoord(x, -x);
                         }
                         mesh.SetTextureIndex(2);
                         mesh.SetAlphaMark('A');
                         mesh.SetFlagC(1);
                         mesh.SetFlagS(1);
                         return WriteToBytes(mesh);
                     },
                     MeshHead(u"多角形パッチ", -1)
                         .Raw({0x02, 0x00, 0x44, 0x4D, 0x41})
                         .U16(3).Floats({0, 0, 0, 0, -0.0f, 1, 0, 0, 1, -1, 2, 0, 0, 2, -2})
                         .U16(0).U16(0).Chars("CS")});
    // A kind shorter than four characters is padded with spaces to four bytes, as "BOX " and "W
    // " below also show.
    cases.push_back({"shape kind AB padded, lock and shape blocks",
                     [] {
                         TestShape shape("AB");
                         shape.m_lockFlags[1] = 2;
                         shape.m_shapeBlocks.Set(1, "q", 1);
                         return WriteToBytes(shape);
                     },
                     ByteBuilder().Raw({0x41, 0x42, 0x20, 0x20}).U16(0).DefaultTransform().I16(-1).I16(-1)
                         .Tag("LCKS").U16(7).U16(5).U16(7)
                         .Tag("SHDV").I32(1).U32(1).Chars("q")});
    // Setting a texture index makes the shape write the parametric texture block. A block set with
    // no data writes its key and a zero length.
    cases.push_back({"shape with texture index writes the parametric block",
                     [] {
                         TestShape shape("BOX");
                         shape.SetTextureIndex(0);
                         shape.m_textureBlocks.Set(4, nullptr, 0);
                         return WriteToBytes(shape);
                     },
                     ByteBuilder().Tag("BOX ").U16(0).DefaultTransform().I16(-1).I16(0)
                         .Chars("PXT").Floats({1, 1}).Chars("MNN").Floats({0, 0, 0})
                         .Tag("TXDV").I32(4).U32(0)});
    // With a partial wrap present, the texture index field is written as -2, followed by the wrap
    // count and the wraps. The index 3 set here does not appear in the bytes.
    cases.push_back({"shape with partial wraps",
                     [] {
                         TestShape shape("W");
                         ZVPartialWrap wrap;
                         wrap.Set(4, u"f");
                         shape.AddPartialWrap(wrap);
                         shape.SetTextureIndex(3);
                         return WriteToBytes(shape);
                     },
                     ByteBuilder().Tag("W   ").U16(0).DefaultTransform().I16(-1).I16(-2).U16(1)
                         .Str(u"f").I16(4).Chars("PXT").Floats({1, 1}).Chars("MNN").F32(0)});
    cases.push_back({"partial wrap with mapping D",
                     [] {
                         ZVPartialWrap wrap;
                         wrap.Set(-1, u"w.bmp");
                         wrap.m_mappingType = 'D';
                         return WriteToBytes(wrap);
                     },
                     ByteBuilder().Str(u"w.bmp").I16(-1).Chars("DMN")});
    // Without normal indices the record holds the count, the vertex indices and the mask, with
    // nothing for normals.
    cases.push_back({"face without normal indices",
                     [] {
                         ZVFace face;
                         face.AddVertexIndex(4);
                         face.AddVertexIndex(5);
                         face.AddVertexIndex(6);
                         face.SetEdgeMask(5);
                         return WriteToBytes(face);
                     },
                     ByteBuilder().U16(3).U16(4).U16(5).U16(6).U8(5)});
    cases.push_back({"default colour A (18 bytes)",
                     [] {
                         ZVMaterial color;
                         color.SetName(u"A");
                         return WriteToBytes(color);
                     },
                     ByteBuilder().Raw({0x01, 0x00, 0x41, 0x00, 0xCC, 0xCC, 0xCC, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
                                        0x00, 0x00, 0x00, 0xFF, 0x80})});
    // The six colour setters fill the 14 bytes after the empty name in call order. Data blocks are
    // written sorted by signed key, -1 before 5.
    cases.push_back({"colour blocks in ascending signed key order",
                     [] {
                         ZVMaterial color;
                         color.SetColor1(1, 2, 3);
                         color.SetColor2(4, 5, 6);
                         color.SetColor3(7, 8, 9);
                         color.SetColor4(10, 11, 12);
                         color.SetOpacity(13);
                         color.SetExtra(14);
                         color.m_dataBlocks.Set(5, "a", 1);
                         color.m_dataBlocks.Set(-1, "b", 1);
                         return WriteToBytes(color);
                     },
                     ByteBuilder().U16(0).Raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})
                         .Tag("CLDV").I32(-1).U32(1).Chars("b")
                         .Tag("CLDV").I32(5).U32(1).Chars("a")});
    // Only the file path is written; the name set here does not appear.
    cases.push_back({"texture record is the path alone",
                     [textureFile] {
                         ZVTexture texture;
                         texture.SetName(u"not written");
                         texture.SetFileName(textureFile.c_str());
                         return WriteToBytes(texture);
                     },
                     ByteBuilder().Str(textureFile)});
    cases.push_back({"action unit with one default parameter (58 bytes)",
                     [] {
                         ZVActionUnit unit;
                         unit.AddParam(ZVActionParam());
                         return WriteToBytes(unit);
                     },
                     ByteBuilder().Tag("ACTN").I16(3).U16(1).U16(1).Floats({1, 0, 0, 0, 0, 0, 0, 1, 1, 1})
                         .U16(0).U16(0).U16(0).U16(0)});
    // The unit values -5 and 9 replace the defaults 3 and 1. Of the three texts only key 12 shows,
    // as the third of the four trailing fields; keys 9 and 14 leave no trace.
    cases.push_back({"action unit texts and settings",
                     [] {
                         ZVActionUnit unit;
                         ZVActionParam param;
                         param.SetParamValue(2);
                         param.SetPosition(1, 2, 3);
                         param.SetRotation(4, 5, 6);
                         param.SetScale(7, 8, 9);
                         unit.AddParam(param);
                         unit.SetUnitValue1(-5);
                         unit.SetUnitValue2(9);
                         unit.SetText(12, u"t");
                         unit.SetText(9, u"x");
                         unit.SetText(14, u"x");
                         return WriteToBytes(unit);
                     },
                     ByteBuilder().Tag("ACTN").I16(-5).U16(9).U16(1).Floats({2, 1, 2, 3, 4, 5, 6, 7, 8, 9})
                         .U16(0).U16(0).Str(u"t").U16(0)});
    // Without parameters nothing is written at all, even with a text set.
    cases.push_back({"action unit without parameters writes nothing",
                     [] {
                         ZVActionUnit unit;
                         unit.SetText(10, u"ignored");
                         return WriteToBytes(unit);
                     },
                     Bytes{}});
    cases.push_back({"default sensor S (30 bytes)",
                     [] {
                         ZVSensorUnit sensor;
                         sensor.SetName(u"S");
                         return WriteToBytes(sensor);
                     },
                     ByteBuilder().Raw({0x01, 0x00, 0x53, 0x00}).Floats({0, 0, 0, 1, 1, 1}).U16(0)});
    // Inside the part come the shape count and the mesh, then the action record, then the child
    // count and the child. The child has no name set and writes the default part name.
    cases.push_back({"part with mesh, action and child",
                     [] {
                         ZVFrame part;
                         part.SetName(u"P");
                         part.SetPosition(1, 2, 3);
                         part.SetRotation(4, 5, 6);
                         part.SetScale(7, 8, 9);
                         ZVMesh mesh;
                         mesh.SetName(u"M");
                         mesh.AddVertex(0, 0, 0);
                         mesh.AddVertex(1, 0, 0);
                         mesh.AddVertex(0, 1, 0);
                         part.AddShapeCopy(&mesh);
                         ZVActionUnit unit;
                         unit.AddParam(ZVActionParam());
                         part.SetAction(&unit);
                         part.AddChild(new ZVFrame);
                         return WriteToBytes(part);
                     },
                     ByteBuilder().Tag("PART").Str(u"P").Floats({1, 2, 3, 4, 5, 6, 7, 8, 9}).Append(PartTail())
                         .U16(1).Append(MeshHead(u"M", -1).I16(-1).U16(3).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0})
                                            .U16(0).U16(0).Chars("NN"))
                         .Tag("ACTN").I16(3).U16(1).U16(1).Floats({1, 0, 0, 0, 0, 0, 0, 1, 1, 1})
                         .U16(0).U16(0).U16(0).U16(0)
                         .U16(1).Tag("PART").Str(u"新規パーツ").DefaultTransform().Append(PartTail()).U16(0).U16(0)});
    return cases;
}

// Every case runs even after a mismatch, and each failure prints its name and both hex dumps.
TEST(RecordBytes, EachRecordMatchesItsBytes)
{
    test_support::ScratchFolder dir;
    for (const RecordCase& c : Cases(dir)) {
        const Bytes actual = c.write();
        EXPECT_EQ(actual, c.expected) << c.name << "\n  got      " << Hex(actual) << "\n  expected "
                                      << Hex(c.expected);
    }
}

// Total sizes of the smallest records, as a compact check alongside the byte tables.
TEST(RecordBytes, WorkedExampleSizes)
{
    ZVFrame part;
    part.SetName(u"A");
    EXPECT_EQ(WriteToBytes(part).size(), 96u);
    ZVFrame unnamed;
    EXPECT_EQ(WriteToBytes(unnamed).size(), 94u);
    ZVMaterial color;
    color.SetName(u"A");
    EXPECT_EQ(WriteToBytes(color).size(), 18u);
    ZVActionUnit unit;
    unit.AddParam(ZVActionParam());
    EXPECT_EQ(WriteToBytes(unit).size(), 58u);
    ZVSensorUnit sensor;
    sensor.SetName(u"S");
    EXPECT_EQ(WriteToBytes(sensor).size(), 30u);
}

} // namespace
