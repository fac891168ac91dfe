// F9: Messages written to a colleague whose client is not running: alice
// writes bob three texts while he is away; the service keeps them, and
// bob's client, started later, fetches them once at sign-in and lists them
// in order, unread.

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "JourneyFixture.h"

namespace apptest {
namespace {

using testsupport::waitFor;

TEST_F(JourneyTest, TextsWrittenWhileBobIsAwayReachHimInOrderWhenHeStarts) {
    testsupport::ChatService& chat = org.chat();
    // What the demo's organisation keeps for him already (carol's greeting and invitation).
    const size_t keptBefore = chat.keptMessages(kBob.phone);
    const auto aliceHome = homeFor();
    {
        AppRun alice(LUMORO_APP_PATH, {}, *aliceHome, x.display());
        ASSERT_NO_FATAL_FAILURE(signIn(alice, kAlice));
        std::array<int, 4> window{};
        ASSERT_NO_FATAL_FAILURE(openBobsConversation(chat, alice, window));
        ASSERT_TRUE(alice.waitForLog("the composer has the keyboard", 20)) << alice.log();
        for (const char* text : {"first walk", "second walk", "third walk"}) {
            const size_t before = postedTextsTo(chat, kBob.phone).size();
            xdotool(std::string("type --delay 30 '") + text + "'");
            xdotool("key Return");
            ASSERT_TRUE(waitFor([&] { return postedTextsTo(chat, kBob.phone).size() == before + 1; }, 20))
                << alice.log();
        }
        // Bob has never signed in: all three wait for him at the service.
        EXPECT_EQ(chat.keptMessages(kBob.phone), keptBefore + 3);
        EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
    }

    const auto bobHome = homeFor();
    AppRun bob(LUMORO_APP_PATH, {}, *bobHome, x.display());
    ASSERT_NO_FATAL_FAILURE(signIn(bob, kBob));
    ASSERT_TRUE(bob.waitForLog("getOfflineMessage successful", 30)) << bob.log();
    const std::vector<std::string> expected{"first walk", "second walk", "third walk"};
    EXPECT_TRUE(waitFor([&] { return storedTextsWith(*bobHome, kAlice.phone) == expected; }, 20))
        << storeQuery(*bobHome, "select ID, Message_Content from MessagesTab") << "\n" << bob.log();
    // The summary is written once the look-up of alice's card answers, which may follow the texts.
    const auto unread = [&] {
        return storeQuery(*bobHome, "select Has_Read from MessageSummaryTab where Partner_Contact = '" + kAlice.phone + "'");
    };
    EXPECT_TRUE(waitFor([&] { return unread() == "3"; }, 20)) << unread() << "\n" << bob.log();
    // Handed over once: nothing is kept for him any more.
    EXPECT_EQ(chat.keptMessages(kBob.phone), 0u);
    ASSERT_TRUE(shootSettled("journey-offline-messages.png"));

    EXPECT_EQ(quitWithCtrlQ(bob), 0) << bob.log();
}

}  // namespace
}  // namespace apptest
