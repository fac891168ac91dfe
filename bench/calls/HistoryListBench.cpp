// The call-history tab's first frame with 10,000 stored calls, beside the
// first frame of the same window holding one label.

#include "HistoryListBench.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "benchsupport/Report.h"
#include "calls/DialogsCallHistoryController.h"
#include "calls/DialogsCallViewController.h"
#include "platform/ui/Window.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"
#include "uikit/text/OVTextField.h"
#include "uikit/views/OVView.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kStoredCalls = 10'000;
constexpr int kSamples = 20;

// -1 stands for no samples. With 20 samples the result is index 10, the upper of the two middle
// values.
double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// ms from building the content to the window's first painted frame, or -1.
template <class Build>
double firstFrame(plat::Application& app, Build build) {
    const auto start = Clock::now();
    plat::Window window(plat::Rect(100, 100, 300, 700));
    bool painted = false;
    // Set before the window is shown, so the first frame cannot go by unnoticed. The flag is
    // turned while runUntil below works the event loop.
    window.setFirstFrameHandler([&] { painted = true; });
    // The content is built inside the timed stretch, so creating the list counts as well as
    // painting it.
    build(window);
    window.makeKeyAndOrderFront();
    if (!app.runUntil([&] { return painted; }, 5)) return -1;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // Hidden only after the time is taken; the window itself goes when the function returns.
    window.orderOut();
    return ms;
}

}  // namespace

int runHistoryListBench(plat::Application& app, const std::filesystem::path& folder) {
    // The store is opened and filled once, outside the timing. It is declared before the loader,
    // which is given its address, and so outlives it.
    lumoro::sqlBase store(folder, lumoro::SecretStore::openFile(folder / "h.dat", folder / "h.key"));
    store.setUserid(1);
    // The first argument cycles through 0, 1 and 2, and the numbers all differ: call 4 gets 1,
    // 1,700,000,004 and "5554".
    for (int i = 0; i < kStoredCalls; ++i)
        store.insertHistoryTab(i % 3, 1'700'000'000 + i, 1'700'000'000 + i, 0, "555" + std::to_string(i),
                               std::string(), std::string("me"), std::string(), std::string());
    lumoro::DialogsCallHistoryController loader;
    loader.setStore(&store);
    std::vector<double> list, bare;
    for (int i = 0; i < kSamples; ++i) {
        // Declared outside the lambda, so it lives until the end of the round, past the window
        // that firstFrame destroys on its return.
        std::shared_ptr<lumoro::DialogsCallViewController> screen;  // the table's delegate, kept for the frame
        list.push_back(firstFrame(app, [&](plat::Window& window) {
            screen = lumoro::DialogsCallViewController::make(loader, plat::Rect(0, 0, 300, 700));
            window.setContentView(screen->view());
        }));
        // The reference takes the same path through firstFrame with a window of the same size, in
        // turns with the list, so that a change in the machine's load meets both.
        bare.push_back(firstFrame(app, [&](plat::Window& window) {
            auto view = lumoro::OVView::make<lumoro::OVView>(plat::Rect(0, 0, 300, 700));
            auto label = lumoro::OVTextField::defaultTextField<lumoro::OVTextField>();
            label->setStringValue(std::string("[VoIP Call]"));
            view->addSubview(label);
            window.setContentView(view);
        }));
    }
    // Comparing with -1.0 is exact here, as firstFrame returns that very value for a frame that
    // did not come. One lost frame on either side makes the result 1, though the report is still
    // printed.
    const bool lost = std::count(list.begin(), list.end(), -1.0) + std::count(bare.begin(), bare.end(), -1.0);
    benchsupport::report({"calls.history_first_frame_10000", medianOf(list), "ms", medianOf(bare),
                          "the same window holding one label", benchsupport::valueAtMost(50)});
    return lost ? 1 : 0;
}
