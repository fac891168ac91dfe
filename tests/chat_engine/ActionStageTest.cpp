// The action stage: the actor registry, cancelling, handles carrying events
// to watchers that may go away, and the observer proxy.
#include <gtest/gtest.h>

#include <thread>

#include "chat/engine/ASHandle.h"
#include "chat/engine/SGraphNode.h"
#include "chat/engine/SVObserverProxy.h"
#include "platform/core/MainQueue.h"
#include "testsupport/TestEnvironment.h"

namespace {

using namespace lumoro;

class FirstActor : public ASActor {
public:
    using ASActor::ASActor;
    static std::string genericPath() { return "/test/actor/@"; }
};
class SecondActor : public SVActor {
public:
    using SVActor::SVActor;
    static std::string genericPath() { return "/test/actor/@"; }
};

TEST(ActionStage, TheSecondClassUnderAGenericPathWinsAndAnUnknownPathBuildsNothing) {
    ASActor::registerActorClass<FirstActor>();
    ASActor::registerActorClass<SecondActor>();
    auto actor = ASActor::requestBuilderForGenericPath("/test/actor/@", "/test/actor/7");
    ASSERT_TRUE(std::dynamic_pointer_cast<SecondActor>(actor));
    EXPECT_EQ(actor->path, "/test/actor/7");
    EXPECT_EQ(actor->cancelTimeout, 0);
    EXPECT_EQ(ASActor::requestBuilderForGenericPath("/never/registered", "/never/registered/1"), nullptr);
    ASActor::registerActorClass("", [](const std::string& path) { return std::make_shared<FirstActor>(path); });
    EXPECT_EQ(ASActor::requestBuilderForGenericPath("", "x"), nullptr) << "no path, not registered";
}

TEST(ActionStage, CancellingAnActorLetsGoOfItsTokens) {
    SVActor actor("/a");
    auto token = std::make_shared<int>(1);
    std::weak_ptr<int> watched = token;
    actor.cancelToken = token;
    actor.addCancelToken(std::make_shared<int>(2));
    actor.addCancelToken(std::make_shared<int>(3));
    token.reset();
    ASSERT_EQ(actor.multipleCancelTokens->size(), 2u);
    actor.cancel();
    EXPECT_TRUE(actor.cancelled);
    EXPECT_EQ(actor.cancelToken, nullptr);
    EXPECT_EQ(actor.multipleCancelTokens, nullptr);
    EXPECT_TRUE(watched.expired());

    ASActor plain("/b");
    plain.cancelToken = std::make_shared<int>(4);
    plain.cancel();
    EXPECT_TRUE(plain.cancelled);
    EXPECT_NE(plain.cancelToken, nullptr) << "the base cancel only marks the actor";
}

class RecordingWatcher : public ASWatcher {
public:
    ~RecordingWatcher() override {
        if (releasedOnMain) *releasedOnMain = plat::isMainThread();
    }
    void actorMessageReceived(const std::string& path, const std::string& type, const std::any&) override {
        calledOnMain = plat::isMainThread();
        messages.push_back(path + " " + type);
        if (onMessage) onMessage();
    }
    std::vector<std::string> messages;
    bool calledOnMain = true;
    std::function<void()> onMessage;
    std::shared_ptr<std::atomic<int>> releasedOnMain;
};

TEST(ActionStage, AHandleUsedFromAnotherThreadCallsItsWatcherThereAndLetsGoOnTheMainQueue) {
    auto released = std::make_shared<std::atomic<int>>(-1);
    auto watcher = std::make_shared<RecordingWatcher>();
    watcher->releasedOnMain = released;
    ASHandle handle(watcher, true);
    // The watcher's owner lets go while the event runs: the event's own reference is the last.
    std::shared_ptr<RecordingWatcher> owner = watcher;
    std::atomic<bool> calledOnMain{true};
    watcher->onMessage = [&owner, &calledOnMain] {
        calledOnMain = plat::isMainThread();
        owner.reset();
    };
    watcher.reset();
    std::thread([&] { handle.receiveActorMessage("/p", "progress", 5); }).join();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return released->load() != -1; }, 20));
    EXPECT_FALSE(calledOnMain) << "the watcher is called on the thread of the event";
    EXPECT_EQ(released->load(), 1) << "the last reference ends on the main queue";
    EXPECT_FALSE(handle.hasDelegate());
}

TEST(ActionStage, AfterResetOrWithoutItsWatcherAHandleDropsEvents) {
    auto watcher = std::make_shared<RecordingWatcher>();
    ASHandle handle(watcher);
    handle.receiveActorMessage("/p", "one", {});
    EXPECT_TRUE(watcher->calledOnMain);
    handle.reset();
    EXPECT_FALSE(handle.hasDelegate());
    handle.receiveActorMessage("/p", "two", {});
    handle.requestAction("act", {});
    handle.notifyResourceDispatched("/r", 1);
    EXPECT_EQ(watcher->messages, (std::vector<std::string>{"/p one"}));
}

TEST(ActionStage, GraphNodesHoldWhatTheyAreGiven) {
    SGraphListNode list({1, std::string("two")});
    SGraphObjectNode object(std::string("value"));
    EXPECT_EQ(list.items.size(), 2u);
    EXPECT_EQ(std::any_cast<std::string>(object.object), "value");
}

struct ProxyTarget {
    void heard(const NotificationEvent& event) { names.push_back(event.name); }
    std::vector<std::string> names;
};

TEST(ActionStage, AnObserverProxyForwardsWhileItsTargetLivesAndDropsAfterwards) {
    auto target = std::make_shared<ProxyTarget>();
    auto proxy = SVObserverProxy::initWithTarget(target, &ProxyTarget::heard, "test.proxy.event");
    NotificationCenter::defaultCenter().post("test.proxy.event");
    EXPECT_EQ(target->names, (std::vector<std::string>{"test.proxy.event"}));
    std::weak_ptr<ProxyTarget> gone = target;
    target.reset();
    EXPECT_TRUE(gone.expired()) << "the proxy does not keep its target";
    NotificationCenter::defaultCenter().post("test.proxy.event");
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount("test.proxy.event"), 1u) << "still subscribed";
    proxy.reset();
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount("test.proxy.event"), 0u);
}

}  // namespace
