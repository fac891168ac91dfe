// The remote pads against the loopback test service: each key posts one
// ConferenceMessage whose Base64 message is a type-26 instant message with
// the key's command word, the announced random id and the device as its
// sender; the direction window closes when the call ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "calls/CallScreenNames.h"
#include "foundation/DataEncoding.h"
#include "foundation/NotificationCenter.h"
#include "monitoring/MonitoringRemoteControl.h"
#include "monitoring/MoveDirectionWindowController.h"
#include "monitoring/moveDirectionView.h"
#include "monitoring/remoteViewController.h"
#include "platform/core/Value.h"
#include "service/lumRestfulAPI.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"

namespace monitoringtest {
namespace {

class RemotePadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<lumoro::sqlBase>(dir.path(),
                                                  lumoro::SecretStore::openFile(dir / "s.dat", dir / "s.key"));
        store->setMCallId(std::string("7881000001"));
        service.handleOthers([this](const testsupport::RecordedRequest&) {
            return testsupport::Reply::json(reply);
        });
        api.setMWebRoot(service.url("/php/"));
        api.setMToken("pad-token");
        links = {&api, store.get(), [this](const std::string&, bool) { ++answered; }};
    }
    // The instant messages posted so far, decoded.
    std::vector<plat::Value> posted()
    {
        std::vector<plat::Value> messages;
        for (const auto& request : service.requests()) {
            if (request.path != "/php/ConferenceMessage") continue;
            const auto wire = lumoro::textFromBase64String(request.field("message")).value_or("");
            messages.push_back(plat::readJson(wire).value_or(plat::Value()));
        }
        return messages;
    }
    // Until the service has the posts and their answers are in.
    bool waitForPosts(size_t count)
    {
        return testsupport::pumpUntil([&] { return posted().size() >= count && answered >= int(count); }, 15);
    }
    static std::string field(const plat::Value& message, const char* key)
    {
        const plat::Value inner = message.is_object() ? message.value("message", plat::Value()) : plat::Value();
        const plat::Value value = inner.is_object() ? inner.value(key, plat::Value()) : plat::Value();
        return value.is_string() ? value.get<std::string>() : value.is_number() ? plat::writeJson(value) : "";
    }

    testsupport::TempDir dir;
    std::unique_ptr<lumoro::sqlBase> store;
    testsupport::TestService service;
    lumoro::lumRestfulAPI api;
    plat::Value reply = {{"response", {{"code", "1"}}}};
    lumoro::PeerCommandLinks links;
    int answered = 0;
};

TEST_F(RemotePadsTest, TheRandomIdIsTheLastPieceOfTheDecodedContent)
{
    EXPECT_EQ(lumoro::peerCommandRandomId(lumoro::base64StringFromText("room-7-a1b2")), "a1b2");
    EXPECT_EQ(lumoro::peerCommandRandomId(lumoro::base64StringFromText("plain")), "plain");
}

TEST_F(RemotePadsTest, TheDirectionPadSendsItsCommandToTheCallsPeer)
{
    lumoro::MonitoringRemoteControl screens(links);
    screens.openDirectionWindow("r4nd0m", "7881000009");
    ASSERT_TRUE(screens.directionWindow());
    auto& pad = *screens.directionWindow()->pad();
    pad.buttons()[0]->performClick();
    pad.buttons()[0]->performClick();
    ASSERT_TRUE(waitForPosts(2));
    for (const auto& message : posted()) {
        EXPECT_EQ(field(message, "msg_type"), "26") << plat::writeJson(message);
        EXPECT_EQ(field(message, "command"), "remote_control_monitor_up");
        EXPECT_EQ(field(message, "radom_id"), "r4nd0m");
        EXPECT_EQ(field(message, "from_uuid"), "7881000009");
    }
    const auto request = service.requests().front();
    EXPECT_EQ(request.field("lumoro_id"), "7881000001");
    EXPECT_EQ(request.field("group_uuid"), "7881000009");
    // The call's end closes the window, from whichever thread ends it.
    lumoro::NotificationCenter::defaultCenter().post(lumoro::CLOSEWINDOW);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return screens.directionWindow()->isClosed(); }, 15));
}

TEST_F(RemotePadsTest, RoomPadKeysSendTheirCommandWords)
{
    auto pad = lumoro::OVViewController::make<lumoro::remoteViewController>(plat::Rect{0, 0, 420, 320}, links);
    pad->setMRemoteUUID("room-uuid-5");
    pad->setMRadomID("42");
    pad->view();
    EXPECT_EQ(pad->title(), lumoro::kRemoteControlTitle);
    reply = plat::Value::object();  // an empty reply still counts as sent
    struct Case {
        long tag;
        const char* command;  // empty: nothing sent
    } cases[] = {{7, "remote_control_digit_7"}, {10, "remote_control_digit_star"}, {11, "remote_control_digit_0"},
                 {12, "remote_control_digit_pound"}, {13, ""}};
    size_t sent = 0;
    for (const auto& c : cases) {
        pad->doDigitAction(c.tag);
        if (*c.command) ++sent;
    }
    pad->doSwitchLayout(3);
    ASSERT_TRUE(waitForPosts(sent + 1));
    std::vector<std::string> commands;
    for (const auto& message : posted()) {
        commands.push_back(field(message, "command"));
        EXPECT_EQ(field(message, "radom_id"), "42");
        EXPECT_EQ(field(message, "from_uuid"), "room-uuid-5");
    }
    // The posts run side by side: their order of arrival is the network's.
    std::sort(commands.begin(), commands.end());
    EXPECT_EQ(commands, (std::vector<std::string>{"remote_control_digit_0", "remote_control_digit_7",
                                                  "remote_control_digit_pound", "remote_control_digit_star",
                                                  "remote_control_layout_mode_3"}));
    EXPECT_EQ(service.requests().front().field("group_uuid"), "room-uuid-5");
}

}  // namespace
}  // namespace monitoringtest
