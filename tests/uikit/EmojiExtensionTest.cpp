// The emoji additions of text views: the picker at the insertion point, one
// popover per view reused while it still holds the picker, a second press
// while it shows changing nothing, and the emoji going to the last view
// that showed the picker, at its insertion point.

#include <gtest/gtest.h>

#include "platform/ui/Window.h"
#include "uikit/menus/OVPopover.h"
#include "uikit/screens/OVViewController.h"
#include "uikit/text/EmojiExtension.h"
#include "uikit/text/EmojiPicker.h"
#include "uikit/text/OVGrowingTextView.h"

using namespace lumoro;
using plat::Rect;

namespace {

// Opens the emoji popover from two growing text views in one window, with a picker that records
// what it is told and draws nothing of its own. The maker hands out the fixture's single picker,
// so both views share one screen and one insert callback. Showing the picker selects a tab and
// sets that callback, which the tests then call by hand as a chosen emoji would.
class InsertingPicker : public EmojiPicker {
public:
    std::shared_ptr<OVViewController> viewController() override { return screen; }
    void setInsertEmoji(InsertEmoji callback) override { insert = std::move(callback); }
    bool hasRecentlyUsedEmoji() const override { return false; }
    void selectBottomTab(Tab tab) override { tabs.push_back(tab); }

    std::shared_ptr<OVViewController> screen = OVViewController::make(Rect(0, 0, 300, 200));
    InsertEmoji insert;
    std::vector<Tab> tabs;
};

class EmojiExtensionTest : public ::testing::Test {
protected:
    void SetUp() override {
        EmojiPicker::setMaker([this] { return picker; });
        for (auto* view : {&first, &second}) {
            *view = OVGrowingTextView::make(Rect(0, 0, 300, 30));
            (*view)->setEditable(true);
        }
        first->containerView()->setFrame(Rect(20, 20, 300, 33));
        second->containerView()->setFrame(Rect(20, 120, 300, 33));
        window.contentView()->addSubview(first->containerView());
        window.contentView()->addSubview(second->containerView());
        window.makeKeyAndOrderFront();
    }
    void TearDown() override {
        // The screen knows the popover it sits in, so this closes the right one whichever view
        // opened it, while the window and the views still exist.
        if (picker->screen->popover()) picker->screen->popover()->close();
        // The maker captured this fixture's address, which must not stay behind once the fixture
        // is destroyed.
        EmojiPicker::setMaker(nullptr);
    }

    plat::Window window{Rect(100, 100, 600, 400)};
    std::shared_ptr<InsertingPicker> picker = std::make_shared<InsertingPicker>();
    std::shared_ptr<OVGrowingTextView> first, second;
};

}  // namespace

TEST_F(EmojiExtensionTest, TheViewKeepsItsPopoverAndASecondPressWhileShownChangesNothing) {
    // Asking for the popover does not create it; the first showEmoji does.
    EXPECT_FALSE(EmojiExtension::emojiPopover(*first));
    EmojiExtension::showEmoji(*first);
    std::shared_ptr<OVPopover> popover = EmojiExtension::emojiPopover(*first);
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isShown());
    EXPECT_EQ(picker->screen->popover(), popover);
    // One tab selection per real showing, so the size of tabs tells whether a later press did any
    // work.
    EXPECT_EQ(picker->tabs.size(), 1u);

    EmojiExtension::showEmoji(*first);
    EXPECT_EQ(EmojiExtension::emojiPopover(*first), popover);
    EXPECT_EQ(picker->tabs.size(), 1u) << "nothing more while it shows";

    // Closing leaves the popover with its view, and the next press shows the same object again.
    popover->close();
    EmojiExtension::showEmoji(*first);
    EXPECT_EQ(EmojiExtension::emojiPopover(*first), popover) << "reused";
    EXPECT_TRUE(popover->isShown());
}

TEST_F(EmojiExtensionTest, TheEmojiGoesToTheLastViewThatShowedThePickerAtItsInsertionPoint) {
    first->setString("ab");
    second->setString("xy");
    // Location 1 with length 0 is a bare insertion point between x and y, so the emoji splits the
    // text and replaces nothing.
    second->setSelectedRange({1, 0});
    EmojiExtension::showEmoji(*first);
    EmojiExtension::showEmoji(*second);
    // There is only one picker screen, so showing it for the second view takes it from the first,
    // whose popover is kept but no longer shown.
    EXPECT_FALSE(EmojiExtension::emojiPopover(*first)->isShown());
    ASSERT_TRUE(picker->insert);
    picker->insert("😀");
    EXPECT_EQ(second->string(), "x😀y");
    EXPECT_EQ(first->string(), "ab");

    // A view that is gone takes nothing and keeps no popover.
    std::weak_ptr<OVGrowingTextView> gone = second;
    // The window's view tree holds the container as well, so dropping the test's own pointer alone
    // may not free the view.
    second->containerView()->removeFromSuperview();
    second.reset();
    // The picker still has the callback of the view that went away. Calling it must be harmless
    // and must not fall back to the first view.
    picker->insert("🎉");
    EXPECT_EQ(first->string(), "ab");
}
