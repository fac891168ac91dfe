/*
 * Relays activity notes to a display callback on the main thread and paints a status onto a text
 * field. The observer registers under its own token; the poster's thread copies two texts out of
 * the note, and a main-queue block passes them to the callback. Destruction ends the registration
 * through stop().
 */
#include "callcenter/ActivityNoteObserver.h"

#include "callcenter/CallCenterRecords.h"
#include "foundation/NotificationCenter.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/TextField.h"
#include "telephony/TelephonyNames.h"

namespace lumoro {

namespace {

// The value may be stored as a plat::Value or as a plain std::string, so both are tried; no
// userInfo, a missing key or another type gives "".
std::string activityNoteText(const NotificationEvent& event, const std::string& key) {
    if (!event.userInfo) return "";
    if (const auto* value = event.userInfo->get<plat::Value>(key); value && value->is_string())
        return value->get<std::string>();
    if (const auto* text = event.userInfo->get<std::string>(key)) return *text;
    return "";
}

}  // namespace

ActivityNoteObserver::~ActivityNoteObserver() { stop(); }

void ActivityNoteObserver::observe(Show show) {
    // A second call while observing is ignored: the first callback stays in place until stop().
    if (observing_ || !show) return;
    observing_ = true;
    NotificationCenter::defaultCenter().addObserver(
        std::static_pointer_cast<const void>(token_), ACTIVITYSTATUSNOTE, [show](const NotificationEvent& event) {
            // On the poster's thread: copy the texts and go on without waiting.
            std::string userId = activityNoteText(event, "userid");
            std::string userStatus = activityNoteText(event, "userstatus");
            // The block owns copies of the callback and the texts, so it needs neither the note
            // nor this observer when it runs.
            plat::dispatchMain([show, userId = std::move(userId), userStatus = std::move(userStatus)] {
                show(userId, userStatus);
            });
        });
}

void ActivityNoteObserver::stop() {
    if (!observing_) return;
    observing_ = false;
    NotificationCenter::defaultCenter().removeObserver(token_.get());
}

namespace callcenter {

void showActivity(plat::TextField& line, const std::string& userStatus) {
    const ActivityLook look = activityLookOf(userStatus);
    line.setStringValue(look.text);
    line.setTextColor(plat::Color::rgb255(look.red, look.green, look.blue));
}

}  // namespace callcenter

}  // namespace lumoro
