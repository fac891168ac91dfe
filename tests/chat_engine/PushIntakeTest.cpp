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

// A sign-in while the signed-out account's close is on its way takes none of
// that account's texts as its own: they stop being handed on.
TEST_F(PushIntakeTest, ASignInWhileTheCloseIsOnItsWayStoresNoneOfTheSignedOutAccountsTexts) {
    const int32_t first = signIn();
    ASSERT_NO_FATAL_FAILURE(startABurst());
    store->endSession();
    lumoro::lumUserInfo other;
    other.phoneNumber = "7881230000";
    other.userLoginTime = 20;
    const int32_t second = store->saveUserInfo(other);
    ASSERT_GT(second, 0);
    store->setUserid(second);
    EXPECT_FALSE(store->signingOut());
    const size_t handedOn = received.count();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return chat.openSockets(kPhone) == 0; }));
    testsupport::pumpFor(0.3);
    EXPECT_EQ(received.count(), handedOn) << "nothing more of the old socket is handed on";
    EXPECT_TRUE(storedLocalIds(second).empty());
    EXPECT_EQ(storedLocalIds(first).size(), handedOn);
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
    const auto accounted = [&] { return storedLocalIds(account).size() + chat.keptMessages(kPhone); };
    EXPECT_TRUE(testsupport::pumpUntil([&] { return accounted() >= posted; }, 10))
        << received.count() << " handed on, " << storedLocalIds(account).size() << " stored, "
        << chat.keptMessages(kPhone) << " kept of " << posted;
    const std::vector<std::string> ids = storedLocalIds(account);
    for (size_t n = 0; n < ids.size(); ++n) ASSERT_EQ(ids[n], "n-" + std::to_string(n)) << "stored once each, in order";
    EXPECT_EQ(ids.size() + takeOfflineLocalIds().size(), posted);
    EXPECT_EQ(store->userid(), account);
}

}  // namespace
}  // namespace pushtest
