// Scrolls a 10,000-row list from top to bottom in row-height steps and in
// page steps, in a window (offscreen unless a display is asked for): the
// milliseconds per step beside a plain Qt list view scrolled and repainted the
// same way, and the row views made beside the visible rows plus two.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>

#include "benchsupport/Report.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "uikit/lists/OVTableView.h"

using namespace lumoro;

namespace {

// Height and row height give the visible count, and with the row count the scroll range: 10,000
// rows of 44 make 440,000, less the 600 in view leaves 439,400.
constexpr double kRowHeight = 44;
constexpr double kHeight = 600;
constexpr size_t kRows = 10000;

class Item : public OVRowItem {
public:
    explicit Item(uint64_t n) : n_(n) {}
    // Shifted by one so that row 0 hashes to 1 rather than 0; each row still gets a distinct
    // value.
    uint64_t hash() override { return n_ + 1; }

private:
    uint64_t n_;
};

class Screen : public OVTableViewDelegate {
public:
    explicit Screen(OVTableView& t) : table(t) {}
    double rowHeight(uint64_t, const OVRowItemPtr&) override { return kRowHeight; }
    // Asks the table's cache under one shared name for all rows, so how many views get made
    // depends on that cache and not on this delegate.
    std::shared_ptr<OVRowView> viewForRow(uint64_t, const OVRowItemPtr&) override {
        return table.cacheViewForClass<OVRowView>("row");
    }
    bool isSelectable(int64_t, const OVRowItemPtr&) override { return true; }
    bool selectionWillChange(int64_t, const OVRowItemPtr&) override { return true; }
    void selectionDidChange(int64_t, const OVRowItemPtr&) override {}
    OVTableView& table;
};

struct Scroll {
    double msPerStep = 0;
    unsigned long long rowViewsMade = 0;
};

// Builds a fresh window and table on each call, so one step size inherits no row views from the
// other.
Scroll scrollKit(double step) {
    plat::Window window(plat::Rect(0, 0, 360, kHeight));
    auto table = OVTableView::make(plat::Rect(0, 0, 360, kHeight));
    Screen screen(*table);
    table->setDelegate(&screen);
    window.setContentView(table->containerView());
    window.makeKeyAndOrderFront();
    std::vector<OVRowItemPtr> items;
    for (size_t i = 0; i < kRows; ++i) items.push_back(std::make_shared<Item>(i));
    table->insert(items, 0, true);
    // Drawn once before the clock starts, which keeps the insertion and the first display out of
    // the step times.
    window.displayIfNeeded();
    auto* clip = table->scrollView()->contentView();
    const double end = kRows * kRowHeight - kHeight;
    size_t steps = 0;
    auto begin = std::chrono::steady_clock::now();
    // The first pass is at y = 0, so at least one step is counted and the mean never divides by
    // zero. Steps of 44 give 9,987 passes, the last at 439,384; steps of 600 give 733, the last at
    // 439,200.
    for (double y = 0; y <= end; y += step, ++steps) {
        clip->scrollToPoint({0, y});
        window.displayIfNeeded();
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    return {ms / double(steps), static_cast<unsigned long long>(table->rowViewsMade())};
}

// The reference: Qt's own list view of the same rows, scrolled in the same
// steps and repainted after each.
double scrollQt(double step) {
    QStringList rows;
    for (size_t i = 0; i < kRows; ++i) rows << QString::number(i);
    QStringListModel model(rows);
    QListView view;
    view.setModel(&model);
    view.setUniformItemSizes(true);
    // Per-pixel mode makes the scroll bar count pixels, so a step of 44 means the same distance as
    // in the other list; per item it would jump 44 rows.
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setGridSize(QSize(360, int(kRowHeight)));
    view.resize(360, int(kHeight));
    view.show();
    // Lets the shown view handle its pending events before the bar's maximum is read as the end of
    // the range.
    QCoreApplication::processEvents();
    auto* bar = view.verticalScrollBar();
    const int end = bar->maximum();
    size_t steps = 0;
    auto begin = std::chrono::steady_clock::now();
    for (double y = 0; y <= end; y += step, ++steps) {
        bar->setValue(int(y));
        // repaint() draws at once, whereas update() would leave the painting to the event loop,
        // outside the timed step.
        view.viewport()->repaint();
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    return ms / double(steps);
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the application object, as Qt chooses its platform plugin when that is
    // constructed; a value already set is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    plat::Application app(argc, argv);
    const Scroll rowSteps = scrollKit(kRowHeight);
    const Scroll pageSteps = scrollKit(kHeight);
    // 600 / 44 is 13.6, cut to 13; one more for the partly shown row and two spare make 16.
    const double visiblePlusTwo = double(size_t(kHeight / kRowHeight) + 1 + 2);
    using benchsupport::report;
    report({"uikit.list_scroll_row_step", rowSteps.msPerStep, "ms", scrollQt(kRowHeight), "Qt's list view, same steps",
            benchsupport::valueBelow(1)});
    report({"uikit.list_scroll_page_step", pageSteps.msPerStep, "ms", scrollQt(kHeight), "Qt's list view, same steps",
            benchsupport::valueBelow(1)});
    // The larger count of the two runs is reported, so both step sizes have to keep within the
    // bound.
    report({"uikit.list_row_views_made", double(std::max(rowSteps.rowViewsMade, pageSteps.rowViewsMade)), "views",
            visiblePlusTwo, "the visible rows plus two", benchsupport::ratioAtMost(1)});
    return 0;
}
