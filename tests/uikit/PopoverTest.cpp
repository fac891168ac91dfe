// Kit popovers on their own window: a screen shown below a view, closed by a
// click elsewhere with its hooks; the shown flag of the plain popover.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/EventSynthesis.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "uikit/menus/OVPopover.h"
#include "uikit/menus/SorvantaPopover.h"
#include "uikit/screens/OVViewController.h"

using namespace lumoro;
using plat::Rect;

namespace {

// Writes each appearance hook with its flag into a list the test owns, so one comparison checks
// which hooks ran, in what order and with which argument. The list is held by raw pointer and must
// outlive the screen, so the tests declare it first.
class PopoverPicker : public OVViewController {
public:
    explicit PopoverPicker(std::vector<std::string>* log) : OVViewController(Rect(0, 0, 300, 200)), log_(log) {}
    void viewWillAppear(bool a) override { log_->push_back(std::string("willAppear ") + (a ? "YES" : "NO")); }
    void viewDidAppear(bool a) override { log_->push_back(std::string("didAppear ") + (a ? "YES" : "NO")); }
    void viewWillDisappear(bool a) override { log_->push_back(std::string("willDisappear ") + (a ? "YES" : "NO")); }
    void viewDidDisappear(bool a) override { log_->push_back(std::string("didDisappear ") + (a ? "YES" : "NO")); }

private:
    std::vector<std::string>* log_;
};

class KitPopovers : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<plat::Window>(Rect(100, 100, 600, 400));
        anchor = plat::View::make(Rect(200, 300, 40, 20));
        host->contentView()->addSubview(anchor);
        host->makeKeyAndOrderFront();
    }
    // Press and release at (10, 10) in the host window, well clear of the anchor, which covers x
    // 200 to 240 and y 300 to 320.
    void clickHost() {
        plat::synth::mouseDown(*host, {10, 10});
        plat::synth::mouseUp(*host, {10, 10});
    }
    std::unique_ptr<plat::Window> host;
    plat::ViewPtr anchor;
};

}  // namespace

TEST_F(KitPopovers, ScreenShowsBelowTheViewAndAnOutsideClickRunsItsCloseHooks) {
    std::vector<std::string> log;
    auto screen = OVViewController::make<PopoverPicker>(&log);
    auto popover = OVPopover::make(screen);
    popover->showRelativeToView(*anchor);
    ASSERT_TRUE(popover->isShown());
    const plat::Point o = host->contentRect().origin;
    // The popover is centred on the anchor: 200 + 40 / 2 = 220, less half the screen's width of
    // 300. Its top edge sits one gap under the anchor's lower edge at y 300, hence the further 200
    // for its height.
    EXPECT_EQ(popover->window().contentRect(), Rect(o.x + 220 - 150, o.y + 300 - plat::Popover::kGap - 200, 300, 200));
    EXPECT_EQ(screen->view()->window(), &popover->window());
    EXPECT_EQ(screen->view()->frame(), Rect(0, 0, 300, 200));

    clickHost();
    EXPECT_FALSE(popover->isShown());
    // The whole list is compared, so a hook that runs twice or out of order fails as well. Only
    // didAppear carries YES.
    EXPECT_EQ(log, (std::vector<std::string>{"willAppear NO", "didAppear YES", "willDisappear NO", "didDisappear NO"}));
}

// The popover owns its screen and the screen only points back, so once the
// shower lets go of a closed popover both are freed, however it was closed.
TEST_F(KitPopovers, AClosedPopoverAndItsScreenAreFreed) {
    for (bool byClick : {true, false}) {
        SCOPED_TRACE(byClick ? "outside click" : "backOrClose");
        std::vector<std::string> log;
        // Weak pointers watch both objects without keeping them alive, so they can be asked after
        // the block ends.
        std::weak_ptr<OVPopover> weakPopover;
        std::weak_ptr<OVViewController> weakScreen;
        {
            auto screen = OVViewController::make<PopoverPicker>(&log);
            auto popover = OVPopover::make(screen);
            weakPopover = popover;
            weakScreen = screen;
            // Drops the test's own hold on the screen. From here it is reached through the
            // popover, whose hold alone must keep it alive.
            screen.reset();
            popover->showRelativeToView(*anchor);
            ASSERT_TRUE(popover->isShown());
            EXPECT_EQ(popover->viewController()->popover(), popover);
            if (byClick) clickHost();
            else popover->viewController()->backOrClose();
            EXPECT_FALSE(popover->isShown());
        }
        // The local popover ended with the block above. If anything still held it, or if the
        // screen held it strongly, these would not be expired.
        EXPECT_TRUE(weakPopover.expired());
        EXPECT_TRUE(weakScreen.expired());
        EXPECT_EQ(log.size(), 4u);
    }
}

TEST_F(KitPopovers, AScreenOutlivingItsPopoverNoLongerReportsIt) {
    std::vector<std::string> log;
    auto screen = OVViewController::make<PopoverPicker>(&log);
    // The pointer from make is a temporary that dies at the end of this statement, taking the
    // popover with it, while the local variable keeps the screen.
    OVPopover::make(screen)->showRelativeToView(*anchor);
    // Nobody kept the popover: it is gone, and backOrClose falls through to
    // the (absent) navigation instead of closing a freed popover.
    EXPECT_EQ(screen->popover(), nullptr);
    screen->backOrClose();
}

TEST_F(KitPopovers, PlainPopoverRemembersWhetherItIsShown) {
    SorvantaPopover popover;
    popover.setContentSize({100, 50});
    EXPECT_FALSE(popover.isShow());
    popover.showRelativeToRect(anchor->bounds(), *anchor, plat::RectEdge::MaxX);
    EXPECT_TRUE(popover.isShow());
    popover.close();
    EXPECT_FALSE(popover.isShow());

    // Set before the second show, because this time the click in the host window has to close the
    // popover, not a call to close().
    popover.setBehavior(plat::PopoverBehavior::Transient);
    popover.showRelativeToRect(anchor->bounds(), *anchor, plat::RectEdge::MaxX);
    clickHost();
    // Both flags are asked, since this close did not come through close() and isShow() must still
    // have followed it.
    EXPECT_FALSE(popover.isShow());
    EXPECT_FALSE(popover.isShown());
}
