// The main of the view test programs: the same private HOME and XDG folders
// as every test program, headless Qt, and the application object whose event
// loop serves as the main queue.

#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "testsupport/TestEnvironment.h"
#include "uitest/UiTestEnvironment.h"

int main(int argc, char** argv) {
    testsupport::makeSandbox("lumoro-uitest");
    ::testing::InitGoogleTest(&argc, argv);
    int result;
    {
        plat::Application app(argc, argv);
        testsupport::setMainLoopPump(uitest::pumpUntil);
        result = RUN_ALL_TESTS();
        testsupport::setMainLoopPump(nullptr);
    }
    testsupport::removeSandbox();
    return result;
}
