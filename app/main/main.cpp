// lumoro-phone: the desktop client. A link on the command line (the desktop
// entry passes the sorvanta: link it was opened with) goes to the running
// copy when there is one; otherwise this copy starts, with the link as its
// launch link.
//
//   lumoro-phone [--first-frame] [link]

#include <dlfcn.h>
#include <openssl/crypto.h>
#include <openssl/opensslv.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "account/login/AccountControlLinks.h"
#include "account/login/LoginNotice.h"
#include "app/ShellSettingsWindow.h"
#include "account/login/NewLoginViewController.h"
#include "app/AccountLoginScreens.h"
#include "app/AppDelegate.h"
#include "app/BizcardConferenceDirectory.h"
#include "app/BizcardShellDirectory.h"
#include "app/BizcardTelephonyDirectory.h"
#include "app/EngineShellChat.h"
#include "app/ProfileToolbarScreens.h"
#include "app/ShellFileUtilsHost.h"
#include "app/ShellPaneScreens.h"
#include "chat/ui/conversation/EmojiViewController.h"
#include "app/CallCenterAccountLinks.h"
#include "callcenter/CallCenterEntry.h"
#include "app/CallHistoryPaneScreens.h"
#include "app/CallScreensShellAdapter.h"
#include "app/ConversationBannerShell.h"
#include "app/ConversationCallScreens.h"
#include "app/ConversationMediaViewer.h"
#include "app/ConferenceShellAdapter.h"
#include "app/OwnPhotoLinks.h"
#include "app/AccountTabScreenLinks.h"
#include "app/CameraStillPictureCamera.h"
#include "app/LoginWindow.h"
#include "app/LinkCensus.h"
#include "app/PushChannelRoots.h"
#include "app/RestfulMessageServiceLink.h"
#include "app/Sorvanta.h"
#include "app/TelephonyCameraAdapter.h"
#include "monitoring/MonitoringRemoteControl.h"
#include "monitoring/RemoteControlSheet.h"
#include "app/TelephonyShellAdapter.h"
#include "bizcard/BizcardDirectoryLookup.h"
#include "bizcard/businessCardUtils.h"
#include "foundation/Notification.h"
#include "platform/core/SessionBus.h"
#include "foundation/NotificationNames.h"
#include "app/AppChatShell.h"
#include "calls/CallWindow.h"
#include "calls/DialogsCallHistoryController.h"
#include "calls/IncomingCallPromptScreens.h"
#include "app/BizcardCallScreenDirectory.h"
#include "app/FrontCallWindowOpener.h"
#include "app/MeetingJoinAccountLinks.h"
#include "app/ShellTelephonyScreens.h"
#include "platform/ui/LauncherBadge.h"
#include "chat/engine/ChatEngine.h"
#include "conference/links/ConferenceLinks.h"
#include "conference/links/PhoneCallCenterTelephony.h"
#include "chat/engine/SocketRocketUtility.h"
#include "chat/store/SenderItemLink.h"
#include "foundation/BundleStringTable.h"
#include "media/download/InstallDownloadQueue.h"
#include "media/filestore/qorbUtils.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/DesktopNotifications.h"
#include "service/ServiceSettings.h"
#include "service/bizcardRestfullAPI.h"
#include "service/lumRestfulAPI.h"
#include "sipengine/engine/Accounts.h"
#include "store/SecretStore.h"
#include "store/SettingsArchiver.h"
#include "store/sqlBase.h"
#include "telephony/EngineVideoPath.h"
#include "telephony/TelephonyControlAdapter.h"
#include "telephony/phoneCallCenter.h"
#include "sipengine/video/HardwareEncodingBridge.h"
#include "videoengine/OfferedWindow.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/VideoWindow.h"

// Written with the lazily opened libraries' stubs (x86-64 builds only).
extern "C" [[gnu::weak]] void lumoro_lazy_open_early();

// Called by those stubs after each library they open, before any of it runs.
// OpenSSL cleans itself up from an exit handler unless told not to by its
// first set-up; brought in after the services (libcurl's first request, the
// SIP stack's TLS, the control interface's library), its handler would run
// before theirs, while their threads (the HTTP worker's TLS handshakes, the
// SIP stack) still use it. Whichever opening brings it in sets it up first.
extern "C" void lumoro_lazy_library_opened(const char*) {
    static std::atomic<bool> setUp{false};
    if (setUp.load()) return;
    const std::string crypto = "libcrypto.so." + std::to_string(OPENSSL_VERSION_MAJOR);
    void* loaded = dlopen(crypto.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!loaded) return;
    dlclose(loaded);
    if (!setUp.exchange(true)) OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point gStart = Clock::now();

constexpr const char* kControlPortKey = "control.port";

struct Arguments {
    bool version = false;
    bool firstFrame = false;
    std::optional<std::string> link;
};

Arguments readArguments(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--version") arguments.version = true;
        else if (arg == "--first-frame") arguments.firstFrame = true;
        else if (!arg.empty() && arg[0] != '-' && !arguments.link) arguments.link = arg;
    }
    return arguments;
}

// SIGINT and SIGTERM end the application through its quit rule. They are
// taken by one thread of their own, so no other thread is interrupted.
void blockTerminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// Work the login window does not need, begun once its first frame is drawn
// (or after a wait, should that frame never come): the control interface's
// HTTP and TLS libraries open on a thread of their own, then the work handed
// in (the interface's serving) runs on the main queue. Opened earlier, they
// held the loader's lock while the start made its threads and loaded Qt's
// plugins, and the first frame waited for them.
class AfterFirstFrame {
public:
    void add(std::function<void()> task) {
        if (begun_)
            plat::dispatchMain(std::move(task));
        else
            tasks_.push_back(std::move(task));
    }

    void begin() {
        if (begun_) return;
        begun_ = true;
        std::thread([tasks = std::move(tasks_)]() mutable {
            OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
            if (lumoro_lazy_open_early) lumoro_lazy_open_early();
            plat::dispatchMain([tasks = std::move(tasks)] {
                for (const auto& task : tasks) task();
            });
        }).detach();
    }

private:
    bool begun_ = false;
    std::vector<std::function<void()>> tasks_;
};

// The longest the deferred work waits for the first frame.
constexpr double kFirstFrameWait = 2.0;

// The longest a termination signal waits for the main thread to take it up.
constexpr auto kMainThreadAnswer = std::chrono::seconds(10);

// A main thread that never takes up the signal's quit is stuck: the process
// then ends by the signal itself rather than staying on as a frozen window.
void endIfMainThreadIsStuck(int signal, std::shared_ptr<std::atomic<bool>> answered) {
    std::thread([signal, answered] {
        const auto deadline = Clock::now() + kMainThreadAnswer;
        while (!answered->load() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (answered->load()) return;
        LUM_LOG_ERROR("the main thread did not take up signal %d within %lld s; the process ends by it", signal,
                      static_cast<long long>(kMainThreadAnswer.count()));
        std::signal(signal, SIG_DFL);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, signal);
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        raise(signal);
    }).detach();
}

void watchTerminationSignals() {
    std::thread([] {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        while (true) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0) return;
            auto answered = std::make_shared<std::atomic<bool>>(false);
            plat::dispatchMain([answered] {
                answered->store(true);
                if (auto* delegate = lumoro::AppDelegate::shared()) delegate->terminate();
            });
            endIfMainThreadIsStuck(signal, answered);
        }
    }).detach();
}

// The conference video engine carries the video of every video call; its
// pictures go to the shared "Lumoro video" window. The window's SDL side is
// set up at sign-in or by the first video stream (a meeting joined from the
// login window), so the login window's start neither waits for nor holds it;
// without a display the streams show nothing.
void installVideoEngine(lumoro::videoengine::VideoWindowFactory& windows) {
    lumoro::videoengine::VideoEngine::shared().install();
    lumoro::videoengine::offerWindow(&windows, [](int status) {
        if (status != 0)
            LUM_LOG_WARN("the video window cannot be shown here: conference pictures are not displayed");
        else
            LUM_LOG_INFO("conference video engine installed with its window");
    });
}

}  // namespace

int main(int argc, char** argv) {
    const Arguments arguments = readArguments(argc, argv);
    if (arguments.version) {
        std::printf("Lumoro Phone %s\n", LUMORO_VERSION);
        return 0;
    }
    blockTerminationSignals();
    plat::refuseAbsentSessionBus();
    lumoro::settings::registerServiceDefaults();
    plat::UserDefaults& defaults = plat::UserDefaults::standard();
    defaults.registerDefaults({{kControlPortKey, 8000}});

    plat::SingleInstance instance(lumoro::isTestServer() ? "sorvanta-test-server" : "lumoro-phone");
    if (instance.sendToRunning(arguments.link.value_or(""))) {
        LUM_LOG_INFO("handed over to the running Lumoro Phone");
        return 0;
    }

    // Read while the application object is made, ready for the login window's texts.
    lumoro::BundleStringTable::prefetchFromBundle();
    plat::Application app(argc, argv);
    // Decoded while the services below are made, ready for the login window.
    lumoro::NewLoginViewController::prefetchArtwork();
    lumoro::BundleStringTable::installFromBundle();
    LUM_LOG_INFO("Lumoro Phone %s started", LUMORO_VERSION);

    // The card helper keeps the numbered local folders (made on its first
    // use), the session's company directory and the received cards and files.
    lumoro::businessCardUtils& cards = lumoro::businessCardUtils::shareMyBizcardUtils();
    lumoro::lumRestfulAPI& api = lumoro::lumRestfulAPI::shareRestfulAPI();
    api.setLocalFolders(&cards);
    // Media files travel through the cloud file store, whose root the domain
    // lookup hands over; pictures of the chat model through the download queue.
    lumoro::qorbUtils& fileStore = lumoro::qorbUtils::shareAmazonS3();
    fileStore.setFolderOfKind([&cards](int kind) { return cards.folderPathForFileType(kind); });
    api.setFileStore(&fileStore);
    lumoro::installMediaDownloadQueue();
    lumoro::bizcardRestfullAPI& bizcard = lumoro::bizcardRestfullAPI::shareMyRestfulAPI();

    // The engine's warm-up waits for the login window's first frame (below).
    lumoro::ChatEngine::start(lumoro::ChatEngine::WarmUp::Later);
    // Both live as long as the process: a call's streams may still use them while it ends.
    auto& videoWindows = *new lumoro::videoengine::VideoWindowFactory();
    auto& videoEncoder = *new lumoro::video::HardwareEncodingBridge();
    installVideoEngine(videoWindows);
    // Made here, on the main thread, with the desktop notices' bus connection.
    lumoro::phoneCallCenter& center = lumoro::phoneCallCenter::sharePhoneCallCenter();
    // The chosen camera and the video settings; the camera's pictures are
    // encoded by the bridge into the primary's frames.
    center.setVideoPath(std::make_shared<lumoro::EngineVideoPath>(
        [&videoEncoder] { lumoro::videoengine::VideoEngine::shared().useBridge(videoEncoder); }));
    lumoro::TelephonyControlAdapter controlTelephony(center);
    lumoro::TelephonyShellAdapter telephony(center);
    lumoro::TelephonyCameraAdapter cameras(center);
    const auto notifications = plat::DesktopNotifications::standard();

    lumoro::EngineShellChat chat;
    lumoro::FileUtilsHost::install(std::make_shared<lumoro::ShellFileUtilsHost>(lumoro::SettingsArchiver::instance()));
    lumoro::ConversationMediaViewer::install();
    // The session's company directory, fetched once signed in.
    lumoro::DirectoryHolder::install(&cards);
    lumoro::BizcardShellDirectory directory(cards);
    chat.setDirectory(std::make_shared<lumoro::BizcardDirectoryLookup>(cards));
    // Shared: the meeting-key panel's joins open the same call windows.
    // The call windows' remote pads for monitoring and room devices.
    lumoro::CallScreenLinks callScreenLinks;
    callScreenLinks.remoteControl = std::make_shared<lumoro::MonitoringRemoteControl>(
        lumoro::PeerCommandLinks{&api, &lumoro::sqlBase::shareMyDdataBase(), {}});
    // Callers' directory names and pictures, the right pane's banner, call windows in front.
    callScreenLinks.directory = std::make_shared<lumoro::BizcardCallScreenDirectory>(cards);
    callScreenLinks.shell = std::make_shared<lumoro::ConversationBannerShell>();
    callScreenLinks.windows = lumoro::FrontCallWindowOpener::make(lumoro::CallScreenContext::shared(), callScreenLinks);
    auto callScreens =
        std::make_shared<lumoro::CallScreensShellAdapter>(lumoro::CallScreenContext::shared(), callScreenLinks);
    lumoro::ConferenceLinks conference;
    conference.shell = std::make_shared<lumoro::ConferenceShellAdapter>();
    conference.telephony = std::make_shared<lumoro::PhoneCallCenterTelephony>();
    conference.callScreens = callScreens;
    conference.directory = std::make_shared<lumoro::BizcardConferenceDirectory>(cards);
    lumoro::AccountContext accountContext;
    accountContext.store = &lumoro::sqlBase::shareMyDdataBase();
    accountContext.store->setPushChannelLinks(lumoro::SocketRocketUtility::instance(),
                                              std::make_shared<lumoro::PushChannelRoots>(api));
    accountContext.api = &api;
    accountContext.cards = &bizcard;
    accountContext.telephony = &center;
    accountContext.defaults = &defaults;
    accountContext.folders = &cards;
    // A guest's meeting join from the login window opens its call window.
    accountContext.links = std::make_shared<lumoro::MeetingJoinAccountLinks>(cards, callScreenLinks);
    // Received cards and files reach the helper; stored cards name the conversations.
    {
        auto unowned = [](auto*) {};
        accountContext.store->setMessageLinks(std::shared_ptr<lumoro::CardDirectory>(&cards, unowned),
                                              std::make_shared<lumoro::RestfulMessageServiceLink>(api),
                                              std::shared_ptr<lumoro::ReceivedFileHandler>(&cards, unowned));
    }
    lumoro::AccountControlLinks accountLinks(accountContext);
    lumoro::setOtherSessionsEnder([&accountContext] {
        const std::string own = accountContext.store ? accountContext.store->mCallId().value_or("") : std::string();
        return lumoro::login_notice::send(accountContext, own);
    });
    // The links left unset, logged once each sign-in has made its screens.
    lumoro::LinkCensus census;
    lumoro::AccountLoginScreens loginScreens(accountContext, [&chat, &cards, &census] {
        chat.openAccountStore();
        lumoro::sqlBase::shareMyDdataBase().lookUpWaitingGroups();
        if (auto* delegate = lumoro::AppDelegate::shared()) delegate->initializeMainWindow();
        plat::dispatchMain([] { lumoro::videoengine::prepareOfferedWindow(); });
        // The lists show the directory's names once it is here.
        cards.refreshCompanyDirectory(
            [](bool) { lumoro::Notification::performObject(lumoro::WHATSUP_UPDATE); });
        // The own-profile form shows the signed-in user's own record.
        cards.refreshPbxLumoroUserInfo(lumoro::sqlBase::shareMyDdataBase().mCallId().value_or(""), nullptr);
        plat::dispatchMain([&census] { census.report(); });
    });
    lumoro::TelephonyLinks telephonyLinks;
    telephonyLinks.provisioning = loginScreens.provisioning();
    telephonyLinks.notifications = notifications;
    // Caller names, notice titles and this session's own login notice.
    telephonyLinks.directory = std::make_shared<lumoro::BizcardTelephonyDirectory>(cards);
    // An incoming call opens the call screens' prompt.
    telephonyLinks.screens = std::make_shared<lumoro::IncomingCallPromptScreens>(
        lumoro::CallScreenContext::shared(), callScreenLinks,
        std::make_shared<lumoro::ShellTelephonyScreens>(lumoro::CallScreenContext::shared(), callScreenLinks,
                                                        plat::LauncherBadge::standard()));
    center.setLinks(telephonyLinks);

    // The conversation screen and the conversations tab.
    lumoro::ConversationLinks conversationLinks;
    conversationLinks.store = accountContext.store;
    conversationLinks.conference = conference;
    conversationLinks.directory = std::make_shared<lumoro::BizcardDirectoryLookup>(cards);
    // A stored message that was sending or failed comes back with its sender.
    conversationLinks.senders = std::make_shared<lumoro::SenderItemLink>();
    conversationLinks.ownId = [store = accountContext.store] { return store->mCallId(); };
    conversationLinks.ownDirectoryId = [store = accountContext.store] { return store->mCallId().value_or(""); };
    conversationLinks.telephony = &center;
    conversationLinks.api = &api;
    conversationLinks.groupInfo = [&api](const std::string& groupId,
                                         std::function<void(bool, const plat::Value&)> reply) {
        api.getWebSocketGroupUuid(groupId, [reply](const plat::Value& answer, const std::optional<lumoro::RestError>& error) {
            const bool wrapped = answer.is_object() && answer.contains("response") && answer.at("response").is_object();
            const plat::Value& group = wrapped ? answer.at("response") : answer;
            reply(!error && group.is_object(), group);
        });
    };
    // A one-to-one conversation's call items: the dial pad's actions towards the peer.
    {
        lumoro::ConversationCallScreens::Links calls;
        calls.directoryParty = [directory = callScreenLinks.directory](const std::string& number) {
            return directory->userWithNumber(number);
        };
        calls.shareDesktop = [callScreens](const std::string& number) { callScreens->pickDesktopShare(number); };
        conversationLinks.calls = std::make_shared<lumoro::ConversationCallScreens>(
            lumoro::CallScreenContext::shared(), callScreenLinks, std::move(calls));
    }
    chat.setTextRoad(&center, accountContext.store);
    // The one emoji picker of the process, for the composer and the kit's text fields.
    lumoro::EmojiPicker::setMaker([] { return lumoro::OVViewController::make<lumoro::EmojiViewController>(); });
    lumoro::ShellPaneScreens conversationScreens(conversationLinks, accountContext.store, &directory);
    // The calls tab lists the signed-in account's history from the local store.
    lumoro::DialogsCallHistoryController& history = lumoro::DialogsCallHistoryController::sharedController();
    history.setStore(accountContext.store);
    history.setDirectory(callScreenLinks.directory);
    lumoro::CallHistoryPaneScreens historyScreens(conversationScreens, history, *accountContext.store);
    // The account tab, whose call-center rows open the administration windows.
    lumoro::CallCenterContext callCenter;
    callCenter.api = &api;
    callCenter.callId = [store = accountContext.store] { return store->mCallId().value_or(""); };
    callCenter.directoryUsers = [&cards] {
        auto directory = cards.companyDirectory();
        return directory && directory->users ? *directory->users : lumoro::lumCompanyDirectory::Users{};
    };
    callCenter.transferPhone = [&cards] {
        auto own = std::dynamic_pointer_cast<const lumoro::lumDirectoryUser>(cards.mLumoroUserInfo());
        return own && own->acfp_phone ? *own->acfp_phone : std::string();
    };
    callCenter.holdPresence = [&center](const std::string& id) { return center.holdPresence(id); };
    callCenter.userInfo = [&cards](const std::string& key) { return cards.getUserInfo(key); };
    // The account tab's settings screen: its call-center rows open the
    // administration windows, "Document" the documents browser.
    lumoro::AccountTabLinks accountTabLinks;
    lumoro::addCallCenterLinks(accountTabLinks, callCenter);
    // "Account.Control": the monitoring boxes the user may restart.
    accountTabLinks.openRemoteControl = [&api] { lumoro::openRemoteControlSheet(&api); };
    lumoro::addOwnPhotoLinks(accountTabLinks, fileStore);
    lumoro::addAccountTabScreenLinks(accountTabLinks);
    lumoro::PictureCamera::install(std::make_shared<lumoro::CameraStillPictureCamera>());
    conversationScreens.setAccountContext(&accountContext, std::move(accountTabLinks));
    conversationScreens.setConferenceLinks(conference);
    census.add([&] { return callScreenLinks.missing(); });
    census.add([&] { return center.missingLinks(); });
    census.add([&] { return conference.missing(); });
    census.add([&] { return conversationScreens.missing(); });
    census.add([&] { return accountContext.store->missingMessageLinks(); });

    lumoro::ShellContext context;
    context.api = &api;
    context.bizcard = &bizcard;
    context.defaults = &defaults;
    context.folders = &cards;
    context.telephony = &telephony;
    context.cameras = &cameras;
    context.controlTelephony = &controlTelephony;
    context.notifications = notifications;
    context.chat = &chat;
    context.directory = &directory;
    context.callScreens = callScreens.get();
    lumoro::ProfileToolbarScreens profileScreens(cards, api, *accountContext.store);
    context.toolbarScreens = &profileScreens;
    context.conference = &conference;
    context.loginScreens = &loginScreens;
    context.paneScreens = &historyScreens;
    context.accountLinks = &accountLinks;
    context.engineKeepAlive = [](int seconds) { lumoro::keepAliveFunction(seconds); };
    context.terminate = [](int code) {
        if (auto* application = plat::Application::shared()) application->terminate(code);
    };
    context.controlPort = static_cast<int>(defaults.integer(kControlPortKey, 8000));
    AfterFirstFrame afterFirstFrame;
    context.afterFirstFrame = [&afterFirstFrame](std::function<void()> task) { afterFirstFrame.add(std::move(task)); };

    int status = 0;
    {
        lumoro::AppDelegate delegate(context);
        delegate.applicationWillFinishLaunching();
        if (arguments.link) delegate.openLink(*arguments.link);
        delegate.applicationDidFinishLaunching();
        auto chatShell = std::make_shared<lumoro::AppChatShell>();
        lumoro::ChatEngine::installShell(chatShell);
        if (!instance.listen([&delegate](const std::string& message) { delegate.linkFromOtherCopy(message); }))
            LUM_LOG_ERROR("links from other programs cannot reach this copy");
        // What the first window does not need starts once it is on screen.
        if (auto* window = delegate.window()) {
            window->setFirstFrameHandler([firstFrame = arguments.firstFrame, &afterFirstFrame] {
                if (firstFrame) {
                    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - gStart).count();
                    std::printf("first-frame %.2f\n", ms);
                    std::fflush(stdout);
                }
                afterFirstFrame.begin();
                lumoro::ChatEngine::warmUp();
            });
            plat::dispatchMainAfter(kFirstFrameWait, [&afterFirstFrame] { afterFirstFrame.begin(); });
        } else {
            afterFirstFrame.begin();
            lumoro::ChatEngine::warmUp();
        }
        watchTerminationSignals();
        status = app.run();
        instance.stop();
        lumoro::ChatEngine::installShell(nullptr);
        // Call windows still lingering for their calls' last reports, and the
        // prompts the telephony service holds, go while the application exists.
        lumoro::CallWindow::openWindows().clear();
        lumoro::closeCallCenterWindows();
        app.runUntil([] { return false; }, 0.05);
        center.setLinks({});
    }
    lumoro::DirectoryHolder::install(nullptr);
    // Writes still on the write queue (the last sign-in's secrets and
    // settings) are in their files before the program ends.
    accountContext.store->secrets().flush();
    defaults.synchronize();
    LUM_LOG_INFO("Lumoro Phone stopped");
    return status;
}
