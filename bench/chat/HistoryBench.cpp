// Prints, in the shared form of benchsupport/Report.h, with 10,000 items of
// the open conversation among 20,000 cached:
// - the first older page, from a synchronous request to its handler on the
//   main queue (median of 50), beside copying and sorting the conversation's
//   10,000 items alone;
// - a received message, from its post on the event bus to
//   receivedMessage:position:itsSelf: on the main queue (99th percentile of
//   300), beside the same post heard by a plain observer that goes to the
//   stage queue and back.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "benchsupport/Report.h"
#include "chat/engine/ASQueue.h"
#include "chat/engine/ChatEngine.h"
#include "chat/store/ChatHistoryController.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/PlainMainLoop.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

// A fixed moment instead of the real clock, so the cached items carry the same dates in each run.
constexpr int32_t kNow = 1700000000;
constexpr int32_t kOpenUser = 42;
constexpr int kPerConversation = 10000;

double msSince(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * values.size()))];
}

// Wraps either kind of message. The constructor used decides which pointer is set and the other
// stays null, so callers of message() must know that the item came from an SVMessage, as those of
// cachedItems do.
class Item : public HistoryItem {
public:
    explicit Item(std::shared_ptr<SVMessage> message) : message_(std::move(message)) {}
    explicit Item(const lumMessage& message) : message1_(std::make_shared<lumMessage>(message)) {}
    std::shared_ptr<SVMessage> message() const override { return message_; }
    std::shared_ptr<const lumMessage> message1() const override { return message1_; }

private:
    std::shared_ptr<SVMessage> message_;
    std::shared_ptr<lumMessage> message1_;
};

// Stands in for the conversation's view. Both conversions give one item per message in the same
// order, so the loader's counts and positions are not altered here.
class Screen : public HistoryScreen {
public:
    HistoryItems messageTableItemsFromMessages(const std::vector<std::shared_ptr<TL_localMessage>>& messages) override {
        HistoryItems items;
        for (const auto& message : messages) items.push_back(std::make_shared<Item>(message));
        return items;
    }
    HistoryItems messageTableItemsFromMessages1(const std::vector<lumMessage>& messages) override {
        HistoryItems items;
        for (const auto& message : messages) items.push_back(std::make_shared<Item>(message));
        return items;
    }
    std::optional<std::string> conferenceGroupUuid(const TL_conversation&) const override { return std::nullopt; }
    void updateLoading() override {}
};

// The id equals the number and the fromuserid of the message posted in benchReceived, which ties
// that message to this conversation's other side.
class Party : public DirectoryUserRecord {
public:
    std::string lumUserId() const override { return "7009001"; }
};

// Counts received messages and ignores the other callbacks, so the delegate adds next to nothing
// to the measured time.
class Delegate : public MessagesDelegate {
public:
    void receivedMessage(const HistoryItemPtr&, int32_t, bool) override { ++received; }
    void deleteMessages(const std::vector<int32_t>&) override {}
    void flushMessages() override {}
    void receivedMessageList(const HistoryItems&, HistoryRange, bool) override {}
    void didAddIgnoredMessages(const HistoryItems&) override {}
    int received = 0;
};

// Interleaves two conversations, newest first: i = 0 gives id 1 for user 43 at kNow, i = 1 gives
// id 2 for user 42 at kNow - 1. Each user ends up with 10,000 items, and the loader has to pick
// its own out of the mixture.
HistoryItems cachedItems() {
    HistoryItems items;
    for (int i = 0; i < 2 * kPerConversation; ++i) {
        const int32_t user = i % 2 ? kOpenUser : kOpenUser + 1;
        auto message = TL_localMessage::create(i + 1, user, TL_peerUser::create(user), false, false, kNow - i,
                                               "a message of ordinary length", TL_messageMediaEmpty::create(), i + 1,
                                               1000 + i, 2);
        items.push_back(std::make_shared<Item>(message));
    }
    return items;
}

// Times the same first page 50 times and, in each round, the bare work of collecting and sorting
// the open conversation, so both medians come from the same stretch of the run.
void benchFirstPage(plat::PlainMainLoop& loop, ChatHistoryController& loader, const HistoryItems& items) {
    std::vector<double> page, reference;
    for (int round = 0; round < 50; ++round) {
        // Puts the loader back to the start before each request: the limit is one second above the
        // newest item's date and the state is the cache again. Without this a later round would go
        // on from where the previous one stopped.
        loader.setMaxDate(kNow + 1);
        loader.setNextState(ChatHistoryController::kCache);
        bool delivered = false;
        const auto start = Clock::now();
        // Only a page with items counts as delivered. The handler arrives on the main queue, so
        // the loop below has to run before the flag can change.
        loader.request(true, true, true, [&](const HistoryItems& got, HistoryRange) { delivered = !got.empty(); });
        loop.runUntil([&] { return delivered; }, 10);
        page.push_back(msSince(start));

        // The reference passes over all 20,000 items, keeps the 10,000 of the open user and sorts
        // them with the loader's own sortItems, so the two figures differ by the loader's
        // remaining work and the hand-over.
        const auto plainStart = Clock::now();
        HistoryItems own;
        for (const auto& item : items)
            if (item->message()->from_id == kOpenUser) own.push_back(item);
        own = ChatHistoryController::sortItems(std::move(own));
        reference.push_back(msSince(plainStart));
    }
    benchsupport::report({"chat_history.first_page_of_10000_among_20000", percentile(page, 0.5), "ms",
                          percentile(reference, 0.5), "copying and sorting the conversation's items alone",
                          benchsupport::valueBelow(10)});
}

void benchReceived(plat::PlainMainLoop& loop, Delegate& delegate) {
    // The JSON text is written once, outside the timed part; only the event's info is made anew
    // for each round.
    const std::string text =
        plat::writeJson(plat::Value{{"message", {{"msg_type", "0"}, {"msg_content", "aGk="}, {"fromuserid", "7009001"}}}});
    auto token = std::make_shared<int>(0);
    int hopped = 0;
    std::vector<double> received, reference;
    for (int round = 0; round < 300; ++round) {
        auto info = std::make_shared<UserInfo>(UserInfo{{"number", plat::Value("7009001")}, {"message", plat::Value(text)}});
        // Taken before the post, so the wait ends on this round's message and not on an earlier
        // one.
        const int before = delegate.received;
        const auto start = Clock::now();
        Notification::performData(MESSAGE_RECEIVE_EVENT, info);
        loop.runUntil([&] { return delegate.received > before; }, 10);
        received.push_back(msSince(start));
    }
    // The same post, without the loader: to the stage queue and back.
    Notification::addObserver(token, "HISTORY_BENCH_HOP", [&](const NotificationEvent&) {
        // Makes the same two hops as a received message, main to stage queue and back. The counter
        // is changed only in the main-queue block and read by the loop on that side, so a plain
        // int is enough.
        ASQueue::dispatchOnStageQueue([&] { ASQueue::mainQueue().dispatchOnQueue([&] { ++hopped; }); });
    });
    for (int round = 0; round < 300; ++round) {
        const int before = hopped;
        const auto start = Clock::now();
        // The info is empty because this observer does not look at the event.
        Notification::performData("HISTORY_BENCH_HOP", std::make_shared<UserInfo>());
        loop.runUntil([&] { return hopped > before; }, 10);
        reference.push_back(msSince(start));
    }
    benchsupport::report({"chat_history.received_message_p99", percentile(received, 0.99), "ms",
                          percentile(reference, 0.99), "the same post to the stage queue and back, without a loader",
                          benchsupport::valueBelow(5)});
}

}  // namespace

int main() {
    // The main loop exists before the engine starts and outlives the loader, whose results are
    // delivered through it.
    plat::PlainMainLoop loop;
    ChatEngine::start();
    auto dialog = TL_conversation::create(TL_peerUser::create(kOpenUser), 2 * kPerConversation, 0, kNow, nullptr,
                                          2 * kPerConversation, 0, kNow);
    auto loader = ChatHistoryController::create1(dialog, std::make_shared<Party>(), {std::make_shared<Screen>()});
    auto delegate = std::make_shared<Delegate>();
    loader->setDelegate(delegate);
    // Kept for the whole run: the loader is filled from this list and the reference in
    // benchFirstPage sorts the same objects.
    const HistoryItems items = cachedItems();
    // The cache is filled on the stage queue. The closing true makes the call wait, so the items
    // are in place before the first request and the captured references stay valid.
    ASQueue::dispatchOnStageQueue([&] { loader->filterAndAdd(items, true); }, true);

    // Runs before the received messages, while the cache still holds just the 20,000 prepared
    // items; the 300 posts would otherwise add to the conversation being paged.
    benchFirstPage(loop, *loader, items);
    benchReceived(loop, *delegate);

    // The loader is dropped before the shared history state, and both while the main loop still
    // exists.
    loader->drop(true);
    ChatHistoryController::dropAll();
    return 0;
}
