// The application's end with work still on the global queue: the work runs
// to its end while the toolkit is still there, also work that waits for the
// main thread or queues more work; and windows kept in statics, which end
// after the toolkit.

#include <gtest/gtest.h>

#include "testsupport/ChildProcess.h"
#include "testsupport/TestEnvironment.h"

TEST(ApplicationEnd, GlobalQueueWorkFinishesBeforeTheToolkitGoes) {
    for (const char* mode : {"draw", "sync", "chain", "window"}) {
        testsupport::ChildProcess program;
        std::string error;
        const auto log = testsupport::sandboxHome() / (std::string("application-end-") + mode + ".log");
        ASSERT_TRUE(program.start({.argv = {PLATFORM_UI_APPLICATION_END, mode}, .logFile = log}, error)) << error;
        const std::optional<int> code = program.waitForExit(15);
        ASSERT_TRUE(code.has_value()) << mode << ": still running\n" << program.log();
        EXPECT_EQ(*code, 0) << mode << "\n" << program.log();
        EXPECT_NE(program.log().find("ran to its end"), std::string::npos) << mode << "\n" << program.log();
    }
}
