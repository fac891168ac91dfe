// The one-column table inside a scroll view: rows with views only where
// they show, reuse by identifier, updates laid out once, and the frame
// ticker handing progress to the main thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/core/MainQueue.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/FrameAnimation.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "uitest/UiTestEnvironment.h"

using namespace plat;

namespace {

class Rows : public TableDataSource {
public:
    size_t numberOfRows(TableView&) override { return count; }
    double heightOfRow(TableView&, size_t) override { return 30; }
    ViewPtr viewForRow(TableView& table, size_t row) override {
        ViewPtr view = table.makeViewWithIdentifier("cell");
        if (!view) {
            view = View::make();
            view->setIdentifier("cell");
            ++made;
        }
        asked.push_back(row);
        return view;
    }
    void selectionDidChange(TableView&) override { ++selectionChanges; }
    size_t count = 0;
    int made = 0;
    int selectionChanges = 0;
    std::vector<size_t> asked;
};

// A table 200 wide in a scroll view `height` high, its rows from `source`.
struct Listed {
    Listed(TableDataSource& source, double height)
        : scroll(std::make_shared<ScrollView>(Rect(0, 0, 200, height))), table(std::make_shared<TableView>()) {
        table->setDataSource(&source);
        scroll->setDocumentView(table);
    }
    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<TableView> table;
};

struct Fixture {
    Rows rows;
    Listed listed{rows, 90};
    std::shared_ptr<ScrollView>& scroll = listed.scroll;
    std::shared_ptr<TableView>& table = listed.table;
};

}  // namespace

TEST(Table, UpdatesAreLaidOutOnceAndOnlyShownRowsHaveViews) {
    Fixture f;
    uint64_t before = f.table->updateCount();
    f.table->beginUpdates();
    for (int i = 0; i < 100; ++i) {
        ++f.rows.count;
        f.table->insertRows(f.rows.count - 1, 1, RowAnimation::Fade);
    }
    f.table->endUpdates();
    EXPECT_EQ(f.table->updateCount() - before, 1u);
    EXPECT_EQ(f.table->frame().height(), 3000);
    EXPECT_EQ(f.table->shownRowCount(), 3u);
    EXPECT_NE(f.table->viewAtRow(0), nullptr);
    EXPECT_EQ(f.table->viewAtRow(3), nullptr);
    EXPECT_EQ(f.table->rowViewAtRow(0)->subviews().front().get(), f.table->viewAtRow(0));
}

TEST(Table, ScrollingReusesViewsAndInsertionsKeepShownRows) {
    Fixture f;
    f.rows.count = 50;
    f.table->reloadData();
    for (double y = 0; y < 1400; y += 7) f.scroll->contentView()->scrollToPoint({0, y});
    EXPECT_LE(f.rows.made, 4);
    f.scroll->contentView()->scrollToPoint({0, 0});
    View* first = f.table->viewAtRow(0);
    f.rows.count = 51;
    f.table->insertRows(0, 1, RowAnimation::None);
    // The old row 0 is row 1 now and keeps its view.
    EXPECT_EQ(f.table->viewAtRow(1), first);
    EXPECT_EQ(f.table->rectOfRow(1), Rect(0, 30, 200, 30));
}

// Rows that leave keep their views in their containers, hidden in the
// table; rows shown again take them back with neither given a new parent,
// each container holding one view, and only the shown rows are seen.
TEST(Table, RowsShownAgainTakeBackTheirContainersAndViewsInPlace) {
    Fixture f;
    f.rows.count = 10;
    f.table->reloadData();
    std::vector<View*> views, containers;
    for (size_t row = 0; row < 3; ++row) {
        views.push_back(f.table->viewAtRow(row));
        containers.push_back(f.table->rowViewAtRow(row));
    }
    f.rows.count = 0;
    f.table->removeRows(0, 10, RowAnimation::None);
    EXPECT_EQ(f.table->shownRowCount(), 0u);
    for (View* container : containers) {
        EXPECT_EQ(container->superview(), f.table.get());
        EXPECT_TRUE(container->isHidden());
    }
    EXPECT_EQ(f.table->hitTest({100, 15}), f.table.get());

    f.rows.count = 2;
    f.table->insertRows(0, 2, RowAnimation::None);
    EXPECT_EQ(f.rows.made, 3);
    for (size_t row = 0; row < 2; ++row) {
        View* container = f.table->rowViewAtRow(row);
        EXPECT_FALSE(container->isHidden()) << row;
        ASSERT_EQ(container->subviews().size(), 1u) << row;
        EXPECT_EQ(container->subviews().front().get(), f.table->viewAtRow(row)) << row;
        EXPECT_NE(std::find(containers.begin(), containers.end(), container), containers.end()) << row;
        EXPECT_EQ(f.table->viewAtRow(row)->superview(), container) << row;
    }
    size_t hidden = 0;
    for (const ViewPtr& child : f.table->subviews()) hidden += child->isHidden();
    EXPECT_EQ(hidden, 1u);
}

TEST(Table, SelectionFollowsRemovalsAndClicksAreRowsFromTheTop) {
    Fixture f;
    f.rows.count = 10;
    f.table->reloadData();
    f.table->selectRow(5);
    EXPECT_EQ(f.rows.selectionChanges, 1);
    f.rows.count = 8;
    f.table->removeRows(0, 2, RowAnimation::None);
    EXPECT_EQ(f.table->selectedRow(), 3);
    f.rows.count = 7;
    f.table->removeRows(3, 1, RowAnimation::None);
    EXPECT_EQ(f.table->selectedRow(), -1);
    EXPECT_EQ(f.table->rowAtPoint({5, 65}), 2);
    EXPECT_EQ(f.table->rowAtPoint({5, 500}), -1);
    f.table->scrollRowToVisible(6);
    EXPECT_EQ(f.scroll->documentVisibleRect().maxY(), 210);
}

// A table that selects by keys takes the keyboard of its window; the arrows
// select the next row (the first, or with Up the last, when none is),
// scrolled into sight, stopping at both ends with no second notice; one
// that does not keeps out of the keyboard.
TEST(Table, TheArrowsSelectRowsOfATableThatSelectsByKeys) {
    Fixture f;
    f.rows.count = 10;
    f.table->reloadData();
    Window window(Rect(0, 0, 200, 90), WindowStyle::Titled);
    window.contentView()->addSubview(f.scroll);
    window.makeKeyAndOrderFront();
    EXPECT_FALSE(window.makeFirstResponder(f.table.get()));
    f.table->setSelectsByKeys(true);
    ASSERT_TRUE(window.makeFirstResponder(f.table.get()));
    struct Step {
        uint16_t key;
        long selected;
        int notices;
    };
    for (const Step& step : {Step{KeyCode::DownArrow, 0, 1}, Step{KeyCode::DownArrow, 1, 2}, Step{KeyCode::UpArrow, 0, 3},
                             Step{KeyCode::UpArrow, 0, 3}, Step{KeyCode::A, 0, 3}}) {
        synth::keyDown(window, step.key);
        EXPECT_EQ(f.table->selectedRow(), step.selected) << step.key;
        EXPECT_EQ(f.rows.selectionChanges, step.notices) << step.key;
    }
    f.table->deselectAll();
    synth::keyDown(window, KeyCode::UpArrow);
    EXPECT_EQ(f.table->selectedRow(), 9);
    EXPECT_EQ(f.scroll->documentVisibleRect().maxY(), 300) << "the last row not scrolled into sight";
    const int notices = f.rows.selectionChanges;
    synth::keyDown(window, KeyCode::DownArrow);
    EXPECT_EQ(f.table->selectedRow(), 9);
    EXPECT_EQ(f.rows.selectionChanges, notices);
    window.orderOut();
}

namespace {
class AnimationRecorder : public FrameAnimation {
public:
    void setCurrentProgress(float p) override {
        EXPECT_TRUE(isMainThread());
        progress.push_back(p);
    }
    void animationDidEnd() override { ended = true; }
    std::vector<float> progress;
    bool ended = false;
};
}  // namespace

TEST(FrameTicker, RunsToOneOnTheMainThreadAndStopsWhenAsked) {
    AnimationRecorder r;
    r.setDuration(0.1);
    r.startAnimation();
    ASSERT_TRUE(uitest::pumpUntil([&] { return r.ended; }, 5));
    EXPECT_FALSE(r.isAnimating());
    ASSERT_FALSE(r.progress.empty());
    EXPECT_FLOAT_EQ(r.progress.back(), 1.0f);
    for (size_t i = 1; i < r.progress.size(); ++i) EXPECT_GE(r.progress[i], r.progress[i - 1]);

    AnimationRecorder stopped;
    stopped.setDuration(0.3);
    stopped.startAnimation();
    stopped.stopAnimation();
    size_t seen = stopped.progress.size();
    uitest::pumpFor(0.4);
    EXPECT_EQ(stopped.progress.size(), seen);
    EXPECT_FALSE(stopped.ended);
}

namespace {
// Rows whose source lets a reload leave views where they are, and can give
// row 1 a view of its own instead of a pooled one.
class KeptRows : public Rows {
public:
    bool keepsReloadedViewsInPlace(TableView&) override { return true; }
    ViewPtr viewForRow(TableView& table, size_t row) override {
        if (row == 1 && rowOne) return rowOne;
        return Rows::viewForRow(table, row);
    }
    ViewPtr rowOne;
};
}  // namespace

TEST(Table, AReloadInPlaceLeavesEachShownRowItsViewAndTakesOutWhatNoRowTook) {
    KeptRows rows;
    Listed listed(rows, 90);
    const auto& table = listed.table;
    rows.count = 10;
    table->reloadData();
    std::vector<View*> views, containers;
    for (size_t row = 0; row < 3; ++row) {
        views.push_back(table->viewAtRow(row));
        containers.push_back(table->rowViewAtRow(row));
    }
    table->reloadData();
    for (size_t row = 0; row < 3; ++row) {
        EXPECT_EQ(table->viewAtRow(row), views[row]) << row;
        EXPECT_EQ(table->rowViewAtRow(row), containers[row]) << row;
        EXPECT_EQ(views[row]->superview(), containers[row]) << row;
    }
    EXPECT_EQ(rows.made, 3);

    // Row 1 takes a view of its own: its container holds that one alone, and
    // the pooled view no shown row took is out of the table.
    rows.rowOne = View::make();
    rows.rowOne->setIdentifier("own");
    table->reloadData();
    EXPECT_EQ(table->viewAtRow(1), rows.rowOne.get());
    ASSERT_EQ(table->rowViewAtRow(1)->subviews().size(), 1u);
    EXPECT_EQ(table->rowViewAtRow(1)->subviews().front(), rows.rowOne);
    size_t inTable = 0;
    for (View* view : views) inTable += view->superview() != nullptr;
    EXPECT_EQ(inTable, 2u);
    for (size_t row = 0; row < 3; ++row) EXPECT_EQ(table->viewAtRow(row)->superview(), table->rowViewAtRow(row));

    // Fewer rows: the rows gone leave the table with their containers.
    rows.count = 1;
    table->reloadData();
    EXPECT_EQ(table->shownRowCount(), 1u);
    EXPECT_EQ(table->subviews().size(), 1u);
    EXPECT_EQ(rows.rowOne->superview(), nullptr);
}

namespace {
// Rows of named kinds, each kind's views reused through the pool, reloaded
// in place.
class KindRows : public TableDataSource {
public:
    size_t numberOfRows(TableView&) override { return kinds.size(); }
    double heightOfRow(TableView&, size_t) override { return 30; }
    bool keepsReloadedViewsInPlace(TableView&) override { return true; }
    ViewPtr viewForRow(TableView& table, size_t row) override {
        ViewPtr view = table.makeViewWithIdentifier(kinds[row]);
        if (!view) {
            view = View::make();
            view->setIdentifier(kinds[row]);
        }
        return view;
    }
    std::vector<std::string> kinds;
};
}  // namespace

// A list that shows a loading row, then the rows found before it, then more
// rows in its place, again and again: each view keeps the container it was
// first shown in, and the table makes no more containers once each view has
// one, though the reload moves the loading row's place to a row of another
// kind.
TEST(Table, ViewsReusedRoundAfterRoundKeepTheirOwnContainers) {
    KindRows rows;
    Listed listed(rows, 300);
    const auto& table = listed.table;
    std::map<View*, View*> containerOf;
    size_t moved = 0;
    auto noteShownRows = [&] {
        for (size_t row : table->shownRows()) {
            View* view = table->viewAtRow(row);
            auto [at, first] = containerOf.emplace(view, view->superview());
            if (!first && at->second != view->superview()) ++moved, at->second = view->superview();
        }
    };
    const std::vector<std::string> found(3, "cell");
    std::vector<size_t> tableSubviews;
    for (int round = 0; round < 4; ++round) {
        table->beginUpdates();
        table->removeRows(0, rows.kinds.size(), RowAnimation::None);
        rows.kinds = {"loader"};
        table->insertRows(0, 1, RowAnimation::None);
        table->endUpdates();
        noteShownRows();

        rows.kinds = found;
        rows.kinds.push_back("loader");
        table->reloadData();
        noteShownRows();

        table->beginUpdates();
        rows.kinds.pop_back();
        table->removeRows(3, 1, RowAnimation::None);
        rows.kinds.push_back("separator");
        rows.kinds.insert(rows.kinds.end(), 8, "cell");
        table->insertRows(3, 9, RowAnimation::None);
        table->endUpdates();
        noteShownRows();
        if (round == 1) moved = 0;
        tableSubviews.push_back(table->subviews().size());
    }
    EXPECT_EQ(moved, 0u);
    EXPECT_EQ(tableSubviews[3], tableSubviews[1]);
    for (size_t row : table->shownRows()) EXPECT_EQ(table->viewAtRow(row)->superview(), table->rowViewAtRow(row)) << row;
}
