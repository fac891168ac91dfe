/*
 * Checks that prettyNumber cuts a count down to whole thousands, millions, billions or trillions
 * without rounding, so 1999 gives 1K and a value below 1000 gives 0K.
 */
#include <gtest/gtest.h>

#include "foundation/PrettyNumber.h"

using namespace lumoro;

TEST(PrettyNumberTest, TruncatesToTheLargestFittingUnit) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0K"},           {999, "0K"},           {1000, "1K"},           {1999, "1K"},
        {15300, "15K"},      {999999, "999K"},      {1000000, "1M"},        {1999999, "1M"},
        {2147483647, "2B"},  {999999999999, "999B"}, {1000000000000, "1T"}, {999999999999999, "999T"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(prettyNumber(value), expected) << value;
    // Past the last suffix the count stays in trillions.
    EXPECT_EQ(prettyNumber(1000000000000000), "1000T");
    // With 1 as second argument the suffixes start one step higher, so 5000 ends in M, not K.
    EXPECT_EQ(prettyFormatter(5000, 1), "5M");
}
