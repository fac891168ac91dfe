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

namespace pushtest {
namespace {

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

}  // namespace
}  // namespace pushtest
