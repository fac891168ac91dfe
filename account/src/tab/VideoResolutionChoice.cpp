/*
 * Saves a chosen video resolution, gives it to the telephony service at once and restarts the
 * agent when no call is live. During a call, choose() sets restartPending_ and subscribes to the
 * disconnect event, which leads to restartWhenIdle() on the main queue. Choices made during the
 * same call share that one flag, and so one restart.
 */
#include "account/tab/VideoResolutionChoice.h"

#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"

namespace lumoro {

std::shared_ptr<VideoResolutionChoice> VideoResolutionChoice::make(sqlBase& store, phoneCallCenter& telephony) {
    return std::make_shared<VideoResolutionChoice>(store, telephony);
}

VideoResolutionChoice::~VideoResolutionChoice() {
    if (observing_) Notification::removeObserver(this);
}

bool VideoResolutionChoice::callIsLive() const { return telephony_.mInCall() || !telephony_.callArray().empty(); }

void VideoResolutionChoice::choose(const VideoResolutionOption& option) {
    store_.saveSetting(kVideoResolutionSetting, option.text);
    telephony_.videoSetSettings(option.width, option.height, kVideoFrameRate, kVideoBitRate);
    if (!callIsLive()) {
        telephony_.restartUac();
        return;
    }
    LUM_LOG_INFO("video resolution %s: the agent restarts when the live calls have ended", option.text);
    restartPending_ = true;
    // The subscription stays until the destructor, so a later choice only has to set the flag
    // again.
    if (observing_) return;
    observing_ = true;
    std::weak_ptr<VideoResolutionChoice> weak = weak_from_this();
    // The aliasing pointer makes the observer's address exactly `this`, the one the destructor
    // hands to removeObserver.
    Notification::addObserver(std::shared_ptr<const void>(shared_from_this(), this), CALL_STATE_DISCONNECTED,
                              [weak](const NotificationEvent&) {
                                  // The call record leaves the service after its event.
                                  plat::dispatchMain([weak] {
                                      if (auto self = weak.lock()) self->restartWhenIdle();
                                  });
                              });
}

void VideoResolutionChoice::restartWhenIdle() {
    if (!restartPending_) return;
    if (callIsLive()) {
        std::weak_ptr<VideoResolutionChoice> weak = weak_from_this();
        // Another call may still be live, so the check repeats every half second. Several such
        // chains can run together; the first to find the service idle clears the flag, and the
        // others stop at it.
        plat::dispatchMainAfter(0.5, [weak] {
            if (auto self = weak.lock()) self->restartWhenIdle();
        });
        return;
    }
    restartPending_ = false;
    telephony_.restartUac();
}

}  // namespace lumoro
