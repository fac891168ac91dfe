/*
 * Opens a call window in front for each request and returns its screen. Every window gets a copy
 * of the stored links with this opener put in, so its screens can open further windows.
 */
#include "app/FrontCallWindowOpener.h"

#include "calls/CallViewController.h"
#include "calls/CallWindow.h"
#include "platform/core/Log.h"

namespace lumoro {

std::shared_ptr<FrontCallWindowOpener> FrontCallWindowOpener::make(CallScreenContext context, CallScreenLinks links) {
    // Held by the screens' links, never by itself.
    links.windows.reset();
    return std::shared_ptr<FrontCallWindowOpener>(new FrontCallWindowOpener(context, std::move(links)));
}

std::shared_ptr<CallViewController> FrontCallWindowOpener::openCallWindow(const CallWindowRequest& request) {
    LUM_LOG_INFO("call window for call %d in front", request.callId);
    CallScreenLinks links = links_;
    // Set on the copy alone. In links_ it would make the opener hold itself and never be freed.
    links.windows = shared_from_this();
    auto window = CallWindow::make(request.user, context_, std::move(links));
    std::shared_ptr<CallViewController> screen = window->callViewController();
    screen->setMCallType(request.callType);
    screen->setMCallPhone(request.callPhone);
    screen->setMCallid(request.callId);
    screen->setMHasIncomingVideo(request.hasVideo);
    // An empty key becomes no key at all, while an empty host id leaves the screen's own value
    // untouched.
    screen->setMMeetingKey(request.meetingKey.empty() ? std::nullopt : std::optional<std::string>(request.meetingKey));
    if (!request.meetingHostId.empty()) screen->setMMeetingHostID(request.meetingHostId);
    // Comes last, so the window appears with its call details already set.
    window->presentForCall(request.hasVideo);
    return screen;
}

}  // namespace lumoro
