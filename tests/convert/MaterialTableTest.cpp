// The answers mapped ahead of the walk, read back by it call for call.
#include "convert/MaterialTable.h"
#include "convert/ResultCodes.h"

#include <gtest/gtest.h>

#include <vector>

namespace convert_test {
namespace {

TEST(MaterialTable, TheWalkReadsWhatWasMappedAheadCallForCall)
{
    struct Case {
        const char* what;
        // What the mapping gives at each call ahead (it is asked only while
        // the table cannot answer).
        std::vector<k2x::MaterialUse> mapped;
        int callsAhead;
        std::vector<k2x::MaterialUse> read;  // what the walk reads back, in order
        bool steady;
    };
    const k2x::MaterialUse colour{k2x::kOk, -1, 3, false};
    const k2x::MaterialUse png{k2x::kFromPng, 2, -1, true};
    const k2x::MaterialUse mapped{k2x::kOk, 2, -1, true};
    const k2x::MaterialUse broken{k2x::kTextureUndecodable, -1, -1, true};
    const k2x::MaterialUse unreadable{k2x::kUnavailable, -1, -1, false};
    const Case cases[] = {
        {"a colour is mapped once", {colour}, 3, {colour, colour, colour}, true},
        {"a PNG source shows only at the first call", {png}, 3, {png, mapped, mapped}, true},
        {"an unreadable colour stays unreadable", {unreadable}, 2, {unreadable, unreadable}, true},
        // Another material of the same name may write the bitmap meanwhile.
        {"a texture without bitmap is asked every time", {broken, broken, mapped}, 3, {broken, broken, mapped},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        k2x::MaterialTable table;
        const int material = 0;
        std::size_t asked = 0;
        bool steady = true;
        for (int i = 0; i < c.callsAhead; ++i) {
            table.Ahead(&material, [&] { return c.mapped.at(asked++); }, steady);
        }
        EXPECT_EQ(asked, c.steady ? 1u : c.mapped.size());
        EXPECT_EQ(steady, c.steady);
        for (const k2x::MaterialUse& expected : c.read) {
            k2x::MaterialUse use;
            ASSERT_TRUE(table.Read(&material, use));
            EXPECT_EQ(use.result, expected.result);
            EXPECT_EQ(use.textureIndex, expected.textureIndex);
            EXPECT_EQ(use.colorIndex, expected.colorIndex);
            EXPECT_EQ(use.textured, expected.textured);
        }
        k2x::MaterialUse past;
        EXPECT_EQ(table.Read(&material, past), c.steady);
    }
    k2x::MaterialTable empty;
    const int unknown = 0;
    k2x::MaterialUse use;
    EXPECT_FALSE(empty.Read(&unknown, use));
}

} // namespace
} // namespace convert_test
