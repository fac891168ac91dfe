// A text written while the instant-messaging service is away: its post
// finds no service, the row shows its error button; once the service is
// back and the push socket opens again, the text is posted once, without a
// click, and the row reads sent. A text the service turns down when it is
// back stays failed, with its button, and its stored row keeps the text.

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ErrorButton.h"
#include "JourneyFixture.h"

namespace apptest {
namespace {

using testsupport::waitFor;

class ServiceBackTest : public JourneyTest {
protected:
    // Alice signed in, in bob's conversation, her composer holding the keyboard.
    void startInBobsConversation(AppRun& alice, std::array<int, 4>& window) {
        ASSERT_NO_FATAL_FAILURE(signIn(alice, kAlice));
        ASSERT_NO_FATAL_FAILURE(openBobsConversation(org.chat(), alice, window));
        ASSERT_TRUE(alice.waitForLog("the composer has the keyboard", 20)) << alice.log();
    }
    // The stored rows of that text: the row holds the message JSON, its words in Base64.
    static std::string rowsWith(const std::string& text) {
        return " from MessagesTab where Message_Content like '%\"" + lumoro::base64StringFromText(text) + "\"%'";
    }
    // The error button of the list, once two shots in a row agree on it (a new row slides in).
    std::optional<std::pair<int, int>> settledErrorButton(const std::array<int, 4>& window, const std::string& shotName) {
        std::optional<std::pair<int, int>> button, previous;
        waitFor([&] {
            previous = button;
            const auto shot = shoot(shotName);
            button = shot ? errorButtonIn(*shot, window) : std::nullopt;
            return button.has_value() && button == previous;
        }, 20);
        return button;
    }
    // Whether the button is still drawn where it was.
    bool buttonAt(std::pair<int, int> spot, const std::string& shotName) {
        const auto shot = shoot(shotName);
        return shot && errorButtonIn(*shot, {spot.first - 28, spot.second - 20, 40, 40}).has_value();
    }
};

TEST_F(ServiceBackTest, ATextWrittenWhileTheServiceIsAwayGoesOnceWhenItIsBackWithoutAClick) {
    testsupport::ChatService& chat = org.chat();
    const auto home = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *home, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(startInBobsConversation(alice, window));

    auto stateOf = [&](const std::string& text) { return storeQuery(*home, "select Message_State" + rowsWith(text)); };
    auto postsOf = [&](const std::string& text) {
        size_t count = 0;
        for (const PostedText& posted : postedTextsTo(chat, kBob.phone))
            if (posted.text == text) ++count;
        return count;
    };
    auto rows = [&] { return storeQuery(*home, "select ID, Message_State, Message_Content from MessagesTab"); };
    auto errorButton = [&](const std::string& shotName) { return settledErrorButton(window, shotName); };
    auto writeWhileAway = [&](const std::string& text) {
        chat.stop();
        xdotool("type --delay 30 '" + text + "'");
        xdotool("key Return");
        EXPECT_TRUE(waitFor([&] { return stateOf(text) == "4"; }, 30)) << rows() << "\n" << alice.log();
    };

    const size_t opens = testsupport::occurrences(alice.log(), "开启成功");
    writeWhileAway("while away");
    const auto failed = errorButton("journey-service-away.png");
    ASSERT_TRUE(failed) << "no error button beside the text written while the service was away";
    EXPECT_EQ(postsOf("while away"), 0u);

    chat.start();
    ASSERT_TRUE(waitFor([&] { return testsupport::occurrences(alice.log(), "开启成功") > opens; }, 90)) << alice.log();
    EXPECT_TRUE(waitFor([&] { return postsOf("while away") == 1; }, 20)) << alice.log();
    EXPECT_TRUE(waitFor([&] { return stateOf("while away") == "2"; }, 20)) << rows() << "\n" << alice.log();
    EXPECT_TRUE(waitFor([&] { return !buttonAt(*failed, "journey-service-back.png"); }, 20))
        << "the error button stayed beside the delivered text";
    // Bob is not signed in: the service keeps it for him, once.
    EXPECT_GT(chat.keptMessages(kBob.phone), 0u);

    // A text after it goes after it, and the first is not posted again.
    xdotool("type --delay 30 'back again'");
    xdotool("key Return");
    ASSERT_TRUE(waitFor([&] { return postsOf("back again") == 1; }, 20)) << alice.log();
    std::vector<std::string> order;
    for (const PostedText& posted : postedTextsTo(chat, kBob.phone)) order.push_back(posted.text);
    EXPECT_EQ(order, (std::vector<std::string>{"while away", "back again"}));

    // Back, but turning the text down: the row stays failed with its button, the text kept.
    const size_t reopened = testsupport::occurrences(alice.log(), "开启成功");
    writeWhileAway("turned down");
    chat.setRefusePosts(true);
    chat.start();
    ASSERT_TRUE(waitFor([&] { return testsupport::occurrences(alice.log(), "开启成功") > reopened; }, 90))
        << alice.log();
    EXPECT_TRUE(waitFor([&] { return postsOf("turned down") == 1; }, 20)) << alice.log();
    EXPECT_TRUE(waitFor([&] { return stateOf("turned down") == "4"; }, 20)) << rows() << "\n" << alice.log();
    const auto refused = errorButton("journey-service-refused.png");
    EXPECT_TRUE(refused) << "the refused text lost its error button";
    EXPECT_EQ(storeQuery(*home, "select count(*)" + rowsWith("turned down")), "1");
    chat.setRefusePosts(false);

    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
}

// A text that failed while the service was away, then a log-out and a
// sign-in again while it is still away: once it is back, the text goes by
// itself, once, and the text written after it goes after it.
TEST_F(ServiceBackTest, ATextFailedWhileTheServiceIsAwayGoesWhenItIsBackAfterTheNextSignIn) {
    testsupport::ChatService& chat = org.chat();
    const auto home = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *home, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(startInBobsConversation(alice, window));

    auto state = [&] { return storeQuery(*home, "select Message_State" + rowsWith("before the log-out")); };
    auto posted = [&] {
        std::vector<std::string> texts;
        for (const PostedText& text : postedTextsTo(chat, kBob.phone)) texts.push_back(text.text);
        return texts;
    };
    chat.stop();
    xdotool("type --delay 30 'before the log-out'");
    xdotool("key Return");
    ASSERT_TRUE(waitFor([&] { return state() == "4"; }, 30)) << alice.log();

    ASSERT_NO_FATAL_FAILURE(logOut(alice));
    ASSERT_NO_FATAL_FAILURE(signInAgain(alice, kAlice));
    ASSERT_TRUE(waitFor([&] { return !org.kamailio.bindings(kAlice.phone).empty(); }, 30)) << alice.log();
    ASSERT_TRUE(openConversation(alice, window, kBob.phone)) << alice.log();
    const auto button = settledErrorButton(window, "journey-service-away-signed-in-again.png");
    ASSERT_TRUE(button) << "no error button beside the text written while the service was away";
    EXPECT_TRUE(posted().empty());

    const size_t opens = testsupport::occurrences(alice.log(), "开启成功");
    chat.start();
    ASSERT_TRUE(waitFor([&] { return testsupport::occurrences(alice.log(), "开启成功") > opens; }, 90)) << alice.log();
    EXPECT_TRUE(waitFor([&] { return state() == "2"; }, 20)) << alice.log();
    EXPECT_TRUE(waitFor([&] { return !buttonAt(*button, "journey-service-back-signed-in-again.png"); }, 20))
        << "the error button stayed beside the delivered text";
    ASSERT_TRUE(alice.waitForLog("the composer has the keyboard", 20)) << alice.log();
    xdotool("type --delay 30 'and after it'");
    xdotool("key Return");
    EXPECT_TRUE(waitFor([&] { return posted().size() == 2; }, 20)) << alice.log();
    EXPECT_EQ(posted(), (std::vector<std::string>{"before the log-out", "and after it"}));

    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
}

}  // namespace
}  // namespace apptest
