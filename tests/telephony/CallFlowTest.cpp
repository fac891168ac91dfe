// Calls through the service against kamailio and the far end: history rows,
// records, the control interface's events, hang-up.

#include <httplib.h>

#include "TelephonyFixture.h"
#include "foundation/NotificationNames.h"
#include "service/control/ControlServer.h"
#include "service/control/ResponseMessageQueue.h"
#include "telephony/TelephonyControlAdapter.h"
#include "telephony/TelephonyNames.h"

using namespace teltest;

using CallFlowTest = TelephonySipTest;

namespace {

// "/getMessage?" of a control server, decoded from its UTF-16 reply.
plat::Value controlMessage(int port) {
    std::string reply;
    std::thread([&] {
        httplib::Client client("127.0.0.1", port);
        if (auto result = client.Get("/getMessage?")) reply = result->body;
    }).join();
    std::string ascii;
    for (size_t i = 2; i + 1 < reply.size(); i += 2) ascii += reply[i];
    return plat::readJson(ascii).value_or(plat::Value::value_t::discarded);
}

}  // namespace

TEST_F(CallFlowTest, IncomingCallIsMissedUntilAnsweredAndEndsWithTheFarEndsBye) {
    ASSERT_TRUE(setUpOnUdp());
    lumoro::ResponseMessageQueue::shareInstance().clear();
    lumoro::TelephonyControlAdapter telephony(*center);
    lumoro::ControlContext context;
    context.api = &api;
    context.store = store.get();
    context.defaults = defaults.get();
    context.telephony = &telephony;
    lumoro::ControlServer control(context);
    ASSERT_TRUE(control.start(0));
    PostCounter confirmed(lumoro::Notification::center(), lumoro::CALL_STATE_CONFIRMED);
    PostCounter disconnected(lumoro::Notification::center(), lumoro::CALL_STATE_DISCONNECTED);
    int32_t now = 7000;
    center->setClock([&] { return now; });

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
    const int32_t rowId = static_cast<int32_t>(record->integer("recordid"));
    auto row = store->querySingleHistoryById(rowId);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->historyType, 1);
    EXPECT_EQ(row->contact, "bob");
    EXPECT_EQ(controlMessage(control.port()), plat::Value({{"header", 101}, {"value", "bob"}, {"code", 0}}));

    center->answerCall(callId, 200, false);
    EXPECT_EQ(record->integer("calltype"), 0);
    EXPECT_EQ(store->querySingleHistoryById(rowId)->historyType, 0);
    ASSERT_TRUE(uitest::pumpUntil([&] { return confirmed.count() == 1; }, 10));
    EXPECT_TRUE(center->mInCall());

    now = 7042;
    far_->endpoint.callHangup(farCall);
    ASSERT_TRUE(uitest::pumpUntil([&] { return disconnected.count() == 1; }, 10));
    EXPECT_EQ(store->querySingleHistoryById(rowId)->endTime, 7042);
    EXPECT_FALSE(center->getCallInfo(callId)) << "the ended call's record is gone";
    EXPECT_FALSE(center->mInCall());
    control.stop();
}

TEST_F(CallFlowTest, OutgoingCallSavesOneRowAndAReusedCallIdGetsItsOwn) {
    ASSERT_TRUE(setUpOnUdp());
    PostCounter changes(lumoro::NotificationCenter::defaultCenter(), lumoro::CHANECALLSTATE);
    PostCounter disconnected(lumoro::Notification::center(), lumoro::CALL_STATE_DISCONNECTED);
    std::vector<int32_t> rows;
    for (int round = 0; round < 2; ++round) {
        {
            std::lock_guard lock(far_->mutex);
            far_->incoming.clear();
        }
        const int callId = center->call("bob", false, false, false);
        ASSERT_GE(callId, 0);
        auto record = center->getCallInfo(callId);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->text("localphone"), "alice");
        auto incoming = farIncoming();
        ASSERT_TRUE(incoming);
        far_->endpoint.callAnswer(incoming->callId, 180);
        ASSERT_TRUE(uitest::pumpUntil([&] { return record->integer("recordid") > 0; }, 10));
        far_->endpoint.callAnswer(incoming->callId, 200);
        ASSERT_TRUE(uitest::pumpUntil([&] { return center->mInCall(); }, 10));
        EXPECT_EQ(record->text("callstate"), "confirmed");
        rows.push_back(static_cast<int32_t>(record->integer("recordid")));
        center->endCall(callId, false);
        ASSERT_TRUE(uitest::pumpUntil([&] { return disconnected.count() == size_t(round + 1); }, 10));
        EXPECT_FALSE(center->getCallInfo(callId));
    }
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0], rows[1]);
    EXPECT_EQ(store->getHistoryCount(), 2) << "one row per call, none more at confirmed";
    EXPECT_EQ(store->querySingleHistoryById(rows[1])->historyType, 2);
    EXPECT_GT(changes.count(), 0u);
}
