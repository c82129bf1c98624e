// The program's output file as it lands on the disk: through links, into
// devices and FIFOs, with long names, from concurrent runs, and when a signal
// ends the program during the save.
#include "ProgramRun.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include "FifoReader.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t EntriesIn(const fs::path& folder)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

class TrivaneOutput : public ::testing::Test {
protected:
    TrivaneOutput()
    {
        fs::create_directories(m_work);
        fs::create_directories(m_temp);
    }

    std::vector<std::string> Arguments(const fs::path& model, const fs::path& output) const
    {
        return {Utf8Of(model), Utf8Of(m_temp / ""), Utf8Of(output)};
    }
    EnvironmentChanges Environment() const
    {
#if defined(_WIN32)
        return {{"TMP", Utf8Of(m_temp)}};
#else
        return {{"TMPDIR", m_temp.string()}, {"LD_LIBRARY_PATH", std::nullopt}};
#endif
    }
    StartedProgram Start(const fs::path& output, const fs::path& model)
    {
        return StartProgram(TRIVANE_PROGRAM, Arguments(model, output), m_work, Environment(), Quoting::PlainQuotes);
    }
    ProgramOutput Run(const fs::path& output, const fs::path& model) { return WaitForProgram(Start(output, model)); }
    ProgramOutput Run(const fs::path& output) { return Run(output, m_model); }

    // The example's output, written to a plain new file.
    std::string Reference()
    {
        const fs::path path = m_scratch.Path() / "reference.zvs";
        EXPECT_EQ(Run(path).exitStatus, 0);
        return Read(path);
    }

    test_support::ScratchFolder m_scratch;
    fs::path m_work = m_scratch.Path() / "work";
    fs::path m_temp = m_scratch.Path() / "temp";
    // Absolute on Windows too, where "/..." would lie on the work folder's drive.
    fs::path m_model = fs::absolute(fs::path(EXAMPLE_MODEL_DIR) / "house.json");
};

// A flat grid of quads, large enough that its save takes a while.
fs::path WriteGridModel(const fs::path& path, int side)
{
    std::ofstream out(path);
    out << R"({"format": "trivane-model", "version": 1, "entities": {"faces": [)";
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            out << (i || j ? "," : "") << "{\"outer\": [[" << i << "," << j << ",0],[" << i + 1 << "," << j << ",0],["
                << i + 1 << "," << j + 1 << ",0],[" << i << "," << j + 1 << ",0]]}";
        }
    }
    out << "]}}";
    return path;
}

struct OutputCase {
    const char* name;
    // Makes the output in the folder; answers it and the file that must hold
    // the scene afterwards (empty for a device or FIFO), or nothing when the
    // case cannot be set up here.
    std::function<std::optional<std::pair<fs::path, fs::path>>(const fs::path&)> make;
};

using Made = std::optional<std::pair<fs::path, fs::path>>;

// The output is the file that its path leads to: a link's target, replaced
// beside it with its permission bits; a device or FIFO written into; a name
// as long as the file system allows.
TEST_F(TrivaneOutput, WritesWhatTheOutputPathLeadsTo)
{
    const OutputCase cases[] = {
#if !defined(_WIN32)
        {"link to a file of mode 600", [](const fs::path& f) -> Made {
             std::ofstream(f / "real.zvs") << "earlier";
             fs::permissions(f / "real.zvs", fs::perms::owner_read | fs::perms::owner_write);
             fs::create_symlink("real.zvs", f / "out.zvs");
             return std::pair{f / "out.zvs", f / "real.zvs"};
         }},
#endif
        {"name of 255 bytes", [](const fs::path& f) -> Made {
             const fs::path path = f / (std::string(251, 'n') + ".zvs");
             return std::pair{path, path};
         }},
#if !defined(_WIN32)
        {"FIFO", [](const fs::path& f) -> Made {
             ::mkfifo((f / "out.zvs").c_str(), 0600);
             return std::pair{f / "out.zvs", fs::path()};
         }},
        {"device node", [](const fs::path& f) -> Made {
             if (::geteuid() != 0 || ::mknod((f / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                 return std::nullopt;
             }
             return std::pair{f / "null", fs::path()};
         }},
#endif
    };
    const std::string reference = Reference();
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = m_scratch.Path() / c.name;
        fs::create_directory(folder);
        const auto made = c.make(folder);
        if (!made) {
            continue; // a device node needs root
        }
        const auto [output, written] = *made;
        const fs::file_type kind = fs::symlink_status(output).type();
        const std::size_t entries = EntriesIn(folder);
#if !defined(_WIN32)
        std::optional<FifoReader> reader;
        if (kind == fs::file_type::fifo) {
            reader.emplace(output);
        }
#endif
        const ProgramOutput run = Run(output);
#if !defined(_WIN32)
        if (reader) {
            EXPECT_EQ(reader->Finish(), reference);
        }
#endif
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        if (kind != fs::file_type::not_found) {
            EXPECT_EQ(fs::symlink_status(output).type(), kind);
        }
        if (!written.empty()) {
            EXPECT_EQ(Read(written), reference);
            EXPECT_EQ(fs::status(written).permissions(),
                      kind == fs::file_type::not_found ? fs::status(m_scratch.Path() / "reference.zvs").permissions()
                                                       : fs::perms::owner_read | fs::perms::owner_write);
        }
        EXPECT_EQ(EntriesIn(folder), entries + (kind == fs::file_type::not_found ? 1 : 0));
    }
#if defined(_WIN32)
    GTEST_SKIP() << "only the long name ran: Wine makes no symbolic links, FIFOs or device nodes for Windows "
                    "programs (replacing through them is a platform test)";
#endif
}

// Four runs writing one output at once all succeed, and the output is
// always one complete file.
TEST_F(TrivaneOutput, ConcurrentRunsOfOneOutputAllSucceed)
{
    const fs::path model = WriteGridModel(m_scratch.Path() / "grid.json", 100);
    const fs::path output = m_work / "out.zvs";
    ASSERT_EQ(Run(m_scratch.Path() / "reference.zvs", model).exitStatus, 0);
    const std::string reference = Read(m_scratch.Path() / "reference.zvs");
    for (int round = 0; round < 5; ++round) {
        std::vector<StartedProgram> runs;
        for (int i = 0; i < 4; ++i) {
            runs.push_back(Start(output, model));
        }
        for (const StartedProgram& started : runs) {
            const ProgramOutput run = WaitForProgram(started);
            EXPECT_EQ(run.exitStatus, 0) << "round " << round << ": " << run.err;
        }
        EXPECT_EQ(Read(output), reference) << "round " << round;
        EXPECT_EQ(EntriesIn(m_work), 1u);
    }
}

#if !defined(_WIN32)
// Waits until a file appears in the folder that watch `notify` follows.
bool WaitForNewFile(int notify)
{
    alignas(inotify_event) char buffer[4096];
    return ::read(notify, buffer, sizeof buffer) > 0;
}

// SIGTERM or SIGINT while the output is being written: the program dies of
// the signal, the earlier output stays, and no temporary file is left.
// Whether the signal lands during the save is up to the scheduler, so each
// signal is tried until it has, a few times at most.
TEST_F(TrivaneOutput, SignalDuringTheSaveLeavesNoTemporaryFile)
{
    const fs::path model = WriteGridModel(m_scratch.Path() / "grid.json", 170);
    const fs::path output = m_work / "out.zvs";
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        bool duringTheSave = false;
        for (int attempt = 0; attempt < 10 && !duringTheSave; ++attempt) {
            std::ofstream(output) << "earlier";
            const int notify = ::inotify_init1(IN_CLOEXEC);
            ASSERT_GE(notify, 0);
            ASSERT_GE(::inotify_add_watch(notify, m_work.c_str(), IN_CREATE), 0);
            const StartedProgram started = Start(output, model);
            ASSERT_GT(started.pid, 0);
            const bool created = WaitForNewFile(notify);
            ::kill(started.pid, signal);
            ::close(notify);
            const ProgramOutput run = WaitForProgram(started);
            ASSERT_TRUE(created);
            EXPECT_EQ(EntriesIn(m_work), 1u);
            if (run.signal == signal && Read(output) == "earlier") {
                duringTheSave = true;
            }
        }
        if (!duringTheSave) {
            GTEST_SKIP() << "every save ended before the signal came";
        }
    }
}
#else
TEST_F(TrivaneOutput, SignalDuringTheSaveLeavesNoTemporaryFile)
{
    GTEST_SKIP() << "POSIX signals and inotify: Windows has neither (Ctrl-C during a save is a platform test)";
}
#endif

} // namespace
