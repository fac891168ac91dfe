#pragma once
// Shared pieces of the conference tests: a signed-in store over a private
// folder, the REST client pointed at a loopback test service that answers
// the conference and meeting operations, private user defaults, and
// recording versions of the shell, the telephony service and the call
// screens.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conference/ConferenceContext.h"
#include "conference/compose/ComposeAction.h"
#include "conference/compose/ComposeConferenceCreateViewController.h"
#include "conference/links/ConferenceHostScreen.h"
#include "conference/links/ConferenceLinks.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Window.h"
#include "schema/local/TL_conversation.h"
#include "sipengine/engine/VideoEngineLink.h"
#include "service/lumRestfulAPI.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"
#include "uikit/screens/OVNavigationController.h"
#include "uitest/UiTestEnvironment.h"

namespace conftest {

inline constexpr const char* kOwnNumber = "7880001";

// A directory user with every field the members read.
class DirectoryUser : public lumoro::DirectoryUserRecord {
public:
    DirectoryUser(std::string id, std::string name, std::optional<std::string> phone = std::nullopt,
                  std::optional<std::string> email = std::nullopt, std::optional<std::string> head = std::nullopt)
        : id_(std::move(id)), name_(std::move(name)), phone_(std::move(phone)), email_(std::move(email)),
          head_(std::move(head)) {}
    std::string lumUserId() const override { return id_; }
    std::string getName() const override { return name_; }
    std::optional<std::string> headimage() const override { return head_; }
    std::optional<std::string> getPhone() const override { return phone_; }
    std::optional<std::string> email() const override { return email_; }

private:
    std::string id_, name_;
    std::optional<std::string> phone_, email_, head_;
};

inline std::shared_ptr<DirectoryUser> user(const std::string& id, const std::string& name,
                                           std::optional<std::string> phone = std::nullopt) {
    return std::make_shared<DirectoryUser>(id, name, std::move(phone), id + "@example.org");
}

// The bundle's string table, so screens show their texts and screenshots read well.
class BundleTexts : public lumoro::LocalizedStringTable {
public:
    BundleTexts();
    std::optional<std::string> text(const std::string& key) const override;

private:
    std::map<std::string, std::string> texts_;
};

struct RecordingShell : lumoro::ConferenceShell {
    std::shared_ptr<lumoro::OVNavigationController> navigation;
    std::shared_ptr<lumoro::ComposeConferenceCreateViewController> createScreen;
    std::vector<std::shared_ptr<lumoro::ComposeAction>> picked;
    std::vector<std::shared_ptr<lumoro::TL_conversation>> openedDialogs;
    std::vector<std::pair<std::string, std::string>> alerts;
    plat::View* pane = nullptr;

    void showComposeCreateConference(const std::shared_ptr<lumoro::ComposeAction>& action) override;
    void showComposeWithAction(const std::shared_ptr<lumoro::ComposeAction>& action) override;
    void showMessagesFromDialog(const std::shared_ptr<lumoro::TL_conversation>& dialog, const void*) override {
        openedDialogs.push_back(dialog);
    }
    plat::View* rightPaneView() override { return pane; }
    void alert(const std::string& title, const std::string& text) override { alerts.emplace_back(title, text); }

    // Questions are answered at once with `confirmAnswer`; their titles are kept.
    bool confirmAnswer = true;
    std::vector<std::string> confirms;
    int goBacks = 0;
    int backOrCloses = 0;
    bool popoverShown = false;
    void confirm(const std::string& title, const std::string&, std::function<void(bool)> answer) override {
        confirms.push_back(title);
        if (answer) answer(confirmAnswer);
    }
    void navigationGoBack() override { ++goBacks; }
    void backOrClose() override { ++backOrCloses; }
    bool leftPanePopoverShown() override { return popoverShown; }
};

// A directory over a fixed table; nobody has a picture.
struct TestDirectory : lumoro::ConferenceDirectory {
    std::map<std::string, lumoro::ConferenceDirectoryUser> users;
    void add(const std::string& id, int64_t directoryId, const std::string& first, const std::string& last = "") {
        users[id] = lumoro::ConferenceDirectoryUser{directoryId, id, first, last, "", id};
    }
    std::optional<lumoro::ConferenceDirectoryUser> userWithId(const std::string& id) override {
        auto found = users.find(id);
        if (found == users.end()) return std::nullopt;
        return found->second;
    }
    void headImage(const lumoro::ConferenceDirectoryUser&, std::function<void(plat::ImagePtr)> completion) override {
        if (completion) completion(nullptr);
    }
};

// Delays that pass only when the test advances the clock.
struct ManualClock : lumoro::ConferenceClock {
    struct Pending {
        double at;
        std::function<void()> task;
    };
    double now = 0;
    std::vector<Pending> pending;
    void after(double seconds, std::function<void()> task) override { pending.push_back({now + seconds, std::move(task)}); }
    // Runs, in order of their times, the tasks due by now + seconds.
    void advance(double seconds);
};

struct RecordingHost : lumoro::ConferenceHostScreen {
    std::vector<std::shared_ptr<lumoro::lumConference>> shown;
    void setMConference(const std::shared_ptr<lumoro::lumConference>& conference) override { shown.push_back(conference); }
};

struct RecordingTelephony : lumoro::ConferenceTelephony {
    // Every call in order, as text: "call <number> video=<0|1> header=<0|1> monitor=<0|1> conf=<key>",
    // "video <w>x<h> <fps> <kbps>", "layout <mode>".
    std::vector<std::string> steps;
    int32_t nextCallId = 3;
    int32_t call(const std::string& number, bool hasVideo, bool hasHeader, bool hasMonitor,
                 const std::string& confNumber) override;
    void videoSetSettings(int width, int height, int frameRate, int bitRate) override;
    void set_display_layout_mode(int32_t mode) override { steps.push_back("layout " + std::to_string(mode)); }
};

struct RecordingCallScreens : lumoro::MeetingCallScreens {
    std::vector<lumoro::MeetingCallWindowRequest> opened;
    void openCallWindow(const lumoro::MeetingCallWindowRequest& request) override { opened.push_back(request); }
};

// The member picker as the dialog list shows it: picking a row replaces the
// action's result and tells the behaviour; the limit holds.
class TestPicker : public lumoro::OVViewController {
public:
    using OVViewController::OVViewController;
    void setAction(const std::shared_ptr<lumoro::ComposeAction>& action) { action_ = action; }
    void viewWillAppear(bool) override;
    // False when the behaviour's limit is reached.
    bool pick(const std::shared_ptr<const lumoro::DirectoryUserRecord>& user);
    void done() { action_->behavior().composeDidDone(); }

private:
    std::shared_ptr<lumoro::ComposeAction> action_;
};

// The signed-in world the conference code runs in.
class ConferenceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The requests the service received at one operation, by its last path part ("Conference", ...).
    std::vector<testsupport::RecordedRequest> requestsAt(const std::string& operation) const;
    std::optional<testsupport::RecordedRequest> waitFor(const std::string& operation, size_t count = 1,
                                                        double seconds = 10) const;
    // Replaces the answer of one operation.
    void answer(const std::string& operation, testsupport::Reply reply);
    void answer(const std::string& operation, testsupport::ReplyHandler handler);
    int64_t rowCount(const std::string& sql, const lumoro::SqlBinds& binds = {});
    std::string rawText(const std::string& sql, const lumoro::SqlBinds& binds = {});
    // A PNG of the view under build/screenshots/conference.
    static void screenshot(plat::View& view, const std::string& name);

    testsupport::TempDir temp;
    std::unique_ptr<lumoro::sqlBase> store;
    std::unique_ptr<plat::UserDefaults> defaults;
    lumoro::lumRestfulAPI api;
    std::unique_ptr<testsupport::TestService> service;
    std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
    std::shared_ptr<RecordingTelephony> telephony = std::make_shared<RecordingTelephony>();
    std::shared_ptr<RecordingCallScreens> callScreens = std::make_shared<RecordingCallScreens>();
    std::shared_ptr<TestDirectory> directory = std::make_shared<TestDirectory>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // The telephony service the screens call and send through (not set up here).
    std::shared_ptr<lumoro::phoneCallCenter> telephonyService;
    lumoro::ConferenceLinks links = lumoro::ConferenceLinks::unlinked();
    // Answers by operation; read on the service's thread.
    std::map<std::string, testsupport::ReplyHandler> routes;
    std::mutex routesMutex;
};

// A video engine for the SIP engine that does nothing; tests override what they record.
struct QuietVideoEngine : lumoro::VideoEngineLink {
    void setPauseSending(bool) override {}
    void setLayoutMode(int) override {}
    void setHost(bool) override {}
    void setMcuCall(bool) override {}
    void setRtspCameraCount(int) override {}
    void setLocalUser(const std::string&) override {}
    int primaryCallId() override { return -1; }
    void switchToActiveTalker() override {}
    void refreshConferenceVideo() override {}
};

}  // namespace conftest
