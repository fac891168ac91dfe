#pragma once
// Shared set-up of the control-interface tests: the server on a free
// loopback port with a real store and REST client, the loopback test service
// behind them, recording neighbours, and the raw HTTP/1.1 connection of the
// test support, which sends request targets byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Notification.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "service/HttpClient.h"
#include "service/LocalFolderSet.h"
#include "service/ServiceSettings.h"
#include "service/control/ControlAccountLinks.h"
#include "service/control/ControlScreens.h"
#include "service/control/ControlServer.h"
#include "service/control/ControlTelephony.h"
#include "service/control/ResponseAgentStatus.h"
#include "service/control/ResponseMessageQueue.h"
#include "service/lumRestfulAPI.h"
#include "store/sqlBase.h"
#include "testsupport/RawHttpConnection.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"

namespace controltest {

using testsupport::HttpReply;
using RawConnection = testsupport::RawHttpConnection;

// The reply text as the wire carries it: BOM, then UTF-16LE of ASCII text.
inline std::string utf16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// The ASCII text of a reply body as utf16() writes it (empty when it is not one).
inline std::string fromUtf16(const std::string& wire) {
    if (wire.size() < 2 || wire.compare(0, 2, "\xFF\xFE") != 0) return {};
    std::string out;
    for (size_t i = 2; i + 1 < wire.size(); i += 2) out += wire[i];
    return out;
}

class RecordingTelephony : public lumoro::ControlTelephony {
public:
    struct Call {
        std::string number;
        bool video = false;
        std::string conference;
    };
    int32_t call(const std::string& number, bool video, bool, bool) override {
        calls.push_back({number, video, ""});
        queueLengthAtCall = lumoro::ResponseMessageQueue::shareInstance().mPseudoQueue().size();
        return nextCallId;
    }
    int32_t callConference(const std::string& number, bool video, bool, bool, const std::string& conf) override {
        calls.push_back({number, video, conf});
        return nextCallId;
    }
    void videoSetSettings(int width, int height, int, int) override { videoSizes.emplace_back(width, height); }
    void setUpWithSipInfo(const plat::Value& sipInfo, const std::vector<lumoro::lumMobileCodec>& list) override {
        setUps.push_back(sipInfo);
        codecs = list;
    }
    void getOfflineMessage() override { ++offlineRequests; }
    void sendMsgToPhone(const std::string& number, const std::string&, const std::string&,
                        const std::string& message, int32_t type) override {
        sentMessages.push_back({number, message, type});
    }

    struct Sent {
        std::string number;
        std::string message;
        int32_t type;
    };
    int32_t nextCallId = 7;
    size_t queueLengthAtCall = 0;
    std::vector<Call> calls;
    std::vector<std::pair<int, int>> videoSizes;
    std::vector<plat::Value> setUps;
    std::vector<lumoro::lumMobileCodec> codecs;
    int offlineRequests = 0;
    std::vector<Sent> sentMessages;
};

class RecordingScreens : public lumoro::ControlScreens {
public:
    void initializeMainWindow() override { ++mainWindows; }
    void openCallWindow(const lumoro::CallWindowSetup& setup) override { windows.push_back(setup); }
    void alertMsgWithTitle(const std::string& title, const std::string& content) override {
        alerts.emplace_back(title, content);
    }
    int mainWindows = 0;
    std::vector<lumoro::CallWindowSetup> windows;
    std::vector<std::pair<std::string, std::string>> alerts;
};

class DirectoryUser : public lumoro::DirectoryUserRecord {
public:
    explicit DirectoryUser(std::string id) : id_(std::move(id)) {}
    std::string lumUserId() const override { return id_; }

private:
    std::string id_;
};

class RecordingLinks : public lumoro::ControlAccountLinks {
public:
    lumoro::lumUserInfo& loginUserInfo() override { return record; }
    void setMLoginInfo(const plat::Value& reply) override { loginInfo = reply; }
    void setMSipInfo(const plat::Value& reply) override { sipInfo = reply; }
    void setBizcardToken(const std::string& token) override { bizcardToken = token; }
    void setBizcardActiveNumber(const std::string& number) override { activeNumber = number; }
    std::shared_ptr<const lumoro::DirectoryUserRecord> makeDirectoryUser(const plat::Value& user) override {
        return std::make_shared<DirectoryUser>(user.value("user_id", std::string()));
    }
    void setMLumoroUserInfo(std::shared_ptr<const lumoro::DirectoryUserRecord> user) override {
        directoryUser = std::move(user);
    }
    std::string loginMessageText() override { return "{\"message\":{\"type\":160}}"; }

    lumoro::lumUserInfo record;
    plat::Value loginInfo;
    plat::Value sipInfo;
    std::string bizcardToken;
    std::string activeNumber;
    std::shared_ptr<const lumoro::DirectoryUserRecord> directoryUser;
};

class Folders : public lumoro::LocalFolderSet {
public:
    explicit Folders(std::filesystem::path root) : root_(std::move(root)) {
        std::filesystem::create_directories(root_ / "domaincontroller");
    }
    std::filesystem::path folderPathForFileType(int kind) const override {
        if (kind == 1) return root_ / "mobrik";
        if (kind == kDomainController) return root_ / "domaincontroller";
        return {};
    }

private:
    std::filesystem::path root_;
};

// Records every posting of some bus names with their user info.
class BusRecorder {
public:
    explicit BusRecorder(std::vector<std::string> names) : token_(std::make_shared<int>(0)) {
        for (const auto& name : names) {
            lumoro::Notification::addObserver(token_, name, [this](const lumoro::NotificationEvent& event) {
                plat::Value info = plat::Value::object();
                if (event.userInfo) {
                    for (const auto& [key, value] : event.userInfo->entries()) {
                        if (auto text = std::any_cast<plat::Value>(&value)) info[key] = *text;
                    }
                }
                events.emplace_back(event.name, info);
            });
        }
    }
    ~BusRecorder() { lumoro::Notification::removeObserver(token_.get()); }
    std::vector<std::pair<std::string, plat::Value>> events;

private:
    std::shared_ptr<int> token_;
};

class ControlTest : public ::testing::Test {
protected:
    ControlTest()
        : folders(temp.path()),
          store(temp.path(), lumoro::SecretStore::openFile(temp / "secrets.dat", temp / "secrets.key")),
          defaults(temp / "defaults.json") {
        lumoro::ResponseMessageQueue::shareInstance().clear();
        lumoro::ResponseAgentStatus::shareInstance().updateCurrentStatus("Logout");
        auto& standard = plat::UserDefaults::standard();
        standard.set(lumoro::settings::kDataCenterRoot, service.url("/api/"));
        standard.set(lumoro::settings::kServiceAccountUser, "svc-account");
        standard.set(lumoro::settings::kServiceAccountPassword, "svc-password");
        standard.set(lumoro::settings::kPbxWebRoot, service.url("/pbx/"));
        api.setLocalFolders(&folders);
        context.api = &api;
        context.store = &store;
        context.folders = &folders;
        context.defaults = &defaults;
        context.telephony = &telephony;
        context.screens = &screens;
        context.links = &links;
        context.timings.loginWait = std::chrono::milliseconds(1500);
        context.timings.logoutWait = std::chrono::milliseconds(300);
        context.timings.callWait = std::chrono::milliseconds(300);
        context.timings.guestJoinDelay = std::chrono::milliseconds(200);
        context.timings.loginNoticeDelay = std::chrono::milliseconds(200);
    }
    ~ControlTest() override {
        if (server) server->stop();
        // Let delayed work (the login notice, the guest join's meeting
        // information) and replies still on their way run while this test's
        // objects are alive.
        testsupport::pumpFor(0.3);
        testsupport::pumpUntil([] { return lumoro::HttpClient::shared().inFlight() == 0; }, 5.0);
        testsupport::pumpFor(0.05);
    }

    void startServer() {
        server = std::make_unique<lumoro::ControlServer>(context);
        ASSERT_TRUE(server->start(0));
    }

    // Runs the request on a thread of its own while the main loop runs, as
    // the interface's main-thread work needs.
    template <typename Work>
    auto whilePumping(Work work) {
        auto pending = std::async(std::launch::async, work);
        testsupport::pumpUntil(
            [&] { return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20.0);
        return pending.get();
    }

    HttpReply get(const std::string& target) {
        return whilePumping([&] { return RawConnection(server->port()).get(target); });
    }

    // The domain record that points every root at the test service.
    plat::Value domainRecord() const {
        return {{"restapi", service.url("/restapi/")}, {"php_restapi", service.url("/php/")},
                {"new_php_restapi", service.url("/new/")}, {"web", service.url("/web/")},
                {"uim", service.hostAndPort()}, {"download", service.url("/files/")}, {"name", "dc1"}};
    }

    testsupport::TempDir temp;
    testsupport::TestService service;
    Folders folders;
    lumoro::sqlBase store;
    plat::UserDefaults defaults;
    lumoro::lumRestfulAPI api;
    RecordingTelephony telephony;
    RecordingScreens screens;
    RecordingLinks links;
    lumoro::ControlContext context;
    std::unique_ptr<lumoro::ControlServer> server;
};

}  // namespace controltest
