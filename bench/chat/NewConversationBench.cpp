// The new-conversation popover over 5,000 directory users: the command
// (screen made, popover shown) to its first drawn frame, which holds the
// picker's first 30 rows, median and p99 of 20, beside an OVPopover of an
// empty screen shown to its first frame, in the same run.
// Beside it, watched only: an OVPopover of a screen of as many plain filled
// views as the popover's first frame shows, each of them a toolkit widget
// too, which sets the popover's own drawing and making apart from what the
// toolkit costs per widget.
// For profiling: LUMORO_BENCH_SAMPLES sets the number of samples and
// LUMORO_BENCH_ONLY=popover, =empty or =plain measures only that side.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "benchsupport/Report.h"
#include "chat/ui/compose/NewConversationViewController.h"
#include "directory/model/lumCompanyDirectory.h"
#include "foundation/BundleStringTable.h"
#include "platform/core/Value.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "uikit/menus/OVPopover.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace lumoro;
constexpr int kSamples = 20;
constexpr int kUsers = 5000;

int samplesWanted() {
    const char* text = std::getenv("LUMORO_BENCH_SAMPLES");
    const int wanted = text ? std::atoi(text) : 0;
    return wanted > 0 ? wanted : kSamples;
}

bool measures(const char* side) {
    const char* only = std::getenv("LUMORO_BENCH_ONLY");
    return !only || !*only || std::string(only) == side;
}

Clock::time_point gDrawnAt;
uint64_t gDraws = 0;

// Drawn last of the screen's views, so its drawing ends the frame.
class FrameMark : public OVView {
public:
    using OVView::OVView;
    void drawRect(const plat::Rect& dirty) override {
        OVView::drawRect(dirty);
        gDrawnAt = Clock::now();
        ++gDraws;
    }
};

class EmptyScreen : public OVViewController {
public:
    using OVViewController::OVViewController;
};

// `count` plain views, each filling its small square.
class PlainViewsScreen : public OVViewController {
public:
    PlainViewsScreen(plat::Rect frame, size_t count) : OVViewController(frame), count_(count) {}
    void loadView() override {
        OVViewController::loadView();
        for (size_t i = 0; i < count_; ++i) {
            auto plain = OVView::make(plat::Rect(double(i % 10) * 30, double(i / 10) * 30, 20, 20));
            plain->setBackgroundColor(plat::Color::rgb255(0xF4, 0xF4, 0xF4));
            view()->addSubview(plain);
        }
    }

private:
    size_t count_;
};

// The views of `view`'s tree that are shown, itself left out.
size_t shownViewsUnder(const plat::View& view) {
    size_t shown = 0;
    for (const auto& sub : view.subviews())
        if (!sub->isHidden()) shown += 1 + shownViewsUnder(*sub);
    return shown;
}

std::shared_ptr<lumCompanyDirectory> directoryOf(int count) {
    plat::Value list = plat::Value::array();
    for (int id = 1; id <= count; ++id)
        list.push_back({{"id", id}, {"userid", std::to_string(7000000 + id)}, {"firstname", "User"},
                        {"lastname", std::to_string(id)}});
    return lumCompanyDirectory::decodeCompanyDirectoryFromDictionary({{"response", {{"users", list}}}});
}

// `shownViews`, when given, gets the number of views the first frame showed
// besides the screen's own and the frame mark.
double sample(plat::Application& app, plat::View& anchor, const std::function<std::shared_ptr<OVViewController>()>& make,
              size_t* shownViews = nullptr) {
    const uint64_t before = gDraws;
    const Clock::time_point start = Clock::now();
    std::shared_ptr<OVViewController> screen = make();
    auto mark = OVView::make<FrameMark>(plat::Rect{0, 0, 2, 2});
    screen->view()->addSubview(mark);
    auto popover = OVPopover::make(screen);
    popover->showRelativeToView(anchor);
    app.runUntil([&] { return gDraws > before; }, 5);
    const double ms = std::chrono::duration<double, std::milli>(gDrawnAt - start).count();
    if (shownViews) *shownViews = shownViewsUnder(*screen->view()) - 1;
    popover->close();
    app.runFor(0.02);
    return ms;
}

double at(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    plat::Application app(argc, argv);
    BundleStringTable::installFromBundle();
    const std::shared_ptr<lumCompanyDirectory> directory = directoryOf(kUsers);
    ComposeLinks links;
    links.directory = [directory] { return directory; };
    links.ownId = [] { return std::string("7000000"); };

    plat::Window window({0, 0, 400, 600});
    auto anchor = std::make_shared<plat::View>(plat::Rect{10, 560, 30, 30});
    window.contentView()->addSubview(anchor);
    window.makeKeyAndOrderFront();
    app.runFor(0.2);

    const auto makePopoverScreen = [&] {
        return OVViewController::make<NewConversationViewController>(plat::Rect{0, 0, 300, 500}, links);
    };
    size_t shownViews = 0;
    if (!measures("popover") && measures("plain")) sample(app, *anchor, makePopoverScreen, &shownViews);
    std::vector<double> popoverMs, emptyMs, plainMs;
    for (int i = 0, samples = samplesWanted(); i < samples; ++i) {
        if (measures("popover")) popoverMs.push_back(sample(app, *anchor, makePopoverScreen, &shownViews));
        if (measures("empty"))
            emptyMs.push_back(sample(app, *anchor, [] { return OVViewController::make<EmptyScreen>(plat::Rect{0, 0, 300, 500}); }));
        if (measures("plain"))
            plainMs.push_back(sample(app, *anchor, [&] {
                return OVViewController::make<PlainViewsScreen>(plat::Rect{0, 0, 300, 500}, shownViews);
            }));
    }
    for (auto* samples : {&popoverMs, &emptyMs, &plainMs})
        if (samples->empty()) samples->push_back(0);
    benchsupport::report({"chat.new_conversation_popover_median", at(popoverMs, 0.5), "ms", at(emptyMs, 0.5),
                          "an OVPopover of an empty screen", {}});
    benchsupport::report({"chat.new_conversation_popover_p99", at(popoverMs, 0.99), "ms", at(emptyMs, 0.99),
                          "an OVPopover of an empty screen", benchsupport::valueBelow(100)});
    benchsupport::report({"chat.new_conversation_popover_beside_plain_views", at(popoverMs, 0.5), "ms", at(plainMs, 0.5),
                          "an OVPopover of " + std::to_string(shownViews) + " plain views, as many as the popover shows",
                          benchsupport::ratioAtMost(2)});
    return 0;
}
