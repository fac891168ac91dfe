/*
 * Builds a complete working surrounding for call-center windows, so that a test only scripts
 * replies, opens a window through the context and checks what was sent and shown. Requests travel
 * through the real API class to the local service, which records them; replies reach the windows
 * while the test pumps the event loop. Presence goes through the holders, whose two functions
 * write to lists guarded by one lock.
 */
#pragma once
// What the call-center tests share: the loopback test service as the web
// root, a main window for sheets and alerts, a directory of users, presence
// holders that record the subscriptions they make, and the context the
// windows get.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "callcenter/CallCenterAlerts.h"
#include "callcenter/CallCenterContext.h"
#include "callcenter/CallCenterPresenter.h"
#include "directory/model/lumDirectoryUser.h"
#include "platform/ui/Sheet.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOrdering.h"
#include "service/lumRestfulAPI.h"
#include "telephony/PresenceHolders.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"

namespace callcentertest {

using testsupport::Reply;
inline constexpr const char* kAgent = "7881000001";

class CallCenterTest : public ::testing::Test {
protected:
    // The subscribe function returns the length of the list after adding, so handles run 1, 2, 3
    // and do not repeat within a test.
    CallCenterTest()
        : holders([this](const std::string& id) {
                      std::lock_guard guard(lock);
                      subscribed.push_back(id);
                      return int(subscribed.size());
                  },
                  [this](const std::string& id) {
                      std::lock_guard guard(lock);
                      unsubscribed.push_back(id);
                  }) {
        api.setMWebRoot(service.url("/php/"));
        main.makeKeyAndOrderFront();
        plat::setMainWindow(&main);
        context.api = &api;
        context.callId = [] { return std::string(kAgent); };
        // Reads the member at call time, so a test may fill the directory after construction. The
        // vector is copied but its pointers are shared: a mark set by a window shows on the test's
        // own users.
        context.directoryUsers = [this] { return users; };
        context.transferPhone = [this] { return transferPhone; };
        context.holdPresence = [this](const std::string& id) { return holders.hold(id); };
        context.presenter = &presenter;
    }
    // Windows and alerts are ended and the loop is run briefly while the members they use still
    // exist. The main window pointer is cleared last, because the window it names is about to be
    // destroyed.
    ~CallCenterTest() override {
        presenter.closeAll();
        for (const auto& alert : lumoro::callcenter::shownAlerts()) alert->pressButton(alert->buttonTitles().size() - 1);
        testsupport::pumpFor(0.01);
        plat::setMainWindow(nullptr);
    }

    // The extension is "1" plus the last two characters of the id: "id1" gives "1d1". An id of one
    // or two characters is used whole.
    static std::shared_ptr<lumoro::lumDirectoryUser> user(const std::string& id, const std::string& first,
                                                          const std::string& last = "") {
        auto made = std::make_shared<lumoro::lumDirectoryUser>();
        made->lumUserId_ = id;
        made->firstname = first;
        made->lastname = last;
        made->ext = "1" + id.substr(id.size() > 2 ? id.size() - 2 : 0);
        return made;
    }
    void replyJson(const std::string& method, const std::string& path, const plat::Value& value) {
        service.reply(method, "/php/" + path, Reply::json(value));
    }
    std::optional<testsupport::RecordedRequest> waitFor(const std::string& method, const std::string& path,
                                                        size_t count = 1) {
        return service.waitForRequest(method, "/php/" + path, 15, count);
    }
    size_t requestsTo(const std::string& method, const std::string& path) {
        return service.requestsTo(method, "/php/" + path).size();
    }
    // A request sent after the ones under test, answered: whatever they sent has arrived by then.
    void settle() {
        service.reply("GET", "/php/Settle", Reply::json({{"status", "ok"}}));
        bool done = false;
        api.callGetApi(service.url("/php/Settle"), {}, "GET", false,
                       [&done](const plat::Value&, const std::optional<lumoro::RestError>&) { done = true; });
        ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    }
    // Counts the subscriptions ever made, including those dropped since.
    size_t subscriptions() {
        std::lock_guard guard(lock);
        return subscribed.size();
    }
    std::vector<std::string> unsubscriptions() {
        std::lock_guard guard(lock);
        return unsubscribed;
    }
    static std::vector<std::pair<std::string, std::string>> fieldsOf(const testsupport::RecordedRequest& request) {
        return request.formPairs();
    }

    // Members are destroyed in reverse order, so the context and presenter go first and the
    // service last. The lock and the two lists stand before holders because its functions use
    // them.
    testsupport::TestService service;
    lumoro::lumRestfulAPI api;
    plat::Window main{plat::Rect(0, 0, 900, 700)};
    std::vector<std::shared_ptr<lumoro::lumDirectoryUser>> users;
    std::string transferPhone;
    std::mutex lock;
    std::vector<std::string> subscribed, unsubscribed;
    lumoro::PresenceHolders holders;
    lumoro::CallCenterPresenter presenter;
    lumoro::CallCenterContext context;
};

}  // namespace callcentertest
