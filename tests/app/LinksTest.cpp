// Links: reading them, the running handler's "msg" and card links, the
// launch handler's meeting join against the test service.

#include "ShellFixture.h"
#include "app/LinkParsing.h"
#include "app/MainViewController.h"
#include "foundation/Notification.h"
#include "platform/core/Log.h"
#include "platform/core/SingleInstance.h"

#include <unistd.h>

#include <atomic>
#include <thread>

namespace apptest {
namespace {

namespace links = lumoro::links;

// Tests link handling at three depths: the parsing functions on bare strings, a signed-in shell
// that is handed links while it runs, and links given at launch that join a meeting. The shell
// tests push a link in through the delegate and read the result from the right pane, the log or
// the requests the test service kept. State has to be ready first: a chat user before a "msg" link
// is opened, session roots, token and launchLinks before launch().
TEST(LinkParsing, MethodPositionAndParameters) {
    EXPECT_FALSE(links::runningLink("sorvanta://x?to=1"));  // "?" at 12
    auto two = links::runningLink("sorvanta://ab?to=1");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->method, "ab");
    EXPECT_FALSE(links::runningLink("sorvanta://msg"));  // no "?"
    // "a=b=c" keeps "b" and drops what follows the second "=", "skip" has no "=" and makes no
    // entry, and the later "to" overwrites the earlier one. The test asks count("skip") because a
    // subscript would create the key.
    auto table = links::parameters("sorvanta://msg?a=b=c&skip&to=1&to=2&msg=");
    EXPECT_EQ(table["a"], "b");
    EXPECT_EQ(table.count("skip"), 0u);
    EXPECT_EQ(table["to"], "2");
    EXPECT_EQ(table["msg"], "");
}

TEST(LinkParsing, MeetingKeyOfALaunchLink) {
    EXPECT_EQ(links::meetingKey("sorvanta://join?key=ABCDEFGHI"), "ABCDEFGHI");
    // A key is the 9 characters after "key=", so "JKL?more" is cut off. With "key=" that makes 13
    // characters after the "?", one more than the next link has.
    EXPECT_EQ(links::meetingKey("sorvanta://join?key=ABCDEFGHIJKL?more"), "ABCDEFGHI");
    EXPECT_FALSE(links::meetingKey("sorvanta://join?key=ABCDEFGH"));  // 12 characters
    EXPECT_FALSE(links::meetingKey("sorvanta://join"));
}

TEST(LinkParsing, UntrustedTextIsRefused) {
    struct Case {
        std::string text;
        bool refused;
    };
    // The scheme may be in capitals, while a blank, a line break or a broken escape refuses the
    // whole link. The long case exceeds kMaxLinkLength by the 19 characters that stand before its
    // run of "a".
    const std::vector<Case> cases = {
        {"sorvanta://msg?to=1&msg=hi%20there", false},
        {"SORVANTA://msg?to=1", false},
        {"sorvanta://msg?to=1&msg=hi there", true},  // a blank is no URL character
        {"sorvanta://msg?msg=%zz", true},            // bad escape
        {"sorvanta://msg?msg=%2", true},             // cut escape
        {"sorvanta://msg?msg=\xc3\xa9", true},       // raw non-ASCII
        {"https://example.com/?to=1", true},         // another scheme
        {"sorvanta", true},
        {"", true},
        {"sorvanta://msg?msg=" + std::string(links::kMaxLinkLength, 'a'), true},
        {std::string("sorvanta://msg?to=1\nmsg=x"), true},
    };
    // refusal() gives the reason as text, and an empty one means the link is accepted.
    for (const auto& c : cases) EXPECT_EQ(!links::refusal(c.text).empty(), c.refused) << c.text;
}

class LinkHandlerTest : public ShellTest {
protected:
    // User 42 has the number that the links below name in "to", so a link that finds its recipient
    // must open conversation 42.
    void signInWithAUser() {
        launch();
        ASSERT_TRUE(signIn());
        chat->addUser({42, "15550001", "Carol"});
        delegate->mainWindow()->makeKeyAndOrderFront();
    }
};

TEST_F(LinkHandlerTest, MsgLinkPutsTheDecodedTextIntoTheUsersInputAndSendsNothing) {
    signInWithAUser();
    // The stored number has no plus, so the leading "+" must go before the lookup, or no user
    // matches.
    delegate->openLink("sorvanta://msg?to=+15550001&msg=hi%20there");
    auto open = rightPane().currentConversation();
    ASSERT_TRUE(open);
    EXPECT_EQ(open->id, 42);
    EXPECT_EQ(rightPane().inputText(), "hi there");
    // The text waits in the input; an empty refusedTexts() is the test's sign that nothing was
    // sent.
    EXPECT_TRUE(chat->refusedTexts().empty());

    // Trimming comes before decoding: the decoded blank stays.
    delegate->openLink("sorvanta://msg?to=15550001&msg=%20hi");
    EXPECT_EQ(rightPane().inputText(), " hi");
}

TEST_F(LinkHandlerTest, LinkFromASecondCopyReachesTheSignedInUsersInput) {
    signInWithAUser();
    // The process id keeps test runs at the same time from reaching each other's listener.
    const std::string name = "lumoro-apptest-" + std::to_string(::getpid());
    plat::SingleInstance running(name);
    ASSERT_TRUE(running.listen([this](const std::string& message) { delegate->linkFromOtherCopy(message); }));
    std::atomic<bool> handed{false};
    // The sender has its own thread so that this one can pump events meanwhile. Its result is read
    // after join(), when it is settled.
    std::thread second([&] { handed = plat::SingleInstance(name).sendToRunning("sorvanta://msg?to=15550001&msg=hi%20there"); });
    EXPECT_TRUE(uitest::pumpUntil([&] { return rightPane().inputText() == "hi there"; }, 10));
    second.join();
    EXPECT_TRUE(handed);
    EXPECT_TRUE(chat->refusedTexts().empty());
    // The callback uses this fixture, so listening ends before the test does.
    running.stop();
}

TEST_F(LinkHandlerTest, LinksThatDoNothing) {
    signInWithAUser();
    const std::vector<std::string> ignored = {
        "sorvanta://msg?to=99999&msg=nobody",   // no such user
        "sorvanta://msg?to=+&msg=x",            // a lone "+" stays
        "sorvanta://x?to=15550001&msg=x",       // "?" at 12
        "sorvanta://call?to=15550001&msg=x",    // unknown method
        "sorvanta://msg",                       // no query
        "sorvanta://msg?to=15550001&msg=%FF",   // decodes to no text
        "sorvanta://msg?to=15550001&msg=a b",   // not a URL
        "sorvanta://msg?to=15550001&msg=" + std::string(5000, 'x'),
    };
    // The window is not reset between links: a conversation opened by one would fail the later
    // checks too, so the first link reported is the one to look at.
    for (const auto& link : ignored) {
        delegate->openLink(link);
        EXPECT_FALSE(rightPane().currentConversation()) << link;
    }
    EXPECT_TRUE(delegate->mainWindow()->isAcceptEvents());
}

TEST_F(LinkHandlerTest, MsgLinkWithoutRecipientOpensTheNewMessageFlow) {
    signInWithAUser();
    // Leaving "to" out differs from naming an unknown number: "to=99999" in the test above does
    // nothing.
    delegate->openLink("sorvanta://msg?msg=hello");
    const auto& popover = delegate->mainWindow()->mainViewController()->leftViewController()->newConversationPopover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isShown());
    EXPECT_FALSE(rightPane().currentConversation());
    popover->close();
}

TEST_F(LinkHandlerTest, CardLinkIsOnlyLogged) {
    signInWithAUser();
    // The capture must exist before the link is opened, or the logged line is missed.
    plat::log::Capture log;
    delegate->openLink("sorvanta://import?card=a:b:c:d");
    EXPECT_TRUE(log.contains("cards are not imported"));
    // Nothing covers the window: it keeps taking clicks.
    EXPECT_TRUE(delegate->mainWindow()->isAcceptEvents());
    EXPECT_FALSE(rightPane().currentConversation());
}

TEST_F(LinkHandlerTest, LinksWhileSignedOutAreIgnored) {
    launch();
    // The number is known here, so what stops the link is the missing sign-in.
    chat->addUser({42, "15550001", "Carol"});
    plat::log::Capture log;
    delegate->openLink("sorvanta://msg?to=15550001&msg=hi");
    EXPECT_TRUE(log.contains("no user is signed in"));
    EXPECT_EQ(lumoro::Sorvanta::rightViewController(), nullptr);
}

// Fixture for joins without a login: SetUp() stores the web root, token and account id itself, and
// the join's requests show them again as the "/new/" path, the Authorization header and
// "lumoro_id".
class MeetingLinkTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // A signed-in session's roots and token, as the login chain leaves them.
        api.setMNewWebRoot(service.url("/new/"));
        api.setMToken(organisation->tokenOf(organisation->users().front()));
        api.setMTokenType("Bearer");
        store->setMCallId(std::string("7881000001"));
    }
};

TEST_F(MeetingLinkTest, LaunchLinkJoinsTheMeetingAfterTheDelayWithTheKeyEncoded) {
    organisation->setMeetingResolution("720p");
    launchLinks = {"sorvanta://join?key=AB&C=12345"};
    launch();
    // Checked before any events are pumped: the join waits for its delay and must not be sent from
    // within launch().
    EXPECT_TRUE(service.requestsTo("POST", "/new/rest/app/token/meeting/getJoinMeetingInfo").empty());
    auto request = waitForRequest("POST", "/new/rest/app/token/meeting/getJoinMeetingInfo");
    ASSERT_TRUE(request);
    // The key "AB&C=1234" is one form value.
    EXPECT_EQ(request->body, "meeting_key=AB%26C%3D1234");
    EXPECT_EQ(request->header("Authorization"), "Bearer token-of-7881000001");
    auto report = waitForRequest("POST", "/new/rest/app/token/meeting/updateJoinMeetingInfo");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->field("operate"), "join");
    EXPECT_EQ(report->field("lumoro_id"), "7881000001");
    ASSERT_TRUE(uitest::pumpUntil([&] { return !callScreens.opened.empty(); }));
    EXPECT_EQ(telephony.captureSize, (std::pair<int, int>{1280, 720}));
    // The call gets the plain key; the encoding belongs to the form body alone, where a bare "&"
    // would start a second field.
    EXPECT_EQ(telephony.conferenceCall, (std::pair<std::string, std::string>{"7000", "AB&C=1234"}));
    EXPECT_EQ(callScreens.opened.front().callId, 7);
    EXPECT_EQ(callScreens.opened.front().meetingKey, "AB&C=1234");
    EXPECT_EQ(defaults->string("join_host"), "7000");
}

TEST_F(MeetingLinkTest, NoJoinWhileAMeetingIsOpenOrWithoutAKey) {
    // This default marks a meeting as open, which holds back the first link although its key is
    // complete. "short" is too little text for a key.
    defaults->set("StartMeetingKey", "1");
    launchLinks = {"sorvanta://join?key=ABCDEFGHI", "sorvanta://join?short"};
    launch();
    // Long enough for a delayed join to show itself before the test looks for its absence.
    uitest::pumpFor(0.8);
    EXPECT_TRUE(service.requestsTo("POST", "/new/rest/app/token/meeting/getJoinMeetingInfo").empty());
    EXPECT_TRUE(callScreens.opened.empty());
}

TEST_F(MeetingLinkTest, UnknownResolutionGivesVga) {
    organisation->setMeetingResolution("8K");
    launchLinks = {"sorvanta://join?key=ABCDEFGHI"};
    launch();
    // captureSize is empty until a join sets it, so the wait ends with the fallback size too.
    ASSERT_TRUE(uitest::pumpUntil([&] { return telephony.captureSize.has_value(); }));
    EXPECT_EQ(telephony.captureSize, (std::pair<int, int>{640, 480}));
}

}  // namespace
}  // namespace apptest
