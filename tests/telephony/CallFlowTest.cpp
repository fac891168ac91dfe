// Calls through the service against kamailio and the far end: history rows,
// records, the control interface's events, hang-up.

#include <httplib.h>

#include <filesystem>
#include <sstream>

#include "TelephonyFixture.h"
#include "testsupport/BundleTexts.h"
#include "foundation/NotificationNames.h"
#include "service/control/ControlServer.h"
#include "service/control/ResponseMessageQueue.h"
#include "telephony/TelephonyControlAdapter.h"
#include "telephony/TelephonyNames.h"
#include "testsupport/RawSipPeer.h"

using namespace teltest;

using CallFlowTest = TelephonySipTest;

namespace {

// "/getMessage?" of a control server, decoded from its UTF-16 reply.
plat::Value controlMessage(int port) {
    // The request blocks, and the join holds the calling thread until it is done. The server
    // therefore has to answer without the main loop running; work it handed to that loop would
    // wait for ever.
    std::string reply;
    std::thread([&] {
        httplib::Client client("127.0.0.1", port);
        if (auto result = client.Get("/getMessage?")) reply = result->body;
    }).join();
    // The first two bytes are the byte order mark. After it the low byte of every two-byte unit is
    // kept, so 7B 00 gives "{". This is right for ASCII text alone. An odd byte at the end is left
    // out, and text that is not JSON gives a discarded value.
    std::string ascii;
    for (size_t i = 2; i + 1 < reply.size(); i += 2) ascii += reply[i];
    return plat::readJson(ascii).value_or(plat::Value::value_t::discarded);
}

}  // namespace

// Follows one incoming call through ringing, answer and far-end hang-up, and compares the record,
// the history row and the control interface at each stage. The types it meets are 1 for missed and
// 0 for answered; outgoing calls have 2 in the tests below.
TEST_F(CallFlowTest, IncomingCallIsMissedUntilAnsweredAndEndsWithTheFarEndsBye) {
    ASSERT_TRUE(setUpOnUdp());
    // The queue is shared by the whole process. Emptied here, the first message read later is the
    // one for this call.
    lumoro::ResponseMessageQueue::shareInstance().clear();
    lumoro::TelephonyControlAdapter telephony(*center);
    // The context holds plain pointers to the adapter, the store and the rest, so these are
    // declared before the server and outlive it.
    lumoro::ControlContext context;
    context.api = &api;
    context.store = store.get();
    context.defaults = defaults.get();
    context.telephony = &telephony;
    lumoro::ControlServer control(context);
    // Port 0 lets the system pick a free one, which control.port() then tells.
    ASSERT_TRUE(control.start(0));
    // The counters are set up before the call is placed, since a post made before they exist would
    // not be counted.
    PostCounter confirmed(lumoro::Notification::center(), lumoro::CALL_STATE_CONFIRMED);
    PostCounter disconnected(lumoro::Notification::center(), lumoro::CALL_STATE_DISCONNECTED);
    // now refers to the clock the service reads, so a plain assignment further down moves the
    // time.
    int32_t& now = useClock(7000);

    const int farCall = farCalls();
    ASSERT_TRUE(uitest::pumpUntil([&] { return !screens->prompts.empty(); }, 10));
    const auto prompt = screens->prompts.front();
    EXPECT_EQ(prompt.remoteNumber, "bob");
    EXPECT_TRUE(prompt.show);
    const int callId = std::stoi(prompt.callId);
    auto record = center->getCallInfo(callId);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->integer("calltype"), 1);
    EXPECT_EQ(record->text("remoteuuid"), "card-of-bob");
    // The row's id is read while the call is in the list. After the end getCallInfo finds nothing,
    // and the id is what still leads to the row.
    const int32_t rowId = static_cast<int32_t>(record->integer("recordid"));
    auto row = store->querySingleHistoryById(rowId);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->historyType, 1);
    EXPECT_EQ(row->contact, "bob");
    EXPECT_FALSE(row->isVideoCall) << "a voice call's row";
    EXPECT_EQ(controlMessage(control.port()), plat::Value({{"header", 101}, {"value", "bob"}, {"code", 0}}));

    // Ringing wrote the call as missed, so an unanswered call needs no later correction. Answering
    // changes record and row within answerCall itself: both are checked before the loop runs again
    // and before the call is confirmed.
    center->answerCall(callId, 200, false);
    EXPECT_EQ(record->integer("calltype"), 0);
    EXPECT_EQ(store->querySingleHistoryById(rowId)->historyType, 0);
    ASSERT_TRUE(uitest::pumpUntil([&] { return confirmed.count() == 1; }, 10));
    EXPECT_TRUE(center->mInCall());

    // The clock moves before the hang-up, so an end time of 7042 can't be mistaken for the start
    // at 7000.
    now = 7042;
    far_->endpoint.callHangup(farCall);
    ASSERT_TRUE(uitest::pumpUntil([&] { return disconnected.count() == 1; }, 10));
    EXPECT_EQ(store->querySingleHistoryById(rowId)->endTime, 7042);
    EXPECT_FALSE(center->getCallInfo(callId)) << "the ended call's record is gone";
    EXPECT_FALSE(center->mInCall());
    control.stop();
}

// Another program holds the store locked from before the call until after
// it ended: the call's record is kept (its id a ticket, not 0), saved once,
// and once the lock goes it is in the file with its type and end time.
TEST_F(CallFlowTest, ACallThatRingsAndEndsWhileAnotherProgramHoldsTheStoreLockedIsRecordedAfterIt) {
    ASSERT_TRUE(setUpOnUdp());
    PostCounter disconnected(lumoro::Notification::center(), lumoro::CALL_STATE_DISCONNECTED);
    int32_t& now = useClock(8000);
    lumoro::SqlConnection other;
    ASSERT_TRUE(other.open(store->databasePath()));
    // With no busy timeout this connection fails at once on a lock and does not stall the main
    // loop. Its transaction is open before the call, so that not even the first save gets through.
    other.setBusyTimeout(0);
    ASSERT_TRUE(other.beginTransaction());

    const int callId = center->call("bob", false, false, false);
    ASSERT_GE(callId, 0);
    auto record = center->getCallInfo(callId);
    ASSERT_TRUE(record);
    auto incoming = farIncoming();
    ASSERT_TRUE(incoming);
    far_->endpoint.callAnswer(incoming->callId, 180);
    // recordid tells three states apart: 0 is not saved yet, below 0 is a ticket for a row still
    // kept in memory, above 0 is the row's id. The wait is therefore for anything but 0; waiting
    // for more than 0, as other tests do, would time out under the lock.
    ASSERT_TRUE(uitest::pumpUntil([&] { return record->integer("recordid") != 0; }, 10));
    EXPECT_LT(record->integer("recordid"), 0) << "kept, not stored";
    far_->endpoint.callAnswer(incoming->callId, 200);
    ASSERT_TRUE(uitest::pumpUntil([&] { return center->mInCall(); }, 10));
    now = 8030;
    center->endCall(callId, false);
    ASSERT_TRUE(uitest::pumpUntil([&] { return disconnected.count() == 1; }, 10));
    // Counted through the connection that holds the lock, so it shows what is in the file, not
    // what the store keeps.
    EXPECT_EQ(other.queryInteger("SELECT COUNT(*) FROM HistoryTab"), 0);

    // The commit lets the lock go, and the store then writes what it kept without being told. The
    // loop runs until the count of kept entries is 0; before that the row may be missing.
    ASSERT_TRUE(other.commit());
    ASSERT_TRUE(uitest::pumpUntil([&] { return store->keptReceivedMessages() == 0; }, 20));
    EXPECT_EQ(other.queryInteger("SELECT COUNT(*) FROM HistoryTab"), 1) << "saved once, not again at confirmed";
    // The row carries the moments of the call, 8000 and 8030, and not the later moment it was
    // written. Type 2 marks an outgoing call.
    EXPECT_EQ(other.queryInteger("SELECT History_Type FROM HistoryTab"), 2);
    EXPECT_EQ(other.queryInteger("SELECT Start_Time FROM HistoryTab"), 8000);
    EXPECT_EQ(other.queryInteger("SELECT End_Time FROM HistoryTab"), 8030);
}

// Places two calls one after the other, each ended before the next, and checks that each gets a
// row of its own with its own voice or video mark.
TEST_F(CallFlowTest, OutgoingCallSavesOneRowAndAReusedCallIdGetsItsOwn) {
    ASSERT_TRUE(setUpOnUdp());
    PostCounter changes(lumoro::NotificationCenter::defaultCenter(), lumoro::CHANECALLSTATE);
    PostCounter disconnected(lumoro::Notification::center(), lumoro::CALL_STATE_DISCONNECTED);
    std::vector<int32_t> rows;
    for (int round = 0; round < 2; ++round) {
        {
            // The far end's list of incoming calls is guarded by its mutex. It is emptied so that
            // farIncoming finds this round's call and not the one before.
            std::lock_guard lock(far_->mutex);
            far_->incoming.clear();
        }
        // The first round a voice call, the second a video call.
        const int callId = center->call("bob", round == 1, false, false);
        ASSERT_GE(callId, 0);
        auto record = center->getCallInfo(callId);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->text("localphone"), "alice");
        auto incoming = farIncoming();
        ASSERT_TRUE(incoming);
        // Ringing (180) is what saves the row. The test waits for the id before it answers, so
        // that a second save at the answer would show up as an extra row.
        far_->endpoint.callAnswer(incoming->callId, 180);
        ASSERT_TRUE(uitest::pumpUntil([&] { return record->integer("recordid") > 0; }, 10));
        far_->endpoint.callAnswer(incoming->callId, 200);
        ASSERT_TRUE(uitest::pumpUntil([&] { return center->mInCall(); }, 10));
        EXPECT_EQ(record->text("callstate"), "confirmed");
        rows.push_back(static_cast<int32_t>(record->integer("recordid")));
        center->endCall(callId, false);
        // The counter runs on across the rounds, so the target is 1 in the first and 2 in the
        // second. Waiting for the end also lets the engine give the call's id out again.
        ASSERT_TRUE(uitest::pumpUntil([&] { return disconnected.count() == size_t(round + 1); }, 10));
        EXPECT_FALSE(center->getCallInfo(callId));
    }
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0], rows[1]);
    // Two calls make two rows; a save at ringing and another at the answer would make four.
    EXPECT_EQ(store->getHistoryCount(), 2) << "one row per call, none more at confirmed";
    EXPECT_EQ(store->querySingleHistoryById(rows[1])->historyType, 2);
    EXPECT_FALSE(store->querySingleHistoryById(rows[0])->isVideoCall);
    EXPECT_TRUE(store->querySingleHistoryById(rows[1])->isVideoCall);
    EXPECT_GT(changes.count(), 0u);
}

// An outgoing call that ends before an answer tells the user the number (with
// the person the directory knows under it) and why, in words; one the user gave up on, or one answered and then ended,
// tells nothing. A number nobody has is refused by kamailio at once.
TEST_F(CallFlowTest, AFailedCallTellsTheNumberAndWhyAndAnEndedOneNothing) {
    ASSERT_TRUE(setUpOnUdp());
    // The alerts are compared word for word, so a table of texts is installed. It serves the whole
    // process and is taken out again at the end of the test.
    lumoro::LocalizedStringTable::install(std::make_shared<testsupport::BundleTexts>());
    PostCounter disconnected(lumoro::Notification::center(), lumoro::CALL_STATE_DISCONNECTED);
    struct Case {
        const char* name;
        const char* number;
        int farAnswer;  // 0: the far end never sees the call; -1: answered, then hung up there
        std::string alert;
    };
    // A number the directory knows is shown as "Bob Builder (bob)", an unknown one as it was
    // dialled. The reason in words comes next, then the SIP code and its phrase.
    const Case cases[] = {
        {"nobody has the number", "5550199", 0,
         "Call failed: The call to 5550199 did not go through: nobody has this number (404 Not Found)."},
        {"busy", "bob", 486,
         "Call failed: The call to Bob Builder (bob) did not go through: the other side is busy (486 Busy Here)."},
        {"declined", "bob", 603,
         "Call failed: The call to Bob Builder (bob) did not go through: the other side declined the call (603 Decline)."},
        {"answered, then ended there", "bob", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(far_->mutex);
            far_->incoming.clear();
        }
        screens->alerts.clear();
        // The count is taken before the call, so the wait further down is for the end of this call
        // and not for one seen earlier.
        const size_t ended = disconnected.count();
        const int callId = center->call(c.number, false, false, false);
        ASSERT_GE(callId, 0);
        // A number nobody has is turned down by the server, so waiting for the far end to see that
        // call would run into the time limit.
        if (c.farAnswer != 0) {
            auto incoming = farIncoming();
            ASSERT_TRUE(incoming);
            if (c.farAnswer > 0) {
                far_->endpoint.callAnswer(incoming->callId, c.farAnswer);
            } else {
                far_->endpoint.callAnswer(incoming->callId, 200);
                // The far end hangs up once this side knows of the answer. Earlier, the call could
                // end here as one that was never up, which is the case that does raise an alert.
                ASSERT_TRUE(uitest::pumpUntil([&] { return center->mInCall(); }, 10));
                far_->endpoint.callHangup(incoming->callId);
            }
        }
        ASSERT_TRUE(uitest::pumpUntil([&] { return disconnected.count() > ended; }, 10));
        if (c.alert.empty()) {
            // The text after << is evaluated when the check fails, and then the list has an entry,
            // so front() is not called on an empty list.
            EXPECT_TRUE(screens->alerts.empty()) << screens->alerts.front();
        } else {
            ASSERT_EQ(screens->alerts.size(), 1u);
            EXPECT_EQ(screens->alerts.front(), c.alert);
        }
    }

    SCOPED_TRACE("given up while it rang");
    {
        std::lock_guard lock(far_->mutex);
        far_->incoming.clear();
    }
    screens->alerts.clear();
    const size_t ended = disconnected.count();
    const int callId = center->call("bob", false, false, false);
    auto incoming = farIncoming();
    ASSERT_TRUE(incoming);
    far_->endpoint.callAnswer(incoming->callId, 180);
    // A saved row shows that the ringing has been handled here, so endCall meets a call that rings
    // and not one still being set up.
    ASSERT_TRUE(uitest::pumpUntil([&] { return center->getCallInfo(callId)->integer("recordid") > 0; }, 10));
    center->endCall(callId, false);
    ASSERT_TRUE(uitest::pumpUntil([&] { return disconnected.count() > ended; }, 10));
    // A call cancelled while it rings also ends with an error status in SIP (487), so the status
    // alone can't decide about the alert; it matters that this side ended it.
    EXPECT_TRUE(screens->alerts.empty());
    lumoro::LocalizedStringTable::install(nullptr);
}

// A conference's call keeps no record: its placer hears of its end by the
// watch, once, with the final status and whether it was answered; a watch
// set after a refusal was reported still hears of it.
TEST_F(CallFlowTest, TheEndOfACallWithoutARecordReachesItsWatchOnce) {
    ASSERT_TRUE(setUpOnUdp());
    PostCounter disconnected(lumoro::Notification::center(), lumoro::CALL_STATE_DISCONNECTED);
    struct Case {
        const char* name;
        int farAnswer;     // the far end's answer
        bool watchLate;    // the watch is set once the end was reported
    };
    const Case cases[] = {{"refused, watched at once", 486, false},
                          {"refused, watched late", 603, true},
                          {"answered, then ended by the far end", 200, false}};
    size_t ended = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(far_->mutex);
            far_->incoming.clear();
        }
        struct Heard {
            std::string code;
            bool answered = false;
            int times = 0;
        };
        // The watch holds its own share of heard, so it may be called, or kept, after this turn of
        // the loop is over.
        auto heard = std::make_shared<Heard>();
        auto watch = [&] {
            return [heard](const std::string& code, const std::string&, bool answered) {
                heard->code = code;
                heard->answered = answered;
                ++heard->times;
            };
        };
        // The mark is taken before the call is placed and handed to the watch with the call's id.
        // A late watch can so be told of an end reported between the mark and the moment it was
        // set.
        const uint64_t mark = center->callEventMark();
        const int callId = center->callConference("bob", plat::Value::object());
        ASSERT_GE(callId, 0);
        EXPECT_FALSE(center->getCallInfo(callId));
        if (!c.watchLate) center->watchCallEnd(callId, mark, watch());
        auto incoming = farIncoming();
        ASSERT_TRUE(incoming);
        far_->endpoint.callAnswer(incoming->callId, c.farAnswer);
        if (c.farAnswer == 200) {
            // mInCall turns true although the call has no record, so it does not depend on the
            // list.
            ASSERT_TRUE(uitest::pumpUntil([&] { return center->mInCall(); }, 10));
            far_->endpoint.callHangup(incoming->callId, 200);
        }
        ASSERT_TRUE(uitest::pumpUntil([&] { return disconnected.count() > ended; }, 10));
        ended = disconnected.count();
        // The late watch is set after the end was posted and the loop has run, so nothing new will
        // come from the engine; what it hears must have been kept for it.
        if (c.watchLate) center->watchCallEnd(callId, mark, watch());
        ASSERT_TRUE(uitest::pumpUntil([&] { return heard->times > 0; }, 10));
        EXPECT_EQ(heard->times, 1);
        // The answered flag is what tells a call that was up from a refused one. The code arrives
        // as text, "486" or "603", and is compared for the refusals alone.
        EXPECT_EQ(heard->answered, c.farAnswer == 200);
        if (c.farAnswer != 200) EXPECT_EQ(heard->code, std::to_string(c.farAnswer));
    }
}

namespace {

// Start_Time and End_Time of a history row, read from the store's file by sqlite3.
std::pair<int64_t, int64_t> timesInFile(const std::filesystem::path& file, int32_t rowId) {
    // A separate sqlite3 program reads the file, so it sees what has been committed and nothing
    // the store still holds in memory. The columns are parted by a space, as in "9000 9030", so
    // the stream can read them one by one. No such row gives no output and both values stay -1; an
    // empty end time leaves the second at -1.
    const auto result = testsupport::runCommand("sqlite3 -separator ' ' '" + file.string() +
                                                "' 'SELECT Start_Time, End_Time FROM HistoryTab WHERE ID = " +
                                                std::to_string(rowId) + "'");
    std::istringstream fields(result.output);
    std::pair<int64_t, int64_t> times{-1, -1};
    fields >> times.first >> times.second;
    return times;
}

}  // namespace

// A call this side ends (the end button's endCall, a declined prompt) leaves
// the list before the engine reports it disconnected; its history row still
// gets the end time, as one the far end ends does.
TEST_F(CallFlowTest, CallsEndedHereKeepTheirEndTimeInTheHistoryFile) {
    // Each case runs the clock on by 30 during the call and by 100 after it: the first runs from
    // 9000 to 9030, the second from 9130 to 9160, the third from 9260 to 9290. An end time taken
    // from another case can't pass.
    ASSERT_TRUE(setUpOnUdp());
    PostCounter confirmed(lumoro::Notification::center(), lumoro::CALL_STATE_CONFIRMED);
    PostCounter disconnected(lumoro::Notification::center(), lumoro::CALL_STATE_DISCONNECTED);
    int32_t& now = useClock(9000);
    const std::filesystem::path file = store->databasePath();
    struct Case {
        const char* name;
        bool outgoing;
        int32_t answer;  // what this side answers an incoming call with
    };
    const Case cases[] = {
        {"incoming, ended with the end button", false, 200},
        {"outgoing, ended with the end button", true, 0},
        {"incoming, declined at the prompt", false, 486},
    };
    // There are two counts because the declined call ends without being confirmed: it moves ended
    // on but not confirmedSoFar.
    size_t confirmedSoFar = 0;
    size_t ended = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(far_->mutex);
            far_->incoming.clear();
        }
        screens->prompts.clear();
        const int32_t start = now;
        const bool declined = c.answer == 486;
        // The pointer keeps the record alive after the call has left the list, so its recordid can
        // still be read once the call is over.
        lumoro::CallRecordPtr record;
        if (c.outgoing) {
            const int callId = center->call("bob", false, false, false);
            record = center->getCallInfo(callId);
            auto incoming = farIncoming();
            ASSERT_TRUE(incoming);
            far_->endpoint.callAnswer(incoming->callId, 200);
        } else {
            farCalls();
            ASSERT_TRUE(uitest::pumpUntil([&] { return !screens->prompts.empty(); }, 10));
            record = center->getCallInfo(std::stoi(screens->prompts.front().callId));
            ASSERT_TRUE(record);
            // The row has to exist before this side answers or declines; the decline below is the
            // end of the call and must find a row to put the time in.
            ASSERT_TRUE(uitest::pumpUntil([&] { return record->integer("recordid") > 0; }, 10));
            // Declining ends the call, so its 30 pass before answerCall. The other cases let them
            // pass after the call is confirmed and before endCall.
            if (declined) now += 30;
            center->answerCall(record->callId(), c.answer, false);
        }
        ASSERT_TRUE(record);
        if (!declined) {
            ASSERT_TRUE(uitest::pumpUntil([&] { return confirmed.count() == confirmedSoFar + 1; }, 10));
            ++confirmedSoFar;
            now += 30;
            center->endCall(record->callId(), false);
        }
        ASSERT_TRUE(uitest::pumpUntil([&] { return disconnected.count() == ended + 1; }, 10));
        ++ended;
        const auto rowId = static_cast<int32_t>(record->integer("recordid"));
        ASSERT_GT(rowId, 0);
        const auto [startTime, endTime] = timesInFile(file, rowId);
        EXPECT_GE(startTime, start);
        EXPECT_EQ(endTime, now);
        EXPECT_GT(endTime, startTime);
        now += 100;
    }
}

// An INVITE whose caller's name is not UTF-8 (sent through kamailio byte for
// byte) rings with the bad bytes replaced, its history row stays readable,
// and the session goes on: the far end's next call rings too.
TEST_F(CallFlowTest, CallerNamedInBadUtf8RingsRepairedAndTheSessionGoesOn) {
    ASSERT_TRUE(setUpOnUdp());
    testsupport::RawSipPeer raw;
    const std::string domain = kamailio_->domain();
    const std::string via = "127.0.0.1:" + std::to_string(raw.port());
    // An offer with one audio stream in PCMU; nothing is sent to its port, as the call is
    // declined.
    const std::string offer = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                              "m=audio 40000 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n";
    // The bytes FF and FE can't occur in UTF-8. The "@" right after them also ends the hex escape,
    // where a letter from a to f or a digit would be taken as part of it. Content-Length is
    // counted from the offer, so the two can't drift apart.
    const std::string invite = "INVITE sip:alice@" + domain + " SIP/2.0\r\nVia: SIP/2.0/UDP " + via +
                               ";rport;branch=z9hG4bK-badname\r\nMax-Forwards: 70\r\nFrom: <sip:\xff\xfe@" + domain +
                               ">;tag=badname\r\nTo: <sip:alice@" + domain + ">\r\nCall-ID: badname@raw\r\n" +
                               "CSeq: 1 INVITE\r\nContact: <sip:x@" + via + ">\r\nContent-Type: application/sdp\r\n" +
                               "Content-Length: " + std::to_string(offer.size()) + "\r\n\r\n" + offer;
    ASSERT_TRUE(raw.sendTo(kamailio_->udpPort(), invite));
    ASSERT_TRUE(uitest::pumpUntil([&] { return !screens->prompts.empty(); }, 10)) << kamailio_->log();
    const auto prompt = screens->prompts.front();
    // Each bad byte becomes one replacement character, EF BF BD in UTF-8, so two bytes turn into
    // six. The row's contact further down has the same text.
    EXPECT_EQ(prompt.remoteNumber, "\xEF\xBF\xBD\xEF\xBF\xBD");
    auto record = center->getCallInfo(std::stoi(prompt.callId));
    ASSERT_TRUE(record);
    ASSERT_TRUE(uitest::pumpUntil([&] { return record->integer("recordid") > 0; }, 10));
    const auto row = store->querySingleHistoryById(static_cast<int32_t>(record->integer("recordid")));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->contact, "\xEF\xBF\xBD\xEF\xBF\xBD");
    center->answerCall(record->callId(), 486, false);
    // In SIP a refusal has to be acknowledged, or it is sent again and again. The ACK repeats the
    // INVITE's branch, Call-ID and sequence number, and takes To from the reply because the tag
    // was added there.
    const std::string busy = raw.waitFor([](const std::string& m) { return testsupport::sipStatus(m) == 486; }, 10);
    ASSERT_FALSE(busy.empty());
    raw.sendTo(kamailio_->udpPort(),
               "ACK sip:alice@" + domain + " SIP/2.0\r\nVia: SIP/2.0/UDP " + via +
                   ";rport;branch=z9hG4bK-badname\r\nMax-Forwards: 70\r\nFrom: " +
                   testsupport::sipHeader(busy, "From") + "\r\nTo: " + testsupport::sipHeader(busy, "To") +
                   "\r\nCall-ID: badname@raw\r\nCSeq: 1 ACK\r\nContent-Length: 0\r\n\r\n");

    EXPECT_TRUE(center->mUacSetup());
    farCalls();
    // The prompts were not cleared, so the new call is the second entry and back() finds it.
    ASSERT_TRUE(uitest::pumpUntil([&] { return screens->prompts.size() == 2; }, 10));
    EXPECT_EQ(screens->prompts.back().remoteNumber, "bob");
}
