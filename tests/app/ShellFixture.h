/*
 * Runs a whole app delegate inside a test. SetUp makes the store, the test service and the
 * recorders, and puts pointers to them in `context`; launch() then builds the delegate from that
 * context, and signIn() drives its login screen until the main window exists. What a test wants
 * different at launch, in `context` or `launchLinks`, has to be set between SetUp and launch().
 * One telephony recorder serves the shell, the control channel and the login chain, so its lists
 * show what came by any of these routes. TearDown drops the delegate while everything it was
 * pointed at is still alive.
 */
#pragma once
// A delegate running on its own store, user defaults and REST clients,
// against the loopback test service set up as an organisation, with the
// working stand-ins of the subsystems not built yet; a recording telephony
// service notes what the shell asked of it (TelephonyWiringTest runs the
// real one).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/AppDelegate.h"
#include "app/AppLocalFolders.h"
#include "foundation/BundleStringTable.h"
#include "app/LoginWindow.h"
#include "app/MainWindow.h"
#include "app/neighbours/ShellCallScreens.h"
#include "app/RightViewController.h"
#include "standins/PlaceholderPaneScreens.h"
#include "standins/StandInAccountLinks.h"
#include "standins/StandInChat.h"
#include "app/HolderShellDirectory.h"
#include "directory/model/PlainDirectoryHolder.h"
#include "standins/StandInLoginScreen.h"
#include "app/neighbours/ShellTelephony.h"
#include "platform/core/UserDefaults.h"
#include "service/ServiceSettings.h"
#include "service/bizcardRestfullAPI.h"
#include "service/control/ControlTelephony.h"
#include "service/lumRestfulAPI.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"
#include "testsupport/OrganisationService.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"
#include "uitest/UiTestEnvironment.h"

namespace apptest {

// The four arguments of one call(), with member-wise equality so that a test can compare `calls`
// with a whole expected list, such as {{"7000", true, false, false}}.
struct RecordingCall {
    std::string number;
    bool hasVideo, hasHeader, hasMonitor;
    bool operator==(const RecordingCall&) const = default;
};

// Implements both telephony interfaces in one object, so SetUp can hand the same recorder to the
// shell and to the control side. Answers come from the public fields, which a test sets
// beforehand.
class RecordingTelephony : public lumoro::ShellTelephony, public lumoro::ControlTelephony {
public:
    std::vector<RecordingCall> calls;
    // What call() returns. It starts as a failure, so a test that needs a placed call sets an id
    // first; the call is recorded either way.
    int32_t nextCallId = kCallFailed;
    // The senders whose remote-control messages may place calls.
    std::vector<std::string> remoteControlPeers;
    // The answer of checkRegisterAndKeepAlive(): each check reports a lost registration until a
    // test sets this to true.
    bool registrationHealthy = false;
    // A test sets this to pretend a preview is running; stopOnvifPreview() puts it back to 0, so
    // the status read after a stop agrees with the stop.
    int previewStatus = 0;
    int keepAliveChecks = 0;
    int backgroundCalls = 0;
    int foregroundCalls = 0;
    int tearDowns = 0;
    int previewStops = 0;
    int presenceDrops = 0;
    std::vector<int> onlineStatuses;
    // One entry for each keep-alive check, in step with keepAliveChecks, so a test can tell
    // whether a check ran on its own thread or on another.
    std::vector<std::thread::id> checkThreads;
    // Empty until videoSetSettings() is called, then the size of the latest call; the other two
    // arguments are dropped.
    std::optional<std::pair<int, int>> captureSize;
    std::optional<std::pair<std::string, std::string>> conferenceCall;  // number, conference number

    bool checkRegisterAndKeepAlive() override {
        ++keepAliveChecks;
        checkThreads.push_back(std::this_thread::get_id());
        return registrationHealthy;
    }
    void enterBackground() override { ++backgroundCalls; }
    void enterForeground() override { ++foregroundCalls; }
    void tearDownSip() override { ++tearDowns; }
    int getOnvifPreviewStatus() override { return previewStatus; }
    void stopOnvifPreview() override {
        ++previewStops;
        previewStatus = 0;
    }
    void unsubscribeToAllPresence() override { ++presenceDrops; }
    void setOnlineStatus(int status) override { onlineStatuses.push_back(status); }
    void videoSetSettings(int width, int height, int, int) override { captureSize = {width, height}; }
    int32_t call(const std::string& number, bool hasVideo, bool hasHeader, bool hasMonitor) override {
        calls.push_back({number, hasVideo, hasHeader, hasMonitor});
        return nextCallId;
    }
    // Matches the sender's whole string exactly; with the list empty, as it starts, nobody may
    // place calls.
    bool mayRequestRemoteCalls(const std::string& sender) override {
        return std::find(remoteControlPeers.begin(), remoteControlPeers.end(), sender) != remoteControlPeers.end();
    }
    // Keeps the latest conference call alone and drops the three flags. The id is a fixed 7,
    // whatever nextCallId holds, so a failed conference call cannot be set up through that field.
    int32_t callConference(const std::string& number, bool, bool, bool, const std::string& conference) override {
        conferenceCall = {number, conference};
        return 7;
    }
    void setUpWithSipInfo(const plat::Value&, const std::vector<lumoro::lumMobileCodec>&) override { ++setUps; }
    void getOfflineMessage() override {}
    void sendMsgToPhone(const std::string&, const std::string&, const std::string&, const std::string&,
                        int32_t) override {}
    int setUps = 0;
};

// Notes the requested call windows in order and opens none, so a test reads `opened` instead of
// looking for a window; toolbar popovers get a null screen.
class RecordingCallScreens : public lumoro::ShellCallScreens {
public:
    std::vector<lumoro::CallWindowSetup> opened;
    void openCallWindow(const lumoro::CallWindowSetup& setup) override { opened.push_back(setup); }
    lumoro::OVViewControllerPtr toolbarScreen(lumoro::ToolbarPopoverKind, plat::Rect) override { return nullptr; }
};

// Members are destroyed in reverse order of declaration, which this class relies on: the delegate
// is last and goes first, the chat and login screens go before the store they point to, and the
// temporary folder goes last.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        lumoro::settings::registerServiceDefaults();
        lumoro::BundleStringTable::installFromBundle();
        // Database and secrets both lie in the test's temporary folder, so each test starts with
        // an empty store. It has to exist before the chat and the login screens below, which take
        // its raw pointer.
        store = std::make_unique<lumoro::sqlBase>(dir.path(), lumoro::SecretStore::openFile(dir / "s.dat", dir / "s.key"));
        defaults = std::make_unique<plat::UserDefaults>(dir / "defaults.json");
        organisation = std::make_unique<testsupport::OrganisationService>(
            service, std::vector<testsupport::OrganisationUser>{{"alice", "alice-pw", "7881000001"}}, registrar);
        const plat::Value settings = organisation->settings();
        // These go into the process-wide user defaults, not into this test's own `defaults`, and
        // are written before launch() so that the delegate starts with the test service's
        // settings.
        for (const auto& [key, value] : settings.items()) plat::UserDefaults::standard().set(key, value);
        api.setLocalFolders(&folders);
        chat = std::make_unique<lumoro::StandInChat>(store.get());
        makeLoginScreens(&telephony);

        context.store = store.get();
        context.api = &api;
        context.bizcard = &bizcard;
        context.defaults = defaults.get();
        context.folders = &folders;
        context.telephony = &telephony;
        context.controlTelephony = &telephony;
        context.chat = chat.get();
        context.directory = &directory;
        context.callScreens = &callScreens;
        context.accountLinks = &accountLinks;
        context.paneScreens = &placeholders;
        context.engineKeepAlive = [this](int seconds) { engineKeepAlives.push_back(seconds); };
        // Notes the exit code instead of ending the process, so a test can check that the shell
        // asked to quit and carry on.
        context.terminate = [this](int code) { terminations.push_back(code); };
        context.controlPort = 0;
        context.launchJoinDelay = 0.2;
        context.monitorNetwork = false;
    }

    // The login screens, whose chain starts the SIP engine through `sip`.
    void makeLoginScreens(lumoro::ControlTelephony* sip) {
        // Takes raw pointers from `store` and `defaults`, so both must be made before this is
        // called.
        lumoro::StandInLoginChain::Links links;
        links.api = &api;
        links.bizcard = &bizcard;
        links.store = store.get();
        links.telephony = sip;
        links.defaults = defaults.get();
        // Looks the delegate up when the login succeeds, since none exists yet when SetUp builds
        // the chain.
        links.showMainWindow = [] { lumoro::AppDelegate::shared()->initializeMainWindow(); };
        loginScreens = std::make_unique<lumoro::StandInLoginScreens>(links, store.get());
        // The assignment above destroys any earlier screens, so the context's pointer must be
        // renewed with it. A second call before launch() thus swaps in another SIP engine.
        context.loginScreens = loginScreens.get();
    }

    void TearDown() override {
        // The delegate goes while the fixture's members still live; the short pump then runs
        // events its end left queued, before those members go too.
        delegate.reset();
        uitest::pumpFor(0.05);
    }

    // Opens the links between the two launch callbacks, as links that started the program would
    // arrive: before launching has finished.
    lumoro::AppDelegate& launch() {
        delegate = std::make_unique<lumoro::AppDelegate>(context);
        delegate->applicationWillFinishLaunching();
        for (const auto& link : launchLinks) delegate->openLink(link);
        delegate->applicationDidFinishLaunching();
        return *delegate;
    }

    lumoro::StandInLoginScreen& loginScreen() {
        return static_cast<lumoro::StandInLoginScreen&>(*delegate->loginWindow()->controller());
    }

    // Signs alice in through the login screen, as typing and Return would.
    bool signIn(const std::string& password = "alice-pw") {
        auto& screen = loginScreen();
        screen.userNameField().setStringValue("alice");
        screen.passwordField().setStringValue(password);
        screen.doLogin();
        // False means that no main window appeared, and it comes after the full 10 seconds, so a
        // test of a failing sign-in takes that long.
        return uitest::pumpUntil([&] { return delegate->mainWindow() != nullptr; }, 10);
    }

    // The service's own wait pumps the plain main loop; these tests run Qt's.
    std::optional<testsupport::RecordedRequest> waitForRequest(const std::string& method, const std::string& path,
                                                              double seconds = 10) {
        // Looks at all requests recorded so far, so an earlier one to the same path satisfies it
        // at once. To wait for a second request, a test has to count requestsTo() itself.
        if (!uitest::pumpUntil([&] { return !service.requestsTo(method, path).empty(); }, seconds)) return std::nullopt;
        return service.requestsTo(method, path).back();
    }

    // Valid once signIn() has succeeded; before that there is no main window to go through.
    lumoro::RightViewController& rightPane() {
        return *delegate->mainWindow()->mainViewController()->rightViewController();
    }

    testsupport::TempDir dir;
    testsupport::TestService service;
    // Where provisioning sends alice; set before SetUp to reach a registrar.
    testsupport::OrganisationRegistrar registrar;
    std::unique_ptr<testsupport::OrganisationService> organisation;
    std::unique_ptr<lumoro::sqlBase> store;
    std::unique_ptr<plat::UserDefaults> defaults;
    lumoro::lumRestfulAPI api;
    lumoro::bizcardRestfullAPI bizcard;
    lumoro::AppLocalFolders folders;
    RecordingTelephony telephony;
    RecordingCallScreens callScreens;
    // Built from `api`, and `directory` below from this holder, so the three must stay declared in
    // this order.
    lumoro::PlainDirectoryHolder directoryHolder{api, [] { return std::optional<std::string>(); }, nullptr};
    lumoro::HolderShellDirectory directory{directoryHolder};
    lumoro::StandInAccountLinks accountLinks;
    lumoro::PlaceholderPaneScreens placeholders;
    std::unique_ptr<lumoro::StandInChat> chat;
    std::unique_ptr<lumoro::StandInLoginScreens> loginScreens;
    lumoro::ShellContext context;
    // Links to open during launch(), in this order; one added later is not opened by it.
    std::vector<std::string> launchLinks;
    std::vector<int> engineKeepAlives;
    std::vector<int> terminations;
    std::unique_ptr<lumoro::AppDelegate> delegate;
};

}  // namespace apptest
