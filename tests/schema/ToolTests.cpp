// The command-line blob viewer.

#include <gtest/gtest.h>

#include "testsupport/TestEnvironment.h"

namespace {
const std::string kTool = std::string(LUMORO_BINARY_DIR) + "/schema/tlcodec";
}

// The first blob comes through standard input with an upper-case digit, the second as arguments in
// lower case split by spaces, so both ways in and both cases of hex are covered.
TEST(SchemaTool, DecodesAHexBlobToAReadableDump) {
    auto boolean = testsupport::runCommand("echo B5757299 | " + kTool + " decode");
    EXPECT_EQ(boolean.status, 0);
    EXPECT_NE(boolean.output.find("TL_boolTrue"), std::string::npos) << boolean.output;

    auto message = testsupport::runCommand(kTool +
                                           " decode ba6aeb22 05000000 07000000 6dbcb19d 09000000 b5757299 379779bc "
                                           "e8030000 02686900 2063ed3d 2>/dev/null");
    EXPECT_EQ(message.status, 0);
    // The word 02686900 is length 2, the two letters of hi and one zero that fills up the four
    // bytes.
    for (const char* expected : {"TL_message", "to_id: TL_peerUser", "user_id: 9", "message: \"hi\"",
                                 "media: TL_messageMediaEmpty"}) {
        EXPECT_NE(message.output.find(expected), std::string::npos) << expected << "\n" << message.output;
    }
}

// Text that is not hex, an id with no class and a call without a command must each end in a
// nonzero exit status.
TEST(SchemaTool, RefusesInputThatIsNotABlob) {
    EXPECT_NE(testsupport::runCommand("echo xyz | " + kTool + " decode 2>/dev/null").status, 0);
    EXPECT_NE(testsupport::runCommand("echo efbeadde | " + kTool + " decode 2>/dev/null").status, 0);
    EXPECT_NE(testsupport::runCommand(kTool + " 2>/dev/null").status, 0);
}
