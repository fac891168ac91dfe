// Figures of the chat caches:
//  - the p99 wait of a main-thread `find` of the users cache while 10,000
//    users merge on the stage queue in batches of 100 (reference: the same
//    lookups on an idle stage queue);
//  - spreading a response of 1,000 received messages over the caches until
//    the store has written them (reference: the store writing the same,
//    already converted messages alone).
// Runs over a temporary folder. `chat_managers_bench [rounds]`.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "benchsupport/Report.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/ChatManagersLink.h"
#include "chat/engine/GlobalResponse.h"
#include "chat/engine/LocalMessageRecord.h"
#include "chat/engine/SharedManager.h"
#include "chat/engine/UsersManager.h"
#include "chat/store/Storage.h"
#include "platform/core/PlainMainLoop.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

// Serves as the engine's clock as well as the base of the users' and messages' dates, so nothing
// depends on the day of the run.
constexpr int32_t kNow = 1700000000;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Uses whole-number arithmetic: 2,000 values at p = 99 give index 1980, and 10 values at p = 50
// give index 5. The clamp covers p = 100; an empty list is not allowed.
double percentile(std::vector<double> values, int p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * static_cast<size_t>(p) / 100)];
}

// Goes on while keepGoing() holds or fewer than atLeast waits are taken. A keepGoing that returns
// false therefore gives exactly atLeast samples, as the idle reference does with 2,000.
std::vector<double> lookupWaits(const std::function<bool()>& keepGoing, int atLeast) {
    std::vector<double> waits;
    while (keepGoing() || static_cast<int>(waits.size()) < atLeast) {
        const auto start = Clock::now();
        (void)UsersManager::sharedManager().find(42);
        waits.push_back(millisecondsSince(start));
        // Outside the timed part. The pause spreads the lookups over the merge instead of letting
        // them crowd together at its start.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return waits;
}

void benchLookupsDuringMerge() {
    auto idle = lookupWaits([] { return false; }, 2000);
    // Lowered on the stage queue and read on the main thread, hence atomic.
    std::atomic<int> batchesLeft{100};
    for (int batch = 0; batch < 100; ++batch) {
        UsersManager::List users;
        for (int i = 0; i < 100; ++i) {
            // Gives each user a different id from 1000 to 10999; batch 3 with i = 7 makes 1307.
            // None is 42, so the looked-up id is not among those being merged.
            const int32_t id = 1000 + batch * 100 + i;
            users.push_back(TL_userForeign::create(id, "First " + std::to_string(id), "Last", id, nullptr,
                                                   TL_userStatusOffline::create(kNow - i)));
        }
        UsersManager::sharedManager().addFromDB(users);
        // Queued behind the batch just added, so the count falls only once the stage queue has got
        // past that batch. The captured reference stays valid because the lookups below do not end
        // before the count is zero.
        ASQueue::dispatchOnStageQueue([&batchesLeft] { batchesLeft.fetch_sub(1); });
    }
    // At least 200 lookups are taken even if the merge ends early, so the 99th percentile does not
    // rest on a handful of values.
    auto busy = lookupWaits([&] { return batchesLeft.load() > 0; }, 200);
    benchsupport::report({"chat_managers.main_find_p99_during_10000_user_merge", percentile(busy, 99), "ms",
                          percentile(idle, 99), "the same lookups on an idle stage queue",
                          benchsupport::valueBelow(16)});
}

std::vector<std::shared_ptr<SVMessage>> receivedMessages(int first) {
    std::vector<std::shared_ptr<SVMessage>> messages;
    for (int i = 0; i < 1000; ++i)
        messages.push_back(TL_message::create(first + i, 5, TL_peerUser::create(8001), false, true, kNow + i,
                                              "a message of ordinary length " + std::to_string(i),
                                              TL_messageMediaEmpty::create()));
    return messages;
}

void benchResponses(Storage& store, int rounds) {
    std::vector<double> spread, plain;
    for (int round = 0; round < rounds; ++round) {
        GlobalResponse response;
        // Each round takes fresh ids, from 100000 here and from 500000 for the reference, so the
        // store inserts new rows and does not meet earlier ones. The two ranges stay apart up to
        // 400 rounds.
        response.messages = receivedMessages(100000 + round * 1000);
        const auto start = Clock::now();
        proccessGlobalResponse(response);
        // An empty block that is waited for works as a barrier. The stage queue is drained first
        // because the work there hands the messages to the store; only then does an empty block on
        // the database queue wait for the writing. The other way round, the timing could stop
        // before the writes were queued.
        ASQueue::dispatchOnStageQueue([] {}, true);
        store.queue()->inDatabaseWithDealocing([](SqlConnection&) {});
        spread.push_back(millisecondsSince(start));

        auto converted = receivedMessages(500000 + round * 1000);
        // Turns the list's elements into local messages, which the static cast below relies on. It
        // is done before plainStart, so the reference holds the writing alone.
        convertReceivedMessages(converted);
        MessageList local;
        for (const auto& message : converted) local.push_back(std::static_pointer_cast<TL_localMessage>(message));
        const auto plainStart = Clock::now();
        store.insertMessages(local, nullptr);
        store.queue()->inDatabaseWithDealocing([](SqlConnection&) {});
        plain.push_back(millisecondsSince(plainStart));
    }
    benchsupport::report({"chat_managers.response_1000_messages_p50", percentile(spread, 50), "ms",
                          percentile(plain, 50), "the store writing the same converted messages alone",
                          benchsupport::valueBelow(50)});
}

}  // namespace

int main(int argc, char** argv) {
    // At least three rounds. Text that is not a number counts as 0 and so gives three; without an
    // argument there are ten.
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 10;
    const auto folder = std::filesystem::temp_directory_path() / ("chat-managers-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The home and XDG folders are redirected before the engine, the defaults and the store are
    // made, so that the run leaves the user's own data alone.
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    {
        plat::PlainMainLoop loop;
        ChatEngine::setClock([] { return kNow; });
        ChatEngine::start();
        // Declared before the store, which keeps a pointer to it through the settings, and so
        // destroyed after it.
        plat::UserDefaults defaults(folder / "defaults.json");
        StorageSettings settings;
        settings.databaseFolder = folder / "database";
        settings.accountId = [] { return std::string("1"); };
        settings.defaults = &defaults;
        auto store = std::make_shared<Storage>(settings);
        // Waits until the database queue has done its opening work, which would otherwise be
        // charged to the first measurement.
        store->queue()->inDatabaseWithDealocing([](SqlConnection&) {});
        ChatEngine::install(store, std::make_shared<ChatManagersLink>());
        benchLookupsDuringMerge();
        benchResponses(*store, rounds);
        // The managers are dropped first, then the stage queue is drained of what that left
        // behind, and only then does the engine let go of the store. The block ends next, so the
        // store is gone before its folder is deleted.
        DroppableManager::dropAll();
        ASQueue::dispatchOnStageQueue([] {}, true);
        ChatEngine::install(nullptr, nullptr);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
