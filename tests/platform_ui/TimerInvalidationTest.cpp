// A timer invalidated from inside its own handler: the running handler and
// what it holds stay intact until it returns.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/Timer.h"
#include "uitest/UiTestEnvironment.h"

TEST(TimerInvalidation, AHandlerMayInvalidateItsOwnTimerAndGoOn) {
    auto label = std::make_shared<std::string>("still here after invalidate");
    std::string seen;
    int runs = 0;
    plat::Timer::scheduled(0.01, true, [label, &seen, &runs](plat::Timer& timer) {
        ++runs;
        timer.invalidate();
        seen = *label;  // the closure's own copy of `label`
    });
    label.reset();
    ASSERT_TRUE(uitest::pumpUntil([&] { return runs > 0; }, 2));
    uitest::pumpFor(0.05);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(seen, "still here after invalidate");
}
