// An INVITE from a far end (a second stack user agent through kamailio) to
// the first painted frame of the incoming-call prompt the telephony service
// opened through the call screens, median of 50, beside the engine's own
// INVITE-to-callback time measured on the same calls.

#include "PromptBench.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "EngineRecorder.h"
#include "benchsupport/Report.h"
#include "calls/ConfirmIncomingCallViewController.h"
#include "calls/IncomingCallPromptScreens.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/DesktopNotifications.h"
#include "service/control/ResponseAgentStatus.h"
#include "service/control/ResponseMessageQueue.h"
#include "sipengine/engine/EngineEvents.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/engine/UserAgent.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"
#include "testsupport/Kamailio.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRounds = 50;

double medianOf(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::atomic<Clock::rep> gEngineCallbackAt{0};

void timedCallback(const char* name, const char* p1, const char* p2, const char* p3, const char* p4, const char* p5,
                   const char* p6, const char* p7, const char* p8) {
    if (std::strcmp(name, "onIncomingCall") == 0) gEngineCallbackAt = Clock::now().time_since_epoch().count();
    sipStackCallback(name, p1, p2, p3, p4, p5, p6, p7, p8);
}

}  // namespace

int runPromptBench(plat::Application& app, const std::filesystem::path& folder) {
    testsupport::Kamailio kamailio;
    if (!kamailio.start()) {
        std::fprintf(stderr, "kamailio did not start: %s\n", kamailio.error().c_str());
        return 1;
    }
    SoundDeviceCatalog devices;
    devices.list = [] { return std::vector<media::SoundDeviceInfo>{}; };
    devices.open = [](int, int) { return std::make_unique<media::NullSoundDevice>(); };
    engine_set_sound_device_catalog(devices);
    int result = 0;
    {
        enginetest::FarEnd far;
        if (!far.start("bob", kamailio.domain(), kamailio.registrar("udp"), kamailio.proxy("udp"),
                       kamailio.password())) {
            std::fprintf(stderr, "the far end did not register\n");
            engine_set_sound_device_catalog({});
            return 1;
        }
        sqlBase store(folder, SecretStore::openFile(folder / "p.dat", folder / "p.key"));
        plat::UserDefaults defaults(folder / "prompt-defaults.json");
        defaults.set("myPhone", "alice");
        CallScreenContext context = CallScreenContext::shared();
        auto center = phoneCallCenter::create({&store, nullptr, &defaults, &ResponseMessageQueue::shareInstance()});
        context.telephony = center.get();
        context.store = &store;
        context.defaults = &defaults;
        auto screens = std::make_shared<IncomingCallPromptScreens>(context);
        bool painted = false;
        Clock::time_point paintedAt;
        screens->setPromptOpenedHandler([&](ConfirmIncomingCallViewController& prompt) {
            prompt.confirmWindow().setFirstFrameHandler([&] {
                paintedAt = Clock::now();
                painted = true;
            });
        });
        TelephonyLinks links;
        links.screens = screens;
        links.notifications = plat::DesktopNotifications::loggingOnly();
        center->setLinks(links);
        center->setUpWithSipInfo(plat::Value{{"phone", "alice"},
                                             {"sip_passwd", kamailio.password()},
                                             {"sip_realm", kamailio.domain()},
                                             {"sip_authid", "alice"},
                                             {"sip_proxies", {{{"host", "127.0.0.1"}, {"transport", "UDP"},
                                                               {"port", kamailio.udpPort()}}}}},
                                 {});
        if (!app.runUntil([&] { return center->mLastRegisterSucess() != 0; }, 10)) result = 1;
        set_notify_callback(&timedCallback);

        std::vector<double> toFrame, engine;
        for (int round = 0; round < kRounds && result == 0; ++round) {
            painted = false;
            int farCall = -1;
            const auto start = Clock::now();
            far.endpoint.callMake(far.accountId, "sip:alice@" + kamailio.domain(), {}, &farCall, 0);
            if (!app.runUntil([&] { return painted; }, 10)) {
                std::fprintf(stderr, "no prompt frame in round %d\n", round);
                result = 1;
                break;
            }
            const Clock::time_point callback{Clock::duration(gEngineCallbackAt.load())};
            toFrame.push_back(msBetween(start, paintedAt));
            engine.push_back(msBetween(start, callback));
            far.endpoint.callHangup(farCall);
            app.runUntil([&] { return screens->openPrompts().empty() && center->callArray().empty() &&
                                      center->getSessionCount() == 0; },
                         10);
        }
        if (result == 0)
            benchsupport::report({"calls.invite_to_prompt_first_frame", medianOf(toFrame), "ms", medianOf(engine),
                                  "the engine's own INVITE-to-callback time", benchsupport::valueAtMost(50)});
        center->tearDownSip();
        app.runFor(0.05);
    }
    engine_set_sound_device_catalog({});
    return result;
}
