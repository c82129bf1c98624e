// trivconv used carelessly or with hostile intent: names and options a user
// may type, files of the run that would collide, folders it cannot search,
// workers that die in every way, and a system short of descriptors. Each run
// must keep every file it does not own and never call a failure a success.
#include "ModelFolder.h"
#include "ProgramRun.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fstream>
#include <set>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

json ReadJson(const fs::path& path)
{
    std::ifstream in(path);
    return json::parse(in, nullptr, false);
}

bool HasTemporaryBelow(const fs::path& folder)
{
    for (const auto& [name, bytes] : FilesBelow(folder)) {
        if (fs::path(name).filename().string().starts_with(".~trv")) {
            return true;
        }
    }
    return false;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(TrivconvSafety, AModelNamedByItsBareFileNameConvertsBesideIt)
{
    test_support::ScratchFolder folder;
    AddExampleModel(folder.Path(), "model.json");
    const ProgramOutput output = RunProgram(TRIVCONV_PROGRAM, {"-q", "model.json"}, folder.Path(), {});
    EXPECT_EQ(output.exitStatus, 0) << output.err;
    EXPECT_TRUE(fs::exists(folder.Path() / "model.zvs"));
    EXPECT_TRUE(fs::exists(folder.Path() / "model_bitmaps" / "Brick_SkpParts.bmp"));
}

// Runs that would write a file over an input or over another model's files,
// or into a model's bitmap folder, end with 2 before anything is converted.
TEST(TrivconvSafety, RunsThatWouldHarmTheirOwnFilesAreRefusedBeforeConverting)
{
    test_support::ScratchFolder folder;
    AddExampleModel(folder.Path() / "lib", "a.json");
    AddExampleModel(folder.Path() / "lib" / "a_bitmaps", "x.json");
    AddExampleModel(folder.Path() / "plain", "m.json");
    fs::copy_file(folder.Path() / "plain" / "m.json", folder.Path() / "plain" / "model.zvs");
    AddExampleModel(folder.Path() / "pair", "p.json");
    struct Case {
        std::vector<std::string> arguments;
        std::string says;
    };
    const Case table[] = {
        {{"lib"}, "would lie inside the bitmap folder of lib/a.json"},
        {{"-o", "out", "lib"}, "would lie inside the bitmap folder of lib/a.json"},
        {{"--report", "plain/m.json", "plain/m.json"}, "the report plain/m.json would replace the model plain/m.json"},
        {{"plain/model.zvs"}, "would replace the model plain/model.zvs"},
        {{"--report", "pair/p.zvs", "pair"}, "would both write pair/p.zvs"},
    };
    const auto before = FilesBelow(folder.Path());
    for (const Case& c : table) {
        SCOPED_TRACE(c.arguments.back());
        const ProgramOutput output = RunProgram(TRIVCONV_PROGRAM, c.arguments, folder.Path(), {});
        EXPECT_EQ(output.exitStatus, 2) << output.err;
        EXPECT_NE(output.err.find(c.says), std::string::npos) << output.err;
        EXPECT_EQ(FilesBelow(folder.Path()), before);
    }
}

// The report of an earlier run in a searched folder is not a model.
TEST(TrivconvSafety, TheReportOfAnEarlierRunIsNotTakenForAModel)
{
    test_support::ScratchFolder folder;
    AddExampleModel(folder.Path(), "a.json");
    for (int run = 0; run < 2; ++run) {
        const ProgramOutput output = RunProgram(TRIVCONV_PROGRAM, {"-q", "--report", "report.json", "."}, folder.Path(), {});
        SCOPED_TRACE(run);
        EXPECT_EQ(output.exitStatus, 0) << output.err;
        const json report = ReadJson(folder.Path() / "report.json");
        ASSERT_TRUE(report.is_object());
        EXPECT_EQ(report["summary"]["models"], 1);
    }
}

TEST(TrivconvSafety, TimeoutsAreFinitePositiveSecondsAndHugeOnesMeanNoLimit)
{
    test_support::ScratchFolder folder;
    AddExampleModel(folder.Path(), "a.json");
    for (const char* huge : {"9.3e9", "1e10", "1e300"}) {
        const ProgramOutput output = RunProgram(TRIVCONV_PROGRAM, {"-q", "--timeout", huge, "a.json"}, folder.Path(), {});
        EXPECT_EQ(output.exitStatus, 0) << huge << ": " << output.err;
    }
    fs::remove(folder.Path() / "a.zvs");
    for (const char* bad : {"nan", "inf", "0", "-1", "", "5s"}) {
        const ProgramOutput output = RunProgram(TRIVCONV_PROGRAM, {"--timeout", bad, "a.json"}, folder.Path(), {});
        EXPECT_EQ(output.exitStatus, 2) << bad;
        EXPECT_NE(output.err.find("--timeout: must be a positive number of seconds"), std::string::npos) << output.err;
    }
    const ProgramOutput emptyReport = RunProgram(TRIVCONV_PROGRAM, {"--report", "", "a.json"}, folder.Path(), {});
    EXPECT_EQ(emptyReport.exitStatus, 2);
    EXPECT_NE(emptyReport.err.find("--report: needs the name of a file"), std::string::npos) << emptyReport.err;
    EXPECT_FALSE(fs::exists(folder.Path() / "a.zvs"));
}

// Linked folders are searched, each once, even when a link leads back up;
// what cannot be searched or read is a failure of the run, said on standard
// error and in the report.
TEST(TrivconvSafety, LinkedFoldersAreFollowedAndWhatCannotBeSearchedFailsTheRun)
{
    test_support::ScratchFolder folder;
    const fs::path in = folder.Path() / "in";
    AddExampleModel(in, "a.json");
    AddExampleModel(folder.Path() / "elsewhere", "b.json");
    fs::create_directory_symlink("../elsewhere", in / "linked");
    fs::create_directory_symlink("../in", in / "loop");
    fs::create_symlink("nowhere.json", in / "dangling.json");
    ASSERT_EQ(::mkfifo((in / "pipe.skp").c_str(), 0600), 0);
    const ProgramOutput output =
        RunProgram(TRIVCONV_PROGRAM, {"-q", "--report", "report.json", "-o", "out", "in"}, folder.Path(), {});
    EXPECT_EQ(output.exitStatus, 1) << output.err;
    EXPECT_TRUE(fs::exists(folder.Path() / "out" / "a.zvs"));
    EXPECT_TRUE(fs::exists(folder.Path() / "out" / "linked" / "b.zvs"));
    EXPECT_NE(output.err.find("trivconv: in/pipe.skp: not searched: not a regular file"), std::string::npos) << output.err;
    EXPECT_NE(output.err.find("trivconv: in/dangling.json: not searched: cannot read it"), std::string::npos) << output.err;
    const json report = ReadJson(folder.Path() / "report.json");
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["summary"]["models"], 2);
    EXPECT_EQ(report["summary"]["converted"], 2);
    EXPECT_EQ(report["summary"]["unsearched"], 2);
    ASSERT_EQ(report["unsearched"].size(), 2u);
    EXPECT_EQ(report["unsearched"][0]["path"], "in/dangling.json");
    EXPECT_EQ(report["unsearched"][1]["path"], "in/pipe.skp");

    // Named on the command line, a FIFO is not opened either (it would block).
    const ProgramOutput named = RunProgram(TRIVCONV_PROGRAM, {"-q", "in/pipe.skp"}, folder.Path(), {});
    EXPECT_EQ(named.exitStatus, 1);
    EXPECT_NE(named.err.find("trivconv: in/pipe.skp: not searched: not a regular file"), std::string::npos) << named.err;
}

// A folder its user cannot read: root reads every folder, so the run is made
// as an ordinary user there.
TEST(TrivconvSafety, AFolderThatCannotBeReadFailsTheRun)
{
    test_support::ScratchFolder folder;
    AddExampleModel(folder.Path() / "in", "a.json");
    AddExampleModel(folder.Path() / "in" / "locked", "b.json");
    fs::permissions(folder.Path(), fs::perms::all);
    fs::permissions(folder.Path() / "in", fs::perms::all);
    fs::permissions(folder.Path() / "in" / "locked", fs::perms::none);
    std::vector<std::string> arguments = {"-q", "-o", "out", "in"};
    fs::path program = TRIVCONV_PROGRAM;
    if (::geteuid() == 0) {
        if (!fs::exists("/usr/bin/setpriv")) {
            GTEST_SKIP() << "running as root without setpriv";
        }
        arguments.insert(arguments.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", TRIVCONV_PROGRAM});
        program = "/usr/bin/setpriv";
        // The ordinary user must reach the program and write the outputs.
        for (fs::path p = fs::path(TRIVCONV_PROGRAM).parent_path(); p != p.root_path(); p = p.parent_path()) {
            if ((fs::status(p).permissions() & fs::perms::others_exec) == fs::perms::none) {
                GTEST_SKIP() << p << " is closed to other users";
            }
        }
    }
    const ProgramOutput output = RunProgram(program, arguments, folder.Path(), {});
    fs::permissions(folder.Path() / "in" / "locked", fs::perms::owner_all);
    EXPECT_EQ(output.exitStatus, 1) << output.err;
    EXPECT_NE(output.err.find("trivconv: in/locked: not searched: cannot search it: Permission denied"),
              std::string::npos)
        << output.err;
    EXPECT_NE(output.err.find("1 of 1 models converted, 0 refused, 0 crashed, 0 timed out, 1 inputs not searched"),
              std::string::npos)
        << output.err;
}

// Cleaning up after a failed model removes what its worker said it wrote
// and nothing else, also in its own bitmap folder; a worker killed outright
// while saving leaves no temporary file.
TEST(TrivconvSafety, AFailedModelRemovesOnlyTheFilesItsWorkerWrote)
{
    test_support::ScratchFolder folder;
    AddExampleModel(folder.Path() / "in", "x-hook-hang.json");
    AddExampleModel(folder.Path() / "killed", "y-hook-kill-saving.json");
    const StartedProgram started =
        StartProgram(TRIVCONV_HOOKED, {"--timeout", "3", "--report", "report.json", "-o", "out", "in"}, folder.Path(), {});
    // Something of the user's lands in the hanging model's folder while it runs.
    const fs::path bitmaps = folder.Path() / "out" / "x-hook-hang_bitmaps";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(bitmaps); }, std::chrono::seconds(30)));
    std::ofstream(bitmaps / "mine.txt") << "the user's";
    const ProgramOutput output = WaitForProgram(started);
    EXPECT_EQ(output.exitStatus, 1) << output.err;
    EXPECT_EQ(Read(bitmaps / "mine.txt"), "the user's");
    const json report = ReadJson(folder.Path() / "report.json");
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["models"][0]["status"], "timed out");

    const ProgramOutput killed =
        RunProgram(TRIVCONV_HOOKED, {"--report", "killed.json", "-o", "out", "killed"}, folder.Path(), {});
    EXPECT_EQ(killed.exitStatus, 1) << killed.err;
    EXPECT_FALSE(HasTemporaryBelow(folder.Path() / "out"));
    EXPECT_FALSE(fs::exists(folder.Path() / "out" / "y-hook-kill-saving.zvs"));
    EXPECT_FALSE(fs::exists(folder.Path() / "out" / "y-hook-kill-saving_bitmaps"));
    const json killedReport = ReadJson(folder.Path() / "killed.json");
    ASSERT_TRUE(killedReport.is_object());
    EXPECT_EQ(killedReport["models"][0]["status"], "crashed");
    EXPECT_EQ(killedReport["models"][0].value("signal", 0), SIGKILL);
}

// With few descriptors and many jobs, models wait for a worker to end
// instead of failing.
TEST(TrivconvSafety, ShortOfDescriptorsModelsWaitForWorkersToEnd)
{
    test_support::ScratchFolder folder;
    for (int i = 0; i < 40; ++i) {
        AddExampleModel(folder.Path() / "in", "m" + std::to_string(i) + ".json");
    }
    const std::string command = std::string("ulimit -n 40 && exec ") + TRIVCONV_PROGRAM + " -q -j 100 -o out in";
    const ProgramOutput output = RunProgram("/bin/sh", {"-c", command}, folder.Path(), {});
    EXPECT_EQ(output.exitStatus, 0) << output.err;
    EXPECT_EQ(output.err, "");
    for (int i = 0; i < 40; ++i) {
        EXPECT_TRUE(fs::exists(folder.Path() / "out" / ("m" + std::to_string(i) + ".zvs"))) << i;
    }
}

// Ctrl-C reaches the whole process group: the models in progress were
// interrupted, not crashed.
TEST(TrivconvSafety, CtrlCToTheProcessGroupInterruptsWithoutCrashes)
{
    test_support::ScratchFolder folder;
    AddExampleModel(folder.Path() / "in", "a.json");
    AddExampleModel(folder.Path() / "in", "x-hook-hang.json");
    // setsid makes trivconv lead a process group of its own, as a shell does.
    const StartedProgram started =
        StartProgram("/usr/bin/setsid", {TRIVCONV_HOOKED, "-j", "2", "-o", "out", "in"}, folder.Path(), {});
    ASSERT_TRUE(WaitFor([&] { return fs::exists(folder.Path() / "out" / "a.zvs"); }, std::chrono::seconds(30)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(-started.pid, SIGINT);
    const ProgramOutput output = WaitForProgram(started);
    EXPECT_EQ(output.exitStatus, 1);
    EXPECT_EQ(output.err.find("crashed:"), std::string::npos) << output.err;
    EXPECT_NE(output.err.find("trivconv: interrupted after 1 of 2 models"), std::string::npos) << output.err;
}

// Names as the file system allows them: control characters reach the
// terminal escaped, and a name too long for "<name>_bitmaps" gets a shorter
// folder.
TEST(TrivconvSafety, NamesAreShownEscapedAndLongOnesGetAShorterBitmapFolder)
{
    test_support::ScratchFolder folder;
    AddExampleModel(folder.Path() / "in", "evil\x1b[2J\x07.json");
    const std::string longStem(248, 'l');
    AddExampleModel(folder.Path() / "in", longStem + ".json");
    const ProgramOutput output = RunProgram(TRIVCONV_PROGRAM, {"-v", "-j", "1", "-o", "out", "in"}, folder.Path(), {});
    EXPECT_EQ(output.exitStatus, 0) << output.err;
    EXPECT_EQ(output.err.find('\x1b'), std::string::npos);
    EXPECT_NE(output.err.find("trivconv: in/evil\\x1b[2J\\x07.json: converted"), std::string::npos) << output.err;
    EXPECT_TRUE(fs::exists(folder.Path() / "out" / (longStem + ".zvs")));
    std::size_t bitmapFolders = 0;
    for (const auto& entry : fs::directory_iterator(folder.Path() / "out")) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(longStem.substr(0, 64) + "~") && name.ends_with("_bitmaps")) {
            EXPECT_LE(name.size(), 255u);
            EXPECT_TRUE(fs::exists(entry.path() / "Brick_SkpParts.bmp"));
            ++bitmapFolders;
        }
    }
    EXPECT_EQ(bitmapFolders, 1u);
}

} // namespace
