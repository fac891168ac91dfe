// The message list under scrolling and a live resize, in a 360 by 600
// window:
// - 10,000 real text cells (texts of 20 to 500 characters, every fourth one
//   a header row, runs of three forwarded messages, the first with the
//   run's header) scrolled in row-height steps and in page steps, each step
//   to its drawn frame; beside, in the same run, a kit table of labels with
//   the same texts in rows of the same heights taking the same steps; both
//   take the same unmeasured steps first. The two tables then take turns in
//   blocks of 25 steps, the one going first changing every round, each
//   going on from where its last block left it: each takes the same steps
//   as it would alone, and a moment the machine is slower falls on both
//   alike. Beside the wall-clock figures,
//   the main thread's own CPU time per step: on a loaded machine a step's
//   wall time also holds the time the thread waited for a core. Beside the
//   page steps also the texts each page step shows, laid out and drawn
//   alone with plat::TextLayout: the part of a page step no cell can skip;
//   and a third kit table, of rows each laying out and drawing its whole
//   text with plat::TextLayout where the cell places it, taking the page
//   steps in turn with the other two.
// - one live-resize step of the list with about 30 rows in sight (a window
//   1,000 points high: one-line rows are 33 points) (the
//   visible rows measured again, their heights changed in place, their text
//   cells laid out again and drawn), beside laying those 30 texts alone out
//   with plat::TextLayout at the new width.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "benchsupport/Report.h"
#include "chat/ui/messagecells/MessageTableCellTextView.h"
#include "chat/ui/messagelist/MessageTableItemText.h"
#include "chat/ui/messagelist/MessagesTableView.h"
#include "foundation/BundleStringTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Window.h"
#include "uikit/lists/OVTableView.h"
#include "uikit/text/OVTextField.h"

namespace {

using namespace lumoro;
using Clock = std::chrono::steady_clock;
constexpr int kCells = 10000;
const plat::Rect kFrame{100, 100, 360, 600};

// The calling thread's CPU time.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double msSince(Clock::time_point begin) { return std::chrono::duration<double, std::milli>(Clock::now() - begin).count(); }

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

double mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / double(values.size());
}

std::string textOf(int i) {
    static const std::string words = "the quick brown fox jumps over the lazy dog while a message wraps in the list ";
    const size_t length = 20 + size_t(i * 37) % 481;
    std::string text;
    while (text.size() < length) text += words;
    return text.substr(0, length);
}

class ListHost : public plat::TableDataSource, public MessagesTableHost {
public:
    size_t numberOfRows(plat::TableView&) override { return items.size(); }
    double heightOfRow(plat::TableView&, size_t row) override { return items[row]->viewSize().height; }
    plat::ViewPtr viewForRow(plat::TableView& table, size_t row) override {
        auto cell = std::dynamic_pointer_cast<MessageTableCellTextView>(table.makeViewWithIdentifier("text"));
        if (!cell) {
            cell = OVView::make<MessageTableCellTextView>(plat::Rect(0, 0, table.frame().width(), 40));
            cell->setIdentifier("text");
        }
        cell->setItem(items[row]);
        return cell;
    }
    size_t messagesCount() const override { return items.size(); }
    MessageTableItemPtr objectAtIndex(size_t index) const override { return items[index]; }
    std::vector<MessageTableItemPtr> items;
};

class LabelItem : public OVRowItem {
public:
    LabelItem(uint64_t n, std::string text, double height) : n_(n), text(std::move(text)), height(height) {}
    uint64_t hash() override { return n_ + 1; }

private:
    uint64_t n_;

public:
    std::string text;
    double height;
};

class LabelRow : public OVRowView {
public:
    using OVRowView::OVRowView;
    void initialize() override {
        OVRowView::initialize();
        label = OVTextField::defaultTextField();
        label->setFrame(plat::Rect{{79, 8}, {210, 20}});
        addSubview(label);
    }
    void setItem(const OVRowItemPtr& item, bool selected) override {
        OVRowView::setItem(item, selected);
        if (auto row = std::dynamic_pointer_cast<LabelItem>(item)) label->setStringValue(row->text);
    }
    std::shared_ptr<OVTextField> label;
};

// A plain table's rows, none selectable: views of `Row` under `identifier`,
// each `Item` as high as it says.
template <typename Row, typename Item>
class PlainRows : public OVTableViewDelegate {
public:
    PlainRows(OVTableView& t, std::string identifier) : table(t), identifier_(std::move(identifier)) {}
    double rowHeight(uint64_t, const OVRowItemPtr& item) override { return std::static_pointer_cast<Item>(item)->height; }
    std::shared_ptr<OVRowView> viewForRow(uint64_t, const OVRowItemPtr&) override {
        return table.cacheViewForClass<Row>(identifier_, plat::Size{360, 40});
    }
    bool isSelectable(int64_t, const OVRowItemPtr&) override { return false; }
    bool selectionWillChange(int64_t, const OVRowItemPtr&) override { return false; }
    void selectionDidChange(int64_t, const OVRowItemPtr&) override {}
    OVTableView& table;

private:
    std::string identifier_;
};

// A row drawing its message's whole text, laid out with plat::TextLayout
// at each draw where the message cell places its text, on white: what a
// plain row showing the same text must lay out and draw.
class TextItem : public OVRowItem {
public:
    TextItem(uint64_t n, plat::AttributedString text, plat::Size size, double height)
        : n_(n), text(std::move(text)), size(size), height(height) {}
    uint64_t hash() override { return n_ + 1; }

private:
    uint64_t n_;

public:
    plat::AttributedString text;
    plat::Size size;
    double height;
};

class TextRow : public OVRowView {
public:
    using OVRowView::OVRowView;
    void setItem(const OVRowItemPtr& item, bool selected) override {
        OVRowView::setItem(item, selected);
        shown_ = std::dynamic_pointer_cast<TextItem>(item);
        setNeedsDisplay(true);
    }
    void drawRect(const plat::Rect&) override {
        auto* context = plat::GraphicsContext::current();
        if (!context || !shown_) return;
        context->fillRect(bounds(), plat::Color::white(1));
        const plat::TextLayout layout(shown_->text, shown_->size);
        layout.draw(*context, {{79, 8}, shown_->size});
    }

private:
    std::shared_ptr<TextItem> shown_;
};

// Whether message `i` is forwarded, and whether it opens its run.
bool isForwarded(int i) { return i % 20 >= 10 && i % 20 < 13; }
bool opensForwardedRun(int i) { return i % 20 == 10; }

struct StepTimes {
    std::vector<double> wall, cpu;
};

constexpr int kSteps = 300;
constexpr int kBlock = 25;

// One table's walk down from the newest end, each step to its drawn frame,
// taken a block at a time: the walk keeps its place between blocks.
struct Walk {
    Walk(plat::Window& window, double documentHeight, const std::vector<double>& sizes,
         std::function<void(double)> scrollTo)
        : window(window), documentHeight(documentHeight), sizes(sizes), scrollTo(std::move(scrollTo)) {}

    plat::Window& window;
    double documentHeight;
    const std::vector<double>& sizes;
    std::function<void(double)> scrollTo;
    double y = 0;
    int taken = 0;
    StepTimes times;

    void take(int count) {
        for (const int last = std::min(kSteps, taken + count); taken < last; ++taken) {
            y = std::clamp(y + sizes[size_t(taken) % sizes.size()], 0.0, documentHeight);
            const auto begin = Clock::now();
            const double cpuBegin = threadCpuMs();
            scrollTo(y);
            window.displayIfNeeded();
            window.snapshot();
            times.wall.push_back(msSince(begin));
            times.cpu.push_back(threadCpuMs() - cpuBegin);
        }
    }
};

// The whole walk in one go.
StepTimes steps(Walk walk) {
    walk.take(kSteps);
    return walk.times;
}

// The walks in turns of a block each, the one going first changing every
// round, so a slower stretch of the machine falls on all alike.
void takeTurns(const std::vector<Walk*>& walks) {
    for (size_t round = 0; walks.front()->taken < kSteps; ++round)
        for (size_t turn = 0; turn < walks.size(); ++turn) walks[(round + turn) % walks.size()]->take(kBlock);
}

// The texts of the rows a page step shows, laid out and drawn alone with
// plat::TextLayout into a window-sized image, for each of 300 page steps:
// the text work a page step cannot skip, whoever draws the rows.
std::vector<double> pageTextsAlone(const std::vector<MessageTableItemPtr>& items, double pageHeight,
                                   double documentHeight) {
    std::vector<double> tops{0};
    for (const auto& item : items) tops.push_back(tops.back() + item->viewSize().height);
    auto image = plat::Image::make({kFrame.size.width, pageHeight});
    std::vector<double> times;
    double y = 0;
    for (int i = 0; i < 300; ++i) {
        y = std::clamp(y + pageHeight, 0.0, documentHeight);
        const auto begin = Clock::now();
        plat::GraphicsContext context(*image, true);
        context.fillRect({{0, 0}, image->size()}, plat::Color::white(1));
        size_t row = size_t(std::upper_bound(tops.begin(), tops.end(), y) - tops.begin()) - 1;
        for (; row < items.size() && tops[row] < y + pageHeight; ++row) {
            const plat::Size size = items[row]->contentSize();
            const plat::TextLayout layout(MessageTableCellTextView::attributedTextOf(*items[row]), size);
            layout.draw(context, {{79, tops[row] - y + 8}, size});
        }
        times.push_back(msSince(begin));
    }
    return times;
}

// A reference table given its rows and shown alone in its window; answers
// how to scroll it.
std::function<void(double)> showRows(plat::Window& window, OVTableView& table, const std::vector<OVRowItemPtr>& rows) {
    table.insert(rows, 0, true);
    window.setContentView(table.containerView());
    window.makeKeyAndOrderFront();
    window.displayIfNeeded();
    return [&table](double y) { table.scrollView()->scrollToPoint({0, y}, false); };
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    plat::Application app(argc, argv);
    BundleStringTable::installFromBundle();

    plat::Window window(kFrame);
    auto table = MessagesTableView::make(plat::Rect({0, 0}, kFrame.size));
    ListHost host;
    const int32_t width = int32_t(table->containerSize().width);
    for (int i = 0; i < kCells; ++i) {
        auto item = std::make_shared<MessageTableItemText>(textOf(i));
        item->setIsHeaderMessage(i % 4 == 0);
        item->setIsForwadedMessage(isForwarded(i));
        item->setIsHeaderForwardedMessage(opensForwardedRun(i));
        item->setCreateTime(int64_t(kCells - i) * 1000);
        item->makeSizeByWidth(width);
        host.items.push_back(item);
    }
    table->setDataSource(&host);
    table->setViewController(&host);
    window.contentView()->addSubview(table->scrollView());
    window.makeKeyAndOrderFront();
    table->reloadData();
    window.displayIfNeeded();
    auto scroll = table->scrollView();
    const double cellsHeight = table->frame().height();
    std::vector<double> rowSteps;
    for (int i = 0; i < 300; ++i) rowSteps.push_back(host.items[size_t(i)]->viewSize().height);
    const std::vector<double> pageSteps{kFrame.size.height};
    const auto cellsScroll = [&](double y) { scroll->scrollToPoint({0, y}, false); };
    // The process's one-time costs (the font database, glyph caches, the
    // window's first backing store, the first cells of the reuse queue) went
    // into the first steps of whichever table ran first: both tables take
    // the same unmeasured steps first and start again from the newest end.
    const auto warmUp = [&](plat::Window& shown, const std::function<void(double)>& scrollTo) {
        (void)steps(Walk{shown, cellsHeight, rowSteps, scrollTo});
        scrollTo(0);
        shown.displayIfNeeded();
    };
    warmUp(window, cellsScroll);

    plat::Window plainWindow(kFrame);
    auto plain = OVTableView::make(plat::Rect({0, 0}, kFrame.size));
    PlainRows<LabelRow, LabelItem> rows(*plain, "label");
    plain->setDelegate(&rows);
    std::vector<OVRowItemPtr> labels;
    for (int i = 0; i < kCells; ++i)
        labels.push_back(std::make_shared<LabelItem>(uint64_t(i), textOf(i), host.items[size_t(i)]->viewSize().height));
    const auto plainScroll = showRows(plainWindow, *plain, labels);
    warmUp(plainWindow, plainScroll);

    plat::Window textWindow(kFrame);
    auto textTable = OVTableView::make(plat::Rect({0, 0}, kFrame.size));
    PlainRows<TextRow, TextItem> textRows(*textTable, "text");
    textTable->setDelegate(&textRows);
    std::vector<OVRowItemPtr> texts;
    for (int i = 0; i < kCells; ++i) {
        const MessageTableItem& item = *host.items[size_t(i)];
        texts.push_back(std::make_shared<TextItem>(uint64_t(i), MessageTableCellTextView::attributedTextOf(item),
                                                   item.contentSize(), item.viewSize().height));
    }
    const auto textScroll = showRows(textWindow, *textTable, texts);
    warmUp(textWindow, textScroll);

    Walk cellRowWalk{window, cellsHeight, rowSteps, cellsScroll};
    Walk plainRowWalk{plainWindow, cellsHeight, rowSteps, plainScroll};
    takeTurns({&cellRowWalk, &plainRowWalk});
    Walk cellPageWalk{window, cellsHeight, pageSteps, cellsScroll};
    Walk plainPageWalk{plainWindow, cellsHeight, pageSteps, plainScroll};
    Walk textPageWalk{textWindow, cellsHeight, pageSteps, textScroll};
    takeTurns({&cellPageWalk, &plainPageWalk, &textPageWalk});
    const StepTimes& cellRows = cellRowWalk.times;
    const StepTimes& plainRows = plainRowWalk.times;
    const StepTimes& cellPages = cellPageWalk.times;
    const StepTimes& plainPages = plainPageWalk.times;
    const auto textsAlone = pageTextsAlone(host.items, kFrame.size.height, cellsHeight);

    // A live-resize step with about 30 short rows in sight.
    ListHost shortHost;
    // Rows of one short line are 33 points high: 30 of them need a taller window.
    const plat::Rect resizeFrame{100, 100, 360, 1000};
    plat::Window resizeWindow(resizeFrame);
    auto resized = MessagesTableView::make(plat::Rect({0, 0}, resizeFrame.size));
    for (int i = 0; i < 200; ++i) {
        auto item = std::make_shared<MessageTableItemText>("a short line " + std::to_string(i));
        item->setIsHeaderMessage(false);
        item->makeSizeByWidth(int32_t(resized->containerSize().width));
        shortHost.items.push_back(item);
    }
    resized->setDataSource(&shortHost);
    resized->setViewController(&shortHost);
    resizeWindow.contentView()->addSubview(resized->scrollView());
    resizeWindow.makeKeyAndOrderFront();
    resized->reloadData();
    resizeWindow.displayIfNeeded();
    const size_t inSight = resized->visibleRows().second;
    std::vector<double> resizeSteps, resizeCpu, layoutSteps;
    for (int i = 0; i < 40; ++i) {
        const double newWidth = 360 - double(i % 20) * 4;
        auto begin = Clock::now();
        const double cpuBegin = threadCpuMs();
        plat::synth::userResize(resizeWindow, {newWidth, resizeFrame.size.height});
        resizeWindow.displayIfNeeded();
        resizeWindow.snapshot();
        resizeSteps.push_back(msSince(begin));
        resizeCpu.push_back(threadCpuMs() - cpuBegin);
        begin = Clock::now();
        for (size_t row = 0; row < inSight; ++row) {
            plat::TextLayout layout(MessageTableCellTextView::attributedTextOf(*shortHost.items[row]),
                                    {newWidth - MessagesTableView::kContentInset, 1e6});
            (void)layout.usedSize();
        }
        layoutSteps.push_back(msSince(begin));
    }
    app.runUntil([&] { return !resizeWindow.inLiveResize(); }, 5);
    std::printf("cells: %d in %.0f points; %zu rows in sight while resizing\n", kCells, cellsHeight, inSight);

    using benchsupport::report;
    const char* plainName = "a kit table of labels with the same texts and heights taking the same steps";
    report({"chat.message_list_row_step_ms", mean(cellRows.wall), "ms", mean(plainRows.wall), plainName,
            benchsupport::ratioAtMost(2)});
    report({"chat.message_list_row_step_p99", percentile(cellRows.wall, 0.99), "ms", percentile(plainRows.wall, 0.99),
            plainName, benchsupport::valueBelow(8)});
    // Watched: a label draws one line of its text, clipped to 210 points,
    // while a message row lays out and draws every line of its text; the
    // page's texts laid out and drawn alone (`_texts_ms`) already take about
    // twice the label table's step. The `_beside_text_rows_ms` figure
    // carries the 2x: a kit table of rows drawing each whole text.
    report({"chat.message_list_page_step_ms", mean(cellPages.wall), "ms", mean(plainPages.wall), plainName, {}});
    report({"chat.message_list_page_step_beside_text_rows_ms", mean(cellPages.wall), "ms",
            mean(textPageWalk.times.wall),
            "a kit table of rows each laying out and drawing its whole text with plat::TextLayout where the cell "
            "places it, taking the same steps",
            benchsupport::ratioAtMost(2)});
    report({"chat.message_list_page_step_texts_ms", mean(cellPages.wall), "ms", mean(textsAlone),
            "the texts each page step shows laid out and drawn alone with plat::TextLayout", benchsupport::Target{}});
    report({"chat.message_list_page_step_p99", percentile(cellPages.wall, 0.99), "ms", percentile(plainPages.wall, 0.99),
            plainName, benchsupport::valueBelow(8)});
    // The same p99s in the main thread's CPU time: what is left of a step
    // once the waits for a core on a loaded machine are taken out.
    const char* plainCpuName = "the kit table of labels' steps in its thread's CPU time";
    report({"chat.message_list_row_step_cpu_p99", percentile(cellRows.cpu, 0.99), "ms", percentile(plainRows.cpu, 0.99),
            plainCpuName, benchsupport::Target{}});
    report({"chat.message_list_page_step_cpu_p99", percentile(cellPages.cpu, 0.99), "ms", percentile(plainPages.cpu, 0.99),
            plainCpuName, benchsupport::Target{}});
    report({"chat.message_list_live_resize_step", percentile(resizeSteps, 0.5), "ms", percentile(layoutSteps, 0.5),
            "the texts in sight laid out alone with plat::TextLayout", benchsupport::valueBelow(16)});
    report({"chat.message_list_live_resize_step_cpu", percentile(resizeCpu, 0.5), "ms", percentile(layoutSteps, 0.5),
            "the texts in sight laid out alone with plat::TextLayout", benchsupport::Target{}});
    table->setDataSource(nullptr);
    resized->setDataSource(nullptr);
    plain->setDelegate(nullptr);
    textTable->setDelegate(nullptr);
    return 0;
}
