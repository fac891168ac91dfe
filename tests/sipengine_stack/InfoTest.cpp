// SIP INFO inside a call: media-control documents, orientation, plain text,
// and the pacing of key-frame requests.

#include <gtest/gtest.h>

#include <atomic>

#include "ScriptedMedia.h"
#include "StackPeer.h"
#include "platform/core/Log.h"
#include "sipengine/stack/MediaControlInfo.h"

using namespace stacktest;

namespace {

using Action = InfoDisposition::Action;

// The content type is matched without regard to case. A media-control document may be an
// orientation, where landscape is reported if both words occur, or a key-frame request; an unknown
// orientation still gets 200 but raises no event, and other documents get 400. Plain text and
// empty bodies are handed up as INFO, with each CR and each LF turned into one space: "line
// one\r\nline two\n" has two spaces in the middle and one at the end.
TEST(InfoClassificationTest, TableOfContents) {
    const std::string other = "<?xml version=\"1.0\"?><media_control><general_error>x</general_error></media_control>";
    struct Case {
        std::string type;
        std::string body;
        Action action;
        std::string name;
        std::string value;
    } cases[] = {
        {kMediaControlType, kOrientationLandscapeBody, Action::HandUp, "PICTURE_ORIENT", "landscape"},
        {kMediaControlType, kOrientationPortraitBody, Action::HandUp, "PICTURE_ORIENT", "portrait"},
        {"Application/Media_Control+XML", "<picture_orientation_changed>portrait landscape</picture_orientation_changed>",
         Action::HandUp, "PICTURE_ORIENT", "landscape"},
        {kMediaControlType, "<picture_orientation_changed>upside</picture_orientation_changed>", Action::Answer200, "", ""},
        {kMediaControlType, kKeyFrameRequestBody, Action::ApplyKeyFrame, "", ""},
        {kMediaControlType, other, Action::Reject400, "", ""},
        {"text/plain", "line one\r\nline two\n", Action::HandUp, "INFO", "line one  line two "},
        {"", "", Action::HandUp, "INFO", ""},
        {kMediaControlType, "", Action::HandUp, "INFO", ""},
    };
    for (const auto& c : cases) {
        const InfoDisposition result = classifyInfo(c.type, c.body);
        EXPECT_EQ(result.action, c.action) << c.type << " " << c.body;
        EXPECT_EQ(result.eventName, c.name) << c.body;
        EXPECT_EQ(result.eventValue, c.value) << c.body;
    }
    // Pins the byte lengths of the bodies, so a stray change of whitespace or line endings that
    // alters a length fails here.
    EXPECT_EQ(std::string(kMediaControlType).size(), 29u);
    EXPECT_EQ(std::string(kOrientationLandscapeBody).size(), 192u);
    EXPECT_EQ(std::string(kOrientationPortraitBody).size(), 191u);
    EXPECT_EQ(std::string(kKeyFrameRequestBody).size(), 146u);
}

// Gives each test a confirmed call from alice to bob. Alice runs on a clock set by the test, and
// bob's media is scripted so that the key-frame requests reaching it can be counted.
class InfoCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(alice.start({transportOf(Transport::Udp)}, nullptr, [this] { return now.load(); }), kSuccess);
        ASSERT_EQ(bob.start({transportOf(Transport::Udp)}, std::make_unique<ScriptedMedia>(bobMedia)), kSuccess);
        AccountConfig account;
        account.idUri = "sip:alice@127.0.0.1";
        ASSERT_EQ(alice.endpoint.accAdd(account, nullptr), kSuccess);
        account.idUri = "sip:bob@127.0.0.1";
        ASSERT_EQ(bob.endpoint.accAdd(account, nullptr), kSuccess);
        bob.onIncoming = [](StackPeer& self, const IncomingCall& call) { self.endpoint.callAnswer(call.callId, 200); };
        const std::string uri = "sip:bob@127.0.0.1:" + std::to_string(bob.endpoint.localPort(Transport::Udp));
        ASSERT_EQ(alice.endpoint.callMake(0, uri, {}, &callId), kSuccess);
        ASSERT_TRUE(alice.waitForState(callId, InviteState::Confirmed));
        ASSERT_TRUE(bob.waitForState(0, InviteState::Confirmed));
    }

    // Milliseconds returned by alice's clock callback. It is atomic because the stack may read it
    // while a test moves it. Members are destroyed in reverse order, so being declared before
    // alice lets it outlive her.
    std::atomic<int64_t> now{100000};
    std::shared_ptr<MediaProbe> bobMedia = std::make_shared<MediaProbe>();
    StackPeer alice, bob;
    int callId = -1;
};

TEST_F(InfoCallTest, OrientationAndPlainTextAreHandedUpAsUserEvents) {
    ASSERT_EQ(alice.endpoint.sendOrientationChangeNotify(callId, true), kSuccess);
    ASSERT_EQ(alice.endpoint.sendOrientationChangeNotify(callId, false), kSuccess);
    ASSERT_EQ(alice.endpoint.callSendInfo(callId, "text/plain", "first\r\nsecond"), kSuccess);
    ASSERT_TRUE(bob.waitFor([&] {
        int users = 0;
        // Bob's list also holds the state changes of the call, so only events of kind User are
        // counted.
        for (const auto& [id, event] : bob.events) users += event.kind == CallEvent::Kind::User ? 1 : 0;
        return users == 3;
    }));
    const auto events = bob.userEvents(0);
    EXPECT_EQ(events[0].userName, "PICTURE_ORIENT");
    EXPECT_EQ(events[0].userValue, "landscape");
    EXPECT_EQ(events[1].userValue, "portrait");
    EXPECT_EQ(events[2].userName, "INFO");
    // CR and LF each became a space, hence the two spaces.
    EXPECT_EQ(events[2].userValue, "first  second");
    EXPECT_EQ(alice.endpoint.callSendInfo(callId, "text/plain\r\nX: 1", "x"), kInvalidArgument);
    EXPECT_EQ(alice.endpoint.callSendInfo(31, "text/plain", "x"), kInvalidArgument);
}

TEST_F(InfoCallTest, KeyFrameRequestReachesMediaAndOtherDocumentsAre400) {
    plat::log::Capture log;
    // With 0 as the last time and the clock at 100000, the request is due at once.
    int64_t last = 0;
    ASSERT_EQ(alice.endpoint.requestKeyframe(callId, last), kSuccess);
    EXPECT_EQ(last, now.load());
    ASSERT_TRUE(bob.waitFor([&] { return bobMedia->keyFrameRequests.load() == 1; }));
    ASSERT_EQ(alice.endpoint.callSendInfo(callId, kMediaControlType,
                                          "<media_control><general_error>x</general_error></media_control>"),
              kSuccess);
    EXPECT_TRUE(alice.waitFor([&] { return log.contains("INFO answered 400"); }));
    EXPECT_EQ(log.count("INFO answered"), 1u);  // the key-frame request itself got 200
    EXPECT_TRUE(bob.userEvents(0).empty());
    // Applies the document to bob's own media without a message being sent. Any document other
    // than a key-frame request is refused.
    EXPECT_EQ(bob.endpoint.mediaApplyXmlControl(0, kKeyFrameRequestBody), kSuccess);
    EXPECT_EQ(bob.endpoint.mediaApplyXmlControl(0, "<media_control/>"), kInvalidArgument);
}

TEST_F(InfoCallTest, KeyFrameRequestsArePacedByThreeSeconds) {
    // Starts as if a request had just gone out. At 2999 ms the next is not due yet, at 3000 ms it
    // is.
    int64_t last = now.load();
    now += 2999;
    EXPECT_EQ(alice.endpoint.requestKeyframe(callId, last), kSuccess);
    EXPECT_EQ(last, now.load() - 2999);  // not due: nothing sent, timestamp kept
    now += 1;
    EXPECT_EQ(alice.endpoint.requestKeyframe(callId, last), kSuccess);
    EXPECT_EQ(last, now.load());
    ASSERT_TRUE(bob.waitFor([&] { return bobMedia->keyFrameRequests.load() == 1; }));
    // A failed attempt still counts as the last one.
    EXPECT_EQ(alice.endpoint.requestKeyframe(35, last), kSuccess);
    // Pacing is checked before the call id. The request just before was not due and so succeeded
    // even for id 35, which has no call; now it is due and the bad id is reported. Since last was
    // moved on all the same, the request for the real call that follows is again too early.
    now += 3000;
    EXPECT_EQ(alice.endpoint.requestKeyframe(35, last), kInvalidArgument);
    EXPECT_EQ(last, now.load());
    EXPECT_EQ(alice.endpoint.requestKeyframe(callId, last), kSuccess);
    // A pause that lets a wrongly sent second request arrive before the count is checked.
    bob.waitFor([] { return false; }, 0.2);
    EXPECT_EQ(bobMedia->keyFrameRequests.load(), 1);
}

}  // namespace
