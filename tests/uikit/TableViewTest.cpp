// The kit's list: bulk insertion and removal in one update, a selection that survives a
// refill, arrow keys, vetoes, and row view reuse while scrolling.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/ui/Event.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/Window.h"
#include "uikit/lists/OVTableView.h"

using namespace lumoro;
using plat::Rect;

namespace {

// An item known by its number. Its hash is the number plus one, so two separate items with the
// same number count as the same row for selection and lookup, which the replacement test relies
// on.
class NumberItem : public OVRowItem {
public:
    explicit NumberItem(uint64_t n) : n_(n) {}
    std::any itemForHash() const override { return n_; }
    // The cast throws if the value is of another type, so itemForHash() has to go on returning a
    // uint64_t.
    uint64_t hashOf(const std::any& o) const override { return std::any_cast<uint64_t>(o) + 1; }

private:
    uint64_t n_;
};

// Records each changeSelected() call with its value, so a test can see that a call was left out as
// well as what it carried.
class CountingRow : public OVRowView {
public:
    using OVRowView::OVRowView;
    void changeSelected(bool selected) override { changes.push_back(selected); }
    std::vector<bool> changes;
};

// Answers the list's questions and writes them down in order. Tests steer it through
// `unselectable`, which refuses single rows, and `veto`, which refuses any change of selection.
class ListScreen : public OVTableViewDelegate {
public:
    explicit ListScreen(OVTableView& table) : table_(table) {}
    // The arithmetic in these tests rests on this height: a list 400 points high shows 400 / 40 =
    // 10 whole rows.
    double rowHeight(uint64_t, const OVRowItemPtr&) override { return 40; }
    std::shared_ptr<OVRowView> viewForRow(uint64_t, const OVRowItemPtr&) override {
        // Takes the view from the table's own store under this name, so a row that has scrolled
        // away can lend its view to one coming in.
        return table_.cacheViewForClass<CountingRow>("row");
    }
    bool isSelectable(int64_t row, const OVRowItemPtr&) override {
        calls.push_back("selectable " + std::to_string(row));
        return !unselectable.count(row);
    }
    bool selectionWillChange(int64_t row, const OVRowItemPtr&) override {
        calls.push_back("will " + std::to_string(row));
        return !veto;
    }
    void selectionDidChange(int64_t row, const OVRowItemPtr&) override { calls.push_back("did " + std::to_string(row)); }

    std::set<int64_t> unselectable;
    bool veto = false;
    std::vector<std::string> calls;

private:
    OVTableView& table_;
};

// The items are numbered from 0, so an item's number equals its first position and its hash is
// that position plus one.
std::vector<OVRowItemPtr> numbers(size_t n) {
    std::vector<OVRowItemPtr> items;
    for (size_t i = 0; i < n; ++i) items.push_back(std::make_shared<NumberItem>(i));
    return items;
}

plat::Event key(uint16_t code) {
    plat::Event e;
    e.type = plat::EventType::KeyDown;
    e.keyCode = code;
    return e;
}

class List : public ::testing::Test {
protected:
    void SetUp() override {
        table = OVTableView::make(Rect(0, 0, 300, 400));
        screen = std::make_unique<ListScreen>(*table);
        // The table gets a plain pointer, so the fixture keeps the delegate alive for as long as
        // the test uses the table.
        table->setDelegate(screen.get());
    }
    std::shared_ptr<OVTableView> table;
    std::unique_ptr<ListScreen> screen;
};

}  // namespace

TEST_F(List, TenThousandItemsAtOnceAreOneUpdate) {
    // Counted as a difference, so updates made while the table was set up do not matter.
    uint64_t before = table->updateCount();
    table->insert(numbers(10000), 0, true);
    EXPECT_EQ(table->updateCount() - before, 1u);
    EXPECT_EQ(table->platformTable().numberOfRows(), 10000u);
    // Views exist just for the ten rows in sight, 400 / 40, however many items there are.
    EXPECT_EQ(table->shownRowCount(), 10u);
    // The table itself is as tall as all its rows, 10000 * 40, and the scroll view shows a part of
    // it.
    EXPECT_EQ(table->frame().height(), 400000);
}

TEST_F(List, SelectionSurvivesRemovingAllAndRefilling) {
    auto items = numbers(20);
    table->insert(items, 0, true);
    ASSERT_TRUE(table->setSelectedObject(items[3]));
    auto* row = dynamic_cast<CountingRow*>(table->viewAtRow(3));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isSelected());
    table->removeAllItems(true);
    // No item is selected while the list is empty, yet the table still remembers which one it was,
    // as the refill shows.
    EXPECT_EQ(table->selectedItem(), nullptr);
    EXPECT_EQ(table->shownRowCount(), 0u);
    table->insert(items, 0, true);
    EXPECT_EQ(table->selectedItem(), items[3]);
    auto* again = dynamic_cast<OVRowView*>(table->viewAtRow(3));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isSelected());
    // The new view must look selected too, not just report it.
    EXPECT_EQ(again->backgroundColor(), again->selectedBackgroundColor);
}

TEST_F(List, ArrowKeysSkipUnselectableRowsAndScrollOneRowAhead) {
    auto items = numbers(30);
    table->insert(items, 0, true);
    screen->unselectable = {0, 11, 12};
    // With nothing selected, Down looks from the top and passes over row 0, which may not be
    // selected.
    table->keyDown(key(plat::KeyCode::DownArrow));
    EXPECT_EQ(table->selectedItem(), items[1]);
    ASSERT_TRUE(table->setSelectedObject(items[10]));
    // Rows 11 and 12 are both refused, so one key press moves from 10 to 13.
    table->keyDown(key(plat::KeyCode::DownArrow));
    EXPECT_EQ(table->selectedItem(), items[13]);
    // Row 14 (one beyond) is fully visible: 400 points show rows 5..14.
    auto visible = table->scrollView()->documentVisibleRect();
    EXPECT_EQ(visible.maxY(), 15 * 40);
    ASSERT_TRUE(table->setSelectedObject(items[5]));
    table->keyDown(key(plat::KeyCode::UpArrow));
    EXPECT_EQ(table->selectedItem(), items[4]);
    // One row beyond the new selection is kept in sight on the way up as well: row 4 is selected,
    // so the view starts at the top of row 3, at 120.
    EXPECT_EQ(table->scrollView()->documentVisibleRect().minY(), 3 * 40);
    // Down on the last selectable row changes nothing.
    screen->unselectable = {29};
    // Row 29 is now the only refused row. No row past 28 can be selected, so the selection stays
    // where it is.
    ASSERT_TRUE(table->setSelectedObject(items[28]));
    table->keyDown(key(plat::KeyCode::DownArrow));
    EXPECT_EQ(table->selectedItem(), items[28]);
    // The table's selectedRow() stays at -1 although an item is selected. The selection has to be
    // read from selectedItem().
    EXPECT_EQ(table->selectedRow(), -1);
}

TEST_F(List, UpArrowWithNothingSelectedTakesOnlyAFirstSelectableRow) {
    auto items = numbers(5);
    table->insert(items, 0, true);
    screen->unselectable = {0};
    // Up with no selection tries the first row alone. It is refused here, and the key does not go
    // on to row 1.
    table->keyDown(key(plat::KeyCode::UpArrow));
    EXPECT_EQ(table->selectedItem(), nullptr);
    // Return has nothing to act on without a selection and must not make one.
    table->keyDown(key(plat::KeyCode::Return));
    EXPECT_EQ(table->selectedItem(), nullptr);
}

TEST_F(List, AVetoKeepsTheOldSelection) {
    auto items = numbers(5);
    table->insert(items, 0, true);
    ASSERT_TRUE(table->setSelectedObject(items[1]));
    screen->veto = true;
    // Drops what the selection of row 1 logged, so the list holds just the calls for row 3.
    screen->calls.clear();
    table->selectRow(3);
    EXPECT_EQ(table->selectedItem(), items[1]);
    EXPECT_TRUE(dynamic_cast<OVRowView*>(table->viewAtRow(1))->isSelected());
    EXPECT_FALSE(dynamic_cast<OVRowView*>(table->viewAtRow(3))->isSelected());
    EXPECT_EQ(table->selectedRow(), -1);
    // The veto comes first and ends the matter: the row is not asked whether it can be selected,
    // and no change is reported.
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"will 3"}));
}

TEST_F(List, AClickAsksWillSelectableAndDidWithTheClickedRow) {
    plat::Window window(Rect(0, 0, 300, 400));
    window.setContentView(table->containerView());
    auto items = numbers(5);
    table->insert(items, 0, true);
    plat::Event click;
    click.type = plat::EventType::LeftMouseDown;
    // 100 points down at 40 a row is 2.5 rows, so the click falls in the middle of row 2 and not
    // on an edge.
    click.locationInWindow = {50, 400 - 100};  // window y up: 100 points below the top is row 2
    window.sendEvent(click);
    // The order matters: the change is announced, then the row is asked, and the change is
    // reported last.
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"will 2", "selectable 2", "did 2"}));
    EXPECT_EQ(table->selectedItem(), items[2]);
    EXPECT_EQ(table->selectedRow(), -1);
}

TEST_F(List, ScrollingThroughEveryRowMakesAtMostTheVisibleRowsPlusTwo) {
    table->insert(numbers(2000), 0, true);
    auto scroll = table->scrollView();
    // Steps of 13 points are smaller than a row, so each row comes in and goes out at the edges
    // and none is jumped over.
    for (double y = 0; y <= 2000 * 40; y += 13) scroll->contentView()->scrollToPoint({0, y});
    // The last steps ask for more than there is, and the offset stops at 80000 - 400 = 79600.
    EXPECT_EQ(scroll->documentOffset().y, 2000 * 40 - 400);
    // At an offset that is not a multiple of 40, the 400 points touch 11 rows. Two spare views are
    // allowed, where making a new view for each row would give about 2000.
    EXPECT_LE(table->rowViewsMade(), 11u + 2u);
}

namespace {

// The list below a 100-pt strip in a window, scrolled to its middle so the
// document reaches far beyond what the clip view shows.
class HoverList : public List {
protected:
    void SetUp() override {
        // The base makes the table and its delegate, which everything below needs.
        List::SetUp();
        window = std::make_unique<plat::Window>(Rect(0, 0, 300, 500));
        // The scroll view is 400 high at the bottom of a 500-point window, so window y 400 to 500
        // is the strip without a list.
        window->contentView()->addSubview(table->scrollView());
        window->makeKeyAndOrderFront();
        table->insert(numbers(200), 0, true);
        // Comes after the insert, because without its 200 * 40 = 8000 points of rows the document
        // could not be scrolled to 2000.
        table->scrollView()->contentView()->scrollToPoint({0, 2000});
    }
    // Window y of the middle of a visible row: row 50 is at the clip's top (window y 400).
    static double rowY(int64_t row) { return 400 - (row - 50) * 40 - 20; }
    bool hovered(int64_t row) {
        auto* view = dynamic_cast<OVRowView*>(table->viewAtRow(size_t(row)));
        // A row out of sight may have no view, and the cast then gives null, which counts as not
        // hovered.
        return view && view->isHover();
    }
    void moveTo(double y) { plat::synth::mouseMove(*window, {50, y}); }
    std::unique_ptr<plat::Window> window;
};

}  // namespace

TEST_F(HoverList, TheRowUnderThePointerAloneShowsHover) {
    table->setHoverCells(true);
    ASSERT_NE(table->trackingArea(), nullptr);
    EXPECT_EQ(table->trackingArea()->options(), 0x283u);
    // The area spans the whole table and not just the visible part, which is why the clipping
    // check at the end of this test is needed.
    EXPECT_EQ(table->trackingArea()->rect(), table->bounds());

    moveTo(rowY(51));  // the enter itself only marks the pointer as over the list
    EXPECT_TRUE(table->mouseOverView());
    EXPECT_EQ(table->mouseOverRow(), -1);
    // A second move within the same row: the enter did not mark a row, this move does.
    moveTo(rowY(51) + 5);
    EXPECT_EQ(table->mouseOverRow(), 51);
    EXPECT_TRUE(hovered(51));
    moveTo(rowY(53));
    EXPECT_EQ(table->lastOverRow(), 53);
    // Going straight from 51 to 53 must clear the old row, though the pointer never touched 52.
    EXPECT_FALSE(hovered(51));
    EXPECT_TRUE(hovered(53));

    // Over the strip the document would still lie under the pointer, but it
    // is clipped away there: the pointer has left the list.
    moveTo(450);
    EXPECT_FALSE(table->mouseOverView());
    EXPECT_EQ(table->mouseOverRow(), -1);
    // Leaving clears the remembered row too, and with it the look of row 53.
    EXPECT_EQ(table->lastOverRow(), -1);
    EXPECT_FALSE(hovered(53));
}

TEST_F(HoverList, TrackingFollowsTheFrameAndStopsWhenTurnedOff) {
    // Tracking is off until asked for.
    EXPECT_EQ(table->trackingArea(), nullptr);
    table->setHoverCells(true);
    auto first = table->trackingArea();
    // The area was made for the old bounds, so a new frame calls for a new area.
    table->setFrameSize({300, 9000});
    ASSERT_NE(table->trackingArea(), first);
    EXPECT_EQ(table->trackingArea()->rect(), table->bounds());
    // The old area must be removed when the new one is added, or each resize would leave one more
    // behind.
    EXPECT_EQ(table->trackingAreas().size(), 1u);

    table->setHoverCells(false);
    EXPECT_EQ(table->trackingArea(), nullptr);
    EXPECT_TRUE(table->trackingAreas().empty());
    // Two moves, because with tracking on the first would only enter the list and the second would
    // mark the row.
    moveTo(rowY(51));
    moveTo(rowY(52));
    EXPECT_FALSE(table->mouseOverView());
    EXPECT_FALSE(hovered(52));
}

TEST_F(List, HashesMovesAndRemovals) {
    auto items = numbers(4);
    table->insert(items, 0, true);
    // Position 99 is past the end and is taken as the last one, so the order becomes 1, 2, 3, 0.
    table->moveItem(0, 99, true);
    EXPECT_EQ(table->itemAtPosition(3), items[0]);
    // A move to its own place changes nothing: position 1 still holds item 2 from the move before.
    table->moveItem(1, 1, true);
    EXPECT_EQ(table->itemAtPosition(1), items[2]);
    EXPECT_EQ(table->itemByHash(items[2]->hash()), items[2]);
    EXPECT_TRUE(table->removeItem(items[2]));
    // Removal also cuts the item's link to its table and its entry in the hash lookup.
    EXPECT_EQ(items[2]->table(), nullptr);
    EXPECT_EQ(table->itemByHash(items[2]->hash()), nullptr);
    EXPECT_EQ(table->platformTable().numberOfRows(), 3u);
    // Removing it a second time finds nothing and says so.
    EXPECT_FALSE(table->removeItem(items[2]));
    // While several rows may be selected, choosing a single object is refused.
    table->multipleSelection = true;
    EXPECT_FALSE(table->setSelectedObject(items[1]));
}

// Several rows out at once (two runs and a lone row), then a batch in the
// middle: one update each, the order, the hashes and the shown rows as if
// done one by one.
TEST_F(List, SeveralRowsOutAndABatchInAreOneUpdateEach) {
    auto items = numbers(12);
    table->insert(items, 0, true);
    ASSERT_TRUE(table->setSelectedObject(items[9]));
    const uint64_t before = table->updateCount();
    // The null at the end is passed over, so six rows leave: 1 to 3, 7, and 10 to 11.
    table->removeItems({items[1], items[2], items[3], items[7], items[10], items[11], nullptr});
    EXPECT_EQ(table->updateCount() - before, 1u);
    std::vector<OVRowItemPtr> expected = {items[0], items[4], items[5], items[6], items[8], items[9]};
    EXPECT_EQ(table->list(), expected);
    EXPECT_EQ(table->platformTable().numberOfRows(), 6u);
    EXPECT_EQ(table->itemByHash(items[2]->hash()), nullptr);
    EXPECT_EQ(items[7]->table(), nullptr);
    EXPECT_EQ(table->selectedItem(), items[9]);

    auto more = std::vector<OVRowItemPtr>{std::make_shared<NumberItem>(100), nullptr, std::make_shared<NumberItem>(101)};
    table->insert(more, 2, true);
    // Still counted from `before`: one update for the removal and one for this insert.
    EXPECT_EQ(table->updateCount() - before, 2u);
    // The null in the batch takes up no place, so the two real items end up side by side at 2 and
    // 3.
    expected.insert(expected.begin() + 2, {more[0], more[2]});
    EXPECT_EQ(table->list(), expected);
    EXPECT_EQ(table->platformTable().numberOfRows(), 8u);
    EXPECT_EQ(table->itemByHash(more[2]->hash()), more[2]);
    EXPECT_EQ(table->selectedItem(), items[9]);
    // Row 7 is the last of eight, which take 8 * 40 = 320 of the 400 points, so it is in sight and
    // must have its view.
    EXPECT_NE(table->viewAtRow(7), nullptr);
}

// Items put in the places of others: no update, the rows in sight keep their
// views, which show the new items, and the hashes and the selection follow.
TEST_F(List, ReplacedRowsKeepTheirViewsWithoutAnUpdate) {
    auto items = numbers(12);
    table->insert(items, 0, true);
    ASSERT_TRUE(table->setSelectedObject(items[1]));
    auto* firstView = dynamic_cast<OVRowView*>(table->viewAtRow(0));
    ASSERT_NE(firstView, nullptr);
    const uint64_t before = table->updateCount();
    // The second new item has the number of the selected item 1, so it has the same hash while
    // being another object. The first has a new hash, so the old one must leave the lookup.
    const std::vector<OVRowItemPtr> fresh = {std::make_shared<NumberItem>(100), std::make_shared<NumberItem>(1)};
    table->replaceItems(0, fresh);
    // Only row 11 exists from this position on, so the second item finds no row to replace and is
    // dropped instead of making the list longer.
    table->replaceItems(11, {std::make_shared<NumberItem>(111), std::make_shared<NumberItem>(112)});
    EXPECT_EQ(table->updateCount(), before);
    EXPECT_EQ(table->count(), 12u);
    EXPECT_EQ(table->itemAtPosition(0), fresh[0]);
    EXPECT_EQ(table->itemAtPosition(1), fresh[1]);
    // The same view object as before, now bound to the new item, so the row was not rebuilt.
    EXPECT_EQ(table->viewAtRow(0), firstView);
    EXPECT_EQ(firstView->rowItem(), fresh[0]);
    EXPECT_EQ(items[0]->table(), nullptr);
    EXPECT_EQ(fresh[0]->table(), table.get());
    EXPECT_EQ(table->itemByHash(items[0]->hash()), nullptr);
    EXPECT_EQ(table->itemByHash(fresh[0]->hash()), fresh[0]);
    EXPECT_EQ(table->selectedItem(), fresh[1]) << "the selection is by hash";
    EXPECT_TRUE(dynamic_cast<OVRowView*>(table->viewAtRow(1))->isSelected());
    // 111 gives the hash 112. The dropped item would have given 113.
    EXPECT_EQ(table->itemAtPosition(11)->hash(), 112u) << "only the rows there are replaced";
}

TEST_F(List, CurrentTableIsNoneWhileHidden) {
    OVTableView::setCurrent(table.get());
    EXPECT_EQ(OVTableView::current(), table.get());
    table->setHidden(true);
    // The table is still set as the current one but is not given out while hidden, so showing it
    // again needs no new setCurrent().
    EXPECT_EQ(OVTableView::current(), nullptr);
    table->setHidden(false);
    EXPECT_EQ(OVTableView::current(), table.get());
    // The current table is kept for the whole process, so it is cleared before this one goes away.
    OVTableView::setCurrent(nullptr);
}

TEST(RowItems, BindingMovesTheDelegateAndSelectionLook) {
    auto a = std::make_shared<NumberItem>(1);
    auto b = std::make_shared<NumberItem>(2);
    auto view = OVView::make<CountingRow>(Rect(0, 0, 100, 40));
    view->selectedBackgroundColor = plat::Color::rgb255(0, 0, 255);
    // A fresh view is not selected, so binding it with false changes nothing and changeSelected()
    // is not called.
    view->setItem(a, false);
    EXPECT_EQ(a->rowDelegate(), view.get());
    EXPECT_TRUE(view->changes.empty());
    EXPECT_FALSE(view->backgroundColor().has_value());
    view->setItem(b, true);
    // Taking a new item frees the old one from the view, so a redraw asked of the old item cannot
    // reach a view that now shows another.
    EXPECT_EQ(a->rowDelegate(), nullptr);
    EXPECT_EQ(b->rowDelegate(), view.get());
    EXPECT_EQ(view->changes, (std::vector<bool>{true}));
    EXPECT_EQ(view->backgroundColor(), plat::Color::rgb255(0, 0, 255));
}

TEST(RowItems, AnItemWithoutAHashCannotBeHashed) {
    // The plain base class names no value to hash, so asking for its hash throws instead of giving
    // all such items the same one.
    OVRowItem item;
    EXPECT_THROW(item.hash(), std::logic_error);
    OVFastQueue pool;
    auto v1 = plat::View::make();
    auto v2 = plat::View::make();
    pool.push(v1);
    pool.push(v2);
    // The view put in last comes out first, and an empty pool gives null, which the caller has to
    // be ready for.
    EXPECT_EQ(pool.popElement(), v2);
    EXPECT_EQ(pool.popElement(), v1);
    EXPECT_EQ(pool.popElement(), nullptr);
}

namespace {
// Counts the redraws that reach a view, so the test can tell that the item found the right one.
class RedrawCountingRow : public OVRowView {
public:
    using OVRowView::OVRowView;
    void redrawRow() override { ++redraws; }
    int redraws = 0;
};

class RedrawScreen : public ListScreen {
public:
    explicit RedrawScreen(OVTableView& t) : ListScreen(t), table(t) {}
    std::shared_ptr<OVRowView> viewForRow(uint64_t, const OVRowItemPtr&) override {
        // A name of its own keeps these views apart from the CountingRow ones stored under "row".
        return table.cacheViewForClass<RedrawCountingRow>("redraw");
    }
    // The base keeps its table private, so this class holds a second reference for viewForRow().
    OVTableView& table;
};
}  // namespace

TEST(RowItems, RedrawAfterScrollingOffAndBackReachesTheNewView) {
    auto table = OVTableView::make(Rect(0, 0, 300, 400));
    RedrawScreen screen(*table);
    table->setDelegate(&screen);
    auto items = numbers(100);
    table->insert(items, 0, true);
    // At offset 2000 the first row in sight is 2000 / 40 = 50, so row 0 has lost its view.
    table->scrollView()->contentView()->scrollToPoint({0, 2000});
    EXPECT_EQ(items[0]->rowDelegate(), nullptr);
    items[0]->redrawRow();  // not shown: nothing to redraw, no crash
    table->scrollView()->contentView()->scrollToPoint({0, 0});
    auto* view = dynamic_cast<RedrawCountingRow*>(table->viewAtRow(0));
    ASSERT_NE(view, nullptr);
    // Taken after the row is back, since binding the view may already have drawn it.
    int before = view->redraws;
    // Cuts the link by hand while the row is in sight. redrawRow() then has to find the view by
    // way of the table, and it puts the link back as well, as the last check shows.
    items[0]->setRowDelegate(nullptr);
    items[0]->redrawRow();
    EXPECT_EQ(view->redraws, before + 1);
    EXPECT_EQ(items[0]->rowDelegate(), view);
}
