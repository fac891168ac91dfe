// Typing state: who types in a dialog, the 5 s expiry by whole seconds, the
// shared object of one dialog and the other party of a secret chat.
#include <gtest/gtest.h>

#include "ChatFakes.h"
#include "chat/engine/OVTypingManager.h"
#include "testsupport/TestEnvironment.h"

namespace chattest {
namespace {

class TypingTest : public ChatEngineTest {
protected:
    // Expiries run when the test says, in order of scheduling.
    OVTypingObject::Scheduler scheduler = [this](double seconds, std::function<void()> task) {
        EXPECT_EQ(seconds, OVTypingObject::kTypingSeconds);
        pending.push_back(std::move(task));
    };
    // Runs the next `count` expiries, oldest first.
    void runExpiries(size_t count) {
        std::vector<std::function<void()>> due(pending.begin(), pending.begin() + static_cast<long>(count));
        pending.erase(pending.begin(), pending.begin() + static_cast<long>(count));
        for (auto& task : due) task();
    }
    std::vector<std::function<void()>> pending;
    std::shared_ptr<TL_conversation> dialog = TL_conversation::create(TL_peerUser::create(5), 1, 0, 100, nullptr, 0, 0, 0);
};

TEST_F(TypingTest, TypingEndsFiveSecondsAfterTheLastReportAndASameSecondReportDoesNotExtendIt) {
    OVTypingManager manager(scheduler);
    auto object = manager.typeObjectForDialog(dialog);
    auto twin = TL_conversation::create(TL_peerUser::create(5), 2, 0, 100, nullptr, 0, 0, 0);
    EXPECT_EQ(manager.typeObjectForDialog(twin), object) << "two records of one dialog share one object";
    EventRecorder typing("typing_0_0_5");

    object->addMember(5);       // second kNow
    object->addMember(5);       // the same second: no extension, no announcement
    now = kNow + 2;
    object->addMember(7);       // another user, later
    ASSERT_TRUE(testsupport::pumpUntil([&] { return typing.count() == 2; }));
    runExpiries(2);             // both of user 5's expiries match its second: gone once
    EXPECT_EQ(object->writeArray(), (std::vector<int32_t>{7}));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return typing.count() == 3; }));

    now = kNow + 4;
    object->addMember(7);       // a newer second: the earlier expiry no longer applies
    object->removeMember(404);  // not typing: nothing
    runExpiries(1);
    EXPECT_EQ(object->writeArray(), (std::vector<int32_t>{7}));
    testsupport::pumpFor(0.05);
    EXPECT_EQ(typing.count(), 3u);
    runExpiries(1);
    EXPECT_TRUE(object->writeArray().empty());
    ASSERT_TRUE(testsupport::pumpUntil([&] { return typing.count() == 4; }));

    DroppableManager::dropAll();  // the logout
    EXPECT_NE(manager.typeObjectForDialog(dialog), object) << "after a drop a dialog gets a new, empty object";
}

}  // namespace
}  // namespace chattest
