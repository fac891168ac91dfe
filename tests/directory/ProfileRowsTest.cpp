// The profile pages' rows: the button row's fixed height, where its right
// view and title go, locking, clicks; the text-edit row's field.

#include <gtest/gtest.h>

#include "directory/ui/UserInfoShortButtonView.h"
#include "directory/ui/UserInfoShortTextEditView.h"
#include "platform/ui/Event.h"
#include "platform/ui/Spinner.h"
#include "uikit/controls/OVTextButton.h"
#include "uikit/text/OVTextField.h"

namespace {

using namespace lumoro;

// The row is 300 points wide and lays its parts out from the right end. A 40 by 20 view lands at x
// 300 - 40 = 260 and is centred in the 42 point height at y (42 - 20) / 2 = 11. The offset then
// moves only the container: with {-10, 2} it goes to 250 and 13, while the title stays 300 - 40 -
// 15 = 245 wide.
TEST(ProfileRowsTest, TheRightViewSitsAtTheRightEndAndTheTitleTakesTheRest) {
    struct Case {
        plat::Point offset;
        bool withView;
        plat::Rect container;
        double titleWidth;
    };
    const Case cases[] = {
        {{0, 0}, true, {260, 11, 40, 20}, 245},
        {{-10, 2}, true, {250, 13, 40, 20}, 245},
        {{0, 0}, false, {300, 0, 0, 0}, 285},
    };
    for (const Case& c : cases) {
        auto row = UserInfoShortButtonView::buttonWithText("Block", nullptr);
        row->setFrame({0, 0, 300, 60});
        EXPECT_EQ(row->frame().height(), 42);
        const double titleHeight = row->textButton()->frame().height();
        if (c.withView) row->setRightContainer(std::make_shared<plat::View>(plat::Rect{0, 0, 40, 20}));
        row->setRightContainerOffset(c.offset);
        row->setFrame({0, 0, 300, 42});
        EXPECT_EQ(row->rightContainer()->frame(), c.container) << c.offset.x;
        EXPECT_EQ(row->textButton()->frame().width(), c.titleWidth);
        EXPECT_EQ(row->textButton()->frame().height(), titleHeight);
        EXPECT_EQ(row->textButton()->frame().origin, (plat::Point{10, 12}));
    }
}

// The block runs on the press itself, before any mouseUp. Locking puts the spinner in the right
// view's place and stops both mouseDown and performClick from running the block.
TEST(ProfileRowsTest, ALockedRowShowsTheSpinnerAndDoesNotRunItsBlock) {
    int taps = 0;
    auto row = UserInfoShortButtonView::buttonWithText("Delete", [&] { ++taps; });
    row->setFrame({0, 0, 300, 42});
    auto toggle = std::make_shared<plat::View>(plat::Rect{0, 0, 40, 20});
    row->setRightContainer(toggle);
    plat::Event press;
    row->mouseDown(press);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(row->backgroundColor(), plat::Color::rgb255(0xFA, 0xFA, 0xFA));
    row->setLocked(true);
    row->mouseDown(press);
    row->performClick();
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(row->currentRightController(), row->progress());
    EXPECT_FALSE(row->progress()->isHidden());
    row->setLocked(false);
    EXPECT_TRUE(row->progress()->isHidden());
    EXPECT_NE(row->currentRightController(), toggle) << "the earlier view does not come back";
    row->mouseUp(press);
    EXPECT_EQ(row->backgroundColor(), plat::Color::white(1));
}

// The view is made with an empty rect, so the field must follow the later setFrame: 400 - 10 = 390
// wide and 42 - 2 * 8 = 26 high.
TEST(ProfileRowsTest, TheTextEditRowsFieldSpansTheRowFromEightPoints) {
    auto row = OVView::make<UserInfoShortTextEditView>(plat::Rect{});
    row->setFrame({0, 0, 400, 42});
    EXPECT_EQ(row->textView()->frame(), (plat::Rect{8, 8, 390, 26}));
}

}  // namespace
