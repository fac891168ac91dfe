// The launch sequence, in its fixed order: face recognition, crash and
// console logging, the control interface, reachability, the logout observer,
// the running link handler, then the local store and the login window.

#include <execinfo.h>

#include <cstdlib>
#include <exception>

#include "app/AppDelegate.h"
#include "app/SignedInControlScreens.h"
#include "app/face/FaceRecognitionModule.h"
#include "app/face/FaceRecords.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/ThreadName.h"
#include "platform/ui/DesktopNotifications.h"
#include "service/control/ControlServer.h"
#include "store/sqlBase.h"

namespace lumoro {

namespace {

std::terminate_handler gPreviousTerminate = nullptr;

// An exception nobody caught: its text and the stack, then the process ends.
[[noreturn]] void logUncaughtException() {
    std::string what = "unknown exception";
    if (auto current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            what = error.what();
        } catch (...) {
        }
    }
    LUM_LOG_RAW(plat::log::Level::Error, "CRASH: %s", what.c_str());
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    std::string stack;
    if (char** symbols = ::backtrace_symbols(frames, count)) {
        for (int i = 0; i < count; ++i) stack += std::string("\n") + symbols[i];
        std::free(symbols);
    }
    LUM_LOG_RAW(plat::log::Level::Error, "Stack Trace: %s", stack.c_str());
    if (gPreviousTerminate) gPreviousTerminate();
    std::abort();
}

void installUncaughtExceptionHandler() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    gPreviousTerminate = std::set_terminate(logUncaughtException);
}

}  // namespace

void AppDelegate::applicationWillFinishLaunching() { launching_ = true; }

void AppDelegate::applicationDidFinishLaunching() {
    launchFaceRecognition();
    installUncaughtExceptionHandler();
    // Console logging is the logging facility's own default.
    startControlServer();
    changeNetworkStatus();
    observerToken_ = std::make_shared<int>(0);
    Notification::addObserver(observerToken_, LOGOUT_EVENT, [this](const NotificationEvent&) { logoutWithForce(false); });
    launching_ = false;
    observeActivation();
    showMainApplicationWindowForCrashManager();
}

void AppDelegate::launchFaceRecognition() {
    const auto shapeModel = plat::bundle::resourcePath("shape_predictor_5_face_landmarks", "dat");
    const auto recognitionModel = plat::bundle::resourcePath("dlib_face_recognition_resnet_model_v1", "dat");
    const auto facesList = plat::bundle::resourcePath("lumoroOrg1faces", "json");
    // The records stay with the module for the life of the process.
    const std::vector<FaceRecord> records = loadFaceRecords(facesList);
    const auto count = static_cast<long>(records.size());
    LUM_LOG_RAW(plat::log::Level::Info, "11111 %ld", count);
    faceid::installIntoEngine();
    faceid::draw_faceinfo_init(static_cast<int32_t>(count), records.data(), shapeModel.c_str(), recognitionModel.c_str());
    LUM_LOG_RAW(plat::log::Level::Info, "22222 %ld", count);
}

void AppDelegate::startControlServer() {
    ControlContext control;
    control.api = context_.api;
    control.store = &store();
    control.folders = context_.folders;
    control.defaults = context_.defaults;
    control.telephony = context_.controlTelephony;
    auto showMainWindow = context_.signedIn ? context_.signedIn : [this] { initializeMainWindow(); };
    controlScreens_ = std::make_unique<SignedInControlScreens>(*this, std::move(showMainWindow));
    control.screens = controlScreens_.get();
    control.links = context_.accountLinks;
    control.timings = context_.controlTimings;
    controlServer_ = std::make_unique<ControlServer>(control);
    // A port already taken is logged by the server and told once in an
    // alert once the first window is up; the launch goes on.
    if (!controlServer_->listen(context_.controlPort)) {
        const int port = context_.controlPort;
        const std::string failure = controlServer_->listenFailure();
        auto tell = [port, failure] {
            auto* delegate = AppDelegate::shared();
            if (!delegate) return;
            std::string text = LocalizedStringTable::lookup("Control.PortTaken");
            for (const auto& [mark, value] : {std::pair<std::string, std::string>{"%d", std::to_string(port)}, {"%@", failure}})
                if (const size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), value);
            delegate->alertMsgWithTitle(LocalizedStringTable::lookup("Control.PortTaken.Title"), text);
            LUM_LOG_INFO("the control interface's notice is shown: port %d is taken (%s)", port, failure.c_str());
        };
        if (context_.afterFirstFrame)
            context_.afterFirstFrame(tell);
        else
            plat::dispatchMain(tell);
        return;
    }
    // The port is the interface's from here on; requests wait in its backlog
    // until it serves, which opens the HTTP library.
    auto serve = [] {
        if (auto* delegate = AppDelegate::shared(); delegate && delegate->controlServer_)
            delegate->controlServer_->serve();
    };
    if (context_.afterFirstFrame)
        context_.afterFirstFrame(serve);
    else
        serve();
}

void AppDelegate::showMainApplicationWindowForCrashManager() {
    sqlBase& local = store();
    LUM_LOG_INFO("local store ready: %s", local.databasePath().c_str());
    initializeApplication();
    initializeKeyDownHandler();
    observeDesktopNotifications();
    initializeLoginWindow();
}

void AppDelegate::initializeApplication() {
    plat::dispatchMain([] { plat::setCurrentThreadName("Real Main Thread"); });
}

// The telephony service shows the notices of calls and messages; what the
// user does with one comes here.
void AppDelegate::observeDesktopNotifications() {
    auto notices = context_.notifications ? context_.notifications : plat::DesktopNotifications::standard();
    notices->setActivationHandler([](const plat::Value& userInfo, const std::optional<std::string>& reply) {
        if (auto* delegate = AppDelegate::shared()) delegate->userNotificationDidActivate({userInfo, reply.has_value(), reply.value_or("")});
    });
}


}  // namespace lumoro
