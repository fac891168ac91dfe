// Instant messages through the service: SIP MESSAGE from the far end, the
// push channel's notices, sending through the loopback service, who may
// steer calls, and bodies that must be dropped.

#include "TelephonyFixture.h"
#include "foundation/DataEncoding.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"
#include "testsupport/RawSipPeer.h"
#include "telephony/RemoteControlSenders.h"
#include "telephony/TelephonyNames.h"

using namespace teltest;
using lumoro::NotificationCenter;
using lumoro::Notification;

using MessagesTest = TelephonySipTest;

namespace {

std::string messageJson(const plat::Value& members) { return plat::writeJson(plat::Value{{"message", members}}); }

void push(const std::string& text) {
    // No account is signed in: the socket's account is none either.
    NotificationCenter::defaultCenter().post(lumoro::kWebSocketdidReceiveMessageNote, lumoro::PushedFrame{text, 0});
}

}  // namespace

TEST_F(MessagesTest, SipMessagesAreStoredPostedOrActedOnByType) {
    ASSERT_TRUE(setUpOnUdp());
    PostCounter received(Notification::center(), lumoro::MESSAGE_RECEIVE_EVENT);
    PostCounter monitor(NotificationCenter::defaultCenter(), lumoro::MONITORCALLSTATE);
    PostCounter logout(Notification::center(), lumoro::LOGOUT_EVENT);

    farSends(messageJson({{"msg_type", "0"}, {"msg_content", "hello"}, {"fromuserid", "bob"}, {"local_msg_id", "m-1"}}));
    ASSERT_TRUE(uitest::pumpUntil([&] { return received.count() == 1; }, 10));
    EXPECT_EQ(store->getMessageCount(), 1);
    const auto info = received.events().front().userInfo;
    EXPECT_EQ(*info->get<plat::Value>("number"), "bob");
    EXPECT_TRUE(info->has("messagerecord"));
    ASSERT_TRUE(uitest::pumpUntil([&] { return !notices->all().empty(); }, 5));
    EXPECT_EQ(notices->all().back().title, "Bob Builder");
    EXPECT_EQ(notices->all().back().body, "hello");
    EXPECT_EQ(notices->all().back().userInfo.value("number", ""), "bob");

    // Monitor-call state from a sender the service named as the agent desk.
    center->setAgentDeskNumbers({"bob"});
    farSends(messageJson({{"msg_type", "27"}, {"msg_content", "cmFuZG9tLWlk"}, {"fromuserid", "bob"}}));
    ASSERT_TRUE(uitest::pumpUntil([&] { return monitor.count() == 1; }, 10));
    EXPECT_EQ(*monitor.events().front().userInfo->get<plat::Value>("msg_content"), "cmFuZG9tLWlk");
    uitest::pumpFor(0.2);
    EXPECT_EQ(store->getMessageCount(), 1) << "monitor-call state is not stored";

    // A login notice from another login of the same user logs this one out;
    // this login's own notice, and one naming no login, do nothing.
    enginetest::FarEnd otherLogin;
    ASSERT_TRUE(otherLogin.start("alice", kamailio_->domain(), kamailio_->registrar("udp"), kamailio_->proxy("udp"),
                                 kamailio_->password()));
    for (const char* session : {"this-login", "", "other-login"}) {
        plat::Value notice{{"msg_type", "160"}, {"msg_content", "login"}};
        if (*session) notice["from_uuid"] = session;
        otherLogin.endpoint.sendPager(otherLogin.accountId, "sip:alice@" + kamailio_->domain(), "text/plain",
                                      messageJson(notice));
    }
    ASSERT_TRUE(uitest::pumpUntil([&] { return logout.count() == 1; }, 10));
    uitest::pumpFor(0.3);
    EXPECT_EQ(logout.count(), 1u);
    EXPECT_EQ(screens->forcedLogouts, 1);
    EXPECT_EQ(store->getMessageCount(), 1) << "login notices are not stored";
}

// A desktop notice shows what a person wrote or sent, never a control
// message's JSON: a conference invitation carries its meeting password.
TEST_F(MessagesTest, NoticesShowAPersonsWordsNeverAMessagesJson) {
    ASSERT_TRUE(setUpOnUdp());
    const std::string invitation = R"({"group_uuid":"g-1","password":"planning","remotecontact":"bob"})";
    struct Case {
        const char* what;
        plat::Value message;
        std::string body;
    };
    using lumoro::LocalizedStringTable;
    const std::vector<Case> cases = {
        {"a text", {{"msg_type", "0"}, {"msg_content", "hello"}}, "hello"},
        {"a conference invitation", {{"msg_type", "10"}, {"msg_content", invitation}},
         LocalizedStringTable::lookup("Notice.ConferenceInvitation")},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        plat::Value message = cases[i].message;
        message["fromuserid"] = "bob";
        message["local_msg_id"] = "notice-" + std::to_string(i);
        farSends(messageJson(message));
        ASSERT_TRUE(uitest::pumpUntil([&] { return notices->all().size() == i + 1; }, 10));
        const std::string body = notices->all().back().body;
        EXPECT_EQ(body, cases[i].body);
        EXPECT_EQ(body.find("planning"), std::string::npos);
        EXPECT_EQ(notices->all().back().userInfo.value("message", "").find("planning"), std::string::npos);
    }
}

TEST_F(MessagesTest, RemoteControlActsOnlyForPermittedSenders) {
    ASSERT_TRUE(setUpOnUdp());
    PostCounter steering(NotificationCenter::defaultCenter(), lumoro::REMOTECONTROLHANDLE);
    PostCounter monitor(NotificationCenter::defaultCenter(), lumoro::MONITORCALLSTATE);
    const std::string hold = messageJson({{"msg_type", "202"},
                                          {"msg_content", R"({"handle_type":"remote_control_holdon","handle_info":{}})"},
                                          {"fromuserid", "bob"}});
    plat::log::Capture log;
    farSends(hold);
    farSends(messageJson({{"msg_type", "27"}, {"msg_content", "eA=="}, {"fromuserid", "bob"}}));
    ASSERT_TRUE(uitest::pumpUntil([&] { return log.count("who may not steer this user's calls") == 2; }, 10));
    EXPECT_EQ(steering.count(), 0u);
    EXPECT_EQ(monitor.count(), 0u);
    EXPECT_EQ(store->getMessageCount(), 0);

    // The peer of a remote-control call the user placed may steer it...
    const int callId = center->call("bob", false, true, true);
    ASSERT_GE(callId, 0);
    auto incoming = farIncoming();
    ASSERT_TRUE(incoming);
    EXPECT_EQ(lumoro::stack::findHeader(incoming->headers, "X-Lumoro-Info"), "remote_monitor");
    EXPECT_TRUE(lumoro::isRemoteControlPeerOrSelf(*center, "bob"));
    EXPECT_TRUE(lumoro::isRemoteControlPeerOrSelf(*center, "alice"));  // the user's own number
    EXPECT_FALSE(lumoro::isRemoteControlPeerOrSelf(*center, "carol"));
    EXPECT_FALSE(lumoro::isRemoteControlPeerOrSelf(*center, ""));
    // The content naming another sender does not stand in for the SIP sender.
    farSends(messageJson({{"msg_type", "202"},
                          {"msg_content", R"({"handle_type":"remote_control_holdon","handle_info":{},"sender":"carol"})"},
                          {"fromuserid", "bob"}}));
    ASSERT_TRUE(uitest::pumpUntil([&] { return steering.count() == 1; }, 10));
    EXPECT_EQ(*steering.events().front().userInfo->get<plat::Value>("handle_type"), "remote_control_holdon");
    EXPECT_EQ(*steering.events().front().userInfo->get<plat::Value>(lumoro::kRemoteControlSenderKey), "bob");

    // ...unless the message claims another sender.
    farSends(messageJson({{"msg_type", "202"}, {"msg_content", "{}"}, {"fromuserid", "carol"}}));
    ASSERT_TRUE(uitest::pumpUntil([&] { return log.count("who may not steer this user's calls") == 3; }, 10));
    EXPECT_EQ(steering.count(), 1u);

    // Once the call has ended the peer may steer no more.
    center->endCall(callId, false);
    farSends(hold);
    ASSERT_TRUE(uitest::pumpUntil([&] { return log.count("who may not steer this user's calls") == 4; }, 10));
    EXPECT_EQ(steering.count(), 1u);
    EXPECT_FALSE(lumoro::isRemoteControlPeerOrSelf(*center, "bob"));
}

TEST_F(MessagesTest, PushedMessagesAreTakenOnceAndControlTextsLeaveNoTrace) {
    PostCounter received(Notification::center(), lumoro::MESSAGE_RECEIVE_EVENT);
    PostCounter pictures(NotificationCenter::defaultCenter(), lumoro::DRAWPICTUREGROUPCHAT);
    const std::string text =
        messageJson({{"msg_type", "0"}, {"msg_content", "pushed"}, {"fromuserid", "bob"}, {"touserid", "alice"},
                     {"local_msg_id", "push-1"}});
    push(text);
    push(text);
    EXPECT_EQ(store->getMessageCount(), 1);
    EXPECT_EQ(received.count(), 1u);
    push(messageJson({{"msg_type", "0"}, {"msg_content", "no id"}, {"fromuserid", "bob"}}));
    push(messageJson({{"msg_type", "0"}, {"msg_content", "no id"}, {"fromuserid", "bob"}}));
    EXPECT_EQ(store->getMessageCount(), 3) << "a message without an id is stored every time";

    push(messageJson({{"msg_type", "0"}, {"type", "system"}, {"msg_content", "sys"}}));
    push(messageJson({{"msg_type", "160"}, {"msg_content", "login"}, {"fromuserid", "alice"}}));
    push(messageJson({{"msg_type", "10"}, {"msg_content", R"({"group_uuid":"g"})"}, {"fromuserid", "bob"}}));
    EXPECT_EQ(store->getMessageCount(), 3);
    EXPECT_EQ(received.count(), 3u);
    EXPECT_EQ(pictures.count(), 1u);
    EXPECT_EQ(*pictures.events().front().userInfo->get<plat::Value>("group_uuid"), "g");
}

TEST_F(MessagesTest, SentMessageIsDeliveredOnlyWhenTheServiceAcceptsIt) {
    ASSERT_TRUE(setUpOnUdp());
    PostCounter status(NotificationCenter::defaultCenter(), lumoro::ONMESSAGESTATUS);
    service.replySequence("POST", "/v1.4/instant/messaging",
                          {testsupport::Reply::json({{"response", {{"status", "ok"}}}}),
                           testsupport::Reply::json({{"response", {{"status", "fail"}}}})});
    const std::string text = messageJson({{"msg_type", "0"}, {"msg_content", "hi"}});
    auto accepted = center->sendMsgToPhone("bob", "", "", text, 0);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->msgState, 1);
    EXPECT_EQ(store->getMessageByID(accepted->ID)->msgState, 1) << "pending until the service answers";
    ASSERT_TRUE(uitest::pumpUntil([&] { return status.count() == 1; }, 10));
    EXPECT_EQ(store->getMessageByID(accepted->ID)->msgState, 2);

    auto refused = center->sendMsgToPhone("bob", "", "", text, 0);
    ASSERT_TRUE(refused);
    ASSERT_TRUE(uitest::pumpUntil([&] { return status.count() == 2; }, 10));
    EXPECT_EQ(store->getMessageByID(refused->ID)->msgState, 4);
    EXPECT_EQ(*status.events().back().userInfo->get<plat::Value>("status"), 4);
    EXPECT_TRUE(center->sendingMsgArray().empty()) << "finished sends leave the list";

    const auto request = service.requestsTo("POST", "/v1.4/instant/messaging");
    ASSERT_EQ(request.size(), 2u);
    EXPECT_NE(request.front().header("Authorization").value_or("").find("token-1"), std::string::npos);
}

// Texts written one after another to one conversation reach the service in
// that order, even when the first answer is slow: each goes once the one
// before it is answered. A text to another conversation does not wait.
TEST_F(MessagesTest, TextsToOneConversationArePostedInTheOrderWrittenEachAfterTheLastAnswer) {
    ASSERT_TRUE(setUpOnUdp());
    PostCounter status(NotificationCenter::defaultCenter(), lumoro::ONMESSAGESTATUS);
    testsupport::Reply slow = testsupport::Reply::json({{"response", {{"status", "ok"}}}});
    slow.delay = std::chrono::milliseconds(600);
    const testsupport::Reply ok = testsupport::Reply::json({{"response", {{"status", "ok"}}}});
    service.replySequence("POST", "/v1.4/instant/messaging", {slow, ok, ok, ok});
    auto textFor = [](const std::string& words) {
        return messageJson({{"msg_type", "0"}, {"msg_content", words}, {"local_msg_id", words}});
    };
    std::vector<int32_t> rows;
    for (const char* words : {"one", "two", "three"})
        rows.push_back(center->sendMsgToPhone("bob", "", "bob-uuid", textFor(words), 0)->ID);
    // Carol's once bob's first is at the service (and answered slowly).
    ASSERT_TRUE(uitest::pumpUntil([&] { return !service.requestsTo("POST", "/v1.4/instant/messaging").empty(); }, 10));
    const int32_t carols = center->sendMsgToPhone("carol", "", "carol-uuid", textFor("elsewhere"), 0)->ID;

    ASSERT_TRUE(uitest::pumpUntil([&] { return status.count() == 4; }, 15));
    std::vector<int32_t> settled;
    for (const auto& event : status.events()) settled.push_back(event.userInfo->get<plat::Value>("id")->get<int32_t>());
    EXPECT_EQ(settled, (std::vector<int32_t>{carols, rows[0], rows[1], rows[2]}))
        << "carol's text waited for bob's, or bob's were settled out of order";
    std::vector<std::string> posted;
    for (const auto& request : service.requestsTo("POST", "/v1.4/instant/messaging")) {
        const std::string wire = lumoro::textFromBase64String(request.json().value("message", "")).value_or("");
        posted.push_back(plat::readJson(wire).value_or(plat::Value()).value("message", plat::Value()).value("msg_content", ""));
    }
    EXPECT_EQ(posted, (std::vector<std::string>{"one", "elsewhere", "two", "three"}));
    for (int32_t row : rows) EXPECT_EQ(store->getMessageByID(row)->msgState, 2);
    EXPECT_TRUE(center->sendingMsgArray().empty());
}

// A run killed after posting a text but before the answer left its row
// waiting (state 1): the next set-up posts it again, the same content to the
// same peer, and the answer settles it. Settled rows are not posted again.
TEST_F(MessagesTest, ARowAnEarlierRunLeftWaitingIsPostedAgainAtSetUpAndSettledByTheAnswer) {
    PostCounter status(NotificationCenter::defaultCenter(), lumoro::ONMESSAGESTATUS);
    service.reply("POST", "/v1.4/instant/messaging", testsupport::Reply::json({{"response", {{"status", "ok"}}}}));
    auto stored = [&](const std::string& words, int32_t state) {
        const std::string text = messageJson({{"msg_type", "0"}, {"msg_content", words}, {"local_msg_id", words}});
        const int32_t row = store->saveSendMessage("bob", "alice", "bob-uuid", "bob", "alice", text, std::nullopt, 0);
        if (state != 1) store->updateSendMessageState(row, state);
        return row;
    };
    const int32_t waiting = stored("waiting", 1);
    const int32_t sent = stored("sent", 2);
    const int32_t refused = stored("refused", 4);

    ASSERT_TRUE(setUpOnUdp());
    ASSERT_TRUE(uitest::pumpUntil([&] { return status.count() == 1; }, 10));
    EXPECT_EQ(store->getMessageByID(waiting)->msgState, 2);
    EXPECT_EQ(*status.events().front().userInfo->get<plat::Value>("id"), waiting);
    EXPECT_EQ(store->getMessageByID(sent)->msgState, 2);
    EXPECT_EQ(store->getMessageByID(refused)->msgState, 4) << "a refusal is the user's to send again";
    const auto requests = service.requestsTo("POST", "/v1.4/instant/messaging");
    ASSERT_EQ(requests.size(), 1u);
    const plat::Value post = requests.front().json();
    EXPECT_EQ(post.value("group_uuid", ""), "bob-uuid");
    EXPECT_NE(lumoro::textFromBase64String(post.value("message", "")).value_or("").find(R"("local_msg_id":"waiting")"),
              std::string::npos)
        << "the stored content, with its local message id";

    center->sendUnansweredMessages();
    uitest::pumpFor(0.3);
    EXPECT_EQ(service.requestsTo("POST", "/v1.4/instant/messaging").size(), 1u) << "nothing is left to settle";
}

// Texts whose post found no service are posted again, once and in order,
// when the push socket opens again; a post that fails again keeps its row
// failed for the next opening. A text the service refused is left to the user.
TEST_F(MessagesTest, TextsThatFoundNoServiceArePostedOnceInOrderWhenThePushSocketOpens) {
    ASSERT_TRUE(setUpOnUdp());
    const std::string route = "/v1.4/instant/messaging";
    auto posted = [&] {
        std::vector<std::string> words;
        for (const auto& request : service.requestsTo("POST", route)) {
            const auto wire = plat::readJson(
                lumoro::textFromBase64String(request.json().value("message", "")).value_or(""));
            words.push_back(wire ? wire->at("message").value("msg_content", "") : "");
        }
        return words;
    };
    auto settled = [&](const std::vector<int32_t>& rows, int32_t state) {
        return uitest::pumpUntil([&] {
            if (!center->sendingMsgArray().empty()) return false;
            for (int32_t row : rows)
                if (store->getMessageByID(row)->msgState != state) return false;
            return true;
        }, 10);
    };
    auto send = [&](const std::string& words) {
        const std::string text = messageJson({{"msg_type", "0"}, {"msg_content", words}, {"local_msg_id", words}});
        return center->sendMsgToPhone("bob", "alice", "bob-uuid", text, 0)->ID;
    };
    auto socketOpens = [] { NotificationCenter::defaultCenter().post(lumoro::kWebSocketDidOpenNote); };

    service.reply("POST", route, testsupport::Reply::json({{"response", {{"status", "refused"}}}}));
    const int32_t refused = send("refused");
    ASSERT_TRUE(settled({refused}, 4));
    service.reply("POST", route, testsupport::Reply::closedConnection());
    const int32_t first = send("first away");
    const int32_t second = send("second away");
    ASSERT_TRUE(settled({first, second}, 4));
    ASSERT_EQ(posted().size(), 3u);

    // Opened while the service still fails: both go again, and stay failed.
    socketOpens();
    ASSERT_TRUE(uitest::pumpUntil([&] { return posted().size() == 5; }, 10)) << posted().size();
    ASSERT_TRUE(settled({first, second}, 4));
    EXPECT_NE(store->getMessageByID(first)->content.find("first away"), std::string::npos) << "the text is kept";

    service.reply("POST", route, testsupport::Reply::json({{"response", {{"status", "ok"}}}}));
    socketOpens();
    ASSERT_TRUE(settled({first, second}, 2));
    EXPECT_EQ(posted(), (std::vector<std::string>{"refused", "first away", "second away", "first away",
                                                  "second away", "first away", "second away"}));
    EXPECT_EQ(store->getMessageByID(refused)->msgState, 4) << "a refusal is the user's to send again";

    socketOpens();
    uitest::pumpFor(0.3);
    EXPECT_EQ(posted().size(), 7u) << "a delivered text is not posted again";
}

// Across a log-out: the same user's next sign-in posts them once the
// service is back; another user's sign-in never posts them.
TEST_F(MessagesTest, TextsThatFoundNoServiceWaitForTheSameUsersNextSignInAndNeverGoUnderAnothers) {
    ASSERT_TRUE(setUpOnUdp());
    const std::string route = "/v1.4/instant/messaging";
    auto posts = [&] { return service.requestsTo("POST", route).size(); };
    auto send = [&](const std::string& words) {
        const std::string text = messageJson({{"msg_type", "0"}, {"msg_content", words}, {"local_msg_id", words}});
        return center->sendMsgToPhone("bob", "alice", "bob-uuid", text, 0)->ID;
    };
    auto stateOf = [&](int32_t row) { return store->getMessageByID(row)->msgState; };
    auto signInAgainAs = [&](const std::string& user) {
        center->tearDownSip();
        defaults->set("myPhone", user);
        return setUpOnUdp();
    };

    service.reply("POST", route, testsupport::Reply::closedConnection());
    const int32_t first = send("before the log-out");
    ASSERT_TRUE(uitest::pumpUntil([&] { return stateOf(first) == 4 && center->sendingMsgArray().empty(); }, 10));
    service.reply("POST", route, testsupport::Reply::json({{"response", {{"status", "ok"}}}}));
    ASSERT_TRUE(signInAgainAs("alice"));
    NotificationCenter::defaultCenter().post(lumoro::kWebSocketDidOpenNote);
    ASSERT_TRUE(uitest::pumpUntil([&] { return stateOf(first) == 2; }, 10));
    EXPECT_EQ(posts(), 2u);

    service.reply("POST", route, testsupport::Reply::closedConnection());
    const int32_t second = send("before another user");
    ASSERT_TRUE(uitest::pumpUntil([&] { return stateOf(second) == 4 && center->sendingMsgArray().empty(); }, 10));
    service.reply("POST", route, testsupport::Reply::json({{"response", {{"status", "ok"}}}}));
    ASSERT_TRUE(signInAgainAs("carol"));
    NotificationCenter::defaultCenter().post(lumoro::kWebSocketDidOpenNote);
    // Carol's own text to the same conversation goes after anything posted again before it.
    const int32_t carols = send("carol's own");
    ASSERT_TRUE(uitest::pumpUntil([&] { return stateOf(carols) == 2; }, 10));
    EXPECT_EQ(posts(), 4u) << "alice's text went under carol's sign-in";
    EXPECT_EQ(stateOf(second), 4);
    defaults->set("myPhone", "alice");
}

TEST_F(MessagesTest, BadBodiesAreLoggedAndDroppedWithoutLosingWhatIsStored) {
    ASSERT_TRUE(setUpOnUdp());
    PostCounter received(Notification::center(), lumoro::MESSAGE_RECEIVE_EVENT);
    farSends(messageJson({{"msg_type", "0"}, {"msg_content", "kept"}, {"fromuserid", "bob"}, {"local_msg_id", "k"}}));
    ASSERT_TRUE(uitest::pumpUntil([&] { return received.count() == 1; }, 10));
    const int32_t keptId = received.events().front().userInfo->get<lumoro::lumMessageRecord>("messagerecord")->ID;

    const std::vector<std::string> bodies = {
        "not json at all",
        "",
        "[1,2,3]",
        R"({"message":"text"})",
        R"({"msg_type":"0"})",
        messageJson({{"msg_type", {{"nested", 1}}}}),
        messageJson({{"msg_type", "zero"}}),
        messageJson({{"msg_type", "-1"}}),
        messageJson({{"msg_type", "999"}, {"msg_content", "unknown"}}),
        messageJson({{"msg_type", 99999999999LL}}),
        messageJson({{"msg_content", "no type"}}),
        messageJson({{"msg_type", "0"}, {"msg_content", 42}}),
        messageJson({{"msg_type", "0"}, {"msg_content", "x"}, {"fromuserid", {1, 2}}}),
        messageJson({{"msg_type", "0"}, {"msg_content", "x"}, {"local_msg_id", {{"a", 1}}}}),
        messageJson({{"msg_type", "0"}, {"msg_content", std::string(200000, 'a')}}),
        R"({"message":{"msg_type":"0","msg_content":"cut)",
    };
    plat::log::Capture log;
    size_t expected = 0;
    for (const std::string& body : bodies) {
        // By SIP MESSAGE (the engine cuts long bodies; the far end's stack
        // sends no empty one and none above what a MESSAGE carries), by the
        // offline road's entry point (no cut) and by the push channel.
        const bool bySip = !body.empty() && body.size() < 60000;
        if (bySip) farSends(body);
        expected += bySip ? 3 : 2;
        const char* params[8] = {"sip:bob@x", "sip:alice@x", "", "text/plain", body.c_str(), "", "", ""};
        center->handleEngineEvent("onMessage", params);
        push(body);
    }
    ASSERT_TRUE(uitest::pumpUntil([&] { return log.count("dropped") >= expected; }, 15)) << log.joined();
    uitest::pumpFor(0.3);
    EXPECT_EQ(store->getMessageCount(), 1);
    EXPECT_EQ(store->getMessageByID(keptId)->content.find("kept") != std::string::npos, true);
    EXPECT_EQ(received.count(), 1u);
}

// What a sender learns of its SIP MESSAGE (sent through kamailio from a raw
// peer, byte for byte): 415 with Accept for text the service cannot read,
// 400 for an empty body, broken JSON or a type out of range, 200 for an
// instant message, which is stored. A sender whose name is not UTF-8 and
// whose body names no sender is stored with the bad bytes replaced, and the
// session carries on.
TEST_F(MessagesTest, SipSendersLearnWhatWasTakenAndBadNamesAreStoredRepaired) {
    ASSERT_TRUE(setUpOnUdp());
    PostCounter received(Notification::center(), lumoro::MESSAGE_RECEIVE_EVENT);
    testsupport::RawSipPeer raw;
    const std::string domain = kamailio_->domain();
    auto message = [&](const std::string& id, const std::string& fromUser, const std::string& type,
                       const std::string& body) {
        return "MESSAGE sip:alice@" + domain + " SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" + std::to_string(raw.port()) +
               ";rport;branch=z9hG4bK-" + id + "\r\nMax-Forwards: 70\r\nFrom: <sip:" + fromUser + "@" + domain +
               ">;tag=" + id + "\r\nTo: <sip:alice@" + domain + ">\r\nCall-ID: " + id + "@raw\r\nCSeq: 1 MESSAGE\r\n" +
               "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    struct Case {
        const char* id;
        std::string fromUser;
        const char* type;
        std::string body;
        int status;
        const char* accept;
    };
    const Case cases[] = {
        {"plain", "carol", "text/plain", "Hello", 415, "application/json"},
        {"plainnumber", "carol", "text/plain", "12345", 415, "application/json"},
        {"broken", "carol", "application/json", R"({"message":{"msg_type":"0",)", 400, ""},
        {"brokenplain", "carol", "text/plain", R"({"message":)", 400, ""},
        {"empty", "carol", "text/plain", "", 400, ""},
        {"typetext", "carol", "text/plain", messageJson({{"msg_type", "4294967296"}, {"msg_content", "x"}}), 400, ""},
        {"typetext160", "carol", "text/plain", messageJson({{"msg_type", "4294967456"}, {"msg_content", "x"}}), 400, ""},
        {"badname", "\xff", "text/plain", messageJson({{"msg_type", "0"}, {"msg_content", "aGk="}}), 200, ""},
        {"stored", "carol", "application/json",
         messageJson({{"msg_type", "0"}, {"msg_content", "kept"}, {"fromuserid", "carol"}}), 200, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(raw.sendTo(kamailio_->udpPort(), message(c.id, c.fromUser, c.type, c.body)));
        const std::string response = raw.waitFor([&](const std::string& m) {
            return testsupport::sipStatus(m) >= 200 && testsupport::sipHeader(m, "Call-ID") == std::string(c.id) + "@raw";
        }, 10);
        EXPECT_EQ(testsupport::sipStatus(response), c.status) << response;
        EXPECT_EQ(testsupport::sipHeader(response, "Accept"), c.accept) << response;
    }
    ASSERT_TRUE(uitest::pumpUntil([&] { return received.count() == 2; }, 10));
    EXPECT_EQ(store->getMessageCount(), 2);
    const std::string replaced = "\xEF\xBF\xBD";
    bool repairedRowFound = false;
    for (const auto& event : received.events()) {
        const std::string number = event.userInfo->get<plat::Value>("number")->get<std::string>();
        EXPECT_TRUE(plat::utf8::isValid(number)) << number;
        const auto record = event.userInfo->get<lumoro::lumMessageRecord>("messagerecord");
        ASSERT_TRUE(record);
        EXPECT_TRUE(plat::utf8::isValid(record->content));
        if (number != replaced) continue;
        repairedRowFound = true;
        const auto row = store->getMessageByID(record->ID);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->contact, replaced);
        EXPECT_NE(row->content.find(R"("fromuserid":")" + replaced + "\""), std::string::npos) << row->content;
    }
    EXPECT_TRUE(repairedRowFound);

    // The session carries on: registered, and the next message is stored.
    EXPECT_TRUE(center->mUacSetup());
    farSends(messageJson({{"msg_type", "0"}, {"msg_content", "after"}, {"fromuserid", "bob"}}));
    ASSERT_TRUE(uitest::pumpUntil([&] { return received.count() == 3; }, 10));
    EXPECT_EQ(store->getMessageCount(), 3);
    // The far end learns the answer after the program has stored the message.
    auto lastStatus = [&] {
        std::lock_guard lock(far_->mutex);
        return far_->messageStatuses.empty() ? 0 : far_->messageStatuses.back().statusCode;
    };
    EXPECT_TRUE(uitest::pumpUntil([&] { return lastStatus() == 200; })) << lastStatus();
}
