// Files created under a name of their own beside a wanted name.
#include "ScratchFolder.h"
#include "platform/FileSystem.h"
#include "platform/Utf.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(CreateUniqueFile, TakesTheNameOrTheFirstFreeSuffix)
{
    ScratchFolder scratch;
    const std::u16string wanted = platform::FromUtf8((scratch.Path() / "a.png").string());
    const std::u16string folder = platform::FromUtf8(scratch.Path().string());
    EXPECT_EQ(platform::CreateUniqueFile(wanted), folder + u"/a.png");
    EXPECT_EQ(platform::CreateUniqueFile(wanted), folder + u"/a~1.png");
    EXPECT_EQ(platform::CreateUniqueFile(wanted), folder + u"/a~2.png");
    EXPECT_EQ(platform::CreateUniqueFile(folder + u"/b.png", true), folder + u"/b~1.png");
    EXPECT_EQ(platform::CreateUniqueFile(folder + u"/noext"), folder + u"/noext");
    EXPECT_EQ(platform::CreateUniqueFile(folder + u"/noext"), folder + u"/noext~1");
    EXPECT_EQ(fs::file_size(scratch.Path() / "a~1.png"), 0u);
    EXPECT_EQ(platform::CreateUniqueFile(folder + u"/missing/a.png"), u"");
    EXPECT_EQ(platform::CreateUniqueFile(u""), u"");
}

// Callers racing for one name each get a file of their own.
TEST(CreateUniqueFile, ConcurrentCallersNeverGetOneName)
{
    ScratchFolder scratch;
    const std::u16string wanted = platform::FromUtf8((scratch.Path() / "tex.png").string());
    constexpr int kThreads = 4;
    constexpr int kEach = 50;
    std::vector<std::vector<std::u16string>> names(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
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
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_FALSE(distinct.contains(u""));
}

} // namespace
