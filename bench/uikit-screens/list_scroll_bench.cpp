// Scrolls a 10,000-row list from top to bottom in row-height steps and in
// page steps, in a window (offscreen unless a display is asked for), and
// prints the milliseconds per step and the row views made.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "uikit/lists/OVTableView.h"

using namespace lumoro;

namespace {

constexpr double kRowHeight = 44;
constexpr double kHeight = 600;
constexpr size_t kRows = 10000;

class Item : public OVRowItem {
public:
    explicit Item(uint64_t n) : n_(n) {}
    // Gives each row its own value, from 1 to 10,000, so no row hashes to 0.
    uint64_t hash() override { return n_ + 1; }

private:
    uint64_t n_;
};

class Screen : public OVTableViewDelegate {
public:
    explicit Screen(OVTableView& t) : table(t) {}
    double rowHeight(uint64_t, const OVRowItemPtr&) override { return kRowHeight; }
    std::shared_ptr<OVRowView> viewForRow(uint64_t, const OVRowItemPtr&) override {
        // All rows ask under the same name, so the table can hand back a view it already has; the
        // count printed at the end shows how far it did.
        return table.cacheViewForClass<OVRowView>("row");
    }
    bool isSelectable(int64_t, const OVRowItemPtr&) override { return true; }
    bool selectionWillChange(int64_t, const OVRowItemPtr&) override { return true; }
    void selectionDidChange(int64_t, const OVRowItemPtr&) override {}
    OVTableView& table;
};

// Each call builds its own window and table, so the count of row views starts afresh for each step
// size. The step must be above 0, or the scroll loop would not end.
void run(const char* name, double step) {
    plat::Window window(plat::Rect(0, 0, 360, kHeight));
    auto table = OVTableView::make(plat::Rect(0, 0, 360, kHeight));
    Screen screen(*table);
    table->setDelegate(&screen);
    window.setContentView(table->containerView());
    window.makeKeyAndOrderFront();
    std::vector<OVRowItemPtr> items;
    for (size_t i = 0; i < kRows; ++i) items.push_back(std::make_shared<Item>(i));
    table->insert(items, 0, true);
    // The first display happens before the clock starts, so that filling the table is not charged
    // to scrolling.
    window.displayIfNeeded();
    auto* clip = table->scrollView()->contentView();
    // The offset at which the last row touches the bottom: 10,000 * 44 - 600 = 439,400. Steps of
    // 44 make 9,987 stops, counting the one at 0, and steps of 600 make 733.
    const double end = kRows * kRowHeight - kHeight;
    size_t steps = 0;
    auto begin = std::chrono::steady_clock::now();
    for (double y = 0; y <= end; y += step, ++steps) {
        clip->scrollToPoint({0, y});
        // Displays after every move, so that each step pays for its own drawing.
        window.displayIfNeeded();
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    // 600 / 44 is cut to 13, and one more covers the row showing in part: 14, printed as 16 with
    // the allowance of two.
    size_t visible = size_t(kHeight / kRowHeight) + 1;
    std::printf("%-18s steps %6zu  %.4f ms/step  row views made %llu (visible rows + 2 = %zu)\n", name, steps,
                ms / double(steps), static_cast<unsigned long long>(table->rowViewsMade()), visible + 2);
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the application is created, because Qt chooses its platform then. A value
    // already set is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    plat::Application app(argc, argv);
    run("row-height steps", kRowHeight);
    run("page steps", kHeight);
    return 0;
}
