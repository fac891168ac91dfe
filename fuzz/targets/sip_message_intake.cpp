// A SIP MESSAGE as the telephony service takes it in: the answer the SIP road
// gives the body (sipMessageAnswer, on the stack's thread), then the intake
// ("onMessage": the sender's name put into a body without "fromuserid", the
// message written back and read by type) with the main queue's part run too.
// Input: one byte with the length of the sender's name, the name's bytes (any
// bytes: a From user part need not be UTF-8), then the body. Whatever comes,
// nothing throws and every text written back is valid UTF-8.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "InstantMessageChecks.h"
#include "platform/core/MainQueue.h"
#include "platform/core/PlainMainLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/DesktopNotifications.h"
#include "telephony/phoneCallCenter.h"

namespace {

class SilentNotices : public plat::DesktopNotifications {
public:
    void deliver(const plat::DesktopNotice&) override {}
    void setActivationHandler(plat::NoticeActivation) override {}
    bool usesNotificationService() const override { return false; }
};

struct Intake {
    plat::PlainMainLoop loop;
    plat::UserDefaults defaults{std::filesystem::temp_directory_path() / "lumoro-fuzz-intake-defaults.json"};
    std::shared_ptr<lumoro::phoneCallCenter> center;
    Intake() {
        defaults.set("myPhone", "alice");
        lumoro::TelephonyContext context;
        context.defaults = &defaults;
        lumoro::TelephonyLinks links = lumoro::TelephonyLinks::unlinked();
        links.notifications = std::make_shared<SilentNotices>();
        center = lumoro::phoneCallCenter::create(context, links);
    }
    // Runs what the intake left for the main queue.
    void drain() {
        bool reached = false;
        plat::dispatchMain([&reached] { reached = true; });
        (void)loop.runUntil([&reached] { return reached; }, 1.0);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Intake intake;
    if (size == 0) return 0;
    const size_t nameLength = std::min<size_t>(data[0], size - 1);
    const std::string name(reinterpret_cast<const char*>(data + 1), nameLength);
    const std::string body(reinterpret_cast<const char*>(data + 1 + nameLength), size - 1 - nameLength);
    const int answer = lumoro::sipMessageAnswer("text/plain", body);
    if (answer != 200 && answer != 400 && answer != 413 && answer != 415) std::abort();
    const std::string from = "sip:" + name + "@lumoro.test";
    const char* params[8] = {from.c_str(), "sip:alice@lumoro.test", "", "text/plain", body.c_str(), "", "", ""};
    intake.center->handleEngineEvent("onMessage", params);
    intake.drain();
    return 0;
}
