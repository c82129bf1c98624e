// Writing a file in place of a destination: every kind of destination, the
// failures that must leave it alone, concurrent writers and interruptions.
#include "ScratchFolder.h"
#include "platform/FileCreation.h"
#include "platform/NativePath.h"
#include "platform/Utf.h"
#include "platform/ReplacingFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include "platform/win/Windows.h"
#else
#include "FifoReader.h"

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Goes through the conversion under test, so paths reach ReplacingFile as the program itself would
// hand them over.
std::u16string Utf16(const fs::path& path)
{
    return platform::FromNativePath(path.native());
}

// A missing or unreadable file reads as an empty string rather than as an error.
std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes the text and then sets the permission bits. On Windows the "read-only file" refusal row
// relies on 0444 making the file read-only.
void Write(const fs::path& path, const std::string& text, mode_t mode = 0644)
{
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, static_cast<fs::perms>(mode));
}

#if defined(_WIN32)
// Windows keeps attributes where Linux keeps permission bits; a new file
// has none of these.
using mode_t = DWORD;

// Only the hidden and system bits are compared, so other attributes the system sets do not fail
// the check. A missing file gives 0.
mode_t ModeOf(const fs::path& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

// A new file is expected to carry neither bit.
mode_t PlainMode()
{
    return 0;
}

// Permission bits a Linux row expects kept mean nothing here.
constexpr mode_t kOwnerOnly = 0;
#else
// Destination treats a mode of 0 as "not checked", so the Windows kOwnerOnly of 0 skips the mode
// check for rows whose bits only mean something on Linux.
constexpr mode_t kOwnerOnly = 0600;

mode_t ModeOf(const fs::path& path)
{
    struct stat st {};
    // Keeps the permission, setuid, setgid and sticky bits and drops the file type.
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

mode_t PlainMode()
{
    // The umask can only be read by setting it, so it is set to 0 and put back at once. A mask of
    // 022 gives 0666 & ~022 = 0644, the mode a newly created file should have.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}
#endif

// Names are relative to the folder, such as "sub/second", so a temporary left behind anywhere
// below shows up as an extra name.
std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.insert(entry.path().lexically_relative(folder).string());
    }
    return names;
}

// && stops at the first failure, so false means opening, writing or committing failed. An
// uncommitted file going out of scope leaves the destination alone, as
// FailedOrDiscardedWriteKeepsTheEarlierFile checks.
bool Replace(const fs::path& destination, const std::string& text)
{
    platform::ReplacingFile file(Utf16(destination));
    return file.Get() && std::fputs(text.c_str(), file.Get()) >= 0 && file.Commit();
}

// A destination made in the scratch folder, and where its bytes must land.
struct Destination {
    // The path handed to ReplacingFile, which may be a link or a device.
    fs::path path;
    // The file whose bytes are read back afterwards; it is empty for devices, which are not read.
    fs::path written;
    mode_t mode = 0;                   // of `written` afterwards; 0: not checked
    std::set<std::string> links = {};  // must still be links afterwards
    std::function<void()> check = {};  // further checks afterwards
};

// `name` becomes the test's name. `make` builds the destination in the given folder, or answers
// nullopt when this system cannot make it, which skips the test.
struct KindCase {
    const char* name;
    std::function<std::optional<Destination>(const fs::path&)> make;
};

// 251 + 4 = 255 bytes, a name as long as the refusal test allows; that test's 256-byte name is one
// byte over.
const std::string kLongName = std::string(251, 'n') + ".zvs";

std::vector<KindCase> Kinds()
{
    return {
        {"new plain file", [](const fs::path& f) -> std::optional<Destination> {
             // A new file must get the mode any plain new file gets under the current umask.
             return Destination{f / "out.bin", f / "out.bin", PlainMode()};
         }},
        {"existing file with mode 600", [](const fs::path& f) -> std::optional<Destination> {
             // The 0600 mode must be kept, not reset to the umask default. The earlier text is
             // longer than "new text", so any of it left in the file would show in Read.
             Write(f / "out.bin", "earlier, longer text", 0600);
             return Destination{f / "out.bin", f / "out.bin", kOwnerOnly};
         }},
        {"name of 255 bytes, new", [](const fs::path& f) -> std::optional<Destination> {
             return Destination{f / kLongName, f / kLongName, PlainMode()};
         }},
        {"name of 255 bytes, existing", [](const fs::path& f) -> std::optional<Destination> {
             Write(f / kLongName, "earlier", 0600);
             return Destination{f / kLongName, f / kLongName, kOwnerOnly};
         }},
#if defined(_WIN32)
        {"existing hidden system file", [](const fs::path& f) -> std::optional<Destination> {
             Write(f / "out.bin", "earlier");
             ::SetFileAttributesW((f / "out.bin").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
             return Destination{f / "out.bin", f / "out.bin", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM};
         }},
        {"symbolic link", [](const fs::path& f) -> std::optional<Destination> {
             Write(f / "target.bin", "earlier");
             std::error_code error;
             fs::create_symlink("target.bin", f / "link.bin", error);
             if (error || !fs::is_symlink(f / "link.bin")) {
                 return std::nullopt;
             }
             // A mode of 0 skips the mode check. link.bin must still be a link afterwards, and the
             // bytes must be in target.bin.
             return Destination{f / "link.bin", f / "target.bin", 0, {"link.bin"}};
         }},
        {"the NUL device", [](const fs::path&) -> std::optional<Destination> {
             // Nothing is read back from the device; only success and an unchanged folder are
             // checked.
             return Destination{"NUL", {}};
         }},
        {"a device name inside the folder", [](const fs::path& f) -> std::optional<Destination> {
             // The unchanged listing checked afterwards shows that no file called nul appeared in
             // the folder.
             return Destination{f / "nul", {}};
         }},
#else
        {"existing read-only file with odd bits", [](const fs::path& f) -> std::optional<Destination> {
             // 0451 lacks owner write and carries unusual bits. The row expects the new text to
             // land all the same, with exactly 0451 afterwards.
             Write(f / "out.bin", "earlier", 0451);
             return Destination{f / "out.bin", f / "out.bin", 0451};
         }},
        {"relative symbolic link", [](const fs::path& f) -> std::optional<Destination> {
             Write(f / "target.bin", "earlier", 0640);
             fs::create_symlink("target.bin", f / "link.bin");
             // The link must stay a link, and its target must take the new text while keeping
             // 0640.
             return Destination{f / "link.bin", f / "target.bin", 0640, {"link.bin"}};
         }},
        {"absolute symbolic link", [](const fs::path& f) -> std::optional<Destination> {
             Write(f / "target.bin", "earlier", 0600);
             // An absolute target must work like a relative one.
             fs::create_symlink(f / "target.bin", f / "link.bin");
             return Destination{f / "link.bin", f / "target.bin", 0600, {"link.bin"}};
         }},
        {"chain of links into another folder", [](const fs::path& f) -> std::optional<Destination> {
             fs::create_directory(f / "sub");
             Write(f / "sub" / "target.bin", "earlier", 0600);
             fs::create_symlink("target.bin", f / "sub" / "second");
             fs::create_symlink("sub/second", f / "first");
             // "first" leads to sub/second, which is resolved relative to sub and leads to
             // target.bin. Both links must remain links, and the target must keep 0600.
             return Destination{f / "first", f / "sub" / "target.bin", 0600, {"first", "sub/second"}};
         }},
        {"dangling link", [](const fs::path& f) -> std::optional<Destination> {
             fs::create_symlink("new.bin", f / "link.bin");
             // The link's missing target is created through the link, with the mode of a plain new
             // file. The listing then gains new.bin and nothing else.
             return Destination{f / "link.bin", f / "new.bin", PlainMode(), {"link.bin"}};
         }},
        {"device node", [](const fs::path& f) -> std::optional<Destination> {
             // mknod needs root; anywhere else the row is skipped.
             if (::geteuid() != 0 || ::mknod((f / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                 return std::nullopt;
             }
             // The node must still be a character device with the same device numbers: it was
             // written through, not replaced by a regular file.
             return Destination{f / "null", {}, 0, {}, [f] {
                                    struct stat st {};
                                    ASSERT_EQ(::lstat((f / "null").c_str(), &st), 0);
                                    EXPECT_TRUE(S_ISCHR(st.st_mode));
                                    EXPECT_EQ(st.st_rdev, makedev(1, 3));
                                }};
         }},
#endif
    };
}

class ReplacingFileKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(ReplacingFileKinds, LandsTheBytesInTheRightFileAndLeavesNothingElse)
{
    test_support::ScratchFolder scratch;
    const fs::path folder = scratch.Path();
    // Each kind is made in a fresh scratch folder of its own.
    const auto destination = GetParam().make(folder);
    if (!destination) {
        GTEST_SKIP() << "cannot make this destination here (a device node needs root, a Windows link the "
                        "right to make links)";
    }
    // The expected listing is the one before, plus the written file when it is new, as with a new
    // file or a dangling link's target. Any temporary left behind makes the two listings differ.
    std::set<std::string> before = Names(folder);
    if (!destination->written.empty()) {
        before.insert(destination->written.lexically_relative(folder).string());
    }
    ASSERT_TRUE(Replace(destination->path, "new text"));
    if (!destination->written.empty()) {
        EXPECT_EQ(Read(destination->written), "new text");
    }
    if (destination->mode) {
        EXPECT_EQ(ModeOf(destination->written), destination->mode);
    }
    for (const std::string& link : destination->links) {
        EXPECT_TRUE(fs::is_symlink(folder / link)) << link;
    }
    if (destination->check) {
        destination->check();
    }
    EXPECT_EQ(Names(folder), before);
}

// Test names are built from each row's name with every character that is not a letter or digit
// replaced by '_', so "name of 255 bytes, new" becomes name_of_255_bytes__new.
INSTANTIATE_TEST_SUITE_P(All, ReplacingFileKinds, ::testing::ValuesIn(Kinds()),
                         [](const auto& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name)) {
                                 // The cast to unsigned char keeps a byte above 0x7F from reaching
                                 // isalnum as a negative value.
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

#if !defined(_WIN32)
// A FIFO is written into as it is, and read at its other end.
TEST(ReplacingFile, WritesIntoAFifoWithAReader)
{
    test_support::ScratchFolder scratch;
    const fs::path fifo = scratch.Path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader is made before Replace opens the FIFO. Without a reader, the refusal test expects
    // an immediate failure.
    FifoReader reader(fifo);
    ASSERT_TRUE(Replace(fifo, "through the pipe"));
    EXPECT_EQ(reader.Finish(), "through the pipe");
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    // lstat shows the FIFO is still a FIFO that was written into, not a regular file renamed over
    // it.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(Names(scratch.Path()), std::set<std::string>{"pipe"});
}
#endif

struct RefusalCase {
    const char* name;
    std::function<fs::path(const fs::path&)> make;
};

// Destinations that cannot be written fail at once, without waiting and
// without leaving or touching anything.
TEST(ReplacingFile, RefusesWhatCannotBeWrittenAndTouchesNothing)
{
    // Each row builds, in a fresh folder, a destination that cannot be written.
    const RefusalCase cases[] = {
        {"missing folder", [](const fs::path& f) { return f / "missing" / "out.bin"; }},
        {"folder", [](const fs::path& f) {
             fs::create_directory(f / "dir");
             return f / "dir";
         }},
        {"name longer than 255 bytes", [](const fs::path& f) { return f / (std::string(256, 'n')); }},
        {"empty path", [](const fs::path&) { return fs::path(); }},
#if defined(_WIN32)
        {"read-only file", [](const fs::path& f) {
             Write(f / "out.bin", "earlier", 0444);
             return f / "out.bin";
         }},
        {"path ending in a separator", [](const fs::path& f) { return fs::path(f.native() + L"\\"); }},
#else
        {"FIFO without a reader", [](const fs::path& f) {
             ::mkfifo((f / "pipe").c_str(), 0600);
             return f / "pipe";
         }},
        {"loop of links", [](const fs::path& f) {
             fs::create_symlink("b", f / "a");
             fs::create_symlink("a", f / "b");
             return f / "a";
         }},
#endif
    };
    for (const RefusalCase& refusal : cases) {
        SCOPED_TRACE(refusal.name);
        test_support::ScratchFolder scratch;
        const fs::path destination = refusal.make(scratch.Path());
        const std::set<std::string> before = Names(scratch.Path());
        platform::ReplacingFile file(Utf16(destination));
        // The failure shows at once as a null stream, and Commit on it answers false.
        EXPECT_EQ(file.Get(), nullptr);
        EXPECT_FALSE(file.Commit());
        // The same listing as before shows that no temporary was made and nothing was removed.
        EXPECT_EQ(Names(scratch.Path()), before);
#if defined(_WIN32)
        std::error_code ignored;
        // Gives owner write back to the read-only row's file. Errors are ignored for rows whose
        // path is not such a file.
        fs::permissions(destination, fs::perms::owner_write, fs::perm_options::add, ignored);
#endif
    }
}

// A write that fails, or one given up, leaves the earlier file as it was.
TEST(ReplacingFile, FailedOrDiscardedWriteKeepsTheEarlierFile)
{
    test_support::ScratchFolder scratch;
    const fs::path target = scratch.Path() / "out.bin";
    Write(target, "earlier", 0600);
    {
        // First attempt: the object is destroyed without Commit.
        platform::ReplacingFile file(Utf16(target));
        ASSERT_NE(file.Get(), nullptr);
        std::fputs("half", file.Get());
        // Two names while the save is open: the destination and its pending temporary beside it.
        EXPECT_EQ(Names(scratch.Path()).size(), 2u);
    }
    {
        platform::ReplacingFile file(Utf16(target));
        ASSERT_NE(file.Get(), nullptr);
        std::fputs("half", file.Get());
        // Second attempt: after Discard, Commit fails.
        file.Discard();
        EXPECT_FALSE(file.Commit());
    }
#if !defined(_WIN32)
    {
        // A file opened for writing cannot be read: the error shows in Commit
        // (the Windows C runtime answers such a read with EOF alone).
        platform::ReplacingFile file(Utf16(target));
        ASSERT_NE(file.Get(), nullptr);
        // fgetc on the write-only stream sets its error flag, and Commit with Sync::Yes must
        // report that error.
        std::fgetc(file.Get());
        EXPECT_FALSE(file.Commit(platform::ReplacingFile::Sync::Yes));
    }
#endif
    // After all attempts, the earlier text and only the destination are left.
    EXPECT_EQ(Read(target), "earlier");
    EXPECT_EQ(Names(scratch.Path()), std::set<std::string>{"out.bin"});
}

#if defined(_WIN32)
// Started by the test below: holds a save open until Ctrl-C ends the process.
TEST(ReplacingFile, DISABLED_SaveWaitingForCtrlC)
{
    // The target path comes from the parent test through this variable. Run by itself, the test
    // skips.
    std::vector<wchar_t> target(32768);
    if (!::GetEnvironmentVariableW(L"TRIVANE_SAVE_TARGET", target.data(), static_cast<DWORD>(target.size()))) {
        GTEST_SKIP() << "started only by CtrlCDuringASaveRemovesItsTemporaryFile";
    }
    const fs::path path(target.data());
    platform::ReplacingFile file(Utf16(path));
    ASSERT_NE(file.Get(), nullptr);
    std::fputs("half", file.Get());
    // The flush puts the temporary on disk before the ready marker appears, so the parent then
    // counts the target, the temporary and the marker.
    std::fflush(file.Get());
    // The marker tells the parent the save is under way. The sleep then keeps the save open for up
    // to 30 s, waiting for Ctrl-C.
    std::ofstream(fs::path(path.native() + L".ready")) << "ready";
    ::Sleep(30000);
}

// Ctrl-C during a save removes its temporary file, and the process still
// ends as Ctrl-C ends it.
TEST(ReplacingFile, CtrlCDuringASaveRemovesItsTemporaryFile)
{
    // CONOUT$ opens only when a console is attached, and GetConsoleMode confirms the handle really
    // is one.
    const HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    const bool attached = console != INVALID_HANDLE_VALUE && ::GetConsoleMode(console, &mode);
    if (console != INVALID_HANDLE_VALUE) {
        ::CloseHandle(console);
    }
    if (!attached) {
        GTEST_SKIP() << "needs a console to send Ctrl-C through";
    }
    test_support::ScratchFolder scratch;
    const fs::path target = scratch.Path() / "out.bin";
    Write(target, "earlier");
    std::vector<wchar_t> self(32768);
    ASSERT_GT(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())), 0u);
    // Runs this same test program with only the disabled child test selected.
    std::wstring command = L"\"" + std::wstring(self.data()) +
                           L"\" --gtest_also_run_disabled_tests --gtest_filter=ReplacingFile.DISABLED_SaveWaitingForCtrlC";
    ::SetEnvironmentVariableW(L"TRIVANE_SAVE_TARGET", target.c_str());
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child {};
    const BOOL started =
        ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child);
    ::SetEnvironmentVariableW(L"TRIVANE_SAVE_TARGET", nullptr);
    ASSERT_TRUE(started);
    // Waits for the marker for at most 400 × 50 ms = 20 s.
    for (int i = 0; i < 400 && !fs::exists(scratch.Path() / "out.bin.ready"); ++i) {
        ::Sleep(50);
    }
    EXPECT_EQ(Names(scratch.Path()).size(), 3u);
    // Ctrl-C reaches every process of the console: this one ignores it.
    ::SetConsoleCtrlHandler(nullptr, TRUE);
    // Process group 0 sends the event to every process attached to this console.
    EXPECT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    const DWORD waited = ::WaitForSingleObject(child.hProcess, 20000);
    ::Sleep(500);
    ::SetConsoleCtrlHandler(nullptr, FALSE);
    // A child that has not ended within 20 s is killed so the test cannot hang, and the EXPECT
    // below still fails.
    if (waited != WAIT_OBJECT_0) {
        ::TerminateProcess(child.hProcess, 1);
    }
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    EXPECT_EQ(waited, WAIT_OBJECT_0);
    // The temporary is gone and only the test's own marker remains beside the target.
    EXPECT_EQ(Names(scratch.Path()), (std::set<std::string>{"out.bin", "out.bin.ready"}));
    EXPECT_EQ(Read(target), "earlier");
}
#else
// Four processes replacing one file at once: each succeeds, and the file
// is always one writer's complete output.
TEST(ReplacingFile, ConcurrentWritersNeverShareATemporaryFile)
{
    test_support::ScratchFolder scratch;
    const fs::path target = scratch.Path() / "out.bin";
    constexpr int kWriters = 4;
    constexpr int kRounds = 25;
    // Each writer's text has its own length, 200000 + writer, and its own letter; writer 2 writes
    // 200002 'c'. The result's size then names the writer, and the whole content must be that
    // writer's text.
    const auto textOf = [](int writer) { return std::string(200000 + writer, static_cast<char>('a' + writer)); };
    for (int round = 0; round < kRounds; ++round) {
        std::vector<pid_t> children;
        for (int writer = 0; writer < kWriters; ++writer) {
            // Each child replaces the file and reports through its exit status; _exit skips the
            // test framework's cleanup in the child.
            const pid_t child = ::fork();
            if (child == 0) {
                ::_exit(Replace(target, textOf(writer)) ? 0 : 1);
            }
            children.push_back(child);
        }
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        const std::string result = Read(target);
        ASSERT_GE(result.size(), 200000u);
        // The size minus 200000 picks the writer, so a file mixing two writers, or cut short,
        // fails.
        EXPECT_EQ(result, textOf(static_cast<int>(result.size()) - 200000)) << "round " << round;
        EXPECT_EQ(Names(scratch.Path()), std::set<std::string>{"out.bin"});
    }
}

// Runs `body` in a child that reports through `ready` once its save is under
// way and then waits for a signal. Answers the child, or -1.
pid_t StartSavingChild(const fs::path& target, const std::function<void()>& before)
{
    // The pipe lets the child tell the parent that its temporary exists before the parent sends a
    // signal.
    int ready[2];
    if (::pipe(ready) != 0) {
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        // Runs in the child, before the save, so it can change the child's state first.
        before();
        platform::ReplacingFile file(Utf16(target));
        std::fputs("half", file.Get());
        std::fflush(file.Get());
        const char go = 1;
        if (::write(ready[1], &go, 1) != 1) {
            ::_exit(3);
        }
        // The child only waits from here on; a signal is what ends it.
        for (;;) {
            ::pause();
        }
    }
    ::close(ready[1]);
    char go = 0;
    // The parent closed its write end above, so a child that dies before writing makes read return
    // 0 rather than block, and the answer is -1.
    const bool started = child > 0 && ::read(ready[0], &go, 1) == 1;
    ::close(ready[0]);
    return started ? child : -1;
}

// More saves, committed or given up, than the table of pending temporaries
// has places: each must give its place back.
void SaveManyTimes(const fs::path& folder)
{
    // 100 saves in all: those with even i are committed, the rest are given up when `file` goes
    // out of scope.
    for (int i = 0; i < 100; ++i) {
        platform::ReplacingFile file(Utf16(folder / "other.bin"));
        if (i % 2 == 0) {
            file.Commit();
        }
    }
}

// SIGTERM or SIGINT during a save removes its temporary file, and the
// process still dies of the signal.
TEST(ReplacingFile, SignalDuringASaveRemovesItsTemporaryFile)
{
    const struct {
        int signal;
        bool savedBefore;
    } cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGTERM, true}};
    // The third case first runs SaveManyTimes, so the signal cleanup must still find this save's
    // temporary after many earlier saves came and went.
    for (const auto [signal, savedBefore] : cases) {
        SCOPED_TRACE(signal);
        SCOPED_TRACE(savedBefore ? "after many saves" : "first save");
        test_support::ScratchFolder scratch;
        const fs::path target = scratch.Path() / "out.bin";
        Write(target, "earlier");
        // A folder of its own, so the earlier saves' files never show in the listing checked
        // below.
        test_support::ScratchFolder elsewhere;
        const pid_t child = StartSavingChild(target, [&] {
            if (savedBefore) {
                SaveManyTimes(elsewhere.Path());
            }
        });
        ASSERT_GT(child, 0);
        // Two names while the child is saving: the target and its temporary.
        EXPECT_EQ(Names(scratch.Path()).size(), 2u);
        ASSERT_EQ(::kill(child, signal), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child must have died of the signal itself, not exited after removing the temporary.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
        EXPECT_EQ(Names(scratch.Path()), std::set<std::string>{"out.bin"});
        EXPECT_EQ(Read(target), "earlier");
    }
}

// Exit code 42 tells the host's handler apart from death by the signal.
void ExitWith42(int)
{
    ::_exit(42);
}

// A signal the host program handles stays its own during a save.
TEST(ReplacingFile, LeavesTheHostsSignalHandlerInPlace)
{
    test_support::ScratchFolder scratch;
    // The host's handler is installed before ReplacingFile opens its file.
    const pid_t child = StartSavingChild(scratch.Path() / "out.bin", [] { std::signal(SIGTERM, ExitWith42); });
    ASSERT_GT(child, 0);
    ASSERT_EQ(::kill(child, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42);
}

// Passing no new action reads the disposition without changing it.
sighandler_t Disposition(int signal)
{
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

// The handler is there only while a save is in progress, and only where
// the disposition was the default one.
TEST(ReplacingFile, TakesOverOnlyDefaultSignalsAndOnlyDuringASave)
{
    test_support::ScratchFolder scratch;
    // SIGTERM is set to the default and SIGINT to ignored before the save; both earlier
    // dispositions are put back at the end.
    const auto savedTerm = std::signal(SIGTERM, SIG_DFL);
    const auto savedInt = std::signal(SIGINT, SIG_IGN);
    {
        platform::ReplacingFile file(Utf16(scratch.Path() / "out.bin"));
        ASSERT_NE(file.Get(), nullptr);
        // During the save SIGTERM has a handler, while the ignored SIGINT stays ignored.
        EXPECT_NE(Disposition(SIGTERM), SIG_DFL);
        EXPECT_EQ(Disposition(SIGINT), SIG_IGN);
        EXPECT_TRUE(file.Commit());
    }
    // After Commit and destruction, both dispositions are back as they were.
    EXPECT_EQ(Disposition(SIGTERM), SIG_DFL);
    EXPECT_EQ(Disposition(SIGINT), SIG_IGN);
    std::signal(SIGTERM, savedTerm);
    std::signal(SIGINT, savedInt);
}
#endif

// The observer hears of the temporary file and of the destination, in that
// order, from its own thread only: a file another thread writes meanwhile is
// none of its business.
TEST(ReplacingFile, TellsTheObserversThreadOfItsFiles)
{
    test_support::ScratchFolder scratch;
    // Collects each file name reported, with its role, in order.
    std::vector<std::pair<std::string, platform::FileRole>> told;
    const platform::ScopedFileObserver observer(
        [](void* user, std::u16string_view path, platform::FileRole role) {
            const std::string name = fs::path(platform::ToUtf8(path)).filename().string();
            static_cast<std::vector<std::pair<std::string, platform::FileRole>>*>(user)->emplace_back(name, role);
        },
        &told);
    // The other thread finishes before the main thread's saves, so any report of its file would
    // come first in `told`.
    std::thread other([&] { ASSERT_TRUE(Replace(scratch.Path() / "other.bin", "theirs")); });
    other.join();
    ASSERT_TRUE(Replace(scratch.Path() / "out.bin", "mine"));
    ASSERT_TRUE(Replace(scratch.Path() / "out.bin", "mine again"));
    // Four reports: two for each save on this thread, the temporary first and then the
    // destination, and none from the other thread.
    ASSERT_EQ(told.size(), 4u);
    EXPECT_TRUE(told[0].first.starts_with(".~trv"));
    EXPECT_EQ(told[0].second, platform::FileRole::Temporary);
    // The first save creates out.bin, so it is reported as Created; the second finds it there and
    // is reported as Replaced.
    EXPECT_EQ(told[1], std::make_pair(std::string("out.bin"), platform::FileRole::Created));
    EXPECT_EQ(told[2].second, platform::FileRole::Temporary);
    EXPECT_EQ(told[3], std::make_pair(std::string("out.bin"), platform::FileRole::Replaced));
}

} // namespace
