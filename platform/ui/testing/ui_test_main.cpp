// The main of the view test programs: the same private HOME and XDG folders
// as every test program, headless Qt, and the application object whose event
// loop serves as the main queue.

#include <gtest/gtest.h>

#include "FontWarmup.h"
#include "platform/ui/Application.h"
#include "testsupport/TestEnvironment.h"
#include "uitest/UiTestEnvironment.h"

int main(int argc, char** argv) {
    testsupport::makeSandbox("lumoro-uitest");
    ::testing::InitGoogleTest(&argc, argv);
    int result;
    {
        plat::Application app(argc, argv);
        // Tests change the environment (setenv), and getenv on another
        // thread may read the array a setenv frees: let the font warm-up,
        // which reads fontconfig's variables, finish before any test runs.
        plat::qt::awaitFontWarmup();
        testsupport::setMainLoopPump(uitest::pumpUntil);
        result = RUN_ALL_TESTS();
        testsupport::setMainLoopPump(nullptr);
    }
    testsupport::removeSandbox();
    return result;
}
