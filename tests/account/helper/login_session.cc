// A second session of the application, headless: it signs in through the
// login chain on the process's shared store, REST clients and telephony
// service (HOME and the XDG folders come from the environment), then waits.
//
//   account_login_session <data-centre root> <CA file> <identifier> <password> <seconds>
//
// Prints "signed-in" once the SIP engine was started and "logged-out" when
// a login notice of another session of the account logs this one out, then
// exits 0; exits 2 when no logout came within <seconds>, 3 when the login
// failed. Every log line goes to standard output, as in the application.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "account/login/AccountContext.h"
#include "account/login/LoginChain.h"
#include "account/login/LoginSessionIdentity.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "platform/core/PlainMainLoop.h"
#include "platform/core/UserDefaults.h"
#include "service/ServiceSettings.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/engine/UserAgent.h"
#include "telephony/phoneCallCenter.h"
#include "testsupport/SilentSoundDevices.h"

namespace {

class SessionDirectory : public lumoro::TelephonyDirectory {
public:
    std::string bizcardUuidForUser(const std::string&) override { return {}; }
    std::optional<std::string> displayNameForNumber(const std::string&) override { return std::nullopt; }
    std::string loginUuid() override { return lumoro::login_session::uuid(); }
};

class QuietNotices : public plat::DesktopNotifications {
public:
    void deliver(const plat::DesktopNotice&) override {}
    void setActivationHandler(plat::NoticeActivation) override {}
    bool usesNotificationService() const override { return false; }
};

// Only the outcome of the chain matters here.
class SessionHost : public lumoro::LoginChainHost {
public:
    SessionHost(std::string name, std::string password) : name_(std::move(name)), password_(std::move(password)) {}
    void loginChainBusy() override {}
    void loginChainIdle() override {}
    void focusUserNameField() override {}
    void resignFieldFocus() override {}
    std::string userNameFieldText() override { return name_; }
    std::string passwordFieldText() override { return password_; }
    void showLoginFailure(lumoro::LoginFailure) override { failed = true; }
    void loginSucceeded() override {}
    bool failed = false;

private:
    std::string name_, password_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s <data-centre root> <CA file> <identifier> <password> <seconds>\n", argv[0]);
        return 64;
    }
    plat::log::setLevel(plat::log::Level::Debug);
    plat::PlainMainLoop loop;
    auto& standard = plat::UserDefaults::standard();
    standard.set(lumoro::settings::kDataCenterRoot, std::string(argv[1]));
    standard.set(lumoro::settings::kCaFile, std::string(argv[2]));

    testsupport::useSilentSoundDevices();

    lumoro::AccountContext& context = lumoro::AccountContext::shared();
    context.timings.loginNoticeDelaySeconds = 0.5;
    lumoro::TelephonyLinks links = lumoro::TelephonyLinks::unlinked();
    links.directory = std::make_shared<SessionDirectory>();
    links.notifications = std::make_shared<QuietNotices>();
    context.telephony->setLinks(links);

    bool signedIn = false, loggedOut = false;
    auto token = std::make_shared<int>(0);
    lumoro::Notification::addObserver(token, lumoro::LOGOUT_EVENT, [&](const lumoro::NotificationEvent&) {
        loggedOut = true;
    });
    auto host = std::make_shared<SessionHost>(argv[3], argv[4]);
    auto chain = lumoro::LoginChain::make(lumoro::LoginChain::Kind::LoginScreen, context, host);
    chain->setMCallBack([&] {
        signedIn = true;
        std::printf("signed-in\n");
        std::fflush(stdout);
    });
    chain->fetchDomainAndLogin(argv[3], argv[4]);

    const double seconds = std::atof(argv[5]);
    loop.runUntil([&] { return loggedOut || host->failed; }, seconds);
    int status = loggedOut ? 0 : host->failed || !signedIn ? 3 : 2;
    if (loggedOut) std::printf("logged-out\n");
    std::fflush(stdout);
    context.telephony->tearDownSip();
    lumoro::teardownuac();
    return status;
}
