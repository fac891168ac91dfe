// The login screen's button to the main window being ready, and on to the
// codec step (the moment the SIP engine would start), against the HTTPS test
// service on loopback, median of 20 logins, split by step (the time from one
// request's arrival at the service to the next one's). Beside it, in the
// same run, the same REST requests sent alone one after the other: the
// chain should add at most 20 % to the sum of its round trips; and the same
// again with each round begun after a login's pause, to isolate our own
// part from the machine's waking up. Offscreen; prints its figures in the
// shared form.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "account/login/AccountContext.h"
#include "account/login/NewLoginViewController.h"
#include "account/login/StandardLocalFolders.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "service/ServiceSettings.h"
#include "service/bizcardRestfullAPI.h"
#include "service/lumRestfulAPI.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"
#include "benchsupport/Report.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;
using testsupport::Reply;

namespace {

constexpr int kLogins = 20;
// The login loop's pauses: for the secondary-account reply after a login,
// and on the fresh screen before the button is pressed.
constexpr double kSettleAfterLogin = 0.02;
constexpr double kPauseBeforePress = 0.01;
const std::string kIdentifier = "7881234567";
const std::string kPassword = "Bench-Pa55";

const char* const kLookup = "/dc/RetreiveUserDomainInfo/";
const char* const kToken = "/restapi/oauth/token/pbx/";
const char* const kProvisioning = "/restapi/provisioning/pbx/";
const std::string kUserInfo = "/php/LumoroUserInfo/" + kIdentifier + "/0";
const std::string kCodecs = "/php/GetMobileCodec/" + kIdentifier + "/0";
// The chain's steps in order, as the service sees them.
const std::vector<std::string> kSteps = {kLookup, kToken, kProvisioning, kUserInfo, kCodecs};

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}


// The test service answering every step for one account, noting when each
// request arrived.
class Service {
public:
    Service() {
        const plat::Value domain = {{"name", "dc1"},
                                    {"restapi", service.url("/restapi/")},
                                    {"php_restapi", service.url("/php/")},
                                    {"new_php_restapi", service.url("/new")},
                                    {"web", service.url("/web/")},
                                    {"uim", service.hostAndPort()},
                                    {"download", service.url("/files/")}};
        answer("POST", kLookup, {{"response", {{"status", "ok"}, {"domains", plat::Value::array({domain})}}}});
        // A new token for every login, as a real service gives: what the
        // login keeps changes each time.
        service.handle("POST", kToken, [this](const testsupport::RecordedRequest&) {
            std::lock_guard guard(mutex);
            arrivals[kToken] = Clock::now();
            const std::string token = "Bench-Token-" + std::to_string(++tokensGiven);
            return Reply::json({{"access_token", token}, {"token_type", "Bearer"}, {"expires_in", 3600}});
        });
        answer("GET", kProvisioning,
               {{"phone", kIdentifier},
                {"username", "bench.user"},
                {"sip_authid", kIdentifier},
                {"sip_passwd", "Bench-Sip"},
                {"sip_realm", "bench.test"},
                {"sip_proxies", plat::Value::array({{{"host", "127.0.0.1"}, {"transport", "UDP"}, {"port", 9}}})}});
        answer("GET", kUserInfo,
               {{"response", {{"status", "ok"}, {"user", {{"id", "1"}, {"userid", kIdentifier}, {"permission", "1"}}}}}});
        answer("GET", kCodecs,
               {{"response", {{"status", "ok"}, {"codecs", plat::Value::array({{{"codec", "PCMU"}, {"priority", 250}}})}}}});
        answer("POST", "/new/rest/app/token/user/getUserSecondaryList",
               {{"status", "ok"}, {"results", plat::Value::array()}});
    }
    void answer(const std::string& method, const std::string& path, const plat::Value& reply) {
        service.handle(method, path, [this, path, reply](const testsupport::RecordedRequest&) {
            std::lock_guard guard(mutex);
            arrivals[path] = Clock::now();
            return Reply::json(reply);
        });
    }
    std::map<std::string, Clock::time_point> takeArrivals() {
        std::lock_guard guard(mutex);
        return std::exchange(arrivals, {});
    }

    testsupport::TestService service{testsupport::TestService::Scheme::Https};
    std::mutex mutex;
    std::map<std::string, Clock::time_point> arrivals;
    int tokensGiven = 0;
};

struct Session {
    explicit Session(Service& peer)
        : store(sandbox.path(), SecretStore::openFile(sandbox / "secrets.dat", sandbox / "secrets.key")),
          defaults(sandbox / "defaults.json"),
          folders(sandbox / "app") {
        auto& standard = plat::UserDefaults::standard();
        standard.set(settings::kDataCenterRoot, peer.service.url("/dc/"));
        standard.set(settings::kServiceAccountUser, "svc-account");
        standard.set(settings::kServiceAccountPassword, "Svc-Pa55word");
        standard.set(settings::kCaFile, peer.service.caFile().string());
        api.setLocalFolders(&folders);
        context.store = &store;
        context.api = &api;
        context.cards = &cards;
        context.defaults = &defaults;
        context.folders = &folders;
    }
    testsupport::TempDir sandbox;
    sqlBase store;
    plat::UserDefaults defaults;
    StandardLocalFolders folders;
    lumRestfulAPI api;
    bizcardRestfullAPI cards;
    AccountContext context = AccountContext::unlinked();
};

struct LoginTimes {
    std::vector<double> toMainWindow, toCodecStep;
    std::map<std::string, std::vector<double>> perStep;
};

LoginTimes timeLogins(plat::Application& app, Service& peer, Session& session) {
    LoginTimes times;
    for (int round = 0; round <= kLogins; ++round) {
        // A signed-in screen hands over to the main window; each login gets a fresh one.
        plat::Window window(plat::Rect(0, 0, 600, 400));
        auto screen = OVViewController::make<NewLoginViewController>(plat::Rect(0, 0, 600, 400), &session.context);
        screen->setMIsLogout(true);  // no automatic login with the stored account
        bool mainWindow = false, codecStep = false;
        Clock::time_point mainWindowAt, codecStepAt;
        screen->setMainWindowHandler([&] { mainWindow = true; mainWindowAt = Clock::now(); });
        screen->setMCallBack([&] { codecStep = true; codecStepAt = Clock::now(); });
        window.contentView()->addSubview(screen->view());
        window.makeKeyAndOrderFront();
        screen->usernameTextField()->setStringValue(kIdentifier);
        screen->passwordTextField()->setStringValue(kPassword);
        app.runFor(kPauseBeforePress);
        peer.takeArrivals();
        const Clock::time_point pressed = Clock::now();
        screen->loginButton()->performClick();
        if (!app.runUntil([&] { return codecStep; }, 15)) {
            std::fprintf(stderr, "login %d did not reach the codec step\n", round);
            std::exit(1);
        }
        auto arrivals = peer.takeArrivals();
        app.runFor(kSettleAfterLogin);  // the secondary-account reply
        if (round == 0 || !mainWindow) continue;  // the first login warms the connections up
        times.toMainWindow.push_back(msBetween(pressed, mainWindowAt));
        times.toCodecStep.push_back(msBetween(pressed, codecStepAt));
        Clock::time_point from = pressed;
        for (const std::string& step : kSteps) {
            times.perStep[step].push_back(msBetween(from, arrivals[step]));
            from = arrivals[step];
        }
        times.perStep["codec reply to engine step"].push_back(msBetween(from, codecStepAt));
    }
    return times;
}

// Each of the chain's requests alone, the next sent from the previous one's
// completion as the chain does; median round trip per request. With a
// `pause`, each round starts after that long idle, as a login does.
std::map<std::string, double> timeRoundTrips(plat::Application& app, Session& session, double pause = 0) {
    lumRestfulAPI& api = session.api;
    std::map<std::string, std::vector<double>> trips;
    for (int round = 0; round <= kLogins; ++round) {
        int done = 0;
        std::map<std::string, Clock::time_point> started, ended;
        auto mark = [&](const std::string& step) {
            return [&, step](const plat::Value&, const auto&) {
                ended[step] = Clock::now();
                ++done;
            };
        };
        auto send = [&](const std::string& step, auto request) {
            started[step] = Clock::now();
            request(mark(step));
            app.runUntil([&] { return ended.count(step) > 0; }, 10);
        };
        if (pause > 0) app.runFor(pause);
        send(kLookup, [&](RestCallback cb) { api.getUserDomainInfo(kIdentifier, std::move(cb)); });
        send(kToken, [&](RestCallback cb) { api.authToken(kIdentifier, kPassword, std::move(cb)); });
        send(kProvisioning, [&](RestCallback cb) { api.provisioning(std::move(cb)); });
        send(kUserInfo, [&](RestCallback cb) { api.getPbxLumoroUserInfo(kIdentifier, std::move(cb)); });
        send(kCodecs, [&](RestCallback cb) { api.getPbxMobileCodec(kIdentifier, std::move(cb)); });
        if (done != int(kSteps.size())) {
            std::fprintf(stderr, "a round trip did not complete\n");
            std::exit(1);
        }
        if (round == 0) continue;
        for (const std::string& step : kSteps) trips[step].push_back(msBetween(started[step], ended[step]));
    }
    std::map<std::string, double> medians;
    for (auto& [step, values] : trips) medians[step] = median(values);
    return medians;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testsupport::makeSandbox("lumoro-login-bench");
    int status = 0;
    {
        plat::Application app(argc, argv);
        plat::log::setLevel(plat::log::Level::Warn);
        Service peer;
        Session session(peer);
        LoginTimes logins = timeLogins(app, peer, session);
        std::map<std::string, double> trips = timeRoundTrips(app, session);
        std::map<std::string, double> tripsAfterPause =
            timeRoundTrips(app, session, kSettleAfterLogin + kPauseBeforePress);

        double tripsToMainWindow = 0, tripsToCodecStep = 0, pausedToMainWindow = 0, pausedToCodecStep = 0;
        for (size_t i = 0; i < kSteps.size(); ++i) {
            tripsToCodecStep += trips[kSteps[i]];
            pausedToCodecStep += tripsAfterPause[kSteps[i]];
            if (i < 3) tripsToMainWindow += trips[kSteps[i]];
            if (i < 3) pausedToMainWindow += tripsAfterPause[kSteps[i]];
        }
        std::printf("per step (median ms, from the previous request's arrival; round trip alone; after a pause):\n");
        for (const std::string& step : kSteps)
            std::printf("  %-40s %8.3f   alone %8.3f   paused %8.3f\n", step.c_str(), median(logins.perStep[step]),
                        trips[step], tripsAfterPause[step]);
        std::printf("  %-40s %8.3f\n", "codec reply to engine step", median(logins.perStep["codec reply to engine step"]));
        benchsupport::report({"account.login_to_main_window", median(logins.toMainWindow), "ms", tripsToMainWindow,
                              "lookup, token and provisioning round trips alone", {}});
        benchsupport::report({"account.login_to_codec_step", median(logins.toCodecStep), "ms", tripsToCodecStep,
                              "the chain's five round trips alone", {}});
        // Our own part, and the figures held to the target: the round trips
        // above come back to back, with every thread awake; a login starts
        // from a screen at rest, and the first request after a pause costs
        // the machine its waking up (the "paused" column above), so the two
        // figures above are watched only.
        benchsupport::report({"account.login_to_main_window_from_rest", median(logins.toMainWindow), "ms",
                              pausedToMainWindow, "the same round trips alone, each round after a login's pause",
                              benchsupport::ratioAtMost(1.2)});
        benchsupport::report({"account.login_to_codec_step_from_rest", median(logins.toCodecStep), "ms",
                              pausedToCodecStep, "the five round trips alone, each round after a login's pause",
                              benchsupport::ratioAtMost(1.2)});
    }
    testsupport::removeSandbox();
    return status;
}
