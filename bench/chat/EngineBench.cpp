// Figures of the chat engine:
//  - converting a received 1,000-message page into local records on the
//    stage queue, local ids persisted in the user defaults (reference: the
//    same page with every id written to the defaults, as a counter without
//    blocks would); the median page and the slowest;
//  - the p99 wait of a main-thread lookup on the stage queue while 5,000
//    messages convert there in pages of 100 (reference: the same lookups on
//    an idle stage queue).
// Runs against a private, temporary HOME. `chat_engine_bench [pages]`.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "benchsupport/Report.h"
#include "chat/engine/ASQueue.h"
#include "chat/engine/BlockedUsersManager.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/LocalIdCounter.h"
#include "chat/engine/LocalMessageRecord.h"
#include "chat/engine/MessageSender.h"
#include "platform/core/PlainMainLoop.h"
#include "platform/core/UserDefaults.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::vector<std::shared_ptr<SVMessage>> receivedPage(int count, int first) {
    std::vector<std::shared_ptr<SVMessage>> page;
    page.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int id = first + i;
        if (i % 10 == 0) {
            page.push_back(TL_messageForwarded::create(id, 7, 1000, 8, TL_peerUser::create(8), false, true, 2000 + i,
                                                       "forwarded text", TL_messageMediaEmpty::create()));
        } else {
            page.push_back(TL_message::create(id, 8, TL_peerChat::create(3), false, i % 2 == 0, 2000 + i,
                                              "a message of ordinary length, " + std::to_string(id),
                                              TL_messageMediaEmpty::create()));
        }
    }
    return page;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double percentile99(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * 99 / 100)];
}

// The page conversion with local ids drawn as a counter without blocks
// would: each id written to the defaults before it is used.
double convertWithEveryIdWritten(const std::filesystem::path& folder, int messages) {
    plat::UserDefaults defaults(folder / "every-id.json");
    LocalIdCounter everyId(defaults, 1);
    auto page = receivedPage(messages, 1);
    const auto start = Clock::now();
    for (auto& message : page) {
        const int32_t fakeId = everyId.next();
        message = TL_localMessage::create(message->n_id, message->from_id, message->to_id, message->n_out,
                                          message->unread, message->date, message->message, message->media, fakeId,
                                          rand_long(), TL_localMessage::kDelivered);
    }
    return millisecondsSince(start);
}

void benchConversion(const std::filesystem::path& folder, int pages) {
    std::vector<double> times;
    for (int p = 0; p < pages; ++p) {
        auto page = receivedPage(1000, p * 1000 + 1);
        // Pages are converted on the stage queue, as the history loader does.
        ASQueue::dispatchOnStageQueue(
            [&] {
                const auto start = Clock::now();
                convertReceivedMessages(page);
                times.push_back(millisecondsSince(start));
            },
            true);
    }
    const double everyIdWritten = convertWithEveryIdWritten(folder, 1000);
    const char* everyId = "every id written to the defaults";
    benchsupport::report({"chat_engine.convert_page_1000", median(times), "ms", everyIdWritten, everyId,
                          benchsupport::valueAtMost(20)});
    benchsupport::report({"chat_engine.convert_page_1000_slowest", *std::max_element(times.begin(), times.end()), "ms",
                          everyIdWritten, everyId, benchsupport::valueAtMost(20)});
}

std::vector<double> lookupWaits(const std::function<bool()>& keepGoing, int atLeast) {
    std::vector<double> waits;
    while (keepGoing() || static_cast<int>(waits.size()) < atLeast) {
        const auto start = Clock::now();
        (void)BlockedUsersManager::sharedManager().isBlocked(42);
        waits.push_back(millisecondsSince(start));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return waits;
}

void benchStageLookups(const std::vector<double>& idle) {
    std::atomic<int> pagesLeft{50};
    for (int p = 0; p < 50; ++p) {
        ASQueue::dispatchOnStageQueue([p, &pagesLeft] {
            auto page = receivedPage(100, 100000 + p * 100);
            convertReceivedMessages(page);
            pagesLeft.fetch_sub(1);
        });
    }
    auto busy = lookupWaits([&] { return pagesLeft.load() > 0; }, 200);
    benchsupport::report({"chat_engine.stage_lookup_p99_during_convert_5000", percentile99(busy), "ms",
                          percentile99(idle), "the same lookups on an idle queue", benchsupport::valueAtMost(16)});
}

}  // namespace

int main(int argc, char** argv) {
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    testsupport::makeSandbox("lumoro-chat-engine-bench");
    const std::filesystem::path home = testsupport::sandboxHome();
    {
        plat::PlainMainLoop loop;
        ChatEngine::start();
        // The idle reference first: the engine has been running a while when a page arrives.
        auto idle = lookupWaits([] { return false; }, 2000);
        benchConversion(home, pages);
        benchStageLookups(idle);
    }
    testsupport::removeSandbox();
    return 0;
}
