// Prints in the shared form of benchsupport/Report.h, offscreen, median of
// 20 each:
// - the settings command (a new settings window as the main window makes
//   it, shown) to the settings window's first painted frame;
// - the calls tab over a store of 10,000 calls of the account: selecting the
//   tab (which reloads the list) to the list's next painted frame;
// each beside a bare window with one label measured in turns with it: a new
// window to its first frame, and the label replaced to its next frame.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "account/tab/SettingsWindowController.h"
#include "app/CallHistoryPaneScreens.h"
#include "app/LeftViewController.h"
#include "app/MainViewController.h"
#include "app/ShellSettingsWindow.h"
#include "standins/PlaceholderPaneScreens.h"
#include "benchsupport/Report.h"
#include "calls/DialogsCallHistoryController.h"
#include "calls/DialogsCallViewController.h"
#include "foundation/BundleStringTable.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "store/SecretStore.h"
#include "store/SettingsArchiver.h"
#include "store/sqlBase.h"
#include "testsupport/TestEnvironment.h"
#include "uikit/text/OVTextField.h"
#include "uikit/views/OVView.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSamples = 20;
constexpr int kStoredCalls = 10'000;
const plat::Rect kContent{100, 100, 900, 640};

double median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// A new window with one label, shown, to its first painted frame.
double bareWindowFirstFrame(plat::Application& app) {
    const auto start = Clock::now();
    plat::Window window(plat::Rect(100, 100, 480, 660));
    bool painted = false;
    window.setFirstFrameHandler([&] { painted = true; });
    auto root = OVView::make(plat::Rect(0, 0, 480, 660));
    auto label = OVTextField::defaultTextField();
    label->setStringValue(std::string("Preferences"));
    label->sizeToFit();
    root->addSubview(label);
    window.setContentView(root);
    window.makeKeyAndOrderFront();
    if (!app.runUntil([&] { return painted; }, 5)) return -1;
    const double ms = since(start);
    window.orderOut();
    return ms;
}

// The settings command's work: the main window's settings window, shown.
double settingsFirstFrame(plat::Application& app, SettingsArchiver& archive) {
    const auto start = Clock::now();
    auto settings = makeShellSettingsWindow(archive);
    settings->showWindow();
    plat::Window* window = settings->window();
    if (!window) return -1;
    if (!app.runUntil([&] { return window->contentView() && window->contentView()->drawCount() > 0; }, 5)) return -1;
    const double ms = since(start);
    window->orderOut();
    app.runFor(0.02);
    return ms;
}

// A window whose one label is replaced, to the new label's frame.
struct BareLabelWindow {
    BareLabelWindow() {
        window.setContentView(root);
        window.makeKeyAndOrderFront();
    }
    double sample(plat::Application& app) {
        const auto start = Clock::now();
        if (label) label->removeFromSuperview();
        label = OVTextField::defaultTextField();
        label->setStringValue(std::string("[VoIP Call]"));
        label->sizeToFit();
        label->setFrameOrigin({20, 300});
        root->addSubview(label);
        if (!app.runUntil([&] { return label->drawCount() > 0; }, 5)) return -1;
        return since(start);
    }
    plat::Window window{kContent};
    plat::ViewPtr root = OVView::make(plat::Rect(0, 0, kContent.width(), kContent.height()));
    std::shared_ptr<OVTextField> label;
};

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testsupport::makeSandbox("lumoro-screens-bench");
    int result = 0;
    {
        plat::Application app(argc, argv);
        BundleStringTable::installFromBundle();
        testsupport::TempDir folder;
        plat::UserDefaults defaults(folder / "defaults.json");
        SettingsArchiver archive(defaults, std::make_shared<LaunchAtLogin>(folder / "autostart"));

        std::vector<double> settings, bareWindows;
        for (int i = 0; i < kSamples; ++i) {
            settings.push_back(settingsFirstFrame(app, archive));
            bareWindows.push_back(bareWindowFirstFrame(app));
        }

        sqlBase store(folder.path(), SecretStore::openFile(folder / "h.dat", folder / "h.key"));
        store.setUserid(1);
        for (int i = 0; i < kStoredCalls; ++i)
            store.insertHistoryTab(i % 3, 1'700'000'000 + i, 1'700'000'000 + i, 0, "555" + std::to_string(i),
                                   std::string(), std::string("me"), std::string(), std::string());
        DialogsCallHistoryController loader;
        loader.setStore(&store);
        PlaceholderPaneScreens placeholders;
        CallHistoryPaneScreens screens(placeholders, loader, store);
        plat::Window window(kContent);
        auto main = OVViewController::make<MainViewController>(plat::Rect(0, 0, kContent.width(), kContent.height()),
                                                               defaults, screens);
        window.setContentView(main->view());
        window.makeKeyAndOrderFront();
        BareLabelWindow bare;
        app.runFor(0.3);
        LeftViewController& left = *main->leftViewController();
        left.tabController()->setSelectedIndex(2);  // the column makes its list when it first shows
        app.runFor(0.1);
        if (!screens.history()) return 1;
        std::vector<double> calls, labels;
        for (int i = 0; i < kSamples; ++i) {
            left.tabController()->setSelectedIndex(0);
            app.runFor(0.05);
            const plat::View* list = screens.history()->tableView()->containerView().get();
            const uint64_t before = list->drawCount();
            const auto start = Clock::now();
            left.tabController()->setSelectedIndex(2);
            calls.push_back(app.runUntil([&] { return list->drawCount() > before; }, 5) ? since(start) : -1);
            if (screens.history()->items().size() != 30) result = 1;
            labels.push_back(bare.sample(app));
        }
        for (const auto* values : {&settings, &bareWindows, &calls, &labels})
            if (std::count(values->begin(), values->end(), -1.0)) result = 1;
        benchsupport::report({"app.settings_command_first_frame", median(settings), "ms", median(bareWindows),
                              "a new bare window with one label", benchsupport::valueAtMost(50)});
        benchsupport::report({"app.calls_tab_10000_first_frame", median(calls), "ms", median(labels),
                              "a bare window replacing one label", benchsupport::valueAtMost(50)});
    }
    return result;
}
