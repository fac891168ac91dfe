// Kit menus: the rows a menu controller makes, a row's look when hovered,
// a click that closes the popover and then runs the item's callback with the
// row, the callback and highlighted-image additions, and the context-menu
// pop-up points worked out from a view.

#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <string>
#include <vector>

#include "Pixels.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/Window.h"
#include "uikit/menus/MenuAdditions.h"
#include "uikit/menus/OVMenuController.h"
#include "uikit/menus/OVMenuItemView.h"
#include "uikit/menus/OVMenuPopover.h"
#include "uikit/menus/OVMenuPopoverWindow.h"
#include "uikit/views/OVView.h"
#include "uitest/UiTestEnvironment.h"

using namespace lumoro;
using plat::Point;
using plat::Rect;

namespace {

// Each image is one flat colour, so a single sampled pixel is enough to tell which image a row
// drew.
plat::ImagePtr solidImage(plat::Size size, plat::Color color) {
    auto image = std::make_shared<plat::Image>(size);
    image->fill(color);
    return image;
}

// Keeps the order of the controller's subviews and skips views of other types. The tests use the
// index as the item's place in the menu, so this holds only while the controller adds its rows in
// item order. The shared pointers keep the rows alive after the popover has closed.
std::vector<std::shared_ptr<OVMenuItemView>> rowsOf(OVMenuController& controller) {
    std::vector<std::shared_ptr<OVMenuItemView>> rows;
    for (const auto& view : controller.view()->subviews())
        if (auto row = std::dynamic_pointer_cast<OVMenuItemView>(view)) rows.push_back(row);
    return rows;
}

}  // namespace

TEST(KitMenuController, OneRowPerItemFromTheTop) {
    auto empty = OVMenuController::makeForMenu(plat::Menu::make());
    // With no items only the padding is left: 6 points above and 6 below the rows, 12 in all, at
    // the fixed width of 200.
    EXPECT_EQ(empty->view()->frame(), Rect(0, 0, 200, 12));
    EXPECT_TRUE(rowsOf(*empty).empty());

    auto menu = plat::Menu::make();
    menu->addItem(menuItemWithTitle("First", {}));
    menu->addItem(plat::MenuItem::separator());
    auto hidden = menuItemWithTitle("Third", {});
    hidden->setHidden(true);
    menu->addItem(hidden);
    auto controller = OVMenuController::makeForMenu(menu);
    // Three rows of 36 plus the padding of 12 make 120. The hidden item and the separator count in
    // full.
    EXPECT_EQ(controller->view()->frame(), Rect(0, 0, 200, 120));
    EXPECT_FALSE(controller->view()->isFlipped());
    auto rows = rowsOf(*controller);
    ASSERT_EQ(rows.size(), 3u) << "separators and hidden items are rows like the others";
    // The view is not flipped, so y grows upwards and the first item has the largest y: 120 - 6 -
    // 36 = 78, then 78 - 36 = 42, then 6, which is the bottom padding.
    const double ys[] = {78, 42, 6};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(rows[k]->frame(), Rect(0, ys[k], 200, 36)) << k;
        EXPECT_EQ(rows[k]->item(), menu->items()[k]);
        EXPECT_EQ(rows[k]->controller(), controller.get());
    }

    // Items added after the view was loaded are not shown.
    menu->addItem(menuItemWithTitle("Late", {}));
    EXPECT_EQ(rowsOf(*controller).size(), 3u);
}

TEST(KitMenuRow, GeometryAndHoveredLook) {
    auto item = menuItemWithTitle("Available", {});
    auto icon = solidImage({16, 16}, plat::Color::pureGreen());
    auto lit = solidImage({16, 16}, plat::Color::pureRed());
    item->setImage(icon);
    setHighlightedImage(*item, lit);
    auto row = OVMenuItemView::make(item);

    EXPECT_EQ(row->frame(), Rect(0, 0, 200, 36));
    EXPECT_EQ(row->layer(), row->gradientLayer().get()) << "the gradient is the row's own layer";
    const double textHeight = row->textLayer()->size().height;
    // The text height depends on the font, so it is read from the layer instead of being written
    // here. A height of 16 would give (36 - 16) / 2 - 1 = 9: centred, then one point lower.
    EXPECT_EQ(row->textLayer()->frame().origin, Point(48, plat::roundPoint((36 - textHeight) / 2) - 1));
    EXPECT_EQ(row->textLayer()->string(), "Available");
    // The 16-point icon is centred in the row of 36: (36 - 16) / 2 = 10.
    EXPECT_EQ(row->imageLayer()->frame(), Rect(15, 10, 16, 16));

    // A row at rest has no gradient colours at all, not clear or white ones. The alpha of 0 read
    // after the hover ends depends on this.
    EXPECT_TRUE(row->gradientLayer()->colors().empty());
    EXPECT_EQ(row->imageLayer()->contents(), icon);
    row->setHovered(true);
    ASSERT_EQ(row->gradientLayer()->colors().size(), 2u);
    EXPECT_TRUE(uikit_test::near(row->gradientLayer()->colors()[0], plat::Color::rgb255(80, 133, 189)));
    EXPECT_TRUE(uikit_test::near(*row->textLayer()->textColor(), plat::Color::white(1)));
    EXPECT_EQ(row->imageLayer()->contents(), lit);
    auto image = row->snapshot();
    // The first sample lies near the row's right end, far from the title's start at 48, so it
    // shows the gradient. The second, at (22, 18), lies inside the icon's frame, which covers 15
    // to 31 across and 10 to 26 up.
    EXPECT_TRUE(uikit_test::near(image->pixelAt(190, 18), plat::Color::rgb255(80, 133, 189)));
    EXPECT_TRUE(uikit_test::near(image->pixelAt(22, 18), plat::Color::pureRed()));
    row->setHovered(false);
    EXPECT_TRUE(uikit_test::near(*row->textLayer()->textColor(), plat::Color::black()));
    EXPECT_EQ(row->snapshot()->pixelAt(190, 18).alpha, 0);

    // No highlighted image: no icon while hovered.
    auto plain = menuItemWithTitle("Plain", {});
    plain->setImage(icon);
    auto plainRow = OVMenuItemView::make(plain);
    plainRow->setHovered(true);
    EXPECT_EQ(plainRow->imageLayer()->contents(), nullptr);
}

TEST(KitMenuItem, CallbackStoreAndHighlightedImage) {
    int runs = 0;
    auto item = menuItemWithTitle("Go", [&](std::any) { ++runs; });
    EXPECT_TRUE(item->hasAction());
    // The callback is stored as an attachment on the item, and the item has an action as well.
    // Both must appear and disappear together, which the second half of this test checks.
    ASSERT_NE(item->attachment(kBlockActionKey), nullptr);
    ASSERT_TRUE(blockAction(*item));
    // The two ways to the callback are each tried once, the wrapper called directly and the item
    // performing its action, so the count ends at 2.
    blockActionWrapper(*item, std::any());
    item->perform(std::any());
    EXPECT_EQ(runs, 2);

    setBlockAction(*item, {});
    EXPECT_FALSE(item->hasAction()) << "no callback: no action at all";
    EXPECT_EQ(item->attachment(kBlockActionKey), nullptr);
    // The wrapper may be called on an item that has no callback. It then does nothing, and the
    // count stays at 2.
    blockActionWrapper(*item, std::any());
    EXPECT_EQ(runs, 2);

    EXPECT_EQ(highlightedImage(*item), nullptr);
    auto image = solidImage({4, 4}, plat::Color::pureBlue());
    setHighlightedImage(*item, image);
    EXPECT_EQ(highlightedImage(*item), image);
}

namespace {

// Shows a menu of two items in a popover below a button. Item 0 records its sender and item 1 has
// no action. The popover's close and the item's callback write to the same list, so a test can
// read their order from it.
class KitMenuInPopover : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<plat::Window>(Rect(100, 100, 500, 400));
        button = OVView::make(Rect(200, 250, 80, 30));
        host->contentView()->addSubview(button);
        host->makeKeyAndOrderFront();
        menu = plat::Menu::make();
        // The sender is stored as it came, still wrapped in std::any, because its type differs
        // between a popover row and a context menu and the tests check for the exact type.
        menu->addItem(menuItemWithTitle("Available", [this](std::any sender) {
            events.push_back("action");
            senders.push_back(std::move(sender));
        }));
        menu->addItem(plat::MenuItem::make("No action"));
        popover = OVMenuPopover::make(menu);
        popover->didCloseBlock = [this](OVMenuPopover&) { events.push_back("didClose"); };
        popover->showRelativeToRect({}, *button, plat::RectEdge::MinY);
        // A fatal failure in SetUp keeps the test body from running, so no test clicks on a
        // popover that did not appear.
        ASSERT_TRUE(uitest_shown());
    }
    void TearDown() override {
        // A fade may still be running: its end must not reach this fixture.
        popover->didCloseBlock = nullptr;
        // Without fades close() finishes inside the call, so no animation is left over when the
        // fixture's members are destroyed.
        popover->setAnimates(false);
        popover->close();
    }
    bool uitest_shown() const { return popover->isShown(); }
    std::shared_ptr<OVMenuItemView> row(size_t index) {
        // The unchecked cast holds because this popover was made from a menu, so its content
        // controller is an OVMenuController.
        auto controller = std::static_pointer_cast<OVMenuController>(popover->contentViewController());
        return rowsOf(*controller).at(index);
    }
    // A click on a row, through the popover window.
    void clickRow(size_t index) {
        auto r = row(index);
        // A null target converts to window coordinates, which the synthesised mouse events take.
        const Rect inWindow = r->convertRectTo(r->bounds(), nullptr);
        const Point p{inWindow.midX(), inWindow.midY()};
        // The move comes before the press so that the row is hovered when it is clicked. Without
        // it the later check that the hover is gone would prove nothing.
        plat::synth::mouseMove(*popover->popoverWindow(), p);
        plat::synth::mouseDown(*popover->popoverWindow(), p);
        plat::synth::mouseUp(*popover->popoverWindow(), p);
    }

    // Members are destroyed from the last one up: senders and events go before the popover, and
    // the popover before the window it hangs on. This is why TearDown has to cut the callback that
    // writes to events.
    std::unique_ptr<plat::Window> host;
    plat::ViewPtr button;
    plat::MenuPtr menu;
    std::shared_ptr<OVMenuPopover> popover;
    std::vector<std::string> events;
    std::vector<std::any> senders;
};

}  // namespace

TEST_F(KitMenuInPopover, ARowClickClosesAtOnceThenRunsTheCallbackWithTheRow) {
    auto first = row(0);
    clickRow(0);
    EXPECT_FALSE(popover->isShown()) << "closed without a fade";
    EXPECT_EQ(events, (std::vector<std::string>{"didClose", "action"}));
    ASSERT_EQ(senders.size(), 1u);
    // The pointer form of any_cast gives null unless the stored type is exactly this one. A shared
    // pointer to a base class would fail here, and so would a menu item.
    const auto* sender = std::any_cast<std::shared_ptr<OVMenuItemView>>(&senders[0]);
    ASSERT_NE(sender, nullptr) << "the sender is the row view, not the item";
    EXPECT_EQ(sender->get(), first.get());
    EXPECT_FALSE(first->isHovered());
    EXPECT_FALSE(first->isHighlighted());
    EXPECT_FALSE(popover->animates()) << "no fades after a row was clicked";
}

TEST_F(KitMenuInPopover, AnItemWithoutActionOnlyCloses) {
    clickRow(1);
    EXPECT_FALSE(popover->isShown());
    EXPECT_EQ(events, std::vector<std::string>{"didClose"});
}

TEST_F(KitMenuInPopover, TheSameCallbackGetsTheItemFromAContextMenu) {
    // Closes the fixture's popover without a fade first and empties the list, so that whatever
    // arrives afterwards comes from the context menu.
    popover->setAnimates(false);
    popover->close();
    events.clear();
    popUpForView(*menu, *button);
    ASSERT_TRUE(plat::ShownMenu::choose(0));
    // The callback may come only after choose() has returned, so the event loop runs until a
    // sender is there, for at most 2 seconds.
    uitest::pumpUntil([&] { return !senders.empty(); }, 2);
    ASSERT_EQ(senders.size(), 1u);
    // Here the sender is the menu item, while a click in the popover sends the row view. A
    // callback used in both places has to cope with both types.
    const auto* sender = std::any_cast<plat::MenuItemPtr>(&senders[0]);
    ASSERT_NE(sender, nullptr);
    EXPECT_EQ(*sender, menu->items()[0]);
    // The last shown menu is kept in state shared by the whole program, so it is cleared for the
    // tests that follow.
    plat::ShownMenu::clear();
}

TEST(KitMenuPopUp, PointsBelowAndByType) {
    const double screen = 1440;
    // The view's frame is in window coordinates, and the window's origin is added before the
    // screen check. In the right-edge case below, 1250 + 150 = 1400 alone would fit into 1440, but
    // with the window's 100 it is 1500 and does not.
    const Rect window(100, 200, 600, 500);
    // Centred below a 100 x 30 view at (10, 400) for a menu of 150 x 80.
    EXPECT_EQ(popUpPointForView({10, 400, 100, 30}, {150, 80}, screen, window, true), Point(-15, 407));
    EXPECT_EQ(popUpPointForView({10, 400, 100, 30}, {150, 80}, screen, window, false), Point(10, 392));
    // Type 1: right edges together, whole numbers.
    EXPECT_EQ(popUpPointForViewWithType({10.6, 400.2, 100, 30}, {150, 80}, screen, window, 1), Point(-40, 403));
    // Fractions go down, not towards zero: 10.6 + (100 - 150) / 2 = -14.4 gives -15, as -39.4 gave
    // -40 for type 1. Type 0 also lies 25 points lower than type 1, at 378 instead of 403.
    EXPECT_EQ(popUpPointForViewWithType({10.6, 400.2, 100, 30}, {150, 80}, screen, window, 0), Point(-15, 378));
    // Off the screen's right edge: moved by the view's width; off the bottom: above the view.
    EXPECT_EQ(popUpPointForView({1250, 400, 100, 30}, {150, 80}, screen, window, false), Point(1350, 392));
    // The point is the menu's top left corner. Below the view the menu would start at 20 - 8 = 12
    // and reach 68 points under the screen. Above it, 20 + 30 + 80 = 130 puts the menu's bottom on
    // the view's top at 50.
    EXPECT_EQ(popUpPointForView({10, 20, 100, 30}, {150, 80}, screen, {100, 0, 600, 500}, false), Point(10, 130));
}

TEST(KitMenuPopUp, PopsUpAsAContextMenuAtThatPoint) {
    plat::Window window(Rect(50, 50, 400, 500));
    auto view = OVView::make(Rect(10, 400, 100, 30));
    window.contentView()->addSubview(view);
    window.makeKeyAndOrderFront();
    auto menu = plat::Menu::make();
    menu->addItem(menuItemWithTitle("One", {}));
    menu->addItem(menuItemWithTitle("Two", {}));
    // The menu's size depends on the font, so the expected points are worked out from it.
    const plat::Size m = menu->size();

    popUpForView(*menu, *view, true);
    auto shown = plat::ShownMenu::last();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->raw, menu.get());
    EXPECT_EQ(shown->view, view.get());
    // These are the same sums as for the bare point above: centred on the view, with y at 400 - 8
    // + 15 = 407.
    EXPECT_EQ(shown->locationInWindow, Point(10 + (100 - m.width) / 2, 392 + 15));
    plat::ShownMenu::dismiss();

    popUpForViewWithType(*menu, *view, 1);
    // Type 1 puts the right edges together, so the left edge is the view's right edge, 110, less
    // the menu's width. The y is the 403 found above for a view at 400.
    EXPECT_EQ(plat::ShownMenu::last()->locationInWindow, Point(std::trunc(10 + 100 - m.width), 403));
    plat::ShownMenu::dismiss();
    plat::ShownMenu::clear();
}
