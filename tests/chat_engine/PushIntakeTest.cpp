// A message posted by one account reaches the other account's push socket
// through the loopback chat service, and the telephony service's intake
// stores it once and announces it once, however often it is pushed.

#include "PushFixture.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "platform/ui/DesktopNotifications.h"
#include "service/ServiceSettings.h"
#include "service/lumRestfulAPI.h"
#include "store/lumMessage.h"
#include "telephony/phoneCallCenter.h"
#include "testsupport/TcpRelay.h"

#include <sstream>

namespace pushtest {
namespace {

using testsupport::ChatService;

class QuietNotices : public plat::DesktopNotifications {
public:
    void deliver(const plat::DesktopNotice&) override { ++delivered; }
    void setActivationHandler(plat::NoticeActivation) override {}
    bool usesNotificationService() const override { return false; }
    std::atomic<int> delivered{0};
};

class PushIntakeTest : public PushTest {
protected:
    void SetUp() override {
        PushTest::SetUp();
        plat::UserDefaults::standard().set(lumoro::settings::kCaFile, chat.caFile().string());
        store->setMCallId(std::string(kPhone));
        sender.setMUim(chat.hostAndPort());
        sender.setMToken("sender-token");
        defaults = std::make_unique<plat::UserDefaults>(folder / "defaults.json");
        lumoro::TelephonyContext context{store.get(), nullptr, defaults.get(), nullptr};
        lumoro::TelephonyLinks links = lumoro::TelephonyLinks::unlinked();
        links.notifications = notices;
        center = lumoro::phoneCallCenter::create(context, links);
    }
    void TearDown() override {
        center.reset();
        PushTest::TearDown();
    }

    // The "local_msg_id" of the account's stored messages, in the order stored.
    std::vector<std::string> storedLocalIds(int32_t account) {
        const auto rows = testsupport::runCommand(
            "sqlite3 '" + store->databasePath().string() +
            "' \"select json_extract(Message_Content, '$.message.local_msg_id') from MessagesTab where UserId = " +
            std::to_string(account) + " order by ID\"");
        std::vector<std::string> ids;
        std::istringstream lines(rows.output);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) ids.push_back(line);
        return ids;
    }

    // A burst of texts to the signed-in phone, numbered from "n-0" on.
    bool post() {
        static const std::string words = [] {
            std::string text;
            for (int n = 0; n < 500; ++n) text += "SGVsbG8g";
            return text;
        }();
        const plat::Value message = {{"msg_type", "0"}, {"msg_content", words}, {"fromuserid", "7889000001"},
                                     {"touserid", kPhone}, {"local_msg_id", "n-" + std::to_string(posted++)}};
        return chat.postToUser("7889000001", kPhone, plat::writeJson(plat::Value{{"message", message}, {"im_type", 0}}));
    }

    // Opens the channel and posts 100 texts; returns once the first has come.
    void startABurst() {
        openAndWait();
        while (posted < 100) ASSERT_TRUE(post());
        ASSERT_TRUE(testsupport::pumpUntil([&] { return received.count() >= 1; }));
    }

    int32_t signIn() {
        const int32_t account = store->getLastLoginUserInfo().value().ID;
        store->setUserid(account);
        return account;
    }

    size_t posted = 0;

    // Waits until every text posted is stored for `account` or kept by the
    // service, and checks each is in one place only: stored once, in order,
    // and the rest kept in order. Answers the stored ones.
    std::vector<std::string> expectEachStoredOnceOrKept(int32_t account) {
        const auto accounted = [&] { return storedLocalIds(account).size() + chat.keptMessages(kPhone); };
        EXPECT_TRUE(testsupport::pumpUntil([&] { return accounted() >= posted; }, 10))
            << received.count() << " handed on, " << storedLocalIds(account).size() << " stored, "
            << chat.keptMessages(kPhone) << " kept of " << posted;
        const std::vector<std::string> ids = storedLocalIds(account);
        for (size_t n = 0; n < ids.size(); ++n) EXPECT_EQ(ids[n], "n-" + std::to_string(n)) << "stored once each, in order";
        const std::vector<std::string> offline = takeOfflineLocalIds();
        for (size_t n = 0; n < offline.size(); ++n)
            EXPECT_EQ(offline[n], "n-" + std::to_string(ids.size() + n)) << "the rest kept, in order";
        EXPECT_EQ(ids.size() + offline.size(), posted);
        return ids;
    }

    int64_t storedRows() {
        auto rows = testsupport::runCommand("sqlite3 '" + store->databasePath().string() +
                                            "' 'select count(*) from MessagesTab'");
        return rows.status == 0 ? std::stoll(rows.output) : -1;
    }

    lumoro::lumRestfulAPI sender;
    std::unique_ptr<plat::UserDefaults> defaults;
    std::shared_ptr<QuietNotices> notices = std::make_shared<QuietNotices>();
    std::shared_ptr<lumoro::phoneCallCenter> center;
};

TEST_F(PushIntakeTest, APostedMessageIsStoredOnceAndAnnouncedOnce) {
    openAndWait();
    NoteRecorder announced(lumoro::Notification::center(), lumoro::MESSAGE_RECEIVE_EVENT);

    lumoro::lumMessage hello = lumoro::lumMessage::initTextMessageWithContent("Hallo Anna, 你好");
    hello.mFromUUID = "4a3c1f0e-8b7d-4e6f-9a2b-1c3d5e7f9a0b";
    hello.mToUUID = "0b9a7f5e-3d1c-4b2a-8f6e-7d8b0e1f3c4a";
    bool replied = false;
    sender.sendWebSocketConfMessage("7009001", kPhone, hello.encodeToString().value(),
                                    [&](const plat::Value& reply, const std::optional<lumoro::RestError>& error) {
                                        EXPECT_FALSE(error) << error->message;
                                        EXPECT_EQ(reply.value("response", plat::Value::object()).value("status", ""), "ok");
                                        replied = true;
                                    });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return replied && announced.count() == 1; }, 10));
    ASSERT_EQ(chat.posts().size(), 1u);
    const std::string frame = chat.posts()[0].pushedFrame;
    const plat::Value pushed = plat::readJson(frame).value();
    EXPECT_EQ(pushed.at("im_type"), 0);
    EXPECT_EQ(pushed.at("message").at("fromuserid"), "7009001");
    EXPECT_EQ(pushed.at("message").at("touserid"), kPhone);
    EXPECT_EQ(pushed.at("message").at("type"), "friend");
    EXPECT_EQ(received.texts(), std::vector<std::string>{frame});
    EXPECT_EQ(storedRows(), 1);
    const auto info = announced.notes()[0];
    EXPECT_TRUE(info.onMainThread);

    // The same frame again (a resend of the service) is recognised by its "local_msg_id".
    ASSERT_TRUE(chat.push(kPhone, frame));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return received.count() == 2; }));
    testsupport::pumpFor(0.2);
    EXPECT_EQ(storedRows(), 1);
    EXPECT_EQ(announced.count(), 1u);
}

TEST_F(PushIntakeTest, PushedFramesThatAreNoMessagesStoreNothing) {
    openAndWait();
    NoteRecorder announced(lumoro::Notification::center(), lumoro::MESSAGE_RECEIVE_EVENT);
    plat::log::Capture log;
    const std::string frames[] = {
        "not json",
        "[1,2,3]",
        R"({"message":"text"})",
        R"({"message":{"msg_type":"0","msg_content":{"nested":true},"fromuserid":"1"}})",
        R"({"message":{"msg_type":"0","msg_content":"SGk=","fromuserid":[1]}})",
        R"({"message":{"msg_type":"0","msg_content":"SGk=","type":"system","fromuserid":"1"}})",
        R"({"message":{"msg_type":"160","msg_content":"","fromuserid":"1"}})",
        R"({"message":{"msg_type":"9999","msg_content":"SGk="}})",
    };
    for (const std::string& frame : frames) ASSERT_TRUE(chat.push(kPhone, frame));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return received.count() == std::size(frames); }));
    testsupport::pumpFor(0.2);
    EXPECT_EQ(storedRows(), 0);
    EXPECT_EQ(announced.count(), 0u);
    EXPECT_GE(log.count("is dropped"), 5u) << log.joined();

    ASSERT_TRUE(chat.push(kPhone, R"({"message":{"msg_type":"0","msg_content":"SGk=","fromuserid":7881234999,)"
                                  R"("local_msg_id":"m-1"},"im_type":0})"));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return announced.count() == 1; }));
    EXPECT_EQ(storedRows(), 1) << "the channel goes on after bad frames";
}

// Signing out while a colleague's texts arrive: every text the service wrote
// before it saw the close is stored once, in order, for the account it was
// sent to; the service keeps the rest for the next sign-in. None is in
// neither place.
TEST_F(PushIntakeTest, SigningOutWhileTextsArriveStoresEveryTextTheServiceWroteAndTheServiceKeepsTheRest) {
    const int32_t account = signIn();
    NoteRecorder announced(lumoro::Notification::center(), lumoro::MESSAGE_RECEIVE_EVENT);
    ASSERT_NO_FATAL_FAILURE(startABurst());
    store->endSession();
    store->endSession();  // signed out twice: the second waits for the same close
    const size_t storedBefore = storedLocalIds(account).size();
    // Posting on while the close is on its way: frames go out until the service sees it.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return post() && chat.openSockets(kPhone) == 0; }));
    for (int n = 0; n < 10; ++n) ASSERT_TRUE(post());
    const auto storedIds = [&] { return storedLocalIds(account); };
    const auto accounted = [&] { return storedIds().size() + chat.keptMessages(kPhone); };
    EXPECT_TRUE(testsupport::pumpUntil([&] { return accounted() >= posted; }, 10))
        << received.count() << " handed on, " << storedIds().size() << " stored, " << chat.keptMessages(kPhone)
        << " kept of " << posted;
    const std::vector<std::string> ids = storedIds();
    for (size_t n = 0; n < ids.size(); ++n) ASSERT_EQ(ids[n], "n-" + std::to_string(n)) << "stored once each, in order";
    const std::vector<std::string> offline = takeOfflineLocalIds();
    for (size_t n = 0; n < offline.size(); ++n) ASSERT_EQ(offline[n], "n-" + std::to_string(ids.size() + n)) << "the rest kept, in order";
    EXPECT_EQ(ids.size() + offline.size(), posted);
    EXPECT_EQ(store->userid(), 0) << "the session ended once the channel was closed";
    EXPECT_GT(ids.size(), storedBefore) << "texts came after the sign-out";
    EXPECT_EQ(announced.count(), storedBefore) << "those are stored, not shown";
}

// The account goes with the close's answer: at once when nothing is on its
// way, after the bound when the service never answers.
TEST_F(PushIntakeTest, TheSignedOutAccountGoesWhenTheCloseIsAnsweredOrAfterItsBound) {
    using Clock = std::chrono::steady_clock;
    const double bound = lumoro::SocketRocketUtility::kCloseAnswerSeconds;
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "answered" : "never answered");
        plat::log::Capture log;
        chat.setMode(answered ? ChatService::Mode::Accept : ChatService::Mode::WithholdPongs);
        signIn();
        channel->SRWebSocketOpenWithURLString(chat.socketUrl(kPhone, kToken));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return channel->socketReadyState() == lumoro::WebSocketConnection::Open; }));
        const auto signedOut = Clock::now();
        store->endSession();
        EXPECT_TRUE(store->signingOut());
        ASSERT_TRUE(testsupport::pumpUntil([&] { return store->userid() == 0; }, 2 * bound));
        const double took = secondsBetween(signedOut, Clock::now());
        EXPECT_FALSE(store->signingOut());
        if (answered) {
            EXPECT_LT(took, bound) << "no wait beyond the close's round trip";
            EXPECT_FALSE(log.contains("did not answer the close"));
        } else {
            EXPECT_GE(took, bound - 0.1);
            EXPECT_TRUE(log.contains("did not answer the close within 3 s")) << log.joined();
        }
    }
}

// Another account signing in while the signed-out account's close is on its
// way, and a third after it: every text the old socket reads is stored for
// the account it was sent to, once, in order, and shown to neither of the
// others; the service keeps the rest. The account signed in then gets its
// own texts as usual.
TEST_F(PushIntakeTest, OtherAccountsSigningInWhileTheCloseIsOnItsWayLeaveEveryTextStoredForTheSignedOutAccount) {
    for (const int signIns : {1, 2}) {
        SCOPED_TRACE(std::to_string(signIns) + " other accounts sign in");
        posted = 0;
        lumoro::lumUserInfo me = store->getUserInfoByPhone(kPhone).value();
        me.userLoginTime = 100 * signIns;  // the newest account, whose socket opens
        const int32_t first = store->saveUserInfo(me);
        store->setUserid(first);
        NoteRecorder announced(lumoro::Notification::center(), lumoro::MESSAGE_RECEIVE_EVENT);
        store->registerWebsocket();
        ASSERT_TRUE(chat.waitForSockets(kPhone, 1));
        const size_t handedOn = received.count();
        while (posted < 100) ASSERT_TRUE(post());
        ASSERT_TRUE(testsupport::pumpUntil([&] { return received.count() > handedOn; }));
        store->endSession();
        const size_t shownBefore = announced.count();
        std::vector<int32_t> others;
        std::string phone;
        for (int n = 0; n < signIns; ++n) {
            if (n > 0) store->endSession();
            lumoro::lumUserInfo other;
            other.phoneNumber = phone = "78812300" + std::to_string(signIns) + std::to_string(n);
            other.userLoginTime = 100 * signIns + 1 + n;
            others.push_back(store->saveUserInfo(other));
            ASSERT_GT(others.back(), 0);
            store->setUserid(others.back());
            EXPECT_FALSE(store->signingOut());
        }
        ASSERT_TRUE(testsupport::pumpUntil([&] { return post() && chat.openSockets(kPhone) == 0; }));
        for (int n = 0; n < 10; ++n) ASSERT_TRUE(post());
        const std::vector<std::string> ids = expectEachStoredOnceOrKept(first);
        EXPECT_GT(ids.size(), shownBefore) << "texts came after the sign-out";
        for (const int32_t other : others) EXPECT_TRUE(storedLocalIds(other).empty()) << "none under " << other;
        EXPECT_EQ(announced.count(), shownBefore) << "none shown to another account";
        EXPECT_EQ(store->userid(), others.back());

        // The account signed in now has its own socket and texts.
        store->registerWebsocket();
        ASSERT_TRUE(chat.waitForSockets(phone, 1));
        const plat::Value own = {{"msg_type", "0"}, {"msg_content", "SGk="}, {"fromuserid", "7889000001"},
                                 {"touserid", phone}, {"local_msg_id", "own-" + phone}};
        ASSERT_TRUE(chat.postToUser("7889000001", phone, plat::writeJson(plat::Value{{"message", own}, {"im_type", 0}})));
        EXPECT_TRUE(testsupport::pumpUntil([&] { return announced.count() == shownBefore + 1; }));
        EXPECT_EQ(storedLocalIds(others.back()), std::vector<std::string>{"own-" + phone});
        store->endSession();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return store->userid() == 0; }));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return chat.openSockets(phone) == 0; }));
        store->execSql("DELETE FROM MessagesTab");
    }
}

// A service that reads the close only after 5 s, writing meanwhile: the
// account is let go after the close's bound, but every text the service
// wrote before it read the close is stored for the account, in order.
TEST_F(PushIntakeTest, AServiceThatReadsTheCloseLateHasEveryTextItWroteStoredForTheSignedOutAccount) {
    using Clock = std::chrono::steady_clock;
    testsupport::TcpRelay relay;
    ASSERT_TRUE(relay.start(static_cast<uint16_t>(chat.port())));
    store->setPushChannelLinks(channel, std::make_shared<FixedRoots>("127.0.0.1:" + std::to_string(relay.port()), kToken));
    const int32_t account = signIn();
    ASSERT_NO_FATAL_FAILURE(startABurst());
    relay.holdWhatClientsSend();
    const auto signedOut = Clock::now();
    store->endSession();
    const double late = 5;
    while (secondsBetween(signedOut, Clock::now()) < late) {
        ASSERT_TRUE(post());
        testsupport::pumpFor(0.05);
    }
    EXPECT_EQ(store->userid(), 0) << "the account is let go after the close's bound";
    relay.carryWhatClientsSend();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return chat.openSockets(kPhone) == 0; }, 10));
    expectEachStoredOnceOrKept(account);
    const auto notes = received.notes();
    const auto afterTheBound = std::count_if(notes.begin(), notes.end(), [&](const NoteRecorder::Note& note) {
        return secondsBetween(signedOut, note.at) > lumoro::SocketRocketUtility::kCloseAnswerSeconds + 0.5;
    });
    EXPECT_GT(afterTheBound, 0) << "texts came after the close's bound";
    EXPECT_TRUE(storedLocalIds(0).empty());
}

// The same account signing in again at once (a CRM's /logout then /login)
// still takes the texts the old socket had on their way: each is stored once
// for it, in order, or kept by the service.
TEST_F(PushIntakeTest, TheSameAccountSigningInAgainAtOnceTakesTheTextsOnTheirWay) {
    const int32_t account = signIn();
    ASSERT_NO_FATAL_FAILURE(startABurst());
    store->endSession();
    store->setUserid(account);
    EXPECT_FALSE(store->signingOut());
    ASSERT_TRUE(testsupport::pumpUntil([&] { return post() && chat.openSockets(kPhone) == 0; }));
    for (int n = 0; n < 10; ++n) ASSERT_TRUE(post());
    expectEachStoredOnceOrKept(account);
    EXPECT_EQ(store->userid(), account);
}

}  // namespace
}  // namespace pushtest
