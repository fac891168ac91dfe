// A ring-group detail window of 200 members over a company directory of
// 5,000 users, each member value looked up by id or extension, offscreen:
// from the opening to the first frame of the member table, median of 40
// openings, beside a plain kit table (OVTableView) of 200 rows shown in a
// window of the same size in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "PlainRowsTable.h"
#include "benchsupport/Report.h"
#include "callcenter/CallCenterContext.h"
#include "callcenter/CallCenterPresenter.h"
#include "callcenter/ringGroupModel.h"
#include "callcenter/ringGroupsInfo.h"
#include "directory/model/lumDirectoryUser.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "telephony/PresenceHolders.h"
#include "uikit/lists/OVTableView.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;
using callcenterbench::median;
using callcenterbench::PlainRow;
using callcenterbench::PlainRows;

namespace {

constexpr int kDirectoryUsers = 5000;
constexpr int kGroupMembers = 200;
constexpr int kOpenings = 40;

// The clock is read inside this call, so whatever runs after it stays out of the figure.
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The directory as the card helper keeps it: users by id and by extension.
struct Directory {
    std::vector<std::shared_ptr<lumDirectoryUser>> users;
    // Each user stands here twice, under his id and his extension, as one shared object. For i =
    // 24 the keys are "7881000024" and "10024". Ids have ten digits and extensions five (10000 to
    // 14999), so the two kinds cannot collide and no emplace is dropped.
    std::unordered_map<std::string, std::shared_ptr<lumDirectoryUser>> byKey;
    Directory() {
        for (int i = 0; i < kDirectoryUsers; ++i) {
            auto user = std::make_shared<lumDirectoryUser>();
            user->lumUserId_ = std::to_string(7881000000 + i);
            user->firstname = "User";
            user->lastname = std::to_string(i);
            user->ext = std::to_string(10000 + i);
            byKey.emplace(*user->lumUserId_, user);
            byKey.emplace(*user->ext, user);
            users.push_back(user);
        }
    }
};

// Times the building of the window, the handing over of the record, the presenting and one forced
// draw. The row check and the closing come after the time is taken, so they add nothing to it.
double openGroup(const CallCenterContext& context, CallCenterPresenter& presenter, const ringGroupModelPtr& record) {
    const auto start = Clock::now();
    auto detail = OVViewController::make<ringGroupsInfo>(context);
    detail->setMRingGroupModel(record);
    presenter.presentModal(detail);
    // displayIfNeeded draws here and now, without waiting for a turn of the event loop. With no
    // window for the controller the draw is skipped.
    if (plat::Window* window = presenter.windowOf(*detail)) window->displayIfNeeded();
    const double ms = msSince(start);
    if (!detail->tableView().viewAtRow(0)) std::fprintf(stderr, "the member table drew no rows\n");
    detail->close();
    // The condition never holds, so the loop simply runs for its limit of one millisecond. Work
    // left over from the close gets a turn here and not inside the next timed opening.
    plat::Application::shared()->runUntil([] { return false; }, 0.001);
    return ms;
}

// The reference: the same number of rows put into a bare table and drawn with the same forced
// draw. The return value is worked out before the locals are destroyed, so taking the window down
// is not timed.
double openPlainRows() {
    const auto start = Clock::now();
    plat::Window window(plat::Rect(0, 0, 560, 420));
    auto table = OVTableView::make(plat::Rect(0, 0, 540, 300));
    PlainRows rows(*table);
    table->setDelegate(&rows);
    window.setContentView(table->containerView());
    window.makeKeyAndOrderFront();
    std::vector<OVRowItemPtr> items;
    for (int i = 0; i < kGroupMembers; ++i) items.push_back(std::make_shared<PlainRow>(uint64_t(i)));
    table->insert(items, 0, true);
    window.displayIfNeeded();
    return msSince(start);
}

}  // namespace

int main(int argc, char** argv) {
    // This has to come before the Application is built, since Qt picks its platform plugin then. A
    // platform already chosen in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    plat::Application application(argc, argv);
    Directory directory;
    auto record = std::make_shared<ringGroupModel>();
    record->ring_group_id = "31";
    record->call_ring_name = "Support line";
    record->call_ring_number = "6001";
    record->call_ring_strategy = "1";
    // Half the members by extension, half by user id, spread over the directory.
    for (int i = 0; i < kGroupMembers; ++i) {
        // The largest position is 199 * 24 = 4776, below 5,000, so nothing wraps and no member
        // occurs twice. i = 1 gives position 24 and the extension "10024"; i = 2 gives 48 and the
        // id "7881000048".
        const int at = (i * 24) % kDirectoryUsers;
        record->members.push_back(i % 2 ? std::to_string(10000 + at) : std::to_string(7881000000 + at));
    }
    PresenceHolders holders([](const std::string&) { return 1; }, [](const std::string&) {});
    CallCenterPresenter presenter;
    CallCenterContext context;
    context.callId = [] { return std::string("7881000001"); };
    // Returns the vector by value: a call copies 5,000 shared pointers, while the users themselves
    // stay shared.
    context.directoryUsers = [&directory] { return directory.users; };
    context.userInfo = [&directory](const std::string& key) {
        auto found = directory.byKey.find(key);
        // An unknown key gives a null pointer and leaves the map as it was, which operator[] would
        // not.
        return found == directory.byKey.end() ? nullptr : found->second;
    };
    context.holdPresence = [&holders](const std::string& id) { return holders.hold(id); };
    // The context refers to the directory, the holders and the presenter without owning them. They
    // are declared before it and so outlive it.
    context.presenter = &presenter;

    openGroup(context, presenter, record);  // warm-up of both roads
    openPlainRows();
    std::vector<double> detail, plain;
    for (int run = 0; run < kOpenings; ++run) {
        detail.push_back(openGroup(context, presenter, record));
        plain.push_back(openPlainRows());
    }
    using benchsupport::report;
    const double detailMs = median(detail), plainMs = median(plain);
    // The same two medians are reported twice: here against a ratio of 2 to the plain table, then
    // against a fixed 100 ms, so that a slow plain table cannot excuse a slow window.
    report({"callcenter.ring_group_detail_first_frame", detailMs, "ms", plainMs,
            "a plain OVTableView of 200 rows in a window of the same size", benchsupport::ratioAtMost(2)});
    report({"callcenter.ring_group_detail_first_frame_bound", detailMs, "ms", plainMs,
            "a plain OVTableView of 200 rows in a window of the same size", benchsupport::valueBelow(100)});
    return 0;
}
