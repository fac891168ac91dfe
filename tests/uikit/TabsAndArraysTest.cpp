// Tab switching with its refresh posts, the popover's hooks, and the array
// controller's duplicate refusal and row reports.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "uikit/lists/OVArrayController.h"
#include "uikit/menus/OVPopover.h"
#include "uikit/screens/OVKitShell.h"
#include "uikit/screens/OVSimpleTabViewController.h"

using namespace lumoro;
using plat::Rect;

namespace {

// A single log for the tabs and the shell, so a test can check how posts and appearance hooks
// interleave by comparing one list. Strings are compared exactly, flag included.
std::vector<std::string> gEvents;

// Logs its four appearance hooks without calling the base versions. The kind passed in decides
// which posts precede its appearance: DialogList brings two, Contacts one.
class Tab : public OVViewController {
public:
    Tab(std::string name, OVScreenKind kind) : OVViewController(Rect(0, 0, 10, 10)), name_(std::move(name)), kind_(kind) {}
    OVScreenKind screenKind() const override { return kind_; }
    void viewWillAppear(bool a) override { gEvents.push_back(name_ + " willAppear " + (a ? "YES" : "NO")); }
    void viewDidAppear(bool a) override { gEvents.push_back(name_ + " didAppear " + (a ? "YES" : "NO")); }
    void viewWillDisappear(bool a) override { gEvents.push_back(name_ + " willDisappear " + (a ? "YES" : "NO")); }
    void viewDidDisappear(bool a) override { gEvents.push_back(name_ + " didDisappear " + (a ? "YES" : "NO")); }

private:
    std::string name_;
    OVScreenKind kind_;
};

// Only post and rightPaneHideModalView leave a trace in the log. Since the shell claims that a
// modal view is showing, code that falls through to closing that view would be caught by a "hide
// modal" entry.
class Bus : public OVKitShell {
public:
    void makeFirstController(OVViewController&) override {}
    bool rightPaneShowsModalView() override { return true; }
    void rightPaneHideModalView(bool, bool) override { gEvents.push_back("hide modal"); }
    void navigationGoBack() override {}
    void setMainWindowAcceptsEvents(bool) override {}
    void post(const std::string& name) override { gEvents.push_back("post " + name); }
    plat::ImagePtr imageNamed(const std::string&) override { return nullptr; }
};

class Tabs : public ::testing::Test {
protected:
    // The shell goes in before the controllers are made. The order of adding fixes the indices
    // used below: dialogs is 0 and contacts is 1.
    void SetUp() override {
        gEvents.clear();
        setKitShell(std::make_shared<Bus>());
        tabs = OVViewController::make<OVSimpleTabViewController>(Rect(0, 0, 300, 500));
        dialogs = OVViewController::make<Tab>("dialogs", OVScreenKind::DialogList);
        contacts = OVViewController::make<Tab>("contacts", OVScreenKind::Contacts);
        tabs->addController(dialogs);
        tabs->addController(contacts);
    }
    // The shell is global state, so it is taken out again to keep this Bus from serving later
    // tests.
    void TearDown() override { setKitShell(nullptr); }
    std::shared_ptr<OVSimpleTabViewController> tabs;
    std::shared_ptr<Tab> dialogs, contacts;
};

}  // namespace

TEST_F(Tabs, DialogListRefreshesBeforeItAppears) {
    tabs->showControllerByIndex(0);
    // The log has not been cleared since SetUp, so the exact match also shows that adding the tabs
    // posts nothing and runs no hook.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"post WHATSUP_UPDATE", "post ONUNREADCHANGED", "dialogs willAppear NO",
                                                 "dialogs didAppear NO"}));
    // The tab was made 10 by 10; showing it stretches its view to the container's 300 by 500.
    EXPECT_EQ(dialogs->view()->frame(), Rect(0, 0, 300, 500));
    gEvents.clear();
    tabs->showControllerByIndex(1);
    tabs->showControllerByIndex(1);
    // With two tabs, index 2 is out of range. Neither this call nor the repeated 1 above it may
    // add an event, so the list below holds just one switch.
    tabs->showControllerByIndex(2);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"dialogs willDisappear NO", "dialogs didDisappear NO",
                                                 "post CONTACTS_RELOAD", "contacts willAppear NO",
                                                 "contacts didAppear NO"}));
    tabs->removeController(contacts);
    // Removing the tab on show does not switch away from it: it stays current and its view stays
    // in the container.
    EXPECT_EQ(tabs->currentController(), contacts);
    EXPECT_EQ(contacts->view()->superview(), tabs->view().get());
}

TEST_F(Tabs, PopoverHooksAndBackOrCloseClosesOnlyThePopover) {
    auto screen = OVViewController::make<Tab>("picker", OVScreenKind::Other);
    // Replaces the 10 by 10 frame from the constructor, because the popover takes its content size
    // from the view.
    screen->view()->setFrameSize({300, 200});
    auto popover = OVPopover::make(screen);
    EXPECT_EQ(popover->contentSize(), (plat::Size{300, 200}));
    EXPECT_TRUE(popover->isTransient());
    EXPECT_EQ(screen->popover(), popover);
    auto anchor = OVView::make(Rect(0, 0, 10, 10));
    popover->showRelativeToView(*anchor);
    screen->backOrClose();
    // No "hide modal" appears although Bus reports a modal view, so backOrClose stops once it has
    // closed the popover. The flags differ on purpose between willAppear (NO) and didAppear (YES).
    EXPECT_EQ(gEvents, (std::vector<std::string>{"picker willAppear NO", "picker didAppear YES",
                                                 "picker willDisappear NO", "picker didDisappear NO"}));
    // Closing drops the screen's link to the popover; the local pointer still holds it, so its
    // state can be asked next.
    EXPECT_EQ(screen->popover(), nullptr);
    EXPECT_FALSE(popover->isShown());
}

namespace {

// The key is the item's whole identity: two separate objects with the same key are duplicates to
// the controller.
class Keyed : public OVRowItem {
public:
    explicit Keyed(uint64_t key) : key_(key) {}
    uint64_t hash() override { return key_; }

private:
    uint64_t key_;
};

// Keeps a reference, so the controller must outlive it. The row count is read afresh on each call,
// which lets the table follow the controller.
class RowCounter : public plat::TableDataSource {
public:
    explicit RowCounter(const OVArrayController& c) : controller(c) {}
    size_t numberOfRows(plat::TableView&) override { return controller.count(); }
    double heightOfRow(plat::TableView&, size_t) override { return 20; }
    plat::ViewPtr viewForRow(plat::TableView&, size_t) override { return plat::View::make(); }
    const OVArrayController& controller;
};

}  // namespace

TEST(ArrayController, RefusesHeldHashesAndReportsOnlyNewRows) {
    OVArrayController controller;
    plat::TableView table(Rect(0, 0, 100, 100));
    RowCounter source(controller);
    table.setDataSource(&source);
    controller.tableView = &table;
    auto a = std::make_shared<Keyed>(1);
    EXPECT_TRUE(controller.insertObject(a));
    // A different object with the same key is refused, so the comparison goes by hash and not by
    // pointer.
    EXPECT_FALSE(controller.insertObject(std::make_shared<Keyed>(1)));
    EXPECT_EQ(controller.count(), 1u);
    EXPECT_EQ(table.lastRowAnimation(), plat::RowAnimation::SlideUp);
    // Key 1 is already held, so only 2 and 3 go in and the count rises from 1 to 3.
    std::vector<OVRowItemPtr> more{std::make_shared<Keyed>(2), std::make_shared<Keyed>(1), std::make_shared<Keyed>(3)};
    uint64_t updates = table.updateCount();
    controller.insertObjects(&more);
    EXPECT_EQ(controller.count(), 3u);
    // Two new rows arrive as one table update, and without the slide that a single insert uses.
    EXPECT_EQ(table.updateCount() - updates, 1u);
    EXPECT_EQ(table.numberOfRows(), 3u);
    EXPECT_EQ(table.lastRowAnimation(), plat::RowAnimation::None);
    EXPECT_FALSE(controller.moveOrInsertToIndex(a, 0));
    // This new object matches the held key 3 by hash, so the row is moved and not added. The final
    // count confirms it: 3 rows plus key 9 make 4.
    EXPECT_TRUE(controller.moveOrInsertToIndex(std::make_shared<Keyed>(3), 0));
    EXPECT_EQ(controller.objectAtIndex(0)->hash(), 3u);
    EXPECT_TRUE(controller.insertObject(std::make_shared<Keyed>(9), 0));
    EXPECT_EQ(controller.objectAtIndex(0)->hash(), 9u);
    // A null item is refused and a null list is ignored; neither changes the count.
    EXPECT_FALSE(controller.insertObject(nullptr, 0));
    controller.insertObjects(nullptr);
    EXPECT_EQ(controller.count(), 4u);
}

TEST(ArrayAdditions, ReverseAndFilterKeepOrder) {
    EXPECT_TRUE(reversedArray(std::vector<int>{}).empty());
    EXPECT_EQ(reversedArray(std::vector<int>{1, 2, 3}), (std::vector<int>{3, 2, 1}));
    // The element type is spelled out because a template cannot deduce it from a braced list. The
    // remainder converts to bool, so 1 counts as a match and 0 does not.
    std::vector<int> odd = filteredArrayUsingBlock<int>({1, 2, 3, 4, 5}, [](const int& v, size_t, bool&) { return v % 2; });
    EXPECT_EQ(odd, (std::vector<int>{1, 3, 5}));
}
