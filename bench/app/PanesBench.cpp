// Prints in the shared form of benchsupport/Report.h, offscreen, median of
// 100 each:
// - switching the left pane's tab (conversations and contacts in turns)
//   until the newly shown list column has been painted;
// - opening a conversation in the right pane until the conversation screen
//   has been painted;
// beside the reference measured in turns with them: a bare window of the
// same size whose one label is replaced, until the new label is painted
// (the floor of one frame).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/LeftViewController.h"
#include "app/MainViewController.h"
#include "app/PaneListViewController.h"
#include "app/RightViewController.h"
#include "benchsupport/Report.h"
#include "foundation/BundleStringTable.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "schema/Schema.h"
#include "standins/PlaceholderPaneScreens.h"
#include "testsupport/TestEnvironment.h"
#include "uikit/text/OVTextField.h"
#include "uikit/views/OVView.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSamples = 100;
const plat::Rect kContent{100, 100, 900, 640};

// Takes a copy, so sorting leaves the caller's samples in their order. With an even count it
// returns the upper of the two middle values, values[50] of 100, not their mean.
double median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs `change`, then the main loop until `painted`; ms, or -1.
template <class Change, class Painted>
double changeToFrame(plat::Application& app, Change change, Painted painted) {
    // The clock starts before the change, so work done inside the call itself counts too.
    // `painted` must still be false here, or the wait could end without a new frame.
    const auto start = Clock::now();
    change();
    if (!app.runUntil(painted, 5)) return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The members below are initialised before the constructor's body runs, so root exists when it
// becomes the content view. label stays null until the first sample.
struct BareWindow {
    BareWindow() {
        window.setContentView(root);
        window.makeKeyAndOrderFront();
    }
    double sample(plat::Application& app) {
        return changeToFrame(
            app,
            [&] {
                // Takes the previous label out while the pointer still names it; otherwise root
                // would gather one more label with each sample.
                if (label) label->removeFromSuperview();
                // A new label each time, so that a draw count above 0 belongs to this sample and
                // not to an earlier one.
                label = OVTextField::defaultTextField();
                label->setStringValue(std::string("Conversations"));
                label->sizeToFit();
                label->setFrameOrigin({20, 300});
                root->addSubview(label);
            },
            [&] { return label->drawCount() > 0; });
    }
    plat::Window window{kContent};
    plat::ViewPtr root = OVView::make(plat::Rect(0, 0, kContent.width(), kContent.height()));
    std::shared_ptr<OVTextField> label;
};

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testsupport::makeSandbox("lumoro-panes-bench");
    int result = 0;
    {
        // Declared first in this block and so destroyed last, after the windows and controllers
        // below.
        plat::Application app(argc, argv);
        BundleStringTable::installFromBundle();
        testsupport::TempDir folder;
        plat::UserDefaults defaults(folder / "defaults.json");
        plat::Window window(kContent);
        PlaceholderPaneScreens placeholders;
        auto main = OVViewController::make<MainViewController>(plat::Rect(0, 0, kContent.width(), kContent.height()),
                                                               defaults, placeholders);
        window.setContentView(main->view());
        window.makeKeyAndOrderFront();
        BareWindow bare;
        app.runFor(0.3);
        LeftViewController& left = *main->leftViewController();
        RightViewController& right = *main->rightViewController();
        // std::any remembers the exact static type, so without the cast an any_cast to
        // OVViewController* would not match. It holds a plain pointer and does not keep the
        // controller alive.
        const std::any fromList(static_cast<OVViewController*>(left.dialogsViewController().get()));

        std::vector<double> tabs, conversations, reference;
        for (int i = 0; i < kSamples; ++i) {
            const size_t index = i % 2 == 0 ? 0 : 1;
            const plat::View* column = left.tabViewController()->controllers()[index]->view().get();
            // Each column comes back every second pass with paints already counted, so only a rise
            // above this value shows a new one.
            const uint64_t before = column->drawCount();
            tabs.push_back(changeToFrame(
                app, [&] { left.tabController()->setSelectedIndex(index); },
                [&] { return column->drawCount() > before; }));
            reference.push_back(bare.sample(app));

            // Puts the pane back to its state without a conversation and runs the loop before the
            // clock starts, so this work stays out of the figure.
            right.showNotSelectedDialog();
            app.runFor(0.35);
            auto conversation = std::make_shared<TL_conversation>();
            // Peers 100 to 199, a new one in each pass, so no pass opens the peer of an earlier
            // one.
            conversation->peer = TL_peerUser::create(100 + i);
            const plat::View* screen = right.messagesViewController()->view().get();
            const uint64_t drawn = screen->drawCount();
            conversations.push_back(changeToFrame(
                app, [&] { right.showByDialog(conversation, fromList); },
                [&] { return screen->drawCount() > drawn; }));
        }
        // Exact comparison works here: a timed-out sample is exactly -1, and a steady clock gives
        // no negative time. One such sample makes the exit status 1, though the figures are still
        // printed.
        for (const auto* list : {&tabs, &conversations, &reference})
            if (std::count(list->begin(), list->end(), -1.0)) result = 1;
        benchsupport::report({"app.tab_switch_to_frame", median(tabs), "ms", median(reference),
                              "a bare window replacing one label", benchsupport::valueAtMost(16)});
        benchsupport::report({"app.open_conversation_to_frame", median(conversations), "ms", median(reference),
                              "a bare window replacing one label", benchsupport::valueAtMost(16)});
    }
    return result;
}
