#include <gtest/gtest.h>

#include <string>

#include "platform/core/Log.h"

namespace {

TEST(Log, MacrosKeepTheFunctionAndLineForm) {
    plat::log::Capture capture;
    LUM_LOG_ERROR("open failed %d", 5);
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("ERROR TestBody [Line ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("] open failed 5"), std::string::npos);
}

// Short lines are formatted in one go, long ones in two: either way the
// whole line arrives, at the lengths around the switch too.
TEST(Log, LinesOfAnyLengthArriveWhole) {
    for (size_t length : {0u, 1u, 1000u, 1023u, 1024u, 1025u, 5000u}) {
        plat::log::Capture capture;
        const std::string text(length, 'x');
        LUM_LOG_RAW(plat::log::Level::Info, "%s|%d", text.c_str(), 7);
        ASSERT_EQ(capture.lines().size(), 1u) << length;
        EXPECT_EQ(capture.lines()[0], text + "|7") << length;
    }
}

}  // namespace
