// Calls between two user agents of our stack, directly on loopback and
// through kamailio.

#include <gtest/gtest.h>

#include "ScriptedMedia.h"
#include "StackPeer.h"
#include "platform/core/Log.h"
#include "sipengine/stack/NatTypeStore.h"
#include "sipengine/stack/SdpText.h"
#include "testsupport/Kamailio.h"

using namespace stacktest;

namespace {

// An audio block whose sole codec is G729. Tests put it into a MediaProbe as initialOffer or
// reOffer to make a peer send an offer that the other side has no codec for.
const char* const kG729Only = "m=audio 4000 RTP/AVP 18\r\na=rtpmap:18 G729/8000\r\na=sendrecv\r\n";

// A user agent with one account that needs no registrar, reachable directly.
void startDirect(StackPeer& peer, const std::string& user, std::shared_ptr<MediaProbe> probe = nullptr,
                 Transport transport = Transport::Udp) {
    // Without a probe the handler stays null, and start() is given an empty pointer instead of
    // scripted media.
    std::unique_ptr<CallMediaHandler> media;
    if (probe) media = std::make_unique<ScriptedMedia>(probe);
    // A fatal assertion here leaves just this helper. The calling test runs on, so a failed start
    // also shows up as later failures there.
    ASSERT_EQ(peer.start({transportOf(transport)}, std::move(media)), kSuccess);
    AccountConfig account;
    account.idUri = "sip:" + user + "@127.0.0.1";
    // This is the peer's first account, which the tests address as account 0 in callMake.
    ASSERT_EQ(peer.endpoint.accAdd(account, nullptr), kSuccess);
}

std::string uriOf(StackPeer& peer, const std::string& user, Transport transport = Transport::Udp) {
    return "sip:" + user + "@127.0.0.1:" + std::to_string(peer.endpoint.localPort(transport)) +
           (transport == Transport::Tcp ? ";transport=tcp" : "");
}

void answerWith(StackPeer& peer, int code, HeaderList headers = {}) {
    // The code and headers are captured by copy because the callback runs when a call arrives,
    // long after this function has returned.
    peer.onIncoming = [code, headers](StackPeer& self, const IncomingCall& call) {
        const int status = self.endpoint.callAnswer(call.callId, code, headers);
        if (status != kSuccess) ADD_FAILURE() << "answer " << code << " failed: " << status;
    };
}

// Places a call and waits until both ends are confirmed; answers the caller's call id.
int connectedCall(StackPeer& caller, StackPeer& callee, const std::string& uri, HeaderList headers = {}) {
    int callId = -1;
    // EXPECT is used because the ASSERT macros cannot return from a function with a result. After
    // a failure the id handed back may still be -1.
    EXPECT_EQ(caller.endpoint.callMake(0, uri, headers, &callId), kSuccess);
    EXPECT_TRUE(caller.waitForState(callId, InviteState::Confirmed));
    // The callee is checked by its recorded incoming call and not by its state. Tests that go on
    // to use the callee's side of the call therefore wait for its Confirmed state themselves.
    EXPECT_TRUE(callee.waitFor([&] { return !callee.incoming.empty(); }));
    return callId;
}

// Runs calls through one kamailio server that is started once and shared by the tests of this
// suite. Its log grows across tests, so a search in it can also meet lines of an earlier test.
class KamailioCallTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        kamailio_ = new testsupport::Kamailio();
        if (!kamailio_->start()) FAIL() << kamailio_->error();
    }
    static void TearDownTestSuite() {
        delete kamailio_;
        kamailio_ = nullptr;
    }
    // The store is shared by the whole process. Without the reset, a NAT type set by one test
    // would appear in the X-nat header of the next.
    void SetUp() override { NatTypeStore::shared().reset(); }

    void registerPeer(StackPeer& peer, const std::string& user, const std::string& transport = "udp") {
        peer.registerAt(*kamailio_, user, transport);
    }

    std::string uriOfUser(const std::string& user) const { return "sip:" + user + "@" + kamailio_->domain(); }

    static testsupport::Kamailio* kamailio_;
};

testsupport::Kamailio* KamailioCallTest::kamailio_ = nullptr;

TEST_F(KamailioCallTest, IncomingCallIsAnswered100And180WithNatBeforeTheApplicationHearsOfIt) {
    // Set before the call is placed, since the number and the name together form the X-nat value
    // of the 180, here "8 Port Restricted".
    NatTypeStore::shared().set(8, "Port Restricted");
    StackPeer alice, bob;
    registerPeer(alice, "alice");
    registerPeer(bob, "bob");
    bool ringingSeenInsideCallback = false;
    // Bob's callback holds back his 486 until alice has seen the ringing, so that 180 can only
    // have come from bob's stack and not from an answer of the application. Alice's call is
    // addressed as 0, the first id of a fresh peer, because callId does not exist yet at this
    // point.
    bob.onIncoming = [&](StackPeer& self, const IncomingCall& call) {
        // The caller must already hold the 180 while our application decides.
        ringingSeenInsideCallback = alice.waitForState(0, InviteState::Early, 3);
        self.endpoint.callAnswer(call.callId, 486);
    };
    int callId = -1;
    ASSERT_EQ(alice.endpoint.callMake(0, uriOfUser("bob"), {}, &callId), kSuccess);
    ASSERT_TRUE(alice.waitForState(callId, InviteState::Disconnected));
    EXPECT_TRUE(ringingSeenInsideCallback);
    const CallEvent ringing = alice.eventFor(callId, InviteState::Early);
    EXPECT_EQ(ringing.statusCode, 180);
    EXPECT_EQ(findHeader(ringing.headers, "X-nat"), "8 Port Restricted");
    EXPECT_EQ(alice.eventFor(callId, InviteState::Disconnected).statusCode, 486);
    // On the wire, in order: 100, 180 with X-nat, then the application's 486.
    ASSERT_TRUE(kamailio_->waitForLog("REPLY 486", 2)) << kamailio_->log();
    const std::string log = kamailio_->log();
    const size_t trying = log.find("REPLY 100");
    const size_t ring = log.find("INVITE] X-nat=[8 Port Restricted]");
    const size_t busy = log.find("REPLY 486");
    ASSERT_NE(ring, std::string::npos) << log;
    // A missing 100 fails here too: find() then gives npos, the largest size_t, which cannot be
    // less than ring. A missing 486 is ruled out earlier by the wait for it in the log.
    EXPECT_LT(trying, ring);
    EXPECT_LT(ring, busy);
}

TEST_F(KamailioCallTest, RingingCarriesZeroNatTypeBeforeDetection) {
    StackPeer alice, bob;
    registerPeer(alice, "alice");
    registerPeer(bob, "bob");
    bob.onIncoming = [&](StackPeer& self, const IncomingCall& call) {
        // Back-to-back replies may pass each other inside the proxy; let the 180 arrive first.
        alice.waitForState(0, InviteState::Early, 3);
        self.endpoint.callAnswer(call.callId, 486);
    };
    int callId = -1;
    ASSERT_EQ(alice.endpoint.callMake(0, uriOfUser("bob"), {}, &callId), kSuccess);
    ASSERT_TRUE(alice.waitForState(callId, InviteState::Disconnected)) << kamailio_->log();
    // SetUp has cleared the store and this test sets nothing, so the header is a bare "0" with no
    // type name after it.
    EXPECT_EQ(findHeader(alice.eventFor(callId, InviteState::Early).headers, "X-nat"), "0");
}

TEST_F(KamailioCallTest, CustomHeadersReachTheFarEndOnInvite180200AndBye) {
    StackPeer alice, bob;
    registerPeer(alice, "alice", "tcp");
    registerPeer(bob, "bob", "tcp");
    // Bob sends a 180 of his own on top of the one his stack sends before the callback. Both
    // answers are given in a single callback, each with its own X-Test value so that they can be
    // told apart.
    bob.onIncoming = [](StackPeer& self, const IncomingCall& call) {
        self.endpoint.callAnswer(call.callId, 180, {{"X-Test", "ringing-value"}});
        self.endpoint.callAnswer(call.callId, 200, {{"X-Test", "answer-value"}});
    };
    const HeaderList headers{{"X-Audio-Path", "p2p"}, {"X-Join-Conf", "1234567"}};
    int callId = connectedCall(alice, bob, uriOfUser("bob"), headers);
    {
        // Guards bob's list while a reference into it is in use. The block ends before the later
        // waits on bob, so the lock is not held during them.
        std::lock_guard lock(bob.mutex);
        const IncomingCall& incoming = bob.incoming.front();
        EXPECT_EQ(findHeader(incoming.headers, "X-Audio-Path"), "p2p");
        EXPECT_EQ(findHeader(incoming.headers, "X-Join-Conf"), "1234567");
        EXPECT_NE(incoming.fromUri.find("alice@"), std::string::npos);
        // The call was made without a video count, and the default offer carries two video lines.
        EXPECT_EQ(incoming.videoLinesOffered, 2);
        CallInfo info;
        ASSERT_EQ(alice.endpoint.callGetInfo(callId, &info), kSuccess);
        // A proxy leaves the Call-ID header alone, so equal values show that both peers are
        // looking at the same SIP call.
        EXPECT_EQ(info.sipCallId, incoming.sipCallId);
    }
    // Alice may hold two events with status 180, the automatic one without X-Test and bob's own.
    // The search therefore goes through the whole list for the one with the header.
    EXPECT_TRUE(alice.waitFor([&] {
        for (const auto& [id, event] : alice.events) {
            if (id == callId && event.statusCode == 180 && findHeader(event.headers, "X-Test") == "ringing-value") return true;
        }
        return false;
    }));
    // The Connecting event carries the headers of the 200, before the call becomes Confirmed.
    EXPECT_EQ(findHeader(alice.eventFor(callId, InviteState::Connecting).headers, "X-Test"), "answer-value");
    EXPECT_EQ(alice.endpoint.callHangup(callId, 0, {{"X-Test", "bye-value"}}), kSuccess);
    EXPECT_TRUE(kamailio_->waitForLog("REQ BYE proto=tcp", 3));
    EXPECT_TRUE(kamailio_->waitForLog("X-Test=[bye-value]", 3)) << kamailio_->log();
    EXPECT_TRUE(bob.waitForState(0, InviteState::Disconnected));
    // A call ended normally by the far end's BYE is reported as 200, unlike a refused one, which
    // carries the refusal code.
    EXPECT_EQ(bob.eventFor(0, InviteState::Disconnected).statusCode, 200);
}

TEST(DirectCallTest, MediaLinesAndStatesOfAnAnsweredCall) {
    StackPeer alice, bob;
    startDirect(alice, "alice");
    startDirect(bob, "bob");
    // Bob's application sends nothing but the 200, so the Early state expected below rests on the
    // 180 that his stack sends unasked.
    answerWith(bob, 200);
    const int callId = connectedCall(alice, bob, uriOf(bob, "bob"));
    std::vector<InviteState> states;
    {
        std::lock_guard lock(alice.mutex);
        for (const auto& [id, event] : alice.events) states.push_back(event.state);
    }
    // The whole list is compared, so a state reported twice, left out or out of order fails the
    // test. This works because alice has just one call and no other events by then.
    const std::vector<InviteState> expected{InviteState::Calling, InviteState::Early, InviteState::Connecting,
                                            InviteState::Confirmed};
    EXPECT_EQ(states, expected);
    CallInfo info;
    ASSERT_EQ(alice.endpoint.callGetInfo(callId, &info), kSuccess);
    // The default call has one audio line and two video lines, and subType tells the two video
    // lines apart as 1 and 2.
    ASSERT_EQ(info.media.size(), 3u);
    EXPECT_EQ(info.media[0].type, "audio");
    EXPECT_EQ(info.media[1].subType, 1);
    EXPECT_EQ(info.media[2].subType, 2);
    EXPECT_TRUE(info.media[2].active);
    EXPECT_EQ(alice.endpoint.callDialDtmf(callId, "1#"), kSuccess);
    EXPECT_EQ(alice.endpoint.callGetInfo(-1, &info), kInvalidArgument);
    EXPECT_EQ(alice.endpoint.callHangup(callId), kSuccess);
    EXPECT_TRUE(bob.waitForState(0, InviteState::Disconnected));
    // callHangup returns before the BYE is settled, so the slot is waited for instead of being
    // checked at once.
    EXPECT_TRUE(alice.waitFor([&] { return alice.endpoint.callCount() == 0; }));
}

TEST(DirectCallTest, HoldAndUnholdByReinvite) {
    StackPeer alice, bob;
    startDirect(alice, "alice", nullptr, Transport::Tcp);
    startDirect(bob, "bob", nullptr, Transport::Tcp);
    answerWith(bob, 200);
    const int callId = connectedCall(alice, bob, uriOf(bob, "bob", Transport::Tcp));
    // connectedCall does not wait for this state, and the re-INVITE should meet a call that is
    // established on both sides.
    ASSERT_TRUE(bob.waitForState(0, InviteState::Confirmed));
    ASSERT_EQ(alice.endpoint.callHold(callId), kSuccess);
    CallInfo info;
    // One hold has two views: the far end reports remoteHold, the holder localHold. The info is
    // fetched anew on each try, because the change arrives through the re-INVITE some time after
    // callHold has returned.
    EXPECT_TRUE(bob.waitFor([&] { return bob.endpoint.callGetInfo(0, &info) == kSuccess && info.remoteHold; }));
    EXPECT_TRUE(alice.waitFor([&] {
        // The holder's audio line reads sendonly: it may still send, but asks the far end not to.
        return alice.endpoint.callGetInfo(callId, &info) == kSuccess && info.localHold && info.media[0].direction == "sendonly";
    }));
    // Passing true releases the hold, which the far end sees as remoteHold going back to false.
    ASSERT_EQ(alice.endpoint.callReinvite(callId, true), kSuccess);
    EXPECT_TRUE(bob.waitFor([&] { return bob.endpoint.callGetInfo(0, &info) == kSuccess && !info.remoteHold; }));
    EXPECT_EQ(alice.endpoint.callHold(-3), kInvalidArgument);
}

// The video lines of an SDP that carry a port (a stream would start on them).
int openVideoLines(const std::string& sdp) {
    int count = 0;
    // Port 0 marks a line as refused or switched off, though it stays in the SDP to keep its
    // position. For audio on 4000, video on 5000 and video on 0 the count is 1.
    for (const auto& line : SdpText::parse(sdp).media) count += line.type == "video" && line.port != 0 ? 1 : 0;
    return count;
}

// Five holds and resumes of a call; answers the SDPs the far end was given by them.
std::vector<std::string> holdAndResumeFiveTimes(StackPeer& holder, int callId, StackPeer& far, MediaProbe& farMedia) {
    // Counted first, so that the SDP from setting up the call is left out of the result.
    const size_t before = farMedia.remotes().size();
    CallInfo info;
    // Each round waits for the hold to be seen at both ends before resuming, and for the resume to
    // reach the far end before the next hold. Without these waits two re-INVITEs could overlap,
    // which SIP answers with 491. The far end's call is taken to be its first, id 0.
    for (int round = 0; round < 5; ++round) {
        EXPECT_EQ(holder.endpoint.callHold(callId), kSuccess) << round;
        EXPECT_TRUE(far.waitFor([&] { return far.endpoint.callGetInfo(0, &info) == kSuccess && info.remoteHold; }));
        EXPECT_TRUE(holder.waitFor([&] { return holder.endpoint.callGetInfo(callId, &info) == kSuccess && info.localHold; }));
        EXPECT_EQ(holder.endpoint.callReinvite(callId, true), kSuccess) << round;
        EXPECT_TRUE(far.waitFor([&] { return far.endpoint.callGetInfo(0, &info) == kSuccess && !info.remoteHold; }));
    }
    const auto remotes = farMedia.remotes();
    // Returns just the SDPs added since the start. Five rounds of one hold and one resume give at
    // least ten.
    return {remotes.begin() + std::ptrdiff_t(before), remotes.end()};
}

TEST(DirectCallTest, HoldAndResumeOfferWhatTheCallHas) {
    // Caller's video lines, callee's answer, who holds, the open video lines expected throughout.
    struct Case {
        const char* name;
        int offered;
        int answered;
        bool calleeHolds;
        int openVideo;
    };
    const Case cases[] = {
        {"voice call, the caller holds", 0, 0, false, 0},
        {"video offer answered by voice, the caller holds", 2, 0, false, 0},
        {"video offer answered by voice, the callee holds", 2, 0, true, 0},
        {"video call, the caller holds", 2, 2, false, 2},
    };
    // Each case builds new peers and probes, so call ids start at 0 again and no hold state or SDP
    // is carried over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto aliceMedia = std::make_shared<MediaProbe>();
        auto bobMedia = std::make_shared<MediaProbe>();
        StackPeer alice, bob;
        startDirect(alice, "alice", aliceMedia);
        startDirect(bob, "bob", bobMedia);
        // Capturing c by reference is sound because the table outlives the peers, which are
        // destroyed at the end of each pass.
        bob.onIncoming = [&c](StackPeer& self, const IncomingCall& call) {
            EXPECT_EQ(self.endpoint.callAnswerWithVideo(call.callId, 200, c.answered), kSuccess);
        };
        int callId = -1;
        // The last argument is the number of video lines offered: 0 makes a voice call, 2 a video
        // call.
        ASSERT_EQ(alice.endpoint.callMake(0, uriOf(bob, "bob"), {}, &callId, c.offered), kSuccess);
        ASSERT_TRUE(alice.waitForState(callId, InviteState::Confirmed));
        ASSERT_TRUE(bob.waitForState(0, InviteState::Confirmed));
        // The probe passed along is that of the side being held, since it records the SDPs which
        // that side receives. When bob holds, that is alice's.
        const auto seen = c.calleeHolds ? holdAndResumeFiveTimes(bob, 0, alice, *aliceMedia)
                                        : holdAndResumeFiveTimes(alice, callId, bob, *bobMedia);
        ASSERT_GE(seen.size(), 10u) << "one offer per hold and per resume";
        // A video line that was refused at the start must stay closed in each later offer. With 2
        // offered and 0 answered, the count has to be 0 in all of them, whichever side sends the
        // offer.
        for (const auto& sdp : seen) EXPECT_EQ(openVideoLines(sdp), c.openVideo) << sdp;
        CallInfo info;
        ASSERT_EQ(alice.endpoint.callGetInfo(callId, &info), kSuccess);
        EXPECT_EQ(info.state, InviteState::Confirmed);
        EXPECT_FALSE(info.localHold);
        int active = 0;
        for (const auto& line : info.media) active += line.type == "video" && line.active ? 1 : 0;
        EXPECT_EQ(active, c.openVideo);
    }
}

TEST(DirectCallTest, TheFarEndAddingVideoToAVoiceCallIsAnsweredAndLogged) {
    auto aliceMedia = std::make_shared<MediaProbe>();
    auto bobMedia = std::make_shared<MediaProbe>();
    bobMedia->streamOperations = true;
    StackPeer alice, bob;
    startDirect(alice, "alice", aliceMedia);
    startDirect(bob, "bob", bobMedia);
    answerWith(bob, 200);
    int callId = -1;
    // Placed with 0 video lines, so the video that bob adds later is new to the call.
    ASSERT_EQ(alice.endpoint.callMake(0, uriOf(bob, "bob"), {}, &callId, 0), kSuccess);
    ASSERT_TRUE(alice.waitForState(callId, InviteState::Confirmed));
    ASSERT_TRUE(bob.waitForState(0, InviteState::Confirmed));
    // Capturing starts once the call is up, so the text searched for must come from the re-INVITE
    // and not from the first INVITE.
    plat::log::Capture log;
    ASSERT_EQ(bob.endpoint.callSetVidStrm(0, int(VideoStreamOp::Add), nullptr), kSuccess);
    // The log counts one video line in the offer and none in use so far, which is right for a call
    // that began as voice.
    EXPECT_TRUE(alice.waitFor([&] { return log.contains("re-INVITE offers video (1 line(s), 0 in use)"); }));
    CallInfo info;
    EXPECT_TRUE(alice.waitFor([&] {
        if (alice.endpoint.callGetInfo(callId, &info) != kSuccess) return false;
        for (const auto& line : info.media) if (line.type == "video" && line.active) return true;
        return false;
    }));
    // Looks at the info left by the last poll, the one that found the active video line, so both
    // facts belong to the same snapshot.
    EXPECT_EQ(info.state, InviteState::Confirmed);
}

TEST(DirectCallTest, ThirtySixCallsAreTakenAndTheThirtySeventhRefused) {
    StackPeer alice, carol, bob;
    startDirect(alice, "alice");
    startDirect(carol, "carol");
    startDirect(bob, "bob");
    answerWith(bob, 200);
    std::vector<int> ids;
    // Alice's calls fill two tables at once, her own and bob's, since each call takes a slot at
    // both ends.
    for (int i = 0; i < kMaxCalls; ++i) {
        int callId = -1;
        ASSERT_EQ(alice.endpoint.callMake(0, uriOf(bob, "bob"), {}, &callId), kSuccess) << i;
        ids.push_back(callId);
    }
    // Waited for after all calls are placed, so the setups may run side by side and the full
    // number is open at the same time.
    for (int id : ids) ASSERT_TRUE(alice.waitForState(id, InviteState::Confirmed)) << id;
    EXPECT_EQ(bob.endpoint.callCount(), kMaxCalls);
    int extra = -1;
    // Alice is full herself, so this is refused locally and no INVITE goes out.
    EXPECT_EQ(alice.endpoint.callMake(0, uriOf(bob, "bob"), {}, &extra), kTooMany);
    // Carol has free slots, so her INVITE does reach bob. It is bob's full table that turns it
    // down, with 486.
    ASSERT_EQ(carol.endpoint.callMake(0, uriOf(bob, "bob"), {}, &extra), kSuccess);
    ASSERT_TRUE(carol.waitForState(extra, InviteState::Disconnected));
    EXPECT_EQ(carol.eventFor(extra, InviteState::Disconnected).statusCode, 486);
    // The refused call must not have taken a slot or pushed out a running call.
    EXPECT_EQ(bob.endpoint.callCount(), kMaxCalls);
}

TEST(DirectCallTest, InitialOfferWithoutCommonCodecIsRefusedWith415) {
    auto probe = std::make_shared<MediaProbe>();
    // Has to be set before the call is made, as it replaces the SDP of the first INVITE.
    probe->initialOffer = kG729Only;
    StackPeer alice, bob;
    startDirect(alice, "alice", probe);
    startDirect(bob, "bob");
    answerWith(bob, 200);
    int callId = -1;
    ASSERT_EQ(alice.endpoint.callMake(0, uriOf(bob, "bob"), {}, &callId), kSuccess);
    ASSERT_TRUE(alice.waitForState(callId, InviteState::Disconnected));
    EXPECT_EQ(alice.eventFor(callId, InviteState::Disconnected).statusCode, 415);
    std::lock_guard lock(bob.mutex);
    // Bob's application would have answered 200, but the stack refuses the offer first and the
    // application never hears of the call.
    EXPECT_TRUE(bob.incoming.empty());
}

TEST(DirectCallTest, FailingReinviteKeepsTheCall) {
    auto probe = std::make_shared<MediaProbe>();
    StackPeer alice, bob;
    startDirect(alice, "alice", probe);
    startDirect(bob, "bob");
    answerWith(bob, 200);
    const int callId = connectedCall(alice, bob, uriOf(bob, "bob"));
    ASSERT_TRUE(bob.waitForState(0, InviteState::Confirmed));
    CallInfo before;
    ASSERT_EQ(bob.endpoint.callGetInfo(0, &before), kSuccess);
    // Set after the call is connected, so the first offer is an ordinary one and only the
    // re-INVITE lacks a common codec.
    probe->reOffer = kG729Only;
    plat::log::Capture log;
    // Success means that the re-INVITE was sent, not that it was accepted. The refusal comes later
    // and is looked for in the log.
    ASSERT_EQ(alice.endpoint.callHold(callId), kSuccess);
    EXPECT_TRUE(bob.waitFor([&] { return log.contains("not acceptable, call kept"); }));
    // The condition is never true, so this is a plain pause. It gives a wrongly ended call time to
    // show before the states are read.
    bob.waitFor([] { return false; }, 0.3);
    CallInfo info;
    ASSERT_EQ(bob.endpoint.callGetInfo(0, &info), kSuccess);
    EXPECT_EQ(info.state, InviteState::Confirmed);
    EXPECT_EQ(info.media.size(), before.media.size());
    ASSERT_EQ(alice.endpoint.callGetInfo(callId, &info), kSuccess);
    EXPECT_EQ(info.state, InviteState::Confirmed);
}

// Alice's call to bob, answered, bob taking every REFER; alice's call id.
int transferableCall(StackPeer& alice, StackPeer& bob) {
    startDirect(alice, "alice");
    startDirect(bob, "bob");
    answerWith(bob, 200);
    // The callback's return value is the reply to the REFER. 202 accepts it while the outcome is
    // still open.
    bob.onTransferRequest = [](int, const std::string&) { return 202; };
    const int callId = connectedCall(alice, bob, uriOf(bob, "bob"));
    // Gives -1 if bob's side never gets Confirmed, which the tests catch by asserting that the id
    // is at least 0.
    return bob.waitForState(0, InviteState::Confirmed) ? callId : -1;
}

TEST(DirectCallTest, BlindTransferByRefer) {
    StackPeer alice, bob;
    const int callId = transferableCall(alice, bob);
    ASSERT_GE(callId, 0);
    ASSERT_EQ(alice.endpoint.callXfer(callId, "sip:carol@127.0.0.1:5999"), kSuccess);
    ASSERT_TRUE(bob.waitFor([&] { return !bob.transferRequests.empty(); }));
    EXPECT_NE(bob.transferRequests.front().find("sip:carol@127.0.0.1:5999"), std::string::npos);
    ASSERT_TRUE(alice.waitFor([&] { return !alice.transfers.empty(); }));
    // The first report is a provisional 100. The outcome follows when bob calls callXferNotify,
    // and that report is marked final.
    EXPECT_EQ(alice.transfers.front().statusCode, 100);
    // The test supplies the outcome itself, so nobody has to answer at the transfer target.
    ASSERT_EQ(bob.endpoint.callXferNotify(0, 200), kSuccess);
    EXPECT_TRUE(alice.waitFor([&] { return !alice.transfers.empty() && alice.transfers.back().final; }));
    EXPECT_EQ(alice.transfers.back().statusCode, 200);
    // A line break in the target would start a header of its own inside the REFER, so the argument
    // is refused.
    EXPECT_EQ(alice.endpoint.callXfer(callId, "carol\r\nX: y"), kInvalidArgument);
}

// A transfer whose outcome was told is over: a second one in the same call
// is taken as the first was (not answered 491 as if the first went on).
TEST(DirectCallTest, ASecondTransferAfterTheFirstFailedIsTaken) {
    StackPeer alice, bob;
    const int callId = transferableCall(alice, bob);
    ASSERT_GE(callId, 0);
    ASSERT_EQ(alice.endpoint.callXfer(callId, "sip:dave@127.0.0.1:5999"), kSuccess);
    ASSERT_TRUE(bob.waitFor([&] { return bob.transferRequests.size() == 1; }));
    ASSERT_EQ(bob.endpoint.callXferNotify(0, 404), kSuccess);
    ASSERT_TRUE(alice.waitFor([&] { return !alice.transfers.empty() && alice.transfers.back().final; }));
    EXPECT_EQ(alice.transfers.back().statusCode, 404);
    // Marks where the reports of the second transfer begin. If 100 and 404 have been heard, heard
    // is 2 and transfers[2] is the first report of the new one.
    const size_t heard = alice.transfers.size();
    // Alice's side takes the next REFER once the first's subscription has ended there.
    ASSERT_TRUE(alice.waitFor([&] { return alice.endpoint.callXfer(callId, "sip:carol@127.0.0.1:5999") == kSuccess; }));
    // The retries that alice's side turned down must not have reached bob, so exactly two requests
    // are expected.
    ASSERT_TRUE(bob.waitFor([&] { return bob.transferRequests.size() == 2; }));
    ASSERT_TRUE(alice.waitFor([&] { return alice.transfers.size() > heard; }));
    EXPECT_EQ(alice.transfers[heard].statusCode, 100) << "the second REFER was refused";
    ASSERT_EQ(bob.endpoint.callXferNotify(0, 200), kSuccess);
    // Both conditions are tested together because the last entry may still be the provisional 100
    // when the wait begins.
    EXPECT_TRUE(alice.waitFor([&] { return alice.transfers.back().final && alice.transfers.back().statusCode == 200; }));
}

TEST(DirectCallTest, HeaderInjectionIsRefused) {
    StackPeer alice, bob;
    startDirect(alice, "alice");
    startDirect(bob, "bob");
    int callId = -1;
    // The three calls fail on their arguments: a line break in a header value, a space in a header
    // name, and an account index that does not exist.
    EXPECT_EQ(alice.endpoint.callMake(0, uriOf(bob, "bob"), {{"X-Test", "a\r\nX-Evil: 1"}}, &callId), kInvalidArgument);
    EXPECT_EQ(alice.endpoint.callMake(0, uriOf(bob, "bob"), {{"Bad Name", "x"}}, &callId), kInvalidArgument);
    EXPECT_EQ(alice.endpoint.callMake(7, uriOf(bob, "bob"), {}, &callId), kInvalidArgument);
    // The refused attempts must not leave a call slot taken.
    EXPECT_EQ(alice.endpoint.callCount(), 0);
}

TEST(EndpointLifecycleTest, OperationsRefuseWhenNotStartedAndStopEndsCalls) {
    // Never started, so its operations answer kInvalidOperation, even for an account that would
    // otherwise be accepted.
    Endpoint idle;
    int id = -1;
    AccountConfig account;
    account.idUri = "sip:a@127.0.0.1";
    EXPECT_EQ(idle.accAdd(account, &id), kInvalidOperation);
    EXPECT_EQ(idle.callHangup(0), kInvalidOperation);
    StackPeer alice, bob;
    startDirect(alice, "alice");
    startDirect(bob, "bob");
    answerWith(bob, 200);
    connectedCall(alice, bob, uriOf(bob, "bob"));
    ASSERT_TRUE(bob.waitForState(0, InviteState::Confirmed));
    // No hangup comes before this. stop() has to end the open call itself and tell bob, who sees
    // it as Disconnected.
    EXPECT_EQ(alice.endpoint.stop(), kSuccess);
    EXPECT_FALSE(alice.endpoint.running());
    EXPECT_TRUE(bob.waitForState(0, InviteState::Disconnected));
    EXPECT_EQ(alice.endpoint.callCount(), 0);
}

}  // namespace
