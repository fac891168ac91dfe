// An INVITE from a far end (a second stack user agent through kamailio) to
// the first painted frame of the incoming-call prompt the telephony service
// opened through the call screens, median of 50, beside the engine's own
// INVITE-to-callback time measured on the same calls; and the same prompt
// with the caller looked up in the card helper's company directory and his
// picture read from its picture cache (the program's own directory link),
// calls taken in turns with and without it.

#include "PromptBench.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "EngineRecorder.h"
#include "app/BizcardCallScreenDirectory.h"
#include "bizcard/businessCardUtils.h"
#include "directory/model/DirectoryHolder.h"
#include "directory/model/lumCompanyDirectory.h"
#include "platform/ui/Image.h"
#include "service/lumRestfulAPI.h"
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

// Rounds of each kind: the loop below makes twice as many calls, 100 in all.
constexpr int kRounds = 50;

double medianOf(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// When the engine last announced an incoming call, as raw ticks of the steady clock. Being atomic,
// it may be written on one thread and read on another.
std::atomic<Clock::rep> gEngineCallbackAt{0};

// Stands in for the engine's usual callback: it notes the time of an incoming call and then passes
// the event on unchanged. The time is taken first, so the handling of the event is not counted as
// the engine's. Without the forwarding no call would reach the telephony service and no prompt
// would open.
void timedCallback(const char* name, const char* p1, const char* p2, const char* p3, const char* p4, const char* p5,
                   const char* p6, const char* p7, const char* p8) {
    if (std::strcmp(name, "onIncomingCall") == 0) gEngineCallbackAt = Clock::now().time_since_epoch().count();
    sipStackCallback(name, p1, p2, p3, p4, p5, p6, p7, p8);
}

// The card helper over `folder` with a company directory of bob (the far
// end's number) whose picture is in the helper's picture cache.
std::unique_ptr<businessCardUtils> directoryWithBob(const std::filesystem::path& folder) {
    businessCardUtils::Parts parts;
    parts.applicationFolder = folder / "Lumoro Phone";
    parts.downloadsFolder = folder / "Downloads";
    parts.resourceFolder = folder / "resources";
    auto cards = std::make_unique<businessCardUtils>(std::move(parts));
    cards->createLocalFileBucket();
    const std::string picture = "pics/bob.png";
    // The cached file is named after the MD5 of the picture's path, and the same path goes into
    // the user's headimage below; the two must agree for the picture to be found. The size of 96
    // by 96 is also what the bench later recognises the picture by.
    plat::Image::filled({96, 96}, plat::Color::rgb255(23, 171, 97, 1))
        ->writePNG(cards->getFolderPathForFileType(1) / (lumRestfulAPI::stringMD5(picture) + ".png"));
    // The number is the name the far end registers under, "bob", which ties the caller to this
    // directory entry.
    plat::Value phone{{"phoneLabel", "lumorophone"}, {"phoneNumber", "bob"}};
    plat::Value bob{{"id", 2}, {"userid", "bob"}, {"firstname", "Bob"}, {"lastname", "Builder"},
                    {"headimage", picture}, {"contactinfo", {{"Phone", plat::Value::array({phone})}}}};
    // The user goes through the ordinary decoding of a directory response, so the nesting of
    // response, users and contactinfo has to keep the shape the decoder reads.
    cards->setCompanyDirectory(
        lumCompanyDirectory::decodeCompanyDirectoryFromDictionary({{"response", {{"users", plat::Value::array({bob})}}}}));
    return cards;
}

}  // namespace

int runPromptBench(plat::Application& app, const std::filesystem::path& folder) {
    testsupport::Kamailio kamailio;
    if (!kamailio.start()) {
        std::fprintf(stderr, "kamailio did not start: %s\n", kamailio.error().c_str());
        return 1;
    }
    // No devices are listed and opening one gives a null device, so the calls need no sound
    // hardware. The catalogue is set for the whole engine, so each way out after this point puts
    // the empty one back.
    SoundDeviceCatalog devices;
    devices.list = [] { return std::vector<media::SoundDeviceInfo>{}; };
    devices.open = [](int, int) { return std::make_unique<media::NullSoundDevice>(); };
    engine_set_sound_device_catalog(devices);
    int result = 0;
    {
        // The far end and everything built after it live in this inner block, so they are gone
        // before the catalogue is reset at the end.
        enginetest::FarEnd far;
        if (!far.start("bob", kamailio.domain(), kamailio.registrar("udp"), kamailio.proxy("udp"),
                       kamailio.password())) {
            std::fprintf(stderr, "the far end did not register\n");
            // This return skips the reset at the end of the function, so it does its own.
            engine_set_sound_device_catalog({});
            return 1;
        }
        // The store and the defaults are handed on by address to the telephony service and the
        // call screens, so they are declared before both and outlive them.
        sqlBase store(folder, SecretStore::openFile(folder / "p.dat", folder / "p.key"));
        plat::UserDefaults defaults(folder / "prompt-defaults.json");
        defaults.set("myPhone", "alice");
        // Starts from the shared context and replaces three of its parts, so that the screens work
        // with this bench's own telephony service, store and defaults.
        CallScreenContext context = CallScreenContext::shared();
        auto center = phoneCallCenter::create({&store, nullptr, &defaults, &ResponseMessageQueue::shareInstance()});
        context.telephony = center.get();
        context.store = &store;
        context.defaults = &defaults;
        auto cards = directoryWithBob(folder);
        // The holder gets a plain pointer while `cards` keeps the ownership, so it has to be
        // cleared again before this block ends.
        DirectoryHolder::install(cards.get());
        CallScreenLinks withDirectory = CallScreenLinks::unlinked();
        withDirectory.directory = std::make_shared<BizcardCallScreenDirectory>(*cards);
        // Two sets of prompt screens over the same context, differing only in the directory link.
        // The rounds switch between them, so the difference in time comes down to the lookup and
        // the picture.
        auto plain = std::make_shared<IncomingCallPromptScreens>(context);
        auto looked = std::make_shared<IncomingCallPromptScreens>(context, withDirectory);
        // `painted` is cleared for each round, while `named` stays true once a prompt has shown
        // the picture.
        bool painted = false, named = false;
        Clock::time_point paintedAt;
        for (const auto& screens : {plain, looked}) {
            // The frame handler is attached as soon as a prompt is opened, which is the first
            // moment its window can be reached. The time is taken inside the handler, so the
            // wake-up of the waiting loop is not added.
            screens->setPromptOpenedHandler([&](ConfirmIncomingCallViewController& prompt) {
                prompt.confirmWindow().setFirstFrameHandler([&] {
                    paintedAt = Clock::now();
                    painted = true;
                    // Bob's 96-point picture, not the icon, on the first frame.
                    const plat::ImagePtr shown = prompt.headImageView()->image();
                    named = named || (shown && shown->size() == plat::Size{96, 96});
                });
            });
        }
        TelephonyLinks links = TelephonyLinks::unlinked();
        links.notifications = plat::DesktopNotifications::loggingOnly();
        // Changes only the screens in the kept links and hands the whole set to the service again;
        // the notifications stay as they were.
        auto use = [&](const std::shared_ptr<IncomingCallPromptScreens>& screens) {
            links.screens = screens;
            center->setLinks(links);
        };
        // The service has its links before it signs in, so it is never registered without screens
        // to open.
        use(plain);
        center->setUpWithSipInfo(plat::Value{{"phone", "alice"},
                                             {"sip_passwd", kamailio.password()},
                                             {"sip_realm", kamailio.domain()},
                                             {"sip_authid", "alice"},
                                             {"sip_proxies", {{{"host", "127.0.0.1"}, {"transport", "UDP"},
                                                               {"port", kamailio.udpPort()}}}}},
                                 {});
        // Runs the event loop until the registration has succeeded, for at most 10 s. On failure
        // the rounds and reports are skipped, but the clean-up below still runs.
        if (!app.runUntil([&] { return center->mLastRegisterSucess() != 0; }, 10)) result = 1;
        set_notify_callback(&timedCallback);

        std::vector<double> toFrame, engine, toLookedUpFrame;
        // Even rounds go without the directory and odd ones with it, so 0 to 99 give 50 of each,
        // spread evenly over the run.
        for (int round = 0; round < 2 * kRounds && result == 0; ++round) {
            const bool lookUp = round % 2 == 1;
            const auto& screens = lookUp ? looked : plain;
            use(screens);
            // Has to be cleared before the call is made. Left true, it would end the wait at once,
            // and the round would be measured with the previous frame's time.
            painted = false;
            int farCall = -1;
            const auto start = Clock::now();
            far.endpoint.callMake(far.accountId, "sip:alice@" + kamailio.domain(), {}, &farCall, 0);
            if (!app.runUntil([&] { return painted; }, 10)) {
                std::fprintf(stderr, "no prompt frame in round %d\n", round);
                result = 1;
                break;
            }
            // Turns the stored ticks back into a time point. The stamp is made before the event is
            // passed on, and the prompt opens because of that event, so by now it belongs to this
            // round's call.
            const Clock::time_point callback{Clock::duration(gEngineCallbackAt.load())};
            if (lookUp) {
                toLookedUpFrame.push_back(msBetween(start, paintedAt));
            } else {
                toFrame.push_back(msBetween(start, paintedAt));
                // The engine's time is kept for the plain rounds only, so both medians of the
                // first report come from the same calls.
                engine.push_back(msBetween(start, callback));
            }
            // The far end gives up the call, and the loop then runs for up to 10 s until the
            // prompt, the call list and the engine's sessions are all gone. A leftover call would
            // otherwise meet the next INVITE and change what is measured.
            far.endpoint.callHangup(farCall);
            app.runUntil([&] { return screens->openPrompts().empty() && center->callArray().empty() &&
                                      center->getSessionCount() == 0; },
                         10);
        }
        // Guards the comparison: if the lookup found nothing, the second kind of prompt would be
        // as quick as the first and the ratio would look good for no reason.
        if (result == 0 && !named) {
            std::fprintf(stderr, "the looked-up prompts never showed bob's picture\n");
            result = 1;
        }
        if (result == 0) {
            benchsupport::report({"calls.invite_to_prompt_first_frame", medianOf(toFrame), "ms", medianOf(engine),
                                  "the engine's own INVITE-to-callback time", benchsupport::valueAtMost(50)});
            // The looked-up median is reported twice, against a ratio and against a fixed bound.
            // With 20 ms for the plain prompt, the ratio of 1.3 allows 26 ms, while the second
            // report holds the same figure to 50 ms.
            benchsupport::report({"calls.invite_to_prompt_first_frame_directory_ratio", medianOf(toLookedUpFrame), "ms",
                                  medianOf(toFrame), "the same prompt without the directory and the picture",
                                  benchsupport::ratioAtMost(1.3)});
            benchsupport::report({"calls.invite_to_prompt_first_frame_directory", medianOf(toLookedUpFrame), "ms",
                                  medianOf(toFrame), "the same prompt without the directory and the picture",
                                  benchsupport::valueBelow(50)});
        }
        // The holder lets go of the card helper while it still exists. The service is then taken
        // down, and the loop gets 50 ms to finish what is pending while the store and the defaults
        // are still there.
        DirectoryHolder::install(nullptr);
        center->tearDownSip();
        app.runFor(0.05);
    }
    engine_set_sound_device_catalog({});
    return result;
}
