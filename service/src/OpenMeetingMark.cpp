#include "service/OpenMeetingMark.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "service/lumRestfulAPI.h"

namespace lumoro::open_meeting_mark {
namespace {

constexpr char kStarted[] = "StartMeetingKey";
constexpr char kStartedKey[] = "meetingkeynumber";
constexpr char kLastKey[] = "meetingkey";

std::string textAt(const plat::Value& reply, const char* key) {
    if (!reply.is_object() || !reply.contains(key)) return {};
    const plat::Value& value = reply.at(key);
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
    return {};
}

bool saysRunning(const plat::Value& reply) {
    return textAt(reply, "status") == "ok" && textAt(reply, "meeting_status") == "1";
}

}  // namespace

void checkWithService(lumRestfulAPI& api, plat::UserDefaults& defaults, std::function<void()> done) {
    if (defaults.string(kStarted) != "1") {
        if (done) done();
        return;
    }
    std::string key = defaults.string(kStartedKey);
    if (key.empty()) key = defaults.string(kLastKey);
    if (key.empty()) {
        // A mark without a key can never be stopped: nothing to ask about.
        LUM_LOG_WARN("a meeting is marked open without its key; the mark is dropped");
        defaults.remove(kStarted);
        defaults.synchronize();
        if (done) done();
        return;
    }
    plat::UserDefaults* kept = &defaults;
    api.getMeetingStatus(key, [kept, key, done](const plat::Value& reply, const std::optional<RestError>& error) {
        if (error) {
            LUM_LOG_WARN("the open meeting %s could not be checked (%s); it stays marked open", key.c_str(),
                         error->message.c_str());
        } else if (saysRunning(reply)) {
            LUM_LOG_INFO("the meeting %s marked open still runs", key.c_str());
        } else {
            LUM_LOG_INFO("the meeting %s marked open no longer runs; calls no longer ask to close it", key.c_str());
            // Only the mark this check was about: a start since then keeps its own.
            if (kept->string(kStarted) == "1" && kept->string(kStartedKey, key) == key) {
                kept->remove(kStarted);
                kept->synchronize();
            }
        }
        if (done) done();
    });
}

}  // namespace lumoro::open_meeting_mark
