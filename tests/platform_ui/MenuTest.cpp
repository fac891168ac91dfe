// Menus: item bookkeeping, the attachment store, the size a menu takes, and the
// context-menu pop-up chosen and dismissed through the test hook.

#include <gtest/gtest.h>

#include "platform/ui/Menu.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "uitest/UiTestEnvironment.h"

using namespace plat;

TEST(Menu, ItemsInsertRemoveAndFind) {
    auto menu = Menu::make("Edit");
    auto copy = MenuItem::make("Copy");
    auto paste = MenuItem::make("Paste");
    auto cut = MenuItem::make("Cut");
    cut->setTag(7);
    menu->addItem(copy);
    menu->addItem(paste);
    menu->insertItem(cut, 0);
    menu->insertItem(MenuItem::separator(), 99);  // clamped to the end
    menu->addItem(copy);                          // already in: ignored
    // Five calls leave four items, since the second add of copy is dropped. Inserting cut at 0
    // moved the rest down, which gives cut 0, copy 1, paste 2, separator 3.
    ASSERT_EQ(menu->itemCount(), 4);
    EXPECT_EQ(menu->itemAtIndex(0), cut);
    EXPECT_EQ(menu->indexOfItem(paste), 2);
    EXPECT_TRUE(menu->itemAtIndex(3)->isSeparator());
    EXPECT_EQ(menu->itemWithTag(7), cut);
    EXPECT_EQ(menu->itemWithTitle("Paste"), paste);
    EXPECT_EQ(menu->itemWithTitle("Nope"), nullptr);
    EXPECT_EQ(copy->menu(), menu.get());

    auto other = Menu::make();
    other->addItem(copy);  // an item is in one menu at a time
    // The second add is refused rather than treated as a move: copy stays in the first menu and
    // has to be removed there before another menu can take it.
    EXPECT_EQ(other->itemCount(), 0);

    menu->removeItem(copy);
    EXPECT_EQ(copy->menu(), nullptr);
    EXPECT_EQ(menu->indexOfItem(copy), -1);
    // Indexes outside the list are ignored, so cut, paste and the separator remain.
    menu->removeItemAtIndex(-1);
    menu->removeItemAtIndex(10);
    EXPECT_EQ(menu->itemCount(), 3);
    menu->removeAllItems();
    EXPECT_EQ(menu->itemCount(), 0);
    // Emptying a menu also clears the items' back pointers, as the removal of a single item does.
    EXPECT_EQ(cut->menu(), nullptr);
}

TEST(Menu, AttachmentsByKeyAndPerformWithSender) {
    std::string seen;
    // any_cast throws when the held type differs, so the calls below wrap their text in
    // std::string; a bare literal would arrive as const char*.
    auto item = MenuItem::make("Go", [&](std::any sender) { seen = std::any_cast<std::string>(sender); });
    // The action given to make does not appear in the attachment store under this key.
    EXPECT_EQ(item->attachment("BlockActionKey"), nullptr);
    item->setAttachment("highlight", 3);
    item->setAttachment("highlight", 4);  // replaced, not added
    ASSERT_NE(item->attachment("highlight"), nullptr);
    EXPECT_EQ(std::any_cast<int>(*item->attachment("highlight")), 4);
    item->removeAttachment("highlight");
    EXPECT_EQ(item->attachment("highlight"), nullptr);

    item->perform(std::string("row"));
    EXPECT_EQ(seen, "row");
    // Empty braces clear the action. A later perform must then do nothing, where calling an empty
    // std::function would throw.
    item->setAction({});
    EXPECT_FALSE(item->hasAction());
    item->perform(std::string("ignored"));  // no action: nothing runs
    EXPECT_EQ(seen, "row");
}

TEST(Menu, SizeGrowsWithItemsAndIgnoresHiddenOnes) {
    auto menu = Menu::make();
    menu->addItem(MenuItem::make("Copy link"));
    const Size one = menu->size();
    EXPECT_GT(one.width, 0);
    EXPECT_GT(one.height, 0);
    auto hidden = MenuItem::make("A much longer title that would widen the menu");
    hidden->setHidden(true);
    menu->addItem(hidden);
    // Both width and height must match: the hidden row adds no height, and its long title does not
    // widen the menu.
    EXPECT_EQ(menu->size(), one);
    menu->addItem(MenuItem::make("Paste"));
    EXPECT_GT(menu->size().height, one.height);
}

// Puts a view in a shown window for pop-ups to open against. ShownMenu is static state shared
// between tests, so it is cleared before and after each one.
class ContextMenu : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<Window>(Rect(100, 100, 300, 200));
        view = View::make(Rect(20, 20, 100, 50));
        window->contentView()->addSubview(view);
        window->makeKeyAndOrderFront();
        ShownMenu::clear();
    }
    void TearDown() override {
        // A test may end with its pop-up still open, so it is closed before the record of it is
        // cleared.
        ShownMenu::dismiss();
        ShownMenu::clear();
    }
    std::unique_ptr<Window> window;
    ViewPtr view;
};

TEST_F(ContextMenu, PopUpReturnsAtOnceAndAChoiceRunsTheItemWithItselfAsSender) {
    auto menu = Menu::make("Link");
    int firstRuns = 0;
    MenuItemPtr sender;
    auto first = MenuItem::make("First", [&](std::any) { ++firstRuns; });
    auto hidden = MenuItem::make("Hidden");
    hidden->setHidden(true);
    // The sender of a chosen item is the item's own MenuItemPtr; any_cast would throw on another
    // type.
    auto second = MenuItem::make("Second", [&](std::any s) { sender = std::any_cast<MenuItemPtr>(s); });
    menu->addItem(first);
    menu->addItem(hidden);
    menu->addItem(MenuItem::separator());
    menu->addItem(second);

    Menu::popUpContextMenu(*menu, Point(40, 30), *view);
    // The record is there as soon as the call returns, while the pop-up's showing is waited for
    // below by pumping.
    ASSERT_TRUE(ShownMenu::last().has_value());
    EXPECT_EQ(ShownMenu::last()->raw, menu.get());
    EXPECT_EQ(ShownMenu::last()->locationInWindow, Point(40, 30));
    EXPECT_EQ(ShownMenu::last()->view, view.get());
    EXPECT_TRUE(uitest::pumpUntil([] { return Menu::isContextMenuShowing(); }));
    EXPECT_EQ(firstRuns, 0);

    // Rows are numbered over all items, hidden ones and separators included: First 0, Hidden 1,
    // separator 2, Second 3. A refused choice leaves the pop-up open, so row 3 can still be
    // chosen.
    EXPECT_FALSE(ShownMenu::choose(1));  // hidden
    EXPECT_FALSE(ShownMenu::choose(2));  // separator
    EXPECT_TRUE(ShownMenu::choose(3));
    EXPECT_EQ(sender, second);
    EXPECT_EQ(firstRuns, 0);
    EXPECT_TRUE(uitest::pumpUntil([] { return !Menu::isContextMenuShowing(); }));
    EXPECT_FALSE(ShownMenu::choose(0));  // closed
}

TEST_F(ContextMenu, DisabledItemsAndDismissRunNothing) {
    auto menu = Menu::make();
    int runs = 0;
    auto off = MenuItem::make("Off", [&](std::any) { ++runs; });
    off->setEnabled(false);
    menu->addItem(off);
    menu->addItem(MenuItem::make("On", [&](std::any) { ++runs; }));

    Menu::popUpContextMenu(*menu, Point(10, 10), *view);
    EXPECT_FALSE(ShownMenu::choose(0));
    ShownMenu::dismiss();
    EXPECT_FALSE(Menu::isContextMenuShowing());
    // Row 1 is enabled, so the refusal comes from the pop-up being closed.
    EXPECT_FALSE(ShownMenu::choose(1));
    // Gives an action that was put off to the event loop time to show up in runs.
    uitest::pumpFor(0.05);
    EXPECT_EQ(runs, 0);
}

TEST_F(ContextMenu, ANewPopUpReplacesTheOpenOneAndEmptyMenusShowNothing) {
    auto a = Menu::make("a");
    a->addItem(MenuItem::make("x"));
    auto b = Menu::make("b");
    int runs = 0;
    b->addItem(MenuItem::make("y", [&](std::any) { ++runs; }));
    Menu::popUpContextMenu(*a, Point(5, 5), *view);
    // Opened while the first is still up. Row 0 now means the item of b, which the count of runs
    // confirms.
    Menu::popUpContextMenu(*b, Point(6, 6), *view);
    EXPECT_EQ(ShownMenu::last()->raw, b.get());
    EXPECT_TRUE(ShownMenu::choose(0));
    EXPECT_EQ(runs, 1);

    auto empty = Menu::make();
    auto hiddenOnly = MenuItem::make("h");
    hiddenOnly->setHidden(true);
    empty->addItem(hiddenOnly);
    Menu::popUpContextMenu(*empty, Point(5, 5), *view);
    EXPECT_FALSE(Menu::isContextMenuShowing());

    auto detached = View::make(Rect(0, 0, 10, 10));  // in no window
    // The earlier pop-ups left a record; without this clearing the last check could not tell
    // whether the detached view added one.
    ShownMenu::clear();
    Menu::popUpContextMenu(*a, Point(5, 5), *detached);
    EXPECT_FALSE(ShownMenu::last().has_value());
}

TEST_F(ContextMenu, AMenuDestroyedWhileShownClosesItsPopUp) {
    {
        // Lives on the stack so that the end of the block destroys it with its pop-up open. The
        // record has to go too, as it holds a raw pointer to the menu.
        Menu local("local");
        local.addItem(MenuItem::make("z"));
        Menu::popUpContextMenu(local, Point(5, 5), *view);
        EXPECT_TRUE(Menu::isContextMenuShowing());
    }
    EXPECT_FALSE(Menu::isContextMenuShowing());
    EXPECT_FALSE(ShownMenu::last().has_value());
    EXPECT_FALSE(ShownMenu::choose(0));
}

TEST_F(ContextMenu, AChoiceFollowsTheMenuAsShownAndSkipsItemsGoneSince) {
    auto menu = Menu::make();
    std::vector<std::string> ran;
    auto a = MenuItem::make("a", [&](std::any) { ran.push_back("a"); });
    auto b = MenuItem::make("b", [&](std::any) { ran.push_back("b"); });
    menu->addItem(a);
    menu->addItem(b);
    Menu::popUpContextMenu(*menu, Point(5, 5), *view);
    // Moves b from index 1 to 2 in the menu, while the open pop-up keeps the rows it was shown
    // with, so row 1 is still b.
    menu->insertItem(MenuItem::make("late", [&](std::any) { ran.push_back("late"); }), 0);
    EXPECT_TRUE(ShownMenu::choose(1));  // "b", the second row shown
    EXPECT_EQ(ran, std::vector<std::string>{"b"});

    Menu::popUpContextMenu(*menu, Point(5, 5), *view);  // late, a, b
    menu->removeAllItems();
    // With the menu emptied, this drops the test's last reference to a. Choosing its row still
    // returns true, but ran stays as it was.
    a.reset();  // gone: its row no longer runs anything
    EXPECT_TRUE(ShownMenu::choose(1));
    EXPECT_EQ(ran, std::vector<std::string>{"b"});
}
