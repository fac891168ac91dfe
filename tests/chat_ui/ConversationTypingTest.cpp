// Typing: when the user's typing makes a typing notice due, and the typing
// line's text and dots for the users the typing set names, on a manual clock.

#include <gtest/gtest.h>

#include "ConversationFixture.h"
#include "chat/engine/OVTypingManager.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"
#include "chat/ui/messagelist/MessageTypingView.h"
#include "foundation/LocalizedStringTable.h"

namespace chatuitest {
namespace {

using ConversationTypingTest = ConversationTest;

// Tasks with their delays, run when the test says.
struct ManualClock {
    std::vector<std::pair<double, std::function<void()>>> tasks;
    MessageTypingView::Scheduler scheduler() {
        return [this](double seconds, std::function<void()> task) { tasks.emplace_back(seconds, std::move(task)); };
    }
    // Runs the tasks due so far (not those they schedule); their delays.
    std::vector<double> step() {
        auto due = std::move(tasks);
        tasks.clear();
        std::vector<double> delays;
        for (auto& [delay, task] : due) {
            delays.push_back(delay);
            task();
        }
        return delays;
    }
};

// The string table's text of `key` with the names in its "%@".
std::string filled(const std::string& key, const std::string& names) {
    std::string format = LocalizedStringTable::lookup(key);
    EXPECT_NE(format.find("%@"), std::string::npos) << key << " has a text with a place for the names";
    const size_t at = format.find("%@");
    return at == std::string::npos ? format : format.replace(at, 2, names);
}

TEST_F(ConversationTypingTest, OneNoticeIsDuePerOpeningAndNoneAfterASend) {
    screen->setCurrentConversation1(bobsConversation());
    settle();
    auto bar = screen->bottomView();
    bar->setInputMessageString("h", false);
    bar->inputDidChange();
    bar->setInputMessageString("hi", false);
    bar->inputDidChange();
    EXPECT_EQ(screen->typingNoticesDue(), 1);
    EXPECT_FALSE(screen->allowTyping());

    // Opened again: one more may be due; blank input makes none.
    screen->setCurrentConversation1(bobsConversation());
    settle();
    bar->setInputMessageString("   ", false);
    bar->inputDidChange();
    EXPECT_EQ(screen->typingNoticesDue(), 1);
    EXPECT_TRUE(screen->allowTyping());

    // A text sent first: typing after it makes none due.
    bar->setInputMessageString("sent", false);
    screen->sendMessage();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return bar->inputMessageString().empty(); }, 15));
    bar->setInputMessageString("more", false);
    bar->inputDidChange();
    EXPECT_EQ(screen->typingNoticesDue(), 1);
}

TEST_F(ConversationTypingTest, ABroadcastListMakesNoNoticeDue) {
    auto broadcast = TL_conversation::create(TL_peerBroadcast::create(77), 0, 0, 0, nullptr, 0, 0, 0);
    screen->setCurrentConversation(broadcast);
    settle();
    ASSERT_TRUE(screen->allowTyping());
    screen->sendTyping();
    EXPECT_EQ(screen->typingNoticesDue(), 0);
    EXPECT_TRUE(screen->allowTyping());
}

TEST_F(ConversationTypingTest, TheLineNamesWhoTypesAndItsDotsPulseEverySixteenHundredths) {
    UsersManager::sharedManager().add({TL_userContact::create(5, "Ada", "Lovelace", 0, "", nullptr, nullptr),
                                       TL_userContact::create(6, "Alan", "Turing", 0, "", nullptr, nullptr)});
    settle();
    auto ada = UsersManager::sharedManager().find(5), alan = UsersManager::sharedManager().find(6);
    ASSERT_TRUE(ada && alan);
    ManualClock clock;
    auto line = OVView::make<MessageTypingView>(plat::Rect{{0, 0}, {700, 30}});
    line->setScheduler(clock.scheduler());

    line->redrawByArray({5});
    EXPECT_EQ(line->text(), filled("Typing.IsTyping", fullName(ada)));
    EXPECT_TRUE(line->isActive());
    EXPECT_TRUE(line->isAnimating());
    EXPECT_EQ(line->litColumn(), 0) << "one pulse at once";
    EXPECT_EQ(line->textField()->frame().width(), 700 - 97);

    // Left to right, a step every 0.16 s.
    std::vector<int32_t> lit;
    for (int i = 0; i < 4; ++i) {
        const auto delays = clock.step();
        ASSERT_EQ(delays.size(), 1u);
        EXPECT_DOUBLE_EQ(delays[0], 0.16);
        lit.push_back(line->litColumn());
    }
    EXPECT_EQ(lit, (std::vector<int32_t>{1, 2, 0, 1}));

    // Two users: both names, in the set's order, joined by ", "; the pulse goes on.
    line->redrawByArray({6, 5});
    EXPECT_EQ(line->text(), filled("Typing.AreTyping", fullName(alan) + ", " + fullName(ada)));
    EXPECT_EQ(clock.tasks.size(), 1u) << "a running pulse is not started twice";

    // An unknown single user: dots, no text.
    line->redrawByArray({999});
    EXPECT_FALSE(line->isActive());
    EXPECT_TRUE(line->isAnimating());

    // Nobody: the dots stop and the pending step does nothing.
    line->redrawByArray({});
    EXPECT_FALSE(line->isAnimating());
    EXPECT_EQ(line->text(), "");
    clock.step();
    EXPECT_TRUE(clock.tasks.empty());
    EXPECT_EQ(line->litColumn(), -1);
}

TEST_F(ConversationTypingTest, TheLineFollowsTheTypingSetOfItsDialog) {
    UsersManager::sharedManager().add({TL_userContact::create(5, "Ada", "Lovelace", 0, "", nullptr, nullptr)});
    settle();
    ManualClock clock;
    auto line = OVView::make<MessageTypingView>(plat::Rect{{0, 0}, {700, 30}});
    line->setScheduler(clock.scheduler());
    auto dialog = TL_conversation::create(TL_peerChat::create(31), 0, 0, 0, nullptr, 0, 0, 0);
    line->setDialog(dialog);
    EXPECT_FALSE(line->isActive());
    auto typing = OVTypingManager::sharedManager().typeObjectForDialog(dialog);
    ASSERT_TRUE(typing);
    typing->addMember(5);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return line->isActive(); }, 10));
    typing->removeMember(5);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !line->isActive() && !line->isAnimating(); }, 10));
}

}  // namespace
}  // namespace chatuitest
