#include "wiring/Shell.h"

#include <dlfcn.h>
#include <openssl/crypto.h>
#include <openssl/opensslv.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sstream>
#include <thread>

#include "app/AppChatShell.h"
#include "app/AppDelegate.h"
#include "app/CallScreensShellAdapter.h"
#include "app/ProfileToolbarScreens.h"
#include "app/Sorvanta.h"
#include "app/SorvantaWindow.h"
#include "app/StoreNoticeAlerts.h"
#include "account/login/NewLoginViewController.h"
#include "callcenter/CallCenterEntry.h"
#include "chat/engine/ChatEngine.h"
#include "foundation/BundleStringTable.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/SessionBus.h"
#include "platform/core/FolderLock.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/StandardFolders.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ModalSession.h"
#include "service/ServiceSettings.h"
#include "sipengine/engine/Accounts.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"
#include "uikit/screens/BlockAlert.h"
#include "wiring/Account.h"
#include "wiring/Calls.h"
#include "wiring/Cameras.h"
#include "wiring/CardsAndMedia.h"
#include "wiring/Conferences.h"
#include "wiring/Conversations.h"
#include "wiring/Telephony.h"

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

namespace lumoro::wiring {

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point gStart = Clock::now();

constexpr const char* kControlPortKey = "control.port";

// The longest the deferred work waits for the first frame.
constexpr double kFirstFrameWait = 2.0;

// The longest a termination signal waits for the main thread to take it up.
constexpr auto kMainThreadAnswer = std::chrono::seconds(10);

// SIGINT and SIGTERM end the application through its quit rule. They are
// taken by one thread of their own, so no other thread is interrupted.
void blockTerminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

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

// `quit` runs on the main thread for each signal.
void watchTerminationSignals(std::function<void()> quit) {
    std::thread([quit = std::move(quit)] {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        while (true) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0) return;
            auto answered = std::make_shared<std::atomic<bool>>(false);
            plat::dispatchMain([answered, quit] {
                answered->store(true);
                quit();
            });
            endIfMainThreadIsStuck(signal, answered);
        }
    }).detach();
}

// The control interface's HTTP and TLS libraries, opened once the first frame is drawn.
void openEarlyLibraries() {
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    if (lumoro_lazy_open_early) lumoro_lazy_open_early();
}

void showMainWindow() {
    if (auto* delegate = AppDelegate::shared()) delegate->initializeMainWindow();
}

void endMainLoop(int code) {
    if (auto* application = plat::Application::shared()) application->terminate(code);
}

// What the first window does not need starts once it is on screen.
void startAfterFirstFrame(AppDelegate& delegate, AfterFirstFrame& afterFirstFrame, bool printFirstFrame) {
    auto* window = delegate.window();
    if (!window) {
        afterFirstFrame.begin();
        ChatEngine::warmUp();
        return;
    }
    window->setFirstFrameHandler([printFirstFrame, &afterFirstFrame] {
        if (printFirstFrame) {
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - gStart).count();
            std::printf("first-frame %.2f\n", ms);
            std::fflush(stdout);
        }
        afterFirstFrame.begin();
        ChatEngine::warmUp();
    });
    plat::dispatchMainAfter(kFirstFrameWait, [&afterFirstFrame] { afterFirstFrame.begin(); });
}

}  // namespace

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

int printVersion() {
    std::printf("Lumoro Phone %s\n", LUMORO_VERSION);
    return 0;
}

plat::UserDefaults& prepareProcess() {
    blockTerminationSignals();
    plat::refuseAbsentSessionBus();
    settings::registerServiceDefaults();
    plat::UserDefaults& defaults = plat::UserDefaults::standard();
    defaults.registerDefaults({{kControlPortKey, 8000}});
    return defaults;
}

std::unique_ptr<plat::SingleInstance> claimSingleInstance(const Arguments& arguments) {
    auto instance = std::make_unique<plat::SingleInstance>(isTestServer() ? "sorvanta-test-server" : "lumoro-phone");
    if (!instance->sendToRunning(arguments.link.value_or(""))) return instance;
    LUM_LOG_INFO("handed over to the running Lumoro Phone");
    return nullptr;
}

namespace {

// "pid <n>\nsocket <path>\n": what a copy that finds the lock taken reads.
std::string holderField(const std::string& note, const std::string& name) {
    std::istringstream lines(note);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(name + " ", 0) == 0) return line.substr(name.size() + 1);
    }
    return {};
}

}  // namespace

DataFolderClaim claimDataFolder(const plat::SingleInstance& instance, const Arguments& arguments) {
    const std::filesystem::path folder = plat::folders::applicationSupport() / plat::folders::kAppFolderName;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    const std::filesystem::path file = folder / (std::string(isTestServer() ? "sorvanta-test-server" : "lumoro-phone") + ".lock");
    const std::string note = "pid " + std::to_string(::getpid()) + "\nsocket " + instance.socketPath() + "\n";
    std::string failure;
    static std::unique_ptr<plat::FolderLock> held;
    held = plat::FolderLock::take(file, note, &failure);
    if (held) return {};
    const std::string holderNote = plat::FolderLock::noteOf(file);
    const std::string socket = holderField(holderNote, "socket");
    if (!socket.empty() && socket != instance.socketPath() && plat::SingleInstance::sendTo(socket, arguments.link.value_or(""))) {
        LUM_LOG_INFO("handed over to the running Lumoro Phone of this data folder (%s)", socket.c_str());
        return {DataFolderClaim::State::HandedOver, {}};
    }
    const std::string pid = holderField(holderNote, "pid");
    LUM_LOG_ERROR("the data folder %s is held by another copy (process %s, %s); this copy ends", folder.c_str(),
                  pid.empty() ? "unknown" : pid.c_str(), failure.c_str());
    DataFolderClaim refused{DataFolderClaim::State::Refused, {}};
    refused.why = "Another copy of Lumoro Phone" + (pid.empty() ? std::string() : " (process " + pid + ")") +
                  " is using this user's data folder " + folder.string() +
                  ", perhaps in another desktop session or a remote shell, and it could not be reached to take "
                  "over. Only one copy may use the message store at a time: quit the other copy, then start "
                  "Lumoro Phone again.";
    return refused;
}

int refuseSecondCopy(int& argc, char** argv, const DataFolderClaim& claim) {
    plat::Application app(argc, argv);
    BundleStringTable::installFromBundle();
    auto alert = BlockAlert::alertWithMessageText("Lumoro Phone is already running", claim.why, [](long) {});
    alert->setAlertStyle(plat::Alert::Style::Critical);
    alert->addButtonWithTitle("Quit");
    LUM_LOG_INFO("the already-running alert is shown");
    // A SIGTERM or Ctrl+C ends it as the Quit button does.
    watchTerminationSignals([] { plat::ModalSession::stopModal(); });
    alert->runModal();
    return 1;
}

Application startApplication(int& argc, char** argv) {
    // Read while the application object is made, ready for the login window's texts.
    BundleStringTable::prefetchFromBundle();
    auto app = std::make_unique<plat::Application>(argc, argv);
    // Decoded while the services are made, ready for the login window.
    NewLoginViewController::prefetchArtwork();
    BundleStringTable::installFromBundle();
    // Before the stores open: what they find at open is shown once there are windows.
    showStoreNoticesAsAlerts();
    LUM_LOG_INFO("Lumoro Phone %s started", LUMORO_VERSION);
    Application application{std::move(app), {}, {}, AfterFirstFrame(openEarlyLibraries)};
    return application;
}

void countLinks(LinkCensus& census, const Calls& calls, const Telephony& telephony, const Conferences& conferences,
                const Conversations& conversations) {
    census.add([&calls] { return calls.links.missing(); });
    census.add([&telephony] { return telephony.center.missingLinks(); });
    census.add([&conferences] { return conferences.links.missing(); });
    census.add([&conversations] { return conversations.screens->missing(); });
    census.add([] { return sqlBase::shareMyDdataBase().missingMessageLinks(); });
}

Shell makeShell(Application& application, plat::UserDefaults& defaults, const CardsAndMedia& media,
                Telephony& telephony, Cameras& cameras, ChatShell& chat, const Calls& calls,
                const Conferences& conferences, Account& account, CallHistory& history) {
    application.signedIn.set(SignInSteps::Step::ShowMainWindow, showMainWindow);
    application.signedIn.set(SignInSteps::Step::ReportLinks, [&census = application.census] {
        plat::dispatchMain([&census] { census.report(); });
    });
    Shell shell;
    ShellContext& context = shell.context;
    context.api = &media.api;
    context.bizcard = &media.bizcard;
    context.defaults = &defaults;
    context.folders = &media.cards;
    context.telephony = telephony.shell.get();
    context.cameras = cameras.preview.get();
    context.controlTelephony = telephony.control.get();
    context.notifications = telephony.notifications;
    context.online = telephony.online;
    context.chat = chat.chat.get();
    context.directory = media.shellDirectory.get();
    context.callScreens = calls.screens.get();
    shell.toolbarScreens = std::make_unique<ProfileToolbarScreens>(media.cards, media.api, sqlBase::shareMyDdataBase());
    context.toolbarScreens = shell.toolbarScreens.get();
    context.conference = &conferences.links;
    context.loginScreens = account.loginScreens.get();
    context.paneScreens = history.screens.get();
    context.signedIn = application.signedIn.runner();
    context.accountLinks = account.controlLinks.get();
    context.engineKeepAlive = [](int seconds) { keepAliveFunction(seconds); };
    context.terminate = endMainLoop;
    context.controlPort = static_cast<int>(defaults.integer(kControlPortKey, 8000));
    context.afterFirstFrame = [&afterFirstFrame = application.afterFirstFrame](std::function<void()> task) {
        afterFirstFrame.add(std::move(task));
    };
    return shell;
}

int run(Application& application, Shell& shell, plat::SingleInstance& instance, const Arguments& arguments,
        Telephony& telephony) {
    AppDelegate delegate(shell.context);
    delegate.applicationWillFinishLaunching();
    if (arguments.link) delegate.openLink(*arguments.link);
    delegate.applicationDidFinishLaunching();
    auto chatShell = std::make_shared<AppChatShell>();
    ChatEngine::installShell(chatShell);
    if (!instance.listen([&delegate](const std::string& message) { delegate.linkFromOtherCopy(message); }))
        LUM_LOG_ERROR("links from other programs cannot reach this copy");
    startAfterFirstFrame(delegate, application.afterFirstFrame, arguments.firstFrame);
    watchTerminationSignals([] {
        if (auto* delegate = AppDelegate::shared()) delegate->terminate();
    });
    const int status = application.app->run();
    instance.stop();
    ChatEngine::installShell(nullptr);
    // Call windows still lingering for their calls' last reports, and the
    // prompts the telephony service holds, go while the application exists.
    closeCallWindows();
    closeCallCenterWindows();
    application.app->runUntil([] { return false; }, 0.05);
    unlinkTelephony(telephony);
    return status;
}

int quit(int status, plat::UserDefaults& defaults) {
    // Writes still on the write queue (the last sign-in's secrets and
    // settings) are in their files before the program ends.
    sqlBase::shareMyDdataBase().secrets().flush();
    sqlBase::shareMyDdataBase().closeCleanly();
    defaults.synchronize();
    LUM_LOG_INFO("Lumoro Phone stopped");
    return status;
}

}  // namespace lumoro::wiring
