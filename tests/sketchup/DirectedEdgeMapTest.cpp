/*
 * Checks DirectedEdgeMap, a table that maps a key built from an ordered pair of numbers to a
 * stored value. Key(a, b) and Key(b, a) are different keys, and the first Insert of a key wins
 * over later ones. EraseIfHeldBy removes an entry only when the given value is the one stored. A
 * random run compares the table step by step with a std::map kept under the same rules.
 */
#include "sketchup/model/DirectedEdgeMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

namespace {

using sk::DirectedEdgeMap;

TEST(DirectedEdgeMap, FirstTriangleKeepsAnEdgeAndOnlyItsHolderRemovesIt)
{
    DirectedEdgeMap edges(4);
    const std::uint64_t ab = DirectedEdgeMap::Key(1, 2);
    edges.Insert(ab, 0);
    edges.Insert(ab, 3);
    EXPECT_EQ(edges.Find(ab), 0u);
    EXPECT_EQ(edges.Find(DirectedEdgeMap::Key(2, 1)), DirectedEdgeMap::kNotFound);
    edges.EraseIfHeldBy(ab, 3);
    EXPECT_EQ(edges.Find(ab), 0u);
    edges.EraseIfHeldBy(ab, 0);
    EXPECT_EQ(edges.Find(ab), DirectedEdgeMap::kNotFound);
}

// Many keys on a small table (long probe runs wrapping round its end),
// inserted and removed at random, against an ordered map doing the same.
TEST(DirectedEdgeMap, ProbeRunsSurviveRemovals)
{
    // A fixed seed makes every run replay the same sequence.
    std::mt19937 random(7);
    DirectedEdgeMap edges(40);
    std::map<std::uint64_t, std::size_t> expected;
    for (int step = 0; step < 20000; ++step) {
        const std::uint64_t key = DirectedEdgeMap::Key(random() % 8, random() % 8);
        const std::size_t value = random() % 4;
        // emplace also keeps the first value. The cap keeps the map at no more than 40 entries,
        // the number the table was made with.
        if (random() % 2 == 0 && expected.size() < 40) {
            edges.Insert(key, value);
            expected.emplace(key, value);
        } else {
            edges.EraseIfHeldBy(key, value);
            if (auto it = expected.find(key); it != expected.end() && it->second == value) {
                expected.erase(it);
            }
        }
        for (std::uint32_t a = 0; a < 8; ++a) {
            for (std::uint32_t b = 0; b < 8; ++b) {
                const auto it = expected.find(DirectedEdgeMap::Key(a, b));
                ASSERT_EQ(edges.Find(DirectedEdgeMap::Key(a, b)),
                          it == expected.end() ? DirectedEdgeMap::kNotFound : it->second)
                    << step;
            }
        }
    }
}

} // namespace
