// The spinner steps on while it can be seen, and wakes nobody while its
// window is hidden or minimised, or it is hidden itself: it stays animating
// and steps on again once drawn.

#include <gtest/gtest.h>

#include "platform/ui/Spinner.h"
#include "platform/ui/Window.h"
#include "uitest/UiTestEnvironment.h"

namespace {

// The steps the spinner takes in a window watched for 300 ms (about three
// and a half at its 12 a second while in sight).
int stepsOver(const plat::Spinner& spinner) {
    int moves = 0, last = spinner.step();
    uitest::pumpUntil([&] {
        if (spinner.step() != last) ++moves, last = spinner.step();
        return false;
    }, 0.3);
    return moves;
}

TEST(SpinnerTest, StepsOnlyWhileItCanBeSeen) {
    plat::Window window{plat::Rect(0, 0, 120, 120)};
    auto spinner = std::make_shared<plat::Spinner>(plat::Rect(40, 40, 32, 32));
    window.contentView()->addSubview(spinner);
    window.makeKeyAndOrderFront();
    spinner->startAnimation();
    ASSERT_TRUE(uitest::pumpUntil([&] { return spinner->step() >= 2; }, 5));

    window.orderOut();
    uitest::pumpFor(0.1);  // the tick under way at the hiding finds it out of sight
    EXPECT_EQ(stepsOver(*spinner), 0) << "a hidden window's spinner steps on";
    EXPECT_TRUE(spinner->isAnimating());

    window.makeKeyAndOrderFront();
    const int shownAt = spinner->step();
    EXPECT_TRUE(uitest::pumpUntil([&] { return spinner->step() != shownAt; }, 5)) << "shown again, it steps on";

    spinner->setHidden(true);
    uitest::pumpFor(0.1);
    EXPECT_EQ(stepsOver(*spinner), 0) << "a hidden spinner steps on";
    spinner->setHidden(false);
    const int unhiddenAt = spinner->step();
    EXPECT_TRUE(uitest::pumpUntil([&] { return spinner->step() != unhiddenAt; }, 5));

    spinner->stopAnimation();
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_EQ(stepsOver(*spinner), 0);
}

}  // namespace
