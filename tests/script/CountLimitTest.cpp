// Counts and string lengths that do not fit their 16-bit fields fail at their
// record with "要素数が範囲外" instead of wrapping; 65535 still fits.
#include "ScriptTestSupport.h"

#include "script/Script.h"

#include <gtest/gtest.h>

#include <functional>

using namespace script_test;

namespace {

// The largest count a 16-bit field holds; each case runs once with this count and once with one
// more.
constexpr std::size_t kMax = 65535;

struct LimitCase {
    const char* name;
    // Fills the object with `count` elements and writes it; returns the message.
    std::function<std::u16string(std::size_t count)> write;
    // Compared with ends_with against the chain and message joined, so it only needs to name the
    // last levels.
    std::u16string fullChainEnd;  // how the chain plus the raised message ends
};

// Writes into a throwaway stream and turns a raised error into its message, so a case that fits
// gives "(written)" and a failure gives the raised text instead of propagating.
std::u16string Run(ZVScriptObject& object)
{
    MemoryStream stream;
    try {
        object.Write(stream);
    } catch (const ZVScriptError& error) {
        return error.GetMessage();
    }
    return u"(written)";
}

// A valid three-vertex base, so that only the counted elements can exceed a limit.
ZVMesh Triangle()
{
    ZVMesh mesh;
    mesh.AddVertex(0, 0, 0);
    mesh.AddVertex(1, 0, 0);
    mesh.AddVertex(0, 1, 0);
    return mesh;
}

std::vector<LimitCase> Cases()
{
    return {
        {"part name",
         [](std::size_t n) {
             ZVFrame part;
             // Here the name's length in characters is the counted field: 65535 characters fit and
             // 65536 fail. The full text ends in the name's letters, so "aaa" matches.
             part.SetName(std::u16string(n, u'a').c_str());
             return Run(part);
         },
         u"aaa"},
        {"mesh normals",
         [](std::size_t n) {
             ZVMesh mesh = Triangle();
             for (std::size_t i = 0; i < n; ++i) {
                 mesh.AddNormal(0, 0, 1);
             }
             return Run(mesh);
         },
         u"-> 多角形パッチ"},
        {"mesh faces",
         [](std::size_t n) {
             ZVMesh mesh = Triangle();
             ZVFace face;
             for (std::size_t i = 0; i < n; ++i) {
                 mesh.AddFace(face);
             }
             return Run(mesh);
         },
         u"-> 多角形パッチ"},
        {"face indices",
         [](std::size_t n) {
             ZVFace face;
             for (std::size_t i = 0; i < n; ++i) {
                 face.AddVertexIndex(0);
             }
             return Run(face);
         },
         u"要素数が範囲外"},
        {"part shapes",
         [](std::size_t n) {
             ZVFrame part;
             const ZVMesh mesh = Triangle();
             for (std::size_t i = 0; i < n; ++i) {
                 part.AddShapeCopy(&mesh);
             }
             return Run(part);
         },
         u"-> "},
        {"part children",
         [](std::size_t n) {
             ZVFrame part;
             for (std::size_t i = 0; i < n; ++i) {
                 // Children are passed as raw new pointers and not deleted here; the part frees
                 // them when it is destroyed.
                 part.AddChild(new ZVFrame);
             }
             return Run(part);
         },
         u"-> "},
        {"sprm list",
         [](std::size_t n) {
             ZVFrame part;
             for (std::size_t i = 0; i < n; ++i) {
                 part.AddSprmFirst(1);
             }
             return Run(part);
         },
         u"-> "},
        {"action parameters",
         [](std::size_t n) {
             ZVActionUnit unit;
             for (std::size_t i = 0; i < n; ++i) {
                 unit.AddParam(ZVActionParam());
             }
             return Run(unit);
         },
         u"-> 動作設定"},
        {"scene colours",
         [](std::size_t n) {
             ZVScene scene;
             ZVFrame root;
             scene.SetRootPart(&root);
             ZVMaterial color;
             color.SetName(u"c");
             // One named colour is added n times through the same pointer; only the count is under
             // test.
             for (std::size_t i = 0; i < n; ++i) {
                 scene.AddColor(&color);
             }
             return Run(scene);
         },
         u"-> 色セクション-> シーン"},
        {"scene sensors",
         [](std::size_t n) {
             ZVScene scene;
             ZVFrame root;
             scene.SetRootPart(&root);
             ZVSensorUnit sensor;
             sensor.SetName(u"s");
             for (std::size_t i = 0; i < n; ++i) {
                 scene.AddSensor(&sensor);
             }
             return Run(scene);
         },
         u"範囲外-> シーン"},
    };
}

// For each case, 65535 elements must write with no chain left over. 65536 must fail with text that
// starts with the out-of-range message and ends with the case's own ending.
TEST(CountLimit, SixteenBitFieldsStopAtTheirLimit)
{
    for (const LimitCase& c : Cases()) {
        {
            // The chain lives only while some script object exists, so this object keeps it
            // readable after the written object is gone. Leaving the block clears it before the
            // next run.
            ZVTexture keepChain;
            EXPECT_EQ(c.write(kMax), u"(written)") << c.name;
            EXPECT_EQ(GetErrorChain(), nullptr) << c.name;
        }
        {
            ZVTexture keepChain;
            const std::u16string message = c.write(kMax + 1);
            const std::u16string chain = ChainText();
            // Chain and message are joined with the chain's own separator: a chain "X-> Y" and
            // message "Z" give "X-> Y-> Z". An empty chain leaves only the message.
            const std::u16string full = chain.empty() ? message : chain + u"-> " + message;
            EXPECT_TRUE(full.starts_with(u"要素数が範囲外")) << c.name;
            EXPECT_TRUE(full.ends_with(c.fullChainEnd)) << c.name << ": " << Utf8(full.substr(0, 80));
        }
    }
}

TEST(CountLimit, FileOfAPartWithTooManyChildrenIsNotWritten)
{
    ScopedWorkDir work;
    ZVScene scene;
    scene.SetErrorLogEnabled(1);
    ZVFrame root;
    root.SetName(u"R");
    // The <= bound makes 65536 children, one past the limit.
    for (std::size_t i = 0; i <= kMax; ++i) {
        root.AddChild(new ZVFrame);
    }
    scene.SetRootPart(&root);
    const std::u16string path = Utf16(work.Path() / "a.zvs");
    // Save returns false and leaves no a.zvs behind. With logging on, ScriptErr.log holds one
    // line: the chain from the count message, through the part name R and its section, up to the
    // scene.
    EXPECT_FALSE(scene.Save(path.c_str(), 0));
    EXPECT_FALSE(std::filesystem::exists(work.Path() / "a.zvs"));
    EXPECT_EQ(ReadFileText(work.Path() / "ScriptErr.log"),
              Utf8(u"要素数が範囲外-> R-> パーツセクション-> シーン") + kTextLineEnd);
}

} // namespace
