// Prints in the shared form of benchsupport/Report.h:
// - A call-state change of a meeting screen's call, posted from a worker
//   thread the way the SIP engine's thread posts it, until the screen's new
//   meeting caption has been painted: median of 100. The reference is the
//   same post to a bare window whose observer adds one label, measured in
//   turns with it: the floor of the event bus and one frame.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "HistoryListBench.h"
#include "DesktopShareBench.h"
#include "PromptBench.h"
#include "benchsupport/Report.h"
#include "calls/CallViewController.h"
#include "foundation/Notification.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "service/control/ResponseAgentStatus.h"
#include "service/control/ResponseMessageQueue.h"
#include "service/lumRestfulAPI.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"
#include "telephony/CallRecord.h"
#include "telephony/TelephonyNames.h"
#include "telephony/phoneCallCenter.h"
#include "testsupport/TestEnvironment.h"
#include "uikit/text/OVTextField.h"
#include "uikit/views/OVView.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSamples = 100;
constexpr const char* kBareEvent = "calls_bench_bare_event";

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Posts from a worker thread and runs the main loop until `painted` holds; ms, or -1.
template <class Post, class Painted>
double postToFrame(plat::Application& app, Post post, Painted painted) {
    const auto start = Clock::now();
    std::thread(post).join();
    if (!app.runUntil(painted, 5)) return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The screen's new caption is on the window and has been drawn.
bool captionPainted(const CallViewController& screen, const OVTextField* before) {
    const auto& caption = screen.meetingKeyTextField();
    return caption && caption.get() != before && caption->drawCount() > 0;
}

// A meeting screen of its own call 3 in a window of 600 by 140.
struct MeetingScreen {
    explicit MeetingScreen(testsupport::TempDir& folder)
        : store(folder.path(), SecretStore::openFile(folder / "s.dat", folder / "s.key")),
          defaults(folder / "defaults.json") {
        store.setMCallId(std::string("alice"));
        defaults.set("myPhone", "alice");
        defaults.set("StartMeetingKey", "1");
        defaults.set("meetingkey", "8800123");
        center = phoneCallCenter::create({&store, &api, &defaults, &ResponseMessageQueue::shareInstance()});
        CallScreenContext context{center.get(), &store, &api, &defaults, &ResponseMessageQueue::shareInstance(),
                                  &ResponseAgentStatus::shareInstance()};
        screen = CallViewController::make(context, CallScreenLinks::unlinked());
        window.setContentView(screen->view());
        screen->setMCallType(CallViewController::kOutgoing);
        screen->setMCallPhone("bob");
        screen->setMCallid(3);
        window.makeKeyAndOrderFront();
    }
    ~MeetingScreen() {
        defaults.remove("StartMeetingKey");  // no meeting to stop at the service
        screen->doExitCall();
        // The legs are ended on the main loop, with the stores still here.
        plat::Application::shared()->runFor(0.05);
        center->tearDownSip();
    }
    double sample(plat::Application& app) {
        const OVTextField* before = screen->meetingKeyTextField().get();
        return postToFrame(
            app, [&] { Notification::performData(CALL_STATE_CHANGE, CallRecord::userInfoFor(record)); },
            [&] { return captionPainted(*screen, before); });
    }

    sqlBase store;
    plat::UserDefaults defaults;
    lumRestfulAPI api;
    std::shared_ptr<phoneCallCenter> center;
    std::shared_ptr<CallViewController> screen;
    plat::Window window{plat::Rect(100, 500, 600, 140), plat::WindowStyle::Titled};
    CallRecordPtr record = CallRecord::make({{CallRecord::kCallId, 3}, {CallRecord::kRemotePhone, "bob"}});
};

// A bare window of the same size whose bus observer puts up a new caption.
struct BareWindow {
    BareWindow() {
        window.setContentView(root);
        window.makeKeyAndOrderFront();
        Notification::addObserver(token, kBareEvent, [this](const NotificationEvent&) {
            if (label) label->removeFromSuperview();
            label = OVTextField::defaultTextField();
            label->setBezeled(false);
            label->setStringValue(std::string("Meeting: 8800123"));
            label->sizeToFit();
            label->setFrameOrigin({20, 100});
            root->addSubview(label);
        });
    }
    ~BareWindow() { Notification::removeObserver(token.get()); }
    double sample(plat::Application& app) {
        const OVTextField* before = label.get();
        return postToFrame(
            app, [] { Notification::performData(kBareEvent, nullptr); },
            [&] { return label && label.get() != before && label->drawCount() > 0; });
    }

    plat::Window window{plat::Rect(100, 300, 600, 140), plat::WindowStyle::Titled};
    plat::ViewPtr root = OVView::make(plat::Rect(0, 0, 600, 140));
    std::shared_ptr<OVTextField> label;
    std::shared_ptr<int> token = std::make_shared<int>(0);
};

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testsupport::makeSandbox("lumoro-calls-bench");
    int result = 0;
    {
        plat::Application app(argc, argv);
        testsupport::TempDir folder;
        std::vector<double> screen, bare;
        {
            MeetingScreen meeting(folder);
            BareWindow plain;
            app.runFor(0.3);
            // Taken in turns, so that both see the same load of the machine.
            for (int i = 0; i < kSamples; ++i) {
                screen.push_back(meeting.sample(app));
                bare.push_back(plain.sample(app));
            }
        }
        app.runFor(0.05);
        const bool lost = std::count(screen.begin(), screen.end(), -1.0) + std::count(bare.begin(), bare.end(), -1.0);
        if (lost) {
            std::fprintf(stderr, "a frame did not come within 5 s\n");
            result = 1;
        }
        benchsupport::report({"calls.state_event_to_frame", median(screen), "ms", median(bare),
                              "the same post to a bare window adding one label", benchsupport::valueAtMost(16)});
        testsupport::TempDir historyFolder;
        result |= runHistoryListBench(app, historyFolder.path());
        testsupport::TempDir promptFolder;
        result |= runPromptBench(app, promptFolder.path());
        result |= runDesktopShareBench();
    }
    testsupport::removeSandbox();
    return result;
}
