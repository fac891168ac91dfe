// The main window's content: the split view and its sizes, the left pane's
// tab strip and list columns, and the compose and new-conversation popovers.

#include <gtest/gtest.h>

#include "platform/ui/EventSynthesis.h"

#include <string>
#include <vector>

#include "Screenshots.h"
#include "ShellFixture.h"
#include "app/ChatTabView.h"
#include "app/LeftViewController.h"
#include "app/MainViewController.h"
#include "app/PaneListViewController.h"
#include "app/ShellSettingsWindow.h"
#include "account/tab/BlockedTableController.h"
#include "account/tab/SettingsWindowController.h"
#include "chat/engine/BlockedUsersManager.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/ChatManagersLink.h"
#include "chat/engine/UsersManager.h"
#include "store/SettingsArchiver.h"
#include "testsupport/TestEnvironment.h"
#include "app/SVWindowArchiver.h"
#include "standins/PlaceholderPaneScreens.h"
#include "uikit/menus/OVMenuPopoverWindow.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/ui/Window.h"
#include "service/control/ResponseAgentStatus.h"
#include "foundation/LocalizedStringTable.h"

namespace {

using apptest::screenshotFolder;
using lumoro::LeftViewController;
using lumoro::MainViewController;

// Counts the posts of some names on the event bus, in order.
class BusRecorder {
public:
    // The observers are registered under token_, which lets the destructor remove them together.
    // The callbacks hold this, so the recorder must stay where it was built.
    explicit BusRecorder(std::vector<std::string> names) {
        for (const std::string& name : names)
            lumoro::Notification::addObserver(std::static_pointer_cast<const void>(token_), name,
                                              [this, name](const lumoro::NotificationEvent&) { posted.push_back(name); });
    }
    // Runs before the members are destroyed, so no callback can write to posted after it is gone.
    ~BusRecorder() { lumoro::Notification::removeObserver(token_.get()); }
    std::vector<std::string> posted;

private:
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
};

class PanesTest : public apptest::ShellTest {
protected:
    // Builds the main window directly, without a sign-in, and pumps briefly so that the first
    // layout is done before a test reads frames. The reference is good as long as the delegate
    // keeps that window.
    MainViewController& openMainWindow() {
        launch();
        delegate->initializeMainWindow();
        uitest::pumpFor(0.05);
        return *delegate->mainWindow()->mainViewController();
    }
    // Looked up anew at each call, so it needs an open main window.
    LeftViewController& left() { return *delegate->mainWindow()->mainViewController()->leftViewController(); }
    // The pause lets the window finish drawing. The picture is for people to look at; nothing is
    // compared with it.
    void shoot(const std::string& name) {
        uitest::pumpFor(0.4);
        delegate->mainWindow()->snapshot()->writePNG(screenshotFolder() / (name + ".png"));
    }
};

TEST_F(PanesTest, FreshSettingsGiveTheDefaultLeftWidthAndWindowMinimum) {
    MainViewController& main = openMainWindow();
    EXPECT_EQ(left().view()->frame().width(), 280);
    EXPECT_EQ(main.rightViewController()->view()->frame().minX(), 280);
    const plat::Size minimum = delegate->mainWindow()->minSize();
    // The minimum is the left pane's width plus 435: 280 + 435 = 715 here, 250 + 435 = 685 with
    // the saved width, and 70 + 435 = 505 when collapsed.
    EXPECT_EQ(minimum.width, 715);
    EXPECT_EQ(minimum.height, 600);
    shoot("main-window-fresh");
}

TEST_F(PanesTest, SavedLeftWidthSetsTheMinimumAndWidensANarrowerWindow) {
    // Must be saved before the window opens, under the name and in the defaults that the
    // controller reads its pane width from.
    lumoro::SVWindowArchiver saved(MainViewController::kPaneSaverName, *defaults);
    saved.setSize({250, 600});
    saved.save();
    MainViewController& main = openMainWindow();
    ASSERT_EQ(left().view()->frame().width(), 250);
    plat::Window& window = *delegate->mainWindow();
    EXPECT_EQ(window.minSize().width, 685);

    // Lowering the minimum first allows a window 650 wide, which is narrower than the 685 that the
    // left pane calls for.
    window.setMinSize({100, 100});
    window.setContentSize({650, 640});
    const plat::Point origin = window.contentRect().origin;
    // Puts the minimum back and widens the window from 650 to 685. Height and origin must stay, so
    // that the window does not jump.
    main.updateWindowMinSize();
    EXPECT_EQ(window.contentRect().width(), 685);
    EXPECT_EQ(window.contentRect().height(), 640);
    EXPECT_EQ(window.contentRect().origin, origin);

    // Growing the window: only the right pane takes the width.
    window.setContentSize({900, 640});
    uitest::pumpFor(0.05);
    EXPECT_EQ(left().view()->frame().width(), 250);
    EXPECT_EQ(main.rightViewController()->view()->frame().width(), 650);
}

TEST_F(PanesTest, DividerSnapsAndStaysBetweenItsBounds) {
    struct Case {
        double proposed, snapped;
    };
    // Below 80 the divider goes to the collapsed 70, and from 80 up to 200 it goes to 200. Beyond
    // that it is rounded to a whole point, so 250.4 gives 250 and 250.5 gives 251.
    for (const Case& c : {Case{79.9, 70}, Case{80, 200}, Case{199.6, 200}, Case{250.4, 250}, Case{250.5, 251},
                          Case{0, 70}, Case{-5, 70}, Case{300.49, 300}})
        EXPECT_EQ(MainViewController::snappedPosition(c.proposed), c.snapped) << c.proposed;

    MainViewController& main = openMainWindow();
    plat::SplitView& split = *main.splitView();
    // Conversations tab without search: the pane may collapse to 70.
    split.setPositionOfDivider(75, 0);
    EXPECT_EQ(left().view()->frame().width(), 70);
    EXPECT_TRUE(left().tabController()->isHidden());
    // With the tab strip hidden the list takes the pane's full height, starting at 0 instead of
    // 58.
    EXPECT_EQ(left().tabViewController()->view()->frame(), plat::Rect(0, 0, 70, left().view()->frame().height()));
    EXPECT_EQ(delegate->mainWindow()->minSize().width, 505);
    EXPECT_EQ(left().dialogsViewController()->topButton()->frame().minX(), 15);
    shoot("main-window-collapsed");

    // Beyond the upper bound: the pane stops at 300.
    split.setPositionOfDivider(350, 0);
    EXPECT_EQ(left().view()->frame().width(), 300);
    split.setPositionOfDivider(200, 0);
    EXPECT_EQ(left().view()->frame().width(), 200);
    EXPECT_FALSE(left().tabController()->isHidden());
    const plat::Rect content = left().tabViewController()->view()->frame();
    EXPECT_EQ(content.minY(), 58);
    // At exactly 200 the compose button sits 11 points right of the search field.
    const auto& column = *left().dialogsViewController();
    // The sum is cut to a whole point, and the expected value has to be cut in the same way.
    EXPECT_EQ(column.topButton()->frame().minX(),
              std::trunc(column.searchTextField()->frame().maxX() + 11));

    // Contacts in front: no collapsing, 200 at the least.
    left().tabController()->setSelectedIndex(0);
    EXPECT_FALSE(left().canMinimisize());
    // The same 75 that collapsed the pane before now gives 200, because the tab in front decides
    // whether 70 is allowed.
    split.setPositionOfDivider(75, 0);
    EXPECT_EQ(left().view()->frame().width(), 200);
}

TEST_F(PanesTest, TabStripCellsBadgesAndTheSelectedTab) {
    openMainWindow();
    lumoro::OVTabViewController& strip = *left().tabController();
    // The strip is 2 points narrower than the 280 pane. A quarter of 278 is 69.5, cut to cells of
    // 69, which puts them at 0, 69, 138 and 207 and leaves 2 points over.
    ASSERT_EQ(strip.frame().width(), 278);
    ASSERT_EQ(strip.subviews().size(), 4u);
    const double xs[] = {0, 69, 138, 207};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(strip.subviews()[i]->frame().minX(), xs[i]) << i;
        EXPECT_EQ(strip.subviews()[i]->frame().width(), 69) << i;
    }
    // Tab 1 selected at start, the others in their normal look.
    EXPECT_EQ(strip.selectedIndex(), 1u);
    // A cell's look consists of its icon and its text colour, and both must follow the selection.
    for (size_t i = 0; i < 4; ++i) {
        const bool selected = i == 1;
        EXPECT_EQ(strip.iconOf(i)->image(), selected ? strip.tabs()[i].selectedImage : strip.tabs()[i].image) << i;
        EXPECT_EQ(strip.labelOf(i)->textColor(),
                  selected ? *strip.tabs()[i].selectedTextColor : *strip.tabs()[i].textColor)
            << i;
    }
    EXPECT_EQ(left().tabViewController()->currentController(), left().dialogsViewController());

    lumoro::ChatTabView& badge = *strip.chatTabView();
    struct Case {
        int count;
        const char* text;
        bool hidden;
    };
    // Zero keeps its text but hides the badge. From 1000 on the count is shown in thousands, cut
    // and not rounded: 15999 gives "15K". A negative count is shown as it is.
    for (const Case& c : {Case{0, "0", true}, Case{7, "7", false}, Case{999, "999", false}, Case{1000, "1K", false},
                          Case{15999, "15K", false}, Case{-3, "-3", false}}) {
        left().setUnreadCount(c.count);
        EXPECT_EQ(badge.unreadCount(), c.text) << c.count;
        EXPECT_EQ(badge.isHidden(), c.hidden) << c.count;
        EXPECT_EQ(badge.frame().height(), 22);
        // The badge is its text plus 14 points, but no narrower than its height of 22.
        EXPECT_EQ(badge.frame().width(), std::max(badge.undreadSize().width + 14, 22.0)) << c.count;
    }
    left().setUnreadCount(7);
    EXPECT_EQ(badge.frame().width(), 22);  // one narrow digit plus 14 stays below 22
    left().setUnreadCount(1000);
    shoot("tab-strip-1K");
    left().setUnreadCount(5);
}

// From the keyboard the strip marks a cell, from the selected one on: the
// side arrows move the mark (it stops at both ends), Return or Space select
// its tab; without the keyboard it marks nothing.
TEST_F(PanesTest, TheTabStripsArrowsMoveItsMarkAndReturnOrSpaceSelect) {
    openMainWindow();
    lumoro::OVTabViewController& strip = *left().tabController();
    plat::Window& window = *delegate->mainWindow();
    EXPECT_FALSE(strip.markedIndex());
    ASSERT_TRUE(window.makeFirstResponder(&strip));
    // Taking the keyboard puts the mark on the selected tab, which is 1 at the start.
    EXPECT_EQ(strip.markedIndex(), std::optional<size_t>(1));
    struct Step {
        uint16_t key;
        size_t marked, selected;
    };
    namespace Key = plat::KeyCode;
    // The steps build on each other. Right moves the mark to 2 while tab 1 stays selected, and
    // Return then selects 2. Right goes to 3 and stops there, and Space selects 3. Three steps
    // left reach 0, a fourth stays there, and the letter A changes nothing.
    for (const Step& step : {Step{Key::RightArrow, 2, 1}, Step{Key::Return, 2, 2}, Step{Key::RightArrow, 3, 2},
                             Step{Key::RightArrow, 3, 2}, Step{Key::Space, 3, 3}, Step{Key::LeftArrow, 2, 3},
                             Step{Key::LeftArrow, 1, 3}, Step{Key::LeftArrow, 0, 3}, Step{Key::LeftArrow, 0, 3},
                             Step{Key::A, 0, 3}}) {
        plat::synth::keyDown(window, step.key);
        EXPECT_EQ(strip.markedIndex(), std::optional<size_t>(step.marked)) << step.key;
        EXPECT_EQ(strip.selectedIndex(), step.selected) << step.key;
    }
    // Selecting by key must also bring up the tab's screen, not just recolour the strip.
    EXPECT_EQ(left().tabViewController()->currentController(), left().tabViewController()->controllers().at(3));
    // Takes the keyboard away from the strip, and the mark goes with it.
    window.makeFirstResponder(nullptr);
    EXPECT_FALSE(strip.markedIndex());
}

TEST_F(PanesTest, SwitchingTabsShowsTheirScreensAndPostsTheirRefreshes) {
    openMainWindow();
    // Made after the window is open, so the posts of opening it are not recorded.
    BusRecorder bus({std::string(lumoro::WHATSUP_UPDATE), "ONUNREADCHANGED", "CONTACTS_RELOAD"});
    lumoro::OVTabViewController& strip = *left().tabController();
    struct Case {
        size_t index;
        std::vector<std::string> posts;
    };
    const std::string whatsup = lumoro::WHATSUP_UPDATE;
    // The order counts, as each case starts from the tab the one before left in front. The posts
    // are compared in sequence too: tab 1 posts its two names in this order, and nothing when it
    // is selected again.
    const std::vector<Case> cases = {{0, {"CONTACTS_RELOAD"}},
                                     {2, {whatsup}},
                                     {3, {}},
                                     {1, {whatsup, "ONUNREADCHANGED"}},
                                     {1, {}},  // the tab in front again: told, nothing shown anew
                                     {4, {}}};  // beyond the tabs: nothing
    for (const Case& c : cases) {
        bus.posted.clear();
        strip.setSelectedIndex(c.index);
        EXPECT_EQ(bus.posted, c.posts) << c.index;
        // Index 4 has no controller to compare with.
        if (c.index < 4)
            EXPECT_EQ(left().tabViewController()->currentController(),
                      left().tabViewController()->controllers()[c.index]);
    }
    // The index beyond the tabs left the selection at 1.
    EXPECT_EQ(strip.selectedIndex(), 1u);
    strip.setSelectedIndex(2);
    shoot("tab-calls");
}

TEST_F(PanesTest, ListColumnSearchAndComposeButton) {
    openMainWindow();
    lumoro::PaneListViewController& column = *left().dialogsViewController();
    // A column 280 wide: header at the top, 278 wide; field 210 at x 10; button at 231.
    const plat::Rect box = column.view()->bounds();
    const plat::View& header = *column.searchTextField()->superview();
    // y runs upwards, so a header 50 high at the top starts at the height less 50.
    EXPECT_EQ(header.frame(), plat::Rect(0, box.height() - 50, 278, 50));
    EXPECT_EQ(column.searchTextField()->frame(), plat::Rect(10, 9, 210, 32));
    // The field ends at 10 + 210 = 220, and the button follows 11 points on.
    EXPECT_EQ(column.topButton()->frame().minX(), 231);

    // static_cast checks nothing: it relies on the fixture having put this type of screen into the
    // column.
    auto& search = static_cast<lumoro::PlaceholderSearchScreen&>(*column.searchViewController());
    // Any text takes the list out of the view tree for the search and keeps the pane from
    // collapsing; an empty text undoes both.
    column.searchFieldTextChange("a");
    EXPECT_TRUE(column.isSearchActive());
    EXPECT_FALSE(left().canMinimisize());
    EXPECT_EQ(column.mainView()->superview(), nullptr);
    column.searchFieldTextChange("");
    EXPECT_FALSE(column.isSearchActive());
    EXPECT_EQ(column.mainView()->superview(), column.view().get());
    // The emptied field is passed on as well, so the search screen hears that the search is over.
    EXPECT_EQ(search.searches, (std::vector<std::string>{"a", ""}));
    EXPECT_TRUE(left().canMinimisize());

    // The compose menu: a second click keeps it open and the button selected.
    column.showComposeMenu();
    ASSERT_TRUE(column.menuPopover()->isShown());
    column.showComposeMenu();
    EXPECT_TRUE(column.menuPopover()->isShown());
    EXPECT_TRUE(column.topButton()->isSelected());
    uitest::pumpFor(0.3);
    column.menuPopover()->popoverWindow()->snapshot()->writePNG(screenshotFolder() / "compose-menu.png");
    column.menuPopover()->close();
    // The button may lose its selection some time after close(), hence the wait.
    uitest::pumpUntil([&] { return !column.topButton()->isSelected(); }, 2);
    EXPECT_FALSE(column.topButton()->isSelected());
}

TEST_F(PanesTest, NewConversationPopoverHangsFromTheVisibleComposeButton) {
    openMainWindow();
    // A new message starts the screen with action 0 in the 300 by 500 size; choosing users,
    // further down, uses 300 by 400.
    left().newMessage({});
    auto popover = left().newConversationPopover();
    ASSERT_TRUE(popover && popover->isShown());
    auto& screen = static_cast<lumoro::PlaceholderNewConversationScreen&>(*popover->viewController());
    EXPECT_EQ(screen.frameInit().size, plat::Size(300, 500));
    EXPECT_EQ(screen.currentAction(), 0);
    EXPECT_EQ(screen.chooseTitle, lumoro::LocalizedStringTable::lookup("Group.AddMembers"));
    uitest::pumpFor(0.3);
    popover->window().snapshot()->writePNG(screenshotFolder() / "new-conversation-popover.png");

    // A menu command while it is open steers the open screen.
    left().newGroup({});
    // The same popover object, now with action 1: the command switches the open screen instead of
    // building another.
    EXPECT_EQ(left().newConversationPopover(), popover);
    EXPECT_EQ(screen.currentAction(), 1);
    // Closed first, because an open popover would be steered and not replaced.
    popover->close();

    std::vector<int32_t> chosen;
    left().showNewConversationPopover(LeftViewController::kChooseUsers, {4, 5},
                                      [&](const std::vector<int32_t>& ids) { chosen = ids; },
                                      *left().dialogsViewController()->topButton(), "Block");
    auto& chooser =
        static_cast<lumoro::PlaceholderNewConversationScreen&>(*left().newConversationPopover()->viewController());
    EXPECT_EQ(chooser.frameInit().size, plat::Size(300, 400));
    EXPECT_EQ(chooser.filter, (std::vector<int32_t>{4, 5}));
    // Picking runs the callback passed in above, which fills chosen. The callback refers to that
    // local variable, so the popover is closed before the test returns.
    chooser.choose({9});
    EXPECT_EQ(chosen, std::vector<int32_t>{9});
    left().newConversationPopover()->close();
}

// The settings window's add button of the blocked users opens the left
// pane's popover in its choosing mode (300 by 400) without the users
// already blocked, and the blocked list blocks the users it hands back.
TEST_F(PanesTest, TheBlockedListsAddOpensTheChoosingPopoverWithoutTheBlockedAndBlocksThePicks) {
    openMainWindow();
    // The chat managers are shared by the whole process, so what is installed and added here is
    // taken out again at the end.
    lumoro::ChatEngine::install(nullptr, std::make_shared<lumoro::ChatManagersLink>());
    lumoro::UsersManager::sharedManager().add(
        {lumoro::TL_userContact::create(5, "Ann", "Lee", 0, "4930111", nullptr, nullptr),
         lumoro::TL_userContact::create(6, "Bo", "Ek", 0, "4930222", nullptr, nullptr)});
    lumoro::BlockedUsersManager& blocked = lumoro::BlockedUsersManager::sharedManager();
    // User 5 is blocked from the start and user 6 is not, so the filter must hold 5 alone.
    blocked.add({lumoro::TL_contactBlocked::create(5, 1700000000)});
    int blocks = 0;
    // Takes the place of the request to the server and reports success at once. Calls to unblock
    // are not counted.
    blocked.setCarrier([&](bool block, std::shared_ptr<lumoro::TLApiObject>, lumoro::BlockedUsersManager::Completion done) {
        blocks += block ? 1 : 0;
        done(true);
    });
    testsupport::TempDir folder;
    // Defaults of its own in a temporary folder keep the settings window away from the fixture's.
    plat::UserDefaults settingsDefaults(folder / "defaults.json");
    lumoro::SettingsArchiver archive(settingsDefaults,
                                     std::make_shared<lumoro::LaunchAtLogin>(folder / "autostart", "/usr/bin/lumoro-phone"));
    auto settings = lumoro::makeShellSettingsWindow(archive);
    settings->showWindowWithAction(2);
    settings->addToBlocksButton().performClick();

    auto popover = left().newConversationPopover();
    ASSERT_TRUE(popover && popover->isShown());
    auto& chooser = static_cast<lumoro::PlaceholderNewConversationScreen&>(*popover->viewController());
    EXPECT_EQ(chooser.frameInit().size, plat::Size(300, 400));
    EXPECT_EQ(chooser.currentAction(), LeftViewController::kChooseUsers);
    EXPECT_EQ(chooser.filter, (std::vector<int32_t>{5})) << "the blocked users are left out";
    EXPECT_EQ(chooser.chooseTitle, lumoro::LocalizedStringTable::lookup("Settings.BlockUsers"));
    chooser.choose({6});
    EXPECT_EQ(blocks, 1);
    auto& table = settings->blockedTableView();
    // The table may take up the change later than the carrier's answer, so the test waits for the
    // second row.
    ASSERT_TRUE(uitest::pumpUntil([&] { return table.blockedList().size() == 2; }, 15));
    EXPECT_EQ(table.blockedList()[1]->user_id, 6) << "the pick is blocked";
    EXPECT_FALSE(table.isLocked());
    popover->close();
    if (settings->window()) settings->window()->orderOut();
    // The carrier refers to the local counter, so it is removed before the test returns; the
    // shared managers are then emptied for the tests that follow.
    blocked.setCarrier(nullptr);
    blocked.drop();
    lumoro::UsersManager::sharedManager().drop();
    lumoro::ChatEngine::install(nullptr, nullptr);
}

TEST_F(PanesTest, ControlLogoutRequestLogsOutOnceWithEveryColumnLoaded) {
    launch();
    ASSERT_TRUE(signIn());
    uitest::pumpFor(0.1);
    // Drops the sign-in's requests, so that the count below covers the logout alone.
    service.clearRequests();
    // Every list column loaded, the call history included.
    left().tabController()->setSelectedIndex(2);
    left().tabController()->setSelectedIndex(0);
    left().tabController()->setSelectedIndex(1);
    // If several loaded columns each answered this event with a logout, the counters below would
    // exceed 1.
    lumoro::Notification::performData("httpServerLogOut");
    ASSERT_TRUE(uitest::pumpUntil([&] { return delegate->loginWindow() != nullptr; }, 5));
    ASSERT_TRUE(waitForRequest("POST", "/v1.4/quibcc/"));
    // One status request has arrived by now; the extra time lets a second one show before they are
    // counted.
    uitest::pumpFor(0.5);
    EXPECT_EQ(service.requestsTo("POST", "/v1.4/quibcc/").size(), 1u);
    EXPECT_EQ(telephony.tearDowns, 1);
    EXPECT_EQ(telephony.presenceDrops, 1);
    EXPECT_EQ(lumoro::ResponseAgentStatus::shareInstance().mCurrentStatus(), "Logout");
    // With the main window gone nobody listens any more.
    EXPECT_EQ(lumoro::Notification::center().observerCount("httpServerLogOut"), 0u);
}

}  // namespace

#include "app/PaneArtwork.h"

namespace {

// The four tab icons are one set: the same size, grey when not selected and
// blue when selected (the bundle's blue "TabIconContacts" tile is the
// toolbar's user button, not a tab icon).
TEST(PaneArtwork, TheFourTabIconsMatchInSizeAndColour) {
    // Gives the largest difference of blue over red in an icon. Grey has equal parts and comes out
    // near 0, while blue ink comes out clearly above it.
    auto inkOf = [](const plat::ImagePtr& image) {
        // The most saturated pixel: blue ink, or grey.
        double blueness = -1;
        for (int y = 0; y < image->pixelHeight(); ++y)
            for (int x = 0; x < image->pixelWidth(); ++x) {
                const plat::Color c = image->pixelAt(x, y);
                // Pixels that are half transparent or more are left out, as their colour says
                // little about the ink.
                if (c.alpha > 0.5) blueness = std::max(blueness, c.blue - c.red);
            }
        return blueness;
    };
    for (const char* name : {"TabIconContacts", "TabIconMessages", "TabIconHistory", "TabIconSettings"}) {
        const plat::ImagePtr normal = lumoro::paneImage(name);
        const plat::ImagePtr selected = lumoro::paneImage(std::string(name) + "_Highlighted");
        ASSERT_TRUE(normal && selected) << name;
        EXPECT_EQ(normal->size(), plat::Size(24, 24)) << name;
        EXPECT_EQ(selected->size(), normal->size()) << name;
        // The gap between the two limits, 0.05 and 0.2, makes a faintly tinted icon fail as grey
        // and as blue alike.
        EXPECT_LT(inkOf(normal), 0.05) << name << " is not grey";
        EXPECT_GT(inkOf(selected), 0.2) << name << " selected is not blue";
    }
}

}  // namespace
