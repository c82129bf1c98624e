// Files created under a name of their own beside a wanted name.
#include "ScratchFolder.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each call creates the file it returns, so asking for one name again moves to the next free
// suffix: a.png, then a~1.png, then a~2.png. The ~N goes before the extension, or at the end when
// there is none.
TEST(CreateUniqueFile, TakesTheNameOrTheFirstFreeSuffix)
{
    test_support::ScratchFolder scratch;
    const auto in = [&](const char* name) { return platform::FromNativePath((scratch.Path() / name).native()); };
    EXPECT_EQ(platform::CreateUniqueFile(in("a.png")), in("a.png"));
    EXPECT_EQ(platform::CreateUniqueFile(in("a.png")), in("a~1.png"));
    EXPECT_EQ(platform::CreateUniqueFile(in("a.png")), in("a~2.png"));
    // Passing true skips the bare name even though b.png is still free, so the first result is
    // already b~1.png.
    EXPECT_EQ(platform::CreateUniqueFile(in("b.png"), true), in("b~1.png"));
    EXPECT_EQ(platform::CreateUniqueFile(in("noext")), in("noext"));
    EXPECT_EQ(platform::CreateUniqueFile(in("noext")), in("noext~1"));
    // The file is created empty; only the name is claimed.
    EXPECT_EQ(fs::file_size(scratch.Path() / "a~1.png"), 0u);
    // A folder that does not exist and an empty wanted name both give an empty result rather than
    // a name.
    EXPECT_EQ(platform::CreateUniqueFile(in("missing/a.png")), u"");
    EXPECT_EQ(platform::CreateUniqueFile(u""), u"");
}

// Callers racing for one name each get a file of their own.
TEST(CreateUniqueFile, ConcurrentCallersNeverGetOneName)
{
    test_support::ScratchFolder scratch;
    const std::u16string wanted = platform::FromNativePath((scratch.Path() / "tex.png").native());
    constexpr int kThreads = 4;
    constexpr int kEach = 50;
    std::vector<std::vector<std::u16string>> names(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value so each thread appends only to its own vector; the only thing the
        // threads share is the folder and the function under test.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                names[t].push_back(platform::CreateUniqueFile(wanted));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::set<std::u16string> distinct;
    for (const auto& list : names) {
        distinct.insert(list.begin(), list.end());
    }
    // 4 threads times 50 calls gives 200 results. A set of exactly 200 means no two calls got one
    // name, and no empty string means no call failed.
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_FALSE(distinct.contains(u""));
}

} // namespace
