// A queue detail window of 200 members, offscreen: from the moment the
// loopback service sends the member reply to the first frame of the member
// table, median of 40 openings, beside a plain kit table (OVTableView) of 200
// rows filled from the same reply through the same client in the same run.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "PlainRowsTable.h"
#include "benchsupport/Report.h"
#include "callcenter/CallCenterContext.h"
#include "callcenter/CallCenterPresenter.h"
#include "callcenter/callQueueDetail.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "service/lumRestfulAPI.h"
#include "telephony/PresenceHolders.h"
#include "testsupport/TestService.h"
#include "uikit/lists/OVTableView.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;
using callcenterbench::median;
using callcenterbench::PlainRow;
using callcenterbench::PlainRows;

namespace {

// The report texts below name 200 rows in words, so they have to change together with this number.
constexpr int kMembers = 200;
constexpr int kRuns = 40;

// When the latest reply was ready, in nanoseconds of the steady clock. There is one slot for both
// kinds of opening, so they must run one after another, each finished before the next request. It
// is atomic because the handler that writes it need not run on the thread that reads it.
std::atomic<int64_t> gReplySent{0};

plat::Application& app() { return *plat::Application::shared(); }

int64_t nowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

plat::Value membersReply() {
    plat::Value entries = plat::Value::array();
    for (int i = 0; i < kMembers; ++i)
        entries.push_back({{"lumoro_id", std::to_string(7881000100 + i)}, {"status", "Available"},
                           {"member_id", std::to_string(i)}, {"state", "Waiting"}});
    return {{"status", "ok"}, {"queueMembers", entries}};
}

// One queue detail window, timed from the reply to its first frame.
double openDetail(CallCenterContext& context, CallCenterPresenter& presenter) {
    auto detail = OVViewController::make<callQueueDetail>(context);
    // The queue is set before the window is presented, so its id is known by the time the members
    // are requested.
    detail->setQueueDict({{"queue_id", "12"}, {"queue_name", "Returns"}});
    presenter.presentModal(detail);
    app().runUntil([&] { return detail->memberReplies() > 0; }, 30);
    // Paints now instead of waiting for the loop's next pass, so the time read below includes the
    // first frame.
    if (plat::Window* window = presenter.windowOf(*detail)) window->displayIfNeeded();
    const double ms = double(nowNs() - gReplySent.load()) / 1e6;
    // Closed only after the time is taken, so the teardown is not counted.
    detail->close();
    return ms;
}

// The reference: the same reply through the same client into a plain table.
double openPlainTable(lumRestfulAPI& api) {
    plat::Window window(plat::Rect(0, 0, 600, 460));
    auto table = OVTableView::make(plat::Rect(0, 0, 250, 350));
    PlainRows rows(*table);
    table->setDelegate(&rows);
    window.setContentView(table->containerView());
    window.makeKeyAndOrderFront();
    bool filled = false;
    // The same caller and queue id as the detail window's, so both roads put the same question to
    // the service.
    api.getQueueMembers("7881000001", "12", [&](const plat::Value& reply, const std::optional<RestError>&) {
        std::vector<OVRowItemPtr> items;
        // A reply without members leaves the list empty, but filled is still set, so the wait ends
        // early instead of lasting 30 seconds.
        if (reply.contains("queueMembers"))
            for (size_t i = 0; i < reply.at("queueMembers").size(); ++i) items.push_back(std::make_shared<PlainRow>(i));
        table->insert(items, 0, true);
        filled = true;
    });
    app().runUntil([&] { return filled; }, 30);
    window.displayIfNeeded();
    return double(nowNs() - gReplySent.load()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform when the application object is built, so this must come first. A value
    // already set by the caller is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    plat::Application application(argc, argv);
    testsupport::TestService service;
    const plat::Value reply = membersReply();
    service.handle("POST", "/php/GetQueueMembers", [&reply](const testsupport::RecordedRequest&) {
        // The answer is built before the clock is read, which keeps writing the JSON for 200
        // members out of both figures.
        auto answer = testsupport::Reply::json(reply);
        gReplySent = nowNs();
        return answer;
    });
    lumRestfulAPI api;
    api.setMWebRoot(service.url("/php/"));
    // Neither callback sends anything, so a presence hold causes no traffic during the timing.
    PresenceHolders holders([](const std::string&) { return 1; }, [](const std::string&) {});
    CallCenterPresenter presenter;
    CallCenterContext context;
    context.api = &api;
    context.callId = [] { return std::string("7881000001"); };
    context.holdPresence = [&holders](const std::string& id) { return holders.hold(id); };
    context.presenter = &presenter;

    openDetail(context, presenter);  // warm-up of both roads
    openPlainTable(api);
    std::vector<double> detail, plain;
    // The two roads alternate, so a slow spell of the machine falls on both and not on one alone.
    for (int run = 0; run < kRuns; ++run) {
        detail.push_back(openDetail(context, presenter));
        plain.push_back(openPlainTable(api));
    }
    using benchsupport::report;
    // Of 40 timings the 21st smallest is taken. The detail figure is then reported twice: once
    // relative to the plain table and once against a fixed limit of 100 ms, which holds even when
    // the plain table is slow too.
    const double detailMs = median(detail), plainMs = median(plain);
    report({"callcenter.queue_detail_first_frame", detailMs, "ms", plainMs,
            "a plain OVTableView of 200 rows from the same reply", benchsupport::ratioAtMost(2)});
    report({"callcenter.queue_detail_first_frame_bound", detailMs, "ms", plainMs,
            "a plain OVTableView of 200 rows from the same reply", benchsupport::valueBelow(100)});
    return 0;
}
