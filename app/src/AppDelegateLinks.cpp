// The two link handlers: at launch a link joins the meeting of its key ten
// seconds later; afterwards a "msg" link opens a conversation with a prepared
// text and a card link is only noted.

#include "ValueText.h"
#include "app/AppDelegate.h"
#include "app/LinkParsing.h"
#include "app/MainWindow.h"
#include "app/neighbours/ShellCallScreens.h"
#include "app/neighbours/ShellChat.h"
#include "service/control/ControlTelephony.h"
#include "foundation/Notification.h"
#include "foundation/StringUtils.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "service/LogRedactor.h"
#include "service/MeetingResolution.h"
#include "service/lumRestfulAPI.h"
#include "store/sqlBase.h"

namespace lumoro {

namespace {

using detail::textOf;

// The standard defaults stand in when the context brings none, so callers always get a usable
// reference.
plat::UserDefaults& defaultsOf(const ShellContext& context) {
    return context.defaults ? *context.defaults : plat::UserDefaults::standard();
}

}  // namespace

// A refusal is a non-empty reason, which is logged in place of the link's text. What passes goes
// by launching_, which applicationDidFinishLaunching clears before the login window is made: until
// then a link can only join a meeting, afterwards it takes the running handler.
void AppDelegate::openLink(const std::string& text) {
    if (const std::string why = links::refusal(text); !why.empty()) {
        LUM_LOG_ERROR("a link was dropped: %s", why.c_str());
        return;
    }
    if (launching_) handleURLEvent(text);
    else handleGetURLEvent(text);
}

void AppDelegate::linkFromOtherCopy(const std::string& message) {
    // The platform brings the application to the front before it delivers a
    // link; a signed-in user's link is read only while the main window is key.
    if (SorvantaWindow* shown = window()) shown->makeKeyAndOrderFront();
    // An empty message only raises the window.
    if (!message.empty()) openLink(message);
}

// ---- At launch ----

void AppDelegate::handleURLEvent(const std::string& text) {
    LUM_LOG_RAW(plat::log::Level::Info, "%s", text.c_str());
    auto key = links::meetingKey(text);
    if (!key) {
        LUM_LOG_INFO("the launch link carries no meeting key");
        return;
    }
    LUM_LOG_RAW(plat::log::Level::Info, "%s", key->c_str());
    // The key is copied into the closure because the parsed link is gone when the delay ends. The
    // delegate is looked up again at that moment, so a join whose delegate no longer exists is
    // dropped.
    plat::dispatchMainAfter(context_.launchJoinDelay, [key = *key] {
        if (AppDelegate* delegate = AppDelegate::shared()) delegate->joinMeeting(key);
    });
}

// The join runs in two steps: the service is asked about the key here, and joinMeetingWithReply
// places the call once the answer is in. A stored StartMeetingKey of "1" ends it before any
// request is sent.
void AppDelegate::joinMeeting(const std::string& key) {
    if (defaultsOf(context_).string("StartMeetingKey") == "1") return;
    LUM_LOG_RAW(plat::log::Level::Info, "actionJoinMeetingKey");
    if (!context_.api) return;
    context_.api->getJoinMeetingInfo(key, [key](const plat::Value& reply, const std::optional<RestError>& error) {
        if (error) {
            LUM_LOG_RAW(plat::log::Level::Error, "getJoinMeetingInfo error = %s", error->message.c_str());
            return;
        }
        if (AppDelegate* delegate = AppDelegate::shared()) delegate->joinMeetingWithReply(key, reply);
    });
}

void AppDelegate::joinMeetingWithReply(const std::string& key, const plat::Value& reply) {
    LUM_LOG_RAW(plat::log::Level::Info, "getJoinMeetingInfo result = %s", redact::clean(plat::writeJson(reply)).c_str());
    // Any status but "ok" ends the join here, before a call is placed or a window opened.
    if (!reply.is_object() || textOf(reply, "status") != "ok") return;
    // Results that are missing or not an object become an empty object, so the lookups below need
    // no checks of their own.
    const plat::Value results = reply.contains("results") && reply["results"].is_object() ? reply["results"]
                                                                                         : plat::Value::object();
    const std::string joinHost = textOf(results, "join_host");
    const std::string originHost = textOf(results, "origin_host");
    const CaptureSize size = captureSizeForResolution(textOf(results, "resolution"));

    // The service is told of the join before the call is placed, and its answer is only logged: a
    // failed update does not hold the call back. The api is used unchecked because joinMeeting
    // returns early without one.
    context_.api->updateJoinMeetingInfo(key, "join", store().mCallId().value_or(""),
                                        [](const plat::Value& done, const std::optional<RestError>& error) {
                                            if (error) LUM_LOG_RAW(plat::log::Level::Error, "%s", error->message.c_str());
                                            else
                                                LUM_LOG_RAW(plat::log::Level::Info, "updateJoinMeetingInfo join results = %s",
                                                            redact::clean(plat::writeJson(done)).c_str());
                                        });
    // This value stays when there is no telephony. The call window opens all the same and receives
    // it as its call id.
    int32_t callId = ControlTelephony::kCallFailed;
    if (context_.controlTelephony) {
        context_.controlTelephony->videoSetSettings(size.width, size.height, 0, 0);
        LUM_LOG_RAW(plat::log::Level::Info, "join_host: %s", joinHost.c_str());
        callId = context_.controlTelephony->callConference(joinHost, true, false, false, key);
    }
    CallWindowSetup setup;
    setup.number = joinHost;
    setup.callId = callId;
    setup.hasVideo = true;
    setup.meetingKey = key;
    setup.meetingHostId = joinHost;
    // The window opens whatever callConference returned, so the setup has to carry a failed call
    // id as well as a live one.
    openCallWindow(setup);
    Notification::performData(WHATSUP_UPDATE);
    plat::UserDefaults& defaults = defaultsOf(context_);
    defaults.set("origin_host", originHost);
    defaults.set("join_host", joinHost);
    defaults.synchronize();
}

// ---- While running ----

void AppDelegate::handleGetURLEvent(const std::string& text) {
    // This is the test that linkFromOtherCopy raises the window for.
    if (!mainWindow_ || !mainWindow_->isKeyWindow()) {
        LUM_LOG_INFO("a link arrived while no user is signed in; ignored");
        return;
    }
    if (!links::isUrlText(text)) return;
    // Searching backwards from position 0 can match only at the very start, so the prefix further
    // along in a link does not make it a card link.
    if (text.rfind(links::kCardImportPrefix, 0) == 0) {
        // Cards are not imported from links: showing a progress view here
        // would leave the main window refusing every click.
        LUM_LOG_INFO("a card link arrived (%zu characters); cards are not imported from links",
                     text.size() - std::string_view(links::kCardImportPrefix).size());
        return;
    }
    auto link = links::runningLink(text);
    if (!link) return;
    LUM_LOG_INFO("method %s", link->method.c_str());
    if (link->method != "msg") {
        LUM_LOG_INFO("a link of the unknown method \"%s\" was dropped", link->method.c_str());
        return;
    }
    // No value means the link had no "msg" parameter, which is allowed: the conversation then
    // opens with its text field left alone. A text that is present but does not decode drops the
    // whole link.
    std::optional<std::string> message;
    if (auto it = link->parameters.find("msg"); it != link->parameters.end()) {
        // Trimming comes before decoding, so blanks around the raw value go while an encoded %20
        // at either end stays part of the text.
        message = URLDecode(trim(it->second));
        if (!message) {
            LUM_LOG_ERROR("a msg link whose text does not decode was dropped");
            return;
        }
    }
    auto to = link->parameters.find("to");
    if (to == link->parameters.end()) {
        sorvanta_->firstController().newMessage(plat::MenuItem::make("lol"));
        return;
    }
    std::string phone = to->second;
    // One leading plus is removed before the lookup: "+123" becomes "123", while a lone "+" is
    // kept because the size must exceed 1.
    if (phone.size() > 1 && phone.front() == '+') phone.erase(0, 1);
    auto user = context_.chat ? context_.chat->userWithPhone(phone) : std::nullopt;
    if (!user) return;
    RightPane* pane = Sorvanta::rightViewController();
    if (!pane) return;
    // The conversation is shown first, so that the text lands in the field of the chosen user. It
    // is only placed there; nothing here sends it.
    pane->showConversation(*user, this);
    if (message) pane->setStringValueToTextField(*message);
}

}  // namespace lumoro
