// A screen presented in a window of its own: the appear and disappear calls
// follow each show and hide, the window is as large as the screen's view,
// and closing it from the title bar dismisses it once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Window.h"
#include "uikit/screens/OVModalWindow.h"

namespace {

class CountingScreen : public lumoro::OVViewController {
public:
    using OVViewController::OVViewController;
    void viewWillAppear(bool) override { calls.push_back("willAppear"); }
    void viewDidAppear(bool) override { calls.push_back("didAppear"); }
    void viewWillDisappear(bool) override { calls.push_back("willDisappear"); }
    void viewDidDisappear(bool) override { calls.push_back("didDisappear"); }
    std::vector<std::string> calls;
};

TEST(OVModalWindow, ShowsHidesAgainAndDismissesOnce) {
    auto screen = lumoro::OVViewController::make<CountingScreen>(plat::Rect(0, 0, 320, 240));
    auto modal = lumoro::OVModalWindow::present(screen, "Modal");
    int dismissed = 0;
    modal->setDismissHandler([&] { ++dismissed; });
    ASSERT_TRUE(modal->window());
    EXPECT_TRUE(modal->isShown());
    EXPECT_TRUE(modal->window()->isVisible());
    EXPECT_EQ(modal->window()->title(), "Modal");
    EXPECT_EQ(modal->window()->contentRect().size, plat::Size(320, 240));
    EXPECT_EQ(screen->view()->window(), modal->window());

    modal->show();  // already shown: nothing
    modal->hide();
    EXPECT_FALSE(modal->window()->isVisible());
    modal->show();
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"willAppear", "didAppear", "willDisappear", "didDisappear",
                                                       "willAppear", "didAppear"}));

    modal->dismiss();
    modal->dismiss();
    modal->show();
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(modal->isDismissed());
    EXPECT_FALSE(modal->isShown());
    EXPECT_EQ(screen->calls.back(), "didDisappear");
}

}  // namespace
