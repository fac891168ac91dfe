#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "foundation/LoopingUtils.h"
#include "foundation/Notification.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/MainQueue.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro;

namespace {

// An observer that records what reaches it.
struct Recorder {
    std::vector<std::string> names;
    std::vector<NotificationEvent> events;
    std::vector<bool> onMain;
    std::vector<std::thread::id> threads;
    void onEvent(const NotificationEvent& event) {
        names.push_back(event.name);
        events.push_back(event);
        onMain.push_back(plat::isMainThread());
        threads.push_back(std::this_thread::get_id());
    }
    int bare = 0;
    void onBare() { ++bare; }
};

struct Tracked {
    std::atomic<bool>* destroyed;
    explicit Tracked(std::atomic<bool>* flag) : destroyed(flag) {}
    ~Tracked() { *destroyed = true; }
};

struct DialogStub : NotificationDialog {
    int32_t t, chat, user;
    DialogStub(int32_t type, int32_t chatId, int32_t userId) : t(type), chat(chatId), user(userId) {}
    int32_t type() const override { return t; }
    int32_t peerChatId() const override { return chat; }
    int32_t peerUserId() const override { return user; }
};

struct UserStub : NotificationUser {
    int32_t id;
    explicit UserStub(int32_t value) : id(value) {}
    int32_t n_id() const override { return id; }
};

}  // namespace

TEST(NotificationBus, WorkerPostsReturnFirstAndArriveOnMainInOrder) {
    auto recorder = std::make_shared<Recorder>();
    const std::string name = "bus.order";
    Notification::addObserver(recorder, &Recorder::onEvent, name);

    // The main thread does not pump while the worker posts, so a handler that
    // ran inside a post would show up before the join.
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i) Notification::performData(name, std::make_shared<UserInfo>(UserInfo{{"i", i}}));
    });
    worker.join();
    EXPECT_TRUE(recorder->events.empty());

    ASSERT_TRUE(testsupport::pumpUntil([&] { return recorder->events.size() == 1000; }, 10));
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(*recorder->events[i].userInfo->get<int>("i"), i);
        ASSERT_TRUE(recorder->onMain[i]);
    }
    Notification::removeObserver(recorder);
}

TEST(NotificationBus, MainThreadPostIsInlineAndNestedPostCompletesFirst) {
    std::vector<std::string> trace;
    auto token = std::make_shared<int>(0);
    Notification::addObserver(token, "bus.outer", [&](const NotificationEvent&) {
        trace.push_back("outer begins");
        Notification::performObject("bus.inner");
        trace.push_back("outer ends");
    });
    Notification::addObserver(token, "bus.inner", [&](const NotificationEvent&) { trace.push_back("inner"); });

    Notification::performObject("bus.outer");
    trace.push_back("post returned");
    EXPECT_EQ(trace, (std::vector<std::string>{"outer begins", "inner", "outer ends", "post returned"}));
    Notification::removeObserver(token);
}

TEST(NotificationBus, MainThreadPostRunsBeforeEventsStillQueued) {
    std::vector<std::string> order;
    auto token = std::make_shared<int>(0);
    Notification::addObserver(token, "bus.queued", [&](const NotificationEvent& e) { order.push_back(e.name); });
    Notification::addObserver(token, "bus.inline", [&](const NotificationEvent& e) { order.push_back(e.name); });
    std::thread([] { Notification::performObject("bus.queued"); }).join();
    Notification::performObject("bus.inline");
    testsupport::pumpUntil([&] { return order.size() == 2; });
    EXPECT_EQ(order, (std::vector<std::string>{"bus.inline", "bus.queued"}));
    Notification::removeObserver(token);
}

TEST(NotificationBus, ObserverDestroyedWithoutRemovingIsNeverCalled) {
    const std::string name = "bus.gone";
    auto recorder = std::make_shared<Recorder>();
    Notification::addObserver(recorder, &Recorder::onEvent, name);
    Notification::addObserver(recorder, &Recorder::onBare, name);
    // A post already queued when the observer goes must not reach it either.
    std::thread([&] { Notification::performObject(name, std::string("late")); }).join();
    recorder.reset();
    testsupport::pumpFor(0.05);
    Notification::performObject(name, std::string("after"));  // would touch freed memory under ASan
    EXPECT_EQ(Notification::center().observerCount(name), 0u);
}

TEST(NotificationBus, ObserverDroppedElsewhereDuringItsHandlerLivesUntilItReturns) {
    std::atomic<bool> destroyed{false};
    std::atomic<bool> handlerRunning{false};
    std::atomic<bool> dropped{false};
    bool destroyedDuringHandler = true;
    auto observer = std::make_shared<Tracked>(&destroyed);
    Notification::addObserver(observer, "bus.race", [&](const NotificationEvent&) {
        handlerRunning = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!dropped && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        destroyedDuringHandler = destroyed;
    });
    std::thread dropper([&] {
        while (!handlerRunning) std::this_thread::yield();
        observer.reset();  // the last reference outside the bus
        dropped = true;
    });
    Notification::performObject("bus.race");
    dropper.join();
    EXPECT_TRUE(dropped);
    EXPECT_FALSE(destroyedDuringHandler);
    EXPECT_TRUE(destroyed);
}

TEST(NotificationBus, RemoveObserverStopsEveryNameAndTakesEffectWithinAPost) {
    auto first = std::make_shared<Recorder>();
    auto second = std::make_shared<Recorder>();
    Notification::addObserver(first, &Recorder::onEvent, "bus.a");
    Notification::addObserver(first, &Recorder::onEvent, "bus.b");
    // Registered twice for one name: delivered twice.
    Notification::addObserver(second, &Recorder::onEvent, "bus.a");
    Notification::addObserver(second, &Recorder::onEvent, "bus.a");
    Notification::performObject("bus.a");
    EXPECT_EQ(first->names.size(), 1u);
    EXPECT_EQ(second->names.size(), 2u);

    Notification::removeObserver(first);
    Notification::removeObserver(std::make_shared<Recorder>());  // never registered: nothing happens
    Notification::performObject("bus.a");
    Notification::performObject("bus.b");
    EXPECT_EQ(first->names.size(), 1u);
    EXPECT_EQ(second->names.size(), 4u);

    // A handler that removes another observer keeps that one from running
    // later in the same post.
    auto remover = std::make_shared<int>(0);
    auto victim = std::make_shared<Recorder>();
    Notification::addObserver(remover, "bus.c", [&](const NotificationEvent&) { Notification::removeObserver(victim); });
    Notification::addObserver(victim, &Recorder::onEvent, "bus.c");
    Notification::performObject("bus.c");
    EXPECT_TRUE(victim->names.empty());
    Notification::removeObserver(second);
    Notification::removeObserver(remover);
}

TEST(NotificationBus, PayloadsFollowThePostingForms) {
    auto recorder = std::make_shared<Recorder>();
    Notification::addObserver(recorder, &Recorder::onEvent, DIALOG_TO_TOP);
    auto dialog = std::make_shared<DialogStub>(0, 0, 42);

    Notification::performObject(DIALOG_TO_TOP, dialog);
    Notification::performObject(DIALOG_TO_TOP);
    Notification::performData(DIALOG_TO_TOP);
    ASSERT_EQ(recorder->events.size(), 3u);

    const auto& withObject = recorder->events[0];
    ASSERT_NE(std::any_cast<std::shared_ptr<DialogStub>>(&withObject.object), nullptr);
    ASSERT_TRUE(withObject.userInfo);
    EXPECT_EQ(withObject.userInfo->size(), 1u);
    EXPECT_EQ(*withObject.userInfo->get<std::shared_ptr<DialogStub>>(DIALOG_TO_TOP), dialog);
    for (size_t i : {1u, 2u}) {
        EXPECT_FALSE(recorder->events[i].object.has_value());
        EXPECT_FALSE(recorder->events[i].userInfo);
    }
    Notification::removeObserver(recorder);
}

TEST(NotificationBus, UserInfoIsSharedNotCopied) {
    auto token = std::make_shared<int>(0);
    Notification::addObserver(token, MESSAGE_RECEIVE_EVENT, [](const NotificationEvent& event) {
        event.userInfo->set("seen", true);
    });
    auto info = UserInfo::fromValue(plat::Value{{"message", "{}"}, {"number", "1001"}});
    Notification::performData(MESSAGE_RECEIVE_EVENT, info);
    ASSERT_NE(info->get<bool>("seen"), nullptr);
    EXPECT_EQ(*info->get<plat::Value>("number"), "1001");
    Notification::removeObserver(token);
}

TEST(NotificationBus, NamesAreExactAndCentresAreSeparate) {
    auto recorder = std::make_shared<Recorder>();
    Notification::addObserver(recorder, &Recorder::onEvent, PROTOCOL_UPDATED);
    Notification::performObject("PROTOCOL_UPDATED");
    Notification::performObject("nobody.listens");
    NotificationCenter::defaultCenter().post(PROTOCOL_UPDATED);
    EXPECT_TRUE(recorder->names.empty());
    Notification::performObject("protocol_updated");
    EXPECT_EQ(recorder->names, std::vector<std::string>{"protocol_updated"});
    Notification::removeObserver(recorder);
}

TEST(NotificationBus, DefaultCentreDeliversOnThePostingThread) {
    auto recorder = std::make_shared<Recorder>();
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(recorder, &Recorder::onEvent, "CHANECALLSTATE");
    std::thread::id workerId;
    size_t seenBeforeReturn = 0;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        center.post("CHANECALLSTATE");
        seenBeforeReturn = recorder->threads.size();
    });
    worker.join();
    EXPECT_EQ(seenBeforeReturn, 1u);
    ASSERT_EQ(recorder->threads.size(), 1u);
    EXPECT_EQ(recorder->threads[0], workerId);
    EXPECT_FALSE(recorder->onMain[0]);
    center.removeObserver(recorder);
}

TEST(NotificationBus, NameBuildersGiveTheirExactTexts) {
    struct Case {
        std::string built, expected;
    };
    const Case cases[] = {
        {Notification::notificationNameByDialog(DialogStub(1, 0, 42), "typing"), "typing_1_0_42"},
        {Notification::notificationNameByDialog(DialogStub(3, 17, -5), "unread_count"), "unread_count_3_17_-5"},
        {Notification::notificationForUser(UserStub(7), USER_CHANGE_TYPE), "user_USER_CHANGE_TYPE_7"},
        {Notification::notificationNameForStatusUserId(12), "user_status_12"},
        {Notification::notificationNameForStatusChatId(-3), "chat_status_-3"},
        {WHATSUP_UPDATE, "WHATSUP_UPDATE"},
        {PROTOCOL_UPDATED, "protocol_updated"},
        {KEY_MESSAGE_ID_LIST, "message_id_list"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.built, c.expected);
}

TEST(LoopingUtils, MainQueueHelpersAndDelayedRunsOnTheCallersQueue) {
    bool ranInline = false;
    LoopingUtils::runOnMainQueueAsync([&] { ranInline = true; });
    EXPECT_TRUE(ranInline);

    std::atomic<bool> waited{false};
    std::thread worker([&] {
        bool ranOnMain = false;
        LoopingUtils::runOnMainQueueWithoutDeadlocking([&] { ranOnMain = plat::isMainThread(); });
        waited = ranOnMain;
    });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return waited.load(); }));
    worker.join();

    bool delayedOnMain = false;
    dispatch_after_seconds(0.05f, [&] { delayedOnMain = plat::isMainThread(); });
    EXPECT_FALSE(delayedOnMain);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return delayedOnMain; }));

    auto queue = plat::DispatchQueue::serial("looping.test");
    std::atomic<bool> onQueue{false};
    std::atomic<bool> ran{false};
    queue->async([&] {
        dispatch_after_seconds(0.01f, [&] {
            onQueue = queue->isCurrent();
            ran = true;
        });
    });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return ran.load(); }));
    EXPECT_TRUE(onQueue);
}

// Thousands of rows each observe the bus: removing some, dropping others
// without removing them and registering a removed one again leave the rest
// called once each, in the order they registered.
TEST(NotificationBus, ManyObserversRemovedOrDroppedLeaveTheRestInOrder) {
    NotificationCenter center;
    constexpr int kObservers = 3000;
    std::vector<std::shared_ptr<int>> tokens;
    std::vector<int> calls;
    for (int i = 0; i < kObservers; ++i) {
        tokens.push_back(std::make_shared<int>(i));
        center.addObserver(std::static_pointer_cast<const void>(tokens.back()), "bus.many",
                           [&calls, i](const NotificationEvent&) { calls.push_back(i); });
    }
    std::vector<int> expected;
    for (int i = 0; i < kObservers; ++i) {
        if (i % 3 == 0) center.removeObserver(tokens[i].get());
        else if (i % 3 == 1) tokens[i].reset();
        else expected.push_back(i);
    }
    EXPECT_EQ(center.observerCount("bus.many"), expected.size());
    center.post("bus.many");
    EXPECT_EQ(calls, expected);

    calls.clear();
    center.addObserver(std::static_pointer_cast<const void>(tokens[0]), "bus.many",
                       [&calls](const NotificationEvent&) { calls.push_back(-1); });
    center.removeObserver(tokens[2].get());
    center.post("bus.many");
    ASSERT_EQ(calls.size(), expected.size());
    EXPECT_EQ(calls.front(), 5);
    EXPECT_EQ(calls.back(), -1);
    for (const auto& token : tokens) center.removeObserver(token.get());
    EXPECT_EQ(center.observerCount("bus.many"), 0u);
}
