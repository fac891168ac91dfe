// The main of every test program: a private HOME, the XDG folders inside it,
// headless Qt, and a plain main loop on the main thread.

#include <gtest/gtest.h>

#include "platform/core/PlainMainLoop.h"
#include "testsupport/TestEnvironment.h"

namespace testsupport::detail {
extern plat::PlainMainLoop* gLoop;
}

int main(int argc, char** argv) {
    testsupport::makeSandbox("lumoro-test");
    ::testing::InitGoogleTest(&argc, argv);
    int result;
    {
        plat::PlainMainLoop loop;
        testsupport::detail::gLoop = &loop;
        result = RUN_ALL_TESTS();
        testsupport::detail::gLoop = nullptr;
    }
    testsupport::removeSandbox();
    return result;
}
