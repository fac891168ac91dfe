/*
 * Builds the signed-in surroundings for conference code and the fakes that record what it asks
 * for. Setup creates the store, defaults, loopback service and telephony service, then hands them
 * to the conference context as raw pointers, so teardown must empty that context before they go. A
 * REST request reaches the service's thread, where the last part of its path picks a handler from
 * the shared routes. Tests swap handlers through `answer` and inspect the outcome through the
 * recorded requests, the database helpers and the fakes' lists.
 */
#include "ConferenceTestSupport.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/core/Value.h"

namespace conftest {

using testsupport::Reply;

BundleTexts::BundleTexts() {
    std::ifstream in(std::filesystem::path(LUMORO_SOURCE_DIR) / "resources" / "Localizable.json");
    plat::Value table = plat::readJson(std::string(std::istreambuf_iterator<char>(in), {})).value_or(plat::Value::value_t::discarded);
    // A file that yields no JSON object leaves the table empty, and every lookup then returns
    // nullopt.
    if (!table.is_object()) return;
    for (const auto& [key, value] : table.items())
        if (value.is_string()) texts_.emplace(key, value.get<std::string>());
}

std::optional<std::string> BundleTexts::text(const std::string& key) const {
    auto found = texts_.find(key);
    if (found == texts_.end()) return std::nullopt;
    return found->second;
}

void RecordingShell::showComposeCreateConference(const std::shared_ptr<lumoro::ComposeAction>& action) {
    // Does nothing until the test has supplied both the navigation and the screen.
    if (!navigation || !createScreen) return;
    // A repeated request for the action already on top is dropped, so the same controller is not
    // pushed twice.
    if (navigation->currentController() == createScreen && createScreen->action() == action) return;
    createScreen->setAction(action);
    navigation->pushViewController(createScreen, false);
}

void RecordingShell::showComposeWithAction(const std::shared_ptr<lumoro::ComposeAction>& action) {
    picked.push_back(action);
}

// Flags are written as 0 or 1: calling "4000" with video only and key "k" records "call 4000
// video=1 header=0 monitor=0 conf=k". The returned id does not advance by itself, so calls share
// it until the test changes `nextCallId`.
int32_t RecordingTelephony::call(const std::string& number, bool hasVideo, bool hasHeader, bool hasMonitor,
                                 const std::string& confNumber) {
    steps.push_back("call " + number + " video=" + std::to_string(hasVideo) + " header=" + std::to_string(hasHeader) +
                    " monitor=" + std::to_string(hasMonitor) + " conf=" + confNumber);
    return nextCallId;
}

void RecordingTelephony::videoSetSettings(int width, int height, int frameRate, int bitRate) {
    steps.push_back("video " + std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(frameRate) +
                    " " + std::to_string(bitRate));
}

// The picker must be owned by a shared_ptr for shared_from_this to work.
void TestPicker::viewWillAppear(bool) {
    if (action_) action_->setCurrentViewController(shared_from_this());
}

// Needs an action set beforehand. The result is changed as a copy and stored back before the
// behaviour is told, so the behaviour finds the new selection in the action. With a limit of 2 and
// two objects chosen, the pick returns false and changes nothing. Picking the same user twice adds
// two entries.
bool TestPicker::pick(const std::shared_ptr<const lumoro::DirectoryUserRecord>& user) {
    lumoro::ComposeResult result = action_->result();
    if (result.multiObjects.size() >= action_->behavior().limit()) return false;
    result.multiObjects.push_back(std::make_shared<lumoro::SelectUserItem>(user));
    action_->setResult(std::move(result));
    action_->behavior().composeDidChangeSelected();
    return true;
}

namespace {

// Trailing slashes are dropped first, so "/restapi/Conference/" and "/restapi/Conference" both
// give "Conference"; a path without a slash is returned whole.
std::string operationOf(const std::string& path) {
    std::string trimmed = path;
    while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
    size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

}  // namespace

void ConferenceTest::SetUp() {
    lumoro::LocalizedStringTable::install(std::make_shared<BundleTexts>());
    // The folder is made before the store opens its files in it; the secrets' key file stays
    // outside, next to the folder.
    std::filesystem::create_directories(temp.path() / "data");
    store = std::make_unique<lumoro::sqlBase>(
        temp.path() / "data", lumoro::SecretStore::openFile(temp.path() / "data/secrets.dat", temp.path() / "secrets.key"));
    store->setUserid(1);
    store->setMCallId(std::string(kOwnNumber));
    store->setMDirectoryUser(std::make_shared<DirectoryUser>(kOwnNumber, "Me Myself", "8100", "me@example.org"));
    defaults = std::make_unique<plat::UserDefaults>(temp.path() / "defaults.json");

    service = std::make_unique<testsupport::TestService>();
    routes["conference"] = [](const auto&) {
        return Reply::json({{"conference",
                             {{"name", "room-4711"}, {"dialin_number", "4000"}, {"host_access", "1111"},
                              {"guest_access", "2222"}}}});
    };
    for (const char* op : {"Conference", "ConferenceMember", "UpdateConferenceMember"})
        routes[op] = [](const auto&) { return Reply::json({{"status", "ok"}}); };
    // These operations wrap the status in a "response" object, unlike the flat reply of the group
    // above.
    for (const char* op : {"UpdateConference", "AddConferenceMembers"})
        routes[op] = [](const auto&) { return Reply::json({{"response", {{"status", "ok"}}}}); };
    routes["getMeetingKeys"] = [](const auto&) {
        return Reply::json({{"status", "ok"}, {"results", plat::Value::array()}});
    };
    routes["getMeetingStatus"] = [](const auto&) { return Reply::json({{"status", "ok"}, {"meeting_status", "0"}}); };
    for (const char* op : {"createMeetingKey", "startMeeting", "stopMeeting", "getJoinMeetingInfo",
                           "updateJoinMeetingInfo"})
        routes[op] = [](const auto&) { return Reply::json({{"status", "ok"}, {"message", "done"}}); };
    service->handleOthers([this](const testsupport::RecordedRequest& request) {
        testsupport::ReplyHandler handler;
        {
            // The handler is copied under the lock but run after its release, so a slow handler
            // does not hold up `answer`, and a handler may itself call `answer` without deadlock.
            std::lock_guard guard(routesMutex);
            auto found = routes.find(operationOf(request.path));
            if (found == routes.end()) return Reply::json({{"error", "no route"}}, 404);
            handler = found->second;
        }
        return handler(request);
    });
    // All three roots lead to the same service, and routing ignores the leading path, so an
    // operation gets the same handler under each of them.
    api.setMUrlRoot(service->url("/restapi/"));
    api.setMWebRoot(service->url("/web/"));
    api.setMNewWebRoot(service->url("/new/"));
    api.setMToken("test-token");

    telephonyService = lumoro::phoneCallCenter::create({store.get(), &api, defaults.get(), nullptr});
    lumoro::ConferenceContext::install({store.get(), &api, defaults.get(), telephonyService.get()});
    links = lumoro::ConferenceLinks(shell, telephony, callScreens, directory);
    // With the manual clock, delays in the links elapse only when a test calls `advance`.
    links.clock = clock;
}

void ManualClock::advance(double seconds) {
    // Time jumps to its final value before any task runs. Advancing 5 from 0, a task that asks for
    // a further delay of 1 is queued for 6 and stays pending, while a delay of 0 still runs in
    // this call.
    now += seconds;
    for (;;) {
        // The search is repeated each round because a task may add others. Among equal times the
        // earliest added comes first.
        auto due = std::min_element(pending.begin(), pending.end(),
                                    [](const Pending& a, const Pending& b) { return a.at < b.at; });
        // The small tolerance absorbs rounding: ten advances of 0.1 add up to slightly less than
        // 1.0, yet a task due at 1.0 must run.
        if (due == pending.end() || due->at > now + 1e-9) return;
        // The task is moved out and erased before it runs, since it may grow `pending` and
        // invalidate the iterator.
        auto task = std::move(due->task);
        pending.erase(due);
        if (task) task();
    }
}

void ConferenceTest::TearDown() {
    // Replies still under way must find the context gone, not freed objects.
    uitest::pumpFor(0.05);
    lumoro::ConferenceContext::install({});
    // The pickers the shell kept and the delays never run hold the links
    // that hold the shell and the clock.
    shell->picked.clear();
    clock->pending.clear();
    // Released once the context no longer points to it, and while the store, API client and
    // defaults it was given still exist.
    telephonyService.reset();
    lumoro::LocalizedStringTable::install(nullptr);
}

std::vector<testsupport::RecordedRequest> ConferenceTest::requestsAt(const std::string& operation) const {
    std::vector<testsupport::RecordedRequest> found;
    for (const auto& request : service->requests())
        if (operationOf(request.path) == operation) found.push_back(request);
    return found;
}

// `count` starts at 1 and selects by order of arrival since setup: 2 returns the second request
// even if three have come in. A timeout gives nullopt.
std::optional<testsupport::RecordedRequest> ConferenceTest::waitFor(const std::string& operation, size_t count,
                                                                    double seconds) const {
    if (!uitest::pumpUntil([&] { return requestsAt(operation).size() >= count; }, seconds)) return std::nullopt;
    return requestsAt(operation)[count - 1];
}

void ConferenceTest::answer(const std::string& operation, Reply reply) {
    answer(operation, [reply](const testsupport::RecordedRequest&) { return reply; });
}

void ConferenceTest::answer(const std::string& operation, testsupport::ReplyHandler handler) {
    // The service's thread reads the same map. A request that already took its handler finishes
    // with the old one; later requests get the new one.
    std::lock_guard guard(routesMutex);
    routes[operation] = std::move(handler);
}

int64_t ConferenceTest::rowCount(const std::string& sql, const lumoro::SqlBinds& binds) {
    return store->connection().queryInteger(sql, binds);
}

std::string ConferenceTest::rawText(const std::string& sql, const lumoro::SqlBinds& binds) {
    // The marker tells a missing row apart from a row whose first column is empty.
    std::string text = "<no row>";
    store->connection().query(sql, binds, [&](const lumoro::SqlRow& row) {
        text = row.text(0);
        return false;
    });
    return text;
}

void ConferenceTest::screenshot(plat::View& view, const std::string& name) {
    std::filesystem::path folder = std::filesystem::path(LUMORO_BINARY_DIR) / "screenshots" / "conference";
    std::filesystem::create_directories(folder);
    auto image = view.snapshot(2.0);
    // A missing image ends the function before it is dereferenced; a failed write is recorded
    // without stopping.
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->writePNG(folder / (name + ".png")));
}

}  // namespace conftest
