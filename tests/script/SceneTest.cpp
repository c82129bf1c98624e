// The scene: file layout, default names, sections, the error log and the
// atomic save.
#include "FifoReader.h"
#include "ScriptTestSupport.h"

#include "script/Script.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace script_test;
namespace fs = std::filesystem;

namespace {

// A stand-in for the user-defined lights, viewpoints and guide paths.
class TestElement : public ZVSceneElement {
public:
    // Writes an ELEM tag and the element's name as a length-prefixed UTF-16 string, matching the
    // .Tag("ELEM").Str(...) pieces in the expected bytes below.
    void Write(ZVStream& stream) override
    {
        stream.WriteTag('E', 'L', 'E', 'M');
        stream.WriteString(m_name.GetBuffer(), static_cast<std::uint16_t>(m_name.GetLength()));
    }
    // A null clone lets a test make an add fail: AddViewpoint then returns -1 and the scene stays
    // without viewpoints.
    TestElement* Clone() const override { return failClone ? nullptr : new TestElement(*this); }
    bool failClone = false;
};

// Start of a file from a scene left at its defaults: format number 10, the SHAP and UNIT tags and
// unit 2.
ByteBuilder FileHead()
{
    ByteBuilder b;
    b.I32(10).Tag("SHAP").Tag("UNIT").U16(2);
    return b;
}

// End of a file whose scene sections were never set: an ENVM record of 0, -1, 0, 0 and then EXIT.
ByteBuilder FileTail()
{
    ByteBuilder b;
    b.Tag("ENVM").I32(0).I32(-1).I32(0).I32(0).Tag("EXIT");
    return b;
}

// The record of a part holding nothing but its name: identity transform, zeroed PMID, TCDN, PTPL
// and ENVM values, and two 16-bit zeros closing it.
Bytes DefaultPartRecord(std::u16string_view name)
{
    return ByteBuilder()
        .Tag("PART").Str(name).DefaultTransform()
        .Tag("PMID").I32(0).I32(0).Tag("TCDN").I32(0).Tag("PTPL").I32(0)
        .Tag("ENVM").I32(0).I32(-1).I32(0).I32(0).U16(0).U16(0);
}

// A root part of one mesh with that many vertices.
void SetRootWithVertices(ZVScene& scene, int vertices)
{
    // At 12 bytes per vertex, 20000 vertices give about 240000 bytes of vertex data and 30000 give
    // about 360000, which the callers use for large files.
    ZVFrame root;
    ZVMesh mesh;
    for (int i = 0; i < vertices; ++i) {
        mesh.AddVertex(static_cast<float>(i), 0, 0);
    }
    root.AddShapeCopy(&mesh);
    scene.SetRootPart(&root);
}

// The scene's bytes as written to memory, to compare with what Save puts on disk.
Bytes WriteScene(ZVScene& scene)
{
    MemoryStream stream;
    scene.Write(stream);
    return stream.Bytes();
}

// The work member is declared first, so the working directory already points into its scratch
// folder before out is created, and it is restored after out is removed.
class SceneTest : public ::testing::Test {
protected:
    ScopedWorkDir work;  // "ScriptErr.log" and "ACCESS.C" land here
    test_support::ScratchFolder out;

    fs::path LogPath() const { return work.Path() / "ScriptErr.log"; }
    std::string Log() const { return ReadFileText(LogPath()); }
    // Counts every entry in the folder, so a leftover temporary file beside the target makes the
    // expected count of one fail.
    std::size_t FilesIn(const fs::path& dir) const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
};

// SetRootPart names an unnamed root with the default part name; the saved file must equal the
// memory-written bytes, be the only file in the folder, and leave no log since logging stays off.
TEST_F(SceneTest, RootOnlySceneAndUnnamedRootGetsDefaultName)
{
    ZVScene scene;
    ZVFrame root;
    scene.SetRootPart(&root);
    EXPECT_EQ(root.Name().View(), u"新規パーツ");
    const Bytes expected = FileHead().Append(DefaultPartRecord(u"新規パーツ")).Append(FileTail());
    EXPECT_EQ(WriteScene(scene), expected);

    const std::u16string path = out.U16("a.zvs");
    ASSERT_TRUE(scene.Save(path.c_str(), 0));
    EXPECT_EQ(ReadFileBytes(out.Path() / "a.zvs"), expected);
    EXPECT_EQ(FilesIn(out.Path()), 1u);
    EXPECT_FALSE(fs::exists(LogPath()));
}

// Sets every section once and pins down the full byte layout, which fixes the order of sections
// and the encoding of each record.
TEST_F(SceneTest, EverySectionInOrder)
{
    WriteFileBytes(out.Path() / "t.bmp", {0});
    const std::u16string texturePath = out.U16("t.bmp");
    ZVScene scene;
    scene.SetUnit(7);
    ZVMaterial color;
    scene.AddColor(&color);
    ZVTexture texture;
    texture.SetFileName(texturePath.c_str());
    scene.AddTexture(&texture);
    ZVFrame root;
    root.SetName(u"R");
    scene.SetRootPart(&root);
    ZVFrame second;
    second.SetName(u"S");
    scene.AddPart(&second);
    TestElement light;
    scene.AddLight(&light);
    TestElement viewpoint;
    scene.AddViewpoint(&viewpoint);
    scene.SetViewValues(1, 2);
    scene.AddBackground(&texture);
    scene.AddBackground(&texture);
    TestElement guide;
    scene.AddGuidePath(&guide);
    ZVSensorUnit sensor;
    scene.AddSensor(&sensor);
    scene.m_grdwLists[0] = {1};
    scene.m_gintValue = 0.5f;
    scene.m_thckValues[0] = 1;
    scene.m_thckValues[1] = 2;
    scene.m_envmValue = 0;

    // The color record ends with 14 raw bytes of defaults; VIEW writes its two view values before
    // its element count, each BACK entry carries its own tag with no count, THCK writes -1 for the
    // unset third value, and assigning m_envmValue makes ENVM start with 1 followed by the value.
    const Bytes expected = ByteBuilder()
        .I32(10).Tag("SHAP").Tag("UNIT").U16(7)
        .Tag("COLR").U16(1).Str(u"新規色1").Raw({204, 204, 204, 128, 128, 128, 128, 128, 128, 0, 0, 0, 255, 128})
        .Tag("TXTR").U16(1).Str(texturePath)
        .Append(DefaultPartRecord(u"R")).Append(DefaultPartRecord(u"S"))
        .Tag("LIGT").U16(1).Tag("ELEM").Str(u"新規光源1")
        .Tag("VIEW").Floats({1, 2}).U16(1).Tag("ELEM").Str(u"新規視点1")
        .Tag("BACK").Str(texturePath).Tag("BACK").Str(texturePath)
        .Tag("LEAD").U16(1).Tag("ELEM").Str(u"新規導線1")
        .Tag("SENS").U16(1).Str(u"新規センサー1").Floats({0, 0, 0, 1, 1, 1}).U16(0)
        .Tag("GRDW").U16(1).F32(1).U16(0).U16(0)
        .Tag("GINT").F32(0.5f)
        .Tag("THCK").Floats({1, 2, -1})
        .Tag("ENVM").I32(1).I32(0).I32(0).I32(0).Tag("EXIT");
    // On a mismatch, the actual bytes are printed in hex to find the first field that differs.
    EXPECT_EQ(WriteScene(scene), expected) << Hex(WriteScene(scene));
}

// Add methods return the new entry's index, and a nameless argument gets the default name numbered
// by its position plus one, written into the caller's own object as well.
TEST_F(SceneTest, AddOperationsNameCopyAndIndex)
{
    ZVScene scene;
    ZVMaterial first;
    ZVMaterial second;
    EXPECT_EQ(scene.AddColor(&first), 0);
    EXPECT_EQ(scene.AddColor(&second), 1);
    ZVMaterial third;
    EXPECT_EQ(scene.AddColor(&third), 2);
    EXPECT_EQ(third.Name().View(), u"新規色3");
    ZVMaterial named;
    named.SetName(u"赤");
    EXPECT_EQ(scene.AddColor(&named), 3);
    EXPECT_EQ(scene.GetColor(3).Name().View(), u"赤");
    // The scene keeps copies.
    named.SetName(u"changed");
    EXPECT_EQ(scene.GetColor(3).Name().View(), u"赤");

    // A null argument, or a clone that returns null, is refused with -1 and adds nothing; AddPart
    // and SetRootPart with null return nothing but also leave the part count at 0.
    EXPECT_EQ(scene.AddColor(nullptr), -1);
    EXPECT_EQ(scene.AddTexture(nullptr), -1);
    EXPECT_EQ(scene.AddLight(nullptr), -1);
    EXPECT_EQ(scene.AddSensor(nullptr), -1);
    TestElement broken;
    broken.failClone = true;
    EXPECT_EQ(scene.AddViewpoint(&broken), -1);
    EXPECT_EQ(scene.GetViewpointCount(), 0u);
    scene.AddPart(nullptr);
    scene.SetRootPart(nullptr);
    EXPECT_EQ(scene.GetPartCount(), 0u);

    ZVTexture texture;
    texture.SetName(u"tex");
    EXPECT_EQ(scene.AddTexture(&texture), 0);
    EXPECT_EQ(scene.GetTexture(0).Name().View(), u"tex");
    EXPECT_EQ(texture.Name().View(), u"tex");

    ZVFrame root;
    scene.SetRootPart(&root);
    // Clearing colors and textures leaves the root in place, and numbering restarts so the next
    // unnamed color is named number 1 again.
    scene.ClearColors();
    scene.ClearTextures();
    EXPECT_EQ(scene.GetColorCount(), 0u);
    EXPECT_EQ(scene.GetTextureCount(), 0u);
    EXPECT_NE(scene.GetRootPart(), nullptr);
    ZVMaterial again;
    EXPECT_EQ(scene.AddColor(&again), 0);
    EXPECT_EQ(again.Name().View(), u"新規色1");
}

// With no root the save fails, the existing target keeps its three bytes and no other file is
// left; the log holds the error chain from the innermost message out to the scene, joined by "->
// ".
TEST_F(SceneTest, MissingRootFailsWithoutOutputAndLogsTheChain)
{
    const fs::path target = out.Path() / "a.zvs";
    WriteFileBytes(target, {1, 2, 3});
    ZVScene scene;
    // The log is written only once logging is enabled with SetErrorLogEnabled(1).
    scene.SetErrorLogEnabled(1);
    ZVMaterial color;
    scene.AddColor(&color);
    const std::u16string path = Utf16(target);
    EXPECT_FALSE(scene.Save(path.c_str(), 0));
    // The earlier file stays as it was, and nothing else is left behind.
    EXPECT_EQ(ReadFileBytes(target), (Bytes{1, 2, 3}));
    EXPECT_EQ(FilesIn(out.Path()), 1u);
    EXPECT_EQ(Log(), Utf8(u"ルートのパーツ階層がない-> パーツセクション-> シーン") + kTextLineEnd);
}

// A seventeenth light is still accepted by AddLight, as index 16 with name number 17; the limit of
// sixteen is enforced only when saving.
TEST_F(SceneTest, SixteenLightsAreWrittenSeventeenFail)
{
    ZVScene scene;
    scene.SetErrorLogEnabled(1);
    ZVFrame root;
    scene.SetRootPart(&root);
    for (int i = 0; i < 16; ++i) {
        TestElement light;
        scene.AddLight(&light);
    }
    const std::u16string path = out.U16("a.zvs");
    ASSERT_TRUE(scene.Save(path.c_str(), 0));
    TestElement light;
    EXPECT_EQ(scene.AddLight(&light), 16);
    EXPECT_EQ(light.Name().View(), u"新規光源17");
    EXPECT_FALSE(scene.Save(path.c_str(), 0));
    EXPECT_EQ(Log(), Utf8(u"光源の数が多すぎる-> シーン") + kTextLineEnd);
}

// The folder "missing" does not exist, so opening the target fails; a null path also fails, and
// neither writes a log while logging is off.
TEST_F(SceneTest, OpenFailureIsLoggedAndLoggingOffWritesNoLog)
{
    ZVScene scene;
    ZVFrame root;
    scene.SetRootPart(&root);
    const std::u16string path = out.U16("missing/a.zvs");
    EXPECT_FALSE(scene.Save(path.c_str(), 0));
    EXPECT_FALSE(scene.Save(nullptr, 0));
    EXPECT_FALSE(fs::exists(LogPath()));

    scene.SetErrorLogEnabled(1);
    EXPECT_FALSE(scene.Save(path.c_str(), 0));
    EXPECT_EQ(Log(), Utf8(u"ファイルオープンに失敗") + kTextLineEnd);
}

// Both saves fail for lack of a root, and the second failure is appended to the first chain with
// "-> ". The expected log is a single line holding both, so each logged failure replaces the file
// with the whole chain.
TEST_F(SceneTest, ChainIsNotClearedBetweenSaves)
{
    ZVScene scene;
    scene.SetErrorLogEnabled(1);
    const std::u16string path = out.U16("a.zvs");
    EXPECT_FALSE(scene.Save(path.c_str(), 0));
    EXPECT_FALSE(scene.Save(path.c_str(), 0));
    const std::string once = Utf8(u"ルートのパーツ階層がない-> パーツセクション-> シーン");
    EXPECT_EQ(Log(), once + Utf8(u"-> ") + once + kTextLineEnd);
}

// With logging off, an old log survives a successful save; once a file named ACCESS.C exists in
// the working directory, the next save removes the log.
TEST_F(SceneTest, AccessMarkerRemovesAnOldLog)
{
    ZVScene scene;
    ZVFrame root;
    scene.SetRootPart(&root);
    const std::u16string path = out.U16("a.zvs");
    WriteFileBytes(LogPath(), {'o', 'l', 'd'});
    ASSERT_TRUE(scene.Save(path.c_str(), 0));
    EXPECT_TRUE(fs::exists(LogPath()));
    WriteFileBytes(work.Path() / "ACCESS.C", {});
    ASSERT_TRUE(scene.Save(path.c_str(), 0));
    EXPECT_FALSE(fs::exists(LogPath()));
}

// The target is first filled with 5000 bytes of 7, longer than the scene's bytes, so a write that
// kept the old tail would leave trailing 7s and fail the comparison.
TEST_F(SceneTest, TwoSavesGiveIdenticalFilesAndReplaceTheOld)
{
    ZVScene scene;
    ZVFrame root;
    ZVMesh mesh;
    mesh.AddVertex(0, 0, 0);
    mesh.AddVertex(1, 0, 0);
    mesh.AddVertex(0, 1, 0);
    root.AddShapeCopy(&mesh);
    scene.SetRootPart(&root);
    const fs::path target = out.Path() / "a.zvs";
    WriteFileBytes(target, Bytes(5000, 7));
    const std::u16string path = Utf16(target);
    ASSERT_TRUE(scene.Save(path.c_str(), 0));
    const Bytes first = ReadFileBytes(target);
    ASSERT_TRUE(scene.Save(path.c_str(), 0));
    EXPECT_EQ(ReadFileBytes(target), first);
    EXPECT_EQ(first, WriteScene(scene));
    EXPECT_EQ(FilesIn(out.Path()), 1u);
}

// The missing texture file fails the save before any target exists, and the logged chain includes
// the texture's path between its message and the section.
TEST_F(SceneTest, TextureWithoutFileFailsTheSave)
{
    ZVScene scene;
    scene.SetErrorLogEnabled(1);
    ZVFrame root;
    scene.SetRootPart(&root);
    ZVTexture texture;
    const std::u16string missing = out.U16("none.bmp");
    texture.SetFileName(missing.c_str());
    scene.AddTexture(&texture);
    const std::u16string path = out.U16("a.zvs");
    EXPECT_FALSE(scene.Save(path.c_str(), 0));
    EXPECT_FALSE(fs::exists(out.Path() / "a.zvs"));
    EXPECT_EQ(Log(), Utf8(u"テクスチャファイルが存在しない-> " + missing + u"-> テクスチャセクション-> シーン") + kTextLineEnd);
}

// A disk that fills up while the file is written: the save reports it, the
// earlier file survives, and no temporary file remains.
TEST_F(SceneTest, WriteFailureKeepsTheEarlierFile)
{
    // 30000 vertices give a file far beyond the 100000-byte limit set below, so the write must
    // fail partway.
    ZVScene scene;
    scene.SetErrorLogEnabled(1);
    SetRootWithVertices(scene, 30000);
    const fs::path target = out.Path() / "a.zvs";
    WriteFileBytes(target, {9, 9});
    const std::u16string path = Utf16(target);

#if defined(_WIN32)
    GTEST_SKIP() << "no file size limit per process here to make the write fail";
#else
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 100000;
    // SIGXFSZ is ignored so that passing the size limit makes the write return an error instead of
    // ending the test process.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved_ok = scene.Save(path.c_str(), 0);
    // The limit and the signal handler are restored before any assertion, so the test framework
    // and later tests can write freely again.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(ReadFileBytes(target), (Bytes{9, 9}));
    EXPECT_EQ(FilesIn(out.Path()), 1u);
    EXPECT_EQ(Log(), Utf8(u"ファイル書き込みに失敗") + kTextLineEnd);
#endif
}

// Each Clear method empties its own list; the sum of all six counts is 0 only if every list was
// emptied.
TEST_F(SceneTest, SensorsAreCopiedAndClearsEmptyTheirLists)
{
    ZVScene scene;
    ZVSensorUnit sensor;
    sensor.SetName(u"s");
    EXPECT_EQ(scene.AddSensor(&sensor), 0);
    TestElement element;
    scene.AddLight(&element);
    scene.AddViewpoint(&element);
    scene.AddGuidePath(&element);
    ZVTexture texture;
    scene.AddBackground(&texture);
    ZVFrame part;
    scene.AddPart(&part);
    scene.ClearSensors();
    scene.ClearLights();
    scene.ClearViewpoints();
    scene.ClearGuidePaths();
    scene.ClearBackgrounds();
    scene.ClearParts();
    EXPECT_EQ(scene.GetSensorCount() + scene.GetLightCount() + scene.GetViewpointCount() +
                  scene.GetGuidePathCount() + scene.GetBackgroundCount() + scene.GetPartCount(),
              0u);
}

} // namespace

#if defined(_WIN32)
// Links, FIFOs, device nodes, mode bits and fork are POSIX; the Windows
// output replacement is tested in platform_tests.
TEST_F(SceneTest, SaveReplacesWhatTheDestinationLeadsTo)
{
    GTEST_SKIP() << "links, FIFOs, device nodes and mode bits are POSIX destinations";
}

TEST_F(SceneTest, ConcurrentSavesOfOneFileAllSucceed)
{
    GTEST_SKIP() << "the savers are forked processes, and Windows has no fork";
}
#else
namespace {

// One destination kind for the replacement test: name labels the trace, and make builds the
// destination in the given folder.
struct DestinationCase {
    const char* name;
    // Makes the destination in the folder; answers it and the file that must
    // hold the scene afterwards, or nothing when the case cannot be set up.
    std::function<std::optional<std::pair<fs::path, fs::path>>(const fs::path&)> make;
};

// fs::status follows links, so for a link this gives the mode of the file it leads to.
fs::perms ModeOf(const fs::path& path)
{
    return fs::status(path).permissions();
}

} // namespace

// The save replaces the file a destination leads to, in one step beside it:
// links stay links, permission bits stay, devices and FIFOs are written
// into, and a name of 255 bytes works.
TEST_F(SceneTest, SaveReplacesWhatTheDestinationLeadsTo)
{
    using Made = std::optional<std::pair<fs::path, fs::path>>;
    // 251 letters plus ".zvs" make a name of exactly 255 bytes.
    const std::string longName = std::string(251, 'n') + ".zvs";
    const DestinationCase cases[] = {
        {"mode 600", [](const fs::path& f) -> Made {
             WriteFileBytes(f / "a.zvs", {1});
             // Mode 600 on the old file must still be the mode after the save replaces it.
             fs::permissions(f / "a.zvs", fs::perms::owner_read | fs::perms::owner_write);
             return std::pair{f / "a.zvs", f / "a.zvs"};
         }},
        {"link", [](const fs::path& f) -> Made {
             WriteFileBytes(f / "real.zvs", {1});
             // The link target is relative, so it resolves to real.zvs in the same folder; the
             // scene must land in real.zvs while a.zvs stays a link.
             fs::create_symlink("real.zvs", f / "a.zvs");
             return std::pair{f / "a.zvs", f / "real.zvs"};
         }},
        {"dangling link", [](const fs::path& f) -> Made {
             // real.zvs does not exist yet, so the save must create it through the link.
             fs::create_symlink("real.zvs", f / "a.zvs");
             return std::pair{f / "a.zvs", f / "real.zvs"};
         }},
        {"name of 255 bytes", [&](const fs::path& f) -> Made { return std::pair{f / longName, f / longName}; }},
        {"FIFO", [](const fs::path& f) -> Made {
             ::mkfifo((f / "a.zvs").c_str(), 0600);
             // An empty path for the written file means the bytes are checked through the FIFO
             // reader instead of by reading a file.
             return std::pair{f / "a.zvs", fs::path()};
         }},
        {"device node", [](const fs::path& f) -> Made {
             // Creating a device node needs effective user 0; otherwise the case returns nothing
             // and is skipped.
             if (::geteuid() != 0 || ::mknod((f / "a.zvs").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                 return std::nullopt;
             }
             return std::pair{f / "a.zvs", fs::path()};
         }},
    };
    ZVScene scene;
    ZVFrame root;
    scene.SetRootPart(&root);
    const Bytes expected = WriteScene(scene);
    for (const DestinationCase& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::ScratchFolder folder;
        const auto made = c.make(folder.Path());
        if (!made) {
            continue; // a device node needs root
        }
        const auto [destination, written] = *made;
        // symlink_status reports the link itself, so a destination that is a link keeps the type
        // symlink.
        const fs::file_status before = fs::symlink_status(destination);
        // The mode is compared only when a written file already exists before the save.
        const fs::perms mode = written.empty() || !fs::exists(written) ? fs::perms::unknown : ModeOf(written);
        // When the written file does not yet exist, as for the dangling link and the long name,
        // the save must add exactly one entry to the folder.
        const std::size_t files = FilesIn(folder.Path()) + (written.empty() || fs::exists(written) ? 0 : 1);
        const std::u16string path = Utf16(destination);
        std::optional<FifoReader> reader;
        // Opening a FIFO for writing blocks until a reader exists, so the reader is started before
        // Save; its Finish returns what was written.
        if (fs::is_fifo(before)) {
            reader.emplace(destination);
        }
        EXPECT_TRUE(scene.Save(path.c_str(), 0));
        if (reader) {
            const std::string received = reader->Finish();
            EXPECT_EQ(Bytes(received.begin(), received.end()), expected);
        }
        // A destination that did not exist must end as a regular file; any other destination must
        // keep its type.
        EXPECT_EQ(fs::symlink_status(destination).type(), before.type() == fs::file_type::not_found
                                                                 ? fs::file_type::regular
                                                                 : before.type());
        if (!written.empty()) {
            EXPECT_EQ(ReadFileBytes(written), expected);
        }
        if (mode != fs::perms::unknown) {
            EXPECT_EQ(ModeOf(written), mode);
        }
        EXPECT_EQ(FilesIn(folder.Path()), files);
    }
}

// Four processes saving to one file at once all succeed, and the file is
// always one complete scene.
TEST_F(SceneTest, ConcurrentSavesOfOneFileAllSucceed)
{
    // Four forked children save the same scene to one path in each of 10 rounds; every child must
    // exit with status 0 and the file must equal the bytes of one complete scene.
    ZVScene scene;
    SetRootWithVertices(scene, 20000);
    const Bytes expected = WriteScene(scene);
    const std::u16string path = out.U16("a.zvs");
    for (int round = 0; round < 10; ++round) {
        std::vector<pid_t> children;
        for (int i = 0; i < 4; ++i) {
            const pid_t child = ::fork();
            if (child == 0) {
                ::_exit(scene.Save(path.c_str(), 0) ? 0 : 1);
            }
            // A child calls _exit with 0 for success or 1 for failure, skipping the parent's test
            // framework and static destructors.
            children.push_back(child);
        }
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        EXPECT_EQ(ReadFileBytes(out.Path() / "a.zvs"), expected) << "round " << round;
        EXPECT_EQ(FilesIn(out.Path()), 1u);
    }
}
#endif
