// The emoji picker over a text field: one picker for the process, shown in a
// popover above the field, opening the tab that fits, and an insert callback
// that replaces the field's text for as long as the field exists.

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/ui/Window.h"
#include "uikit/menus/OVPopover.h"
#include "uikit/screens/OVViewController.h"
#include "uikit/text/EmojiPicker.h"
#include "uikit/text/OVTextField.h"

using namespace lumoro;
using plat::Rect;

namespace {

// A picker without any emoji of its own. It keeps the insert callback so a test can call it as if
// an emoji had been picked, and it notes how often a callback was set and which tabs were asked
// for.
class RecordingPicker : public EmojiPicker {
public:
    std::shared_ptr<OVViewController> viewController() override { return screen; }
    void setInsertEmoji(InsertEmoji callback) override {
        insert = std::move(callback);
        ++callbacksSet;
    }
    bool hasRecentlyUsedEmoji() const override { return usedBefore; }
    void selectBottomTab(Tab tab) override { tabs.push_back(tab); }

    // Its 300 by 200 size is what the popover takes over as its content size.
    std::shared_ptr<OVViewController> screen = OVViewController::make(Rect(0, 0, 300, 200));
    InsertEmoji insert;
    int callbacksSet = 0;
    bool usedBefore = false;
    std::vector<Tab> tabs;
};

class EmojiRecorder : public OVTextFieldDelegate {
public:
    // Notes the text after each change, so a test sees how many changes were reported as well as
    // the last one.
    void textFieldDidChange(OVTextField& field) override { texts.push_back(field.stringValue()); }
    std::vector<std::string> texts;
};

class ShowEmoji : public ::testing::Test {
protected:
    void SetUp() override {
        // Counts each picker made and keeps a hold on it, so the tests can reach the one the field
        // uses. The lambda captures the fixture and must not outlive it, hence the reset in
        // TearDown.
        EmojiPicker::setMaker([this] {
            ++made;
            picker = std::make_shared<RecordingPicker>();
            return picker;
        });
        window.contentView()->addSubview(field);
        window.makeKeyAndOrderFront();
    }
    void TearDown() override {
        // A test may end with its popover open, so it is closed while the field and the window
        // still exist. The picker is null in a test that never made one.
        if (picker && picker->screen->popover()) picker->screen->popover()->close();
        EmojiPicker::setMaker(nullptr);
    }

    plat::Window window{Rect(100, 100, 600, 400)};
    std::shared_ptr<OVTextField> field = std::make_shared<OVTextField>(Rect(20, 40, 200, 24));
    std::shared_ptr<RecordingPicker> picker;
    int made = 0;
};

}  // namespace

TEST_F(ShowEmoji, OnePickerShownInAPopoverAboveTheField) {
    field->showEmoji();
    ASSERT_TRUE(picker);
    // Holding this popover keeps the first one alive through the second showEmoji(), so the
    // comparison further down is between two live objects.
    std::shared_ptr<OVPopover> popover = picker->screen->popover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isShown());
    EXPECT_TRUE(popover->isTransient());
    EXPECT_EQ(popover->contentSize(), plat::Size(300, 200));
    EXPECT_EQ(picker->screen->view()->window(), &popover->window());
    // Centred above the field itself, which sits at (20, 40) in the window.
    const plat::Point o = window.contentRect().origin;
    // The field's middle is 20 + 200 / 2 = 120, less half the popover's 300. Its upper edge is 40
    // + 24 = 64, and the popover starts one gap above that.
    EXPECT_EQ(popover->window().contentRect(),
              Rect(o.x + 20 + 100 - 150, o.y + 40 + 24 + plat::Popover::kGap, 300, 200));

    field->showEmoji();
    EXPECT_EQ(made, 1);  // the same picker again
    // The callback is set anew at each show, so the shared picker writes to the field that opened
    // it last.
    EXPECT_EQ(picker->callbacksSet, 2);
    EXPECT_NE(picker->screen->popover(), popover);  // a new popover each time
    EXPECT_TRUE(picker->screen->popover()->isShown());
}

TEST_F(ShowEmoji, TheFieldOwnsItsPopoverAndAReplacedOneIsClosedAndFreed) {
    field->showEmoji();
    // Weak, so that the test itself does not hold the popover and hide a failure to free it.
    std::weak_ptr<OVPopover> first = field->emojiPopover();
    ASSERT_FALSE(first.expired());
    EXPECT_EQ(picker->screen->popover(), first.lock());

    field->showEmoji();
    EXPECT_TRUE(first.expired());
    std::weak_ptr<OVPopover> second = field->emojiPopover();
    EXPECT_TRUE(second.lock()->isShown());

    // A second field taking the picker closes the first field's popover.
    auto other = std::make_shared<OVTextField>(Rect(20, 100, 200, 24));
    window.contentView()->addSubview(other);
    other->showEmoji();
    // Closed but not freed: lock() still yields it, because the first field goes on owning its
    // popover until it shows another.
    EXPECT_FALSE(second.lock()->isShown());
    EXPECT_EQ(picker->screen->popover(), other->emojiPopover());

    other->emojiPopover()->close();
    std::weak_ptr<OVPopover> third = other->emojiPopover();
    // The superview holds the field too, so both holds must go before the field, and with it its
    // closed popover, is freed.
    other->removeFromSuperview();
    other.reset();
    EXPECT_TRUE(third.expired());
    EXPECT_EQ(picker->screen->popover(), nullptr);
}

TEST_F(ShowEmoji, OpensRecentEmojiOnlyWhenSomeWereUsed) {
    field->showEmoji();
    // Changed between two shows of the same picker, which proves that the question is asked at
    // each show and not just once.
    picker->usedBefore = true;
    field->showEmoji();
    EXPECT_EQ(picker->tabs, (std::vector<EmojiPicker::Tab>{EmojiPicker::Tab::All, EmojiPicker::Tab::RecentlyUsed}));
}

TEST_F(ShowEmoji, PickedEmojiReplacesTheTextWhileTheFieldLives) {
    auto recorder = std::make_shared<EmojiRecorder>();
    field->setFieldDelegate(recorder);
    field->setStringValue(std::string("hello"));
    field->showEmoji();
    picker->insert("😀");
    EXPECT_EQ(field->stringValue(), "😀");
    // Setting the text by code is reported as well, so "hello" comes first. The picked emoji takes
    // its place and is not appended.
    EXPECT_EQ(recorder->texts, (std::vector<std::string>{"hello", "😀"}));

    // The callback does not keep the field: once it is gone, picking does nothing.
    std::weak_ptr<OVTextField> gone = field;
    // Both holds on the field are let go, that of the window's content view and that of the
    // fixture. The check below shows that the callback did not keep a third.
    field->removeFromSuperview();
    field.reset();
    EXPECT_TRUE(gone.expired());
    picker->insert("🎉");
    EXPECT_EQ(recorder->texts.size(), 2u);
}

TEST_F(ShowEmoji, WithoutAPickerNothingShowsAndTheReasonIsLogged) {
    // Takes away the maker from SetUp before any picker was made, so there is none to fall back
    // on.
    EmojiPicker::setMaker(nullptr);
    // Has to exist before showEmoji() to catch the line logged there.
    plat::log::Capture capture;
    field->showEmoji();
    EXPECT_FALSE(EmojiPicker::instance());
    EXPECT_TRUE(capture.contains("no emoji picker"));
}
