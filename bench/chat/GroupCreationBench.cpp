// Done on the group-naming screen to the new group's conversation opening,
// the loopback service answering group/add at once, median and p99 of 30,
// with no SIP registration (the first message is handed to the telephony
// service, which does not send it without one),
// beside the same group/add round trip alone (the REST call to its reply),
// sampled in turn in the same run. The figure that is bounded is the median
// of what Done costs beyond its round trip.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <unistd.h>

#include "benchsupport/Report.h"
#include "chat/ui/compose/ComposeActionGroupBehavior.h"
#include "chat/ui/compose/ComposeChatCreateViewController.h"
#include "directory/model/lumCompanyDirectory.h"
#include "foundation/BundleStringTable.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Value.h"
#include "platform/ui/Application.h"
#include "service/ServiceSettings.h"
#include "service/lumRestfulAPI.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"
#include "testsupport/TestService.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace lumoro;
// Thirty rounds, each adding one value to doneMs, roundTripMs and beyondMs, so the three series
// stay the same length and index i is the same round in each.
constexpr int kSamples = 30;
constexpr const char* kGroupAddPath = "/v1.4/instant/messaging/group/add";
constexpr const char* kMessagingPost = "/v1.4/instant/messaging";
// Returned for both the group made by Done and the one asked for directly, so the two calls in a
// round are answered with identical bodies.
constexpr const char* kGroupId = "0123456789abcdef0123456789abcdef";

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Sorts its own copy, so the caller's series keeps its round order. The index is truncated and
// clamped to the last value: with 30 samples 0.5 picks index 15, the upper of the two middle
// values, and 0.99 picks 29, the largest. At least one value is required.
double at(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

// Goes through the directory decoder with the response/users shape instead of building user
// objects by hand. The userids 8001 and 8002 are the same two people that the direct round trip
// names as +8001 and +8002.
std::shared_ptr<lumCompanyDirectory> bobAndCarol() {
    plat::Value list = plat::Value::array();
    list.push_back({{"id", 2}, {"userid", "8001"}, {"firstname", "Bob"}, {"lastname", "Lee"}});
    list.push_back({{"id", 3}, {"userid", "8002"}, {"firstname", "Carol"}, {"lastname", "Lee"}});
    return lumCompanyDirectory::decodeCompanyDirectoryFromDictionary({{"response", {{"users", list}}}});
}

}  // namespace

int main(int argc, char** argv) {
    // Has to happen before the Application is constructed, because Qt chooses its platform plugin
    // then. A value already in the environment wins.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    plat::Application app(argc, argv);
    plat::log::setLevel(plat::log::Level::Error);
    BundleStringTable::installFromBundle();

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("chat-group-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    testsupport::TestService service(testsupport::TestService::Scheme::Https);
    // Both replies are registered before the first request goes out: group/add gives the new
    // group's id, and the plain messaging path takes what is posted after it.
    service.reply("POST", kGroupAddPath, testsupport::Reply::json({{"group_id", kGroupId}}));
    service.reply("POST", kMessagingPost, testsupport::Reply::json({{"response", {{"status", "ok"}}}}));
    // The loopback service speaks HTTPS with a certificate of its own, so the path of its CA file
    // is put in the settings before the API object is made.
    plat::UserDefaults::standard().set(settings::kCaFile, service.caFile().string());
    auto store = std::make_unique<sqlBase>(folder, SecretStore::openFile(folder / "s.dat", folder / "s.key"));
    auto defaults = std::make_unique<plat::UserDefaults>(folder / "defaults.json");
    defaults->set("myPhone", "alice");
    store->setMCallId(std::string("alice"));
    lumRestfulAPI api;
    api.setMUim(service.hostAndPort());
    api.setMUrlRoot(service.url("/restapi/"));
    api.setMWebRoot(service.url("/web/"));
    api.setMToken("bench-token");
    // The centre is given raw pointers to the store, the API and the defaults, so these must
    // outlive it. That fixes the order of the resets at the end.
    auto center = phoneCallCenter::create({store.get(), &api, defaults.get(), nullptr}, TelephonyLinks::unlinked());

    int opened = 0;
    ComposeLinks links;
    links.api = &api;
    links.telephony = center.get();
    links.ownNumber = [&] { return defaults->string("myPhone"); };
    // Counts instead of setting a flag, so each round can compare with the count it started from
    // and nothing needs resetting.
    links.openConversation = [&](const std::shared_ptr<TL_conversation>&) { ++opened; };
    links.alert = [](const std::string& title, const std::string&) { std::fprintf(stderr, "alert: %s\n", title.c_str()); };
    auto screen = OVViewController::make<ComposeChatCreateViewController>(plat::Rect{0, 0, 400, 500}, links);
    (void)screen->view();
    const auto directory = bobAndCarol();

    std::vector<double> doneMs, roundTripMs, beyondMs;
    for (int i = 0; i < kSamples; ++i) {
        // A new action for each round. Reusing one would add Bob and Carol to its selection again,
        // giving four entries in the second round and six in the third.
        auto action = ComposeAction::make<ComposeActionGroupBehavior>(links);
        for (const auto& user : *directory->users) action->result().multiObjects.push_back(std::make_shared<SelectUserItem>(user));
        screen->setAction(action);
        screen->viewWillAppear(false);
        // The name is entered and taken over before the clock starts, so the measured span begins
        // at Done itself.
        screen->headerView()->textView()->setStringValue(std::string("Team"));
        screen->headerView()->setName();
        // Read before done(), so an opening that happened inside that call would still be noticed
        // by the wait below.
        const int before = opened;
        const Clock::time_point pressed = Clock::now();
        screen->done();
        if (!app.runUntil([&] { return opened > before; }, 10)) {
            std::fprintf(stderr, "the group's conversation did not open\n");
            return 1;
        }
        doneMs.push_back(msBetween(pressed, Clock::now()));

        // The reference runs after the Done of the same round, with the same group name and the
        // same two people, so a change in machine load tends to touch both figures.
        bool answered = false;
        const Clock::time_point asked = Clock::now();
        Clock::time_point replied;
        api.addMessagingGroupAddWithStatus("Team", {"+8001", "+8002"},
                                           [&](const plat::Value&, long, const std::optional<RestError>&) {
                                               // The time is taken inside the reply handler, so it
                                               // leaves out what the event loop still does before
                                               // runUntil returns.
                                               replied = Clock::now();
                                               answered = true;
                                           });
        if (!app.runUntil([&] { return answered; }, 10)) {
            std::fprintf(stderr, "the group/add round trip did not end\n");
            return 1;
        }
        roundTripMs.push_back(msBetween(asked, replied));
        // Subtracted round by round and not median from median: a Done of 12 ms beside a round
        // trip of 4 ms gives 8 ms for that round.
        beyondMs.push_back(doneMs.back() - roundTripMs.back());
    }
    const char* roundTrip = "the group/add round trip alone";
    // This figure and the next carry an empty Target and are shown for information; the third one
    // carries the 50 ms limit.
    benchsupport::report({"chat.group_done_to_conversation_median", at(doneMs, 0.5), "ms", at(roundTripMs, 0.5),
                          roundTrip, benchsupport::Target{}});
    benchsupport::report({"chat.group_done_to_conversation_p99", at(doneMs, 0.99), "ms", at(roundTripMs, 0.99),
                          roundTrip, benchsupport::Target{}});
    benchsupport::report({"chat.group_done_beyond_round_trip_median", at(beyondMs, 0.5), "ms", at(roundTripMs, 0.5),
                          roundTrip, benchsupport::valueBelow(50)});
    // The centre goes first because it points into the store, and the store goes before its folder
    // is deleted. The error code overload keeps a failed removal from throwing and changing the
    // exit status.
    center.reset();
    store.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
