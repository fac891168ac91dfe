// Messages from the other side: a meeting's upstream-switch request (leave,
// or leave and join again by key), the meeting-key join, the call screens'
// alert, the monitor-call message with its remote-control button, and a
// peer's remote-control commands.

#include <map>

#include "CallScreenSupport.h"
#include "calls/CallViewController.h"
#include "foundation/DataEncoding.h"
#include "foundation/Notification.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/Slider.h"
#include "service/lumRestfulAPI.h"
#include "store/sqlBase.h"
#include "telephony/RemoteControlSenders.h"
#include "telephony/phoneCallCenter.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/screens/BlockAlert.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

using namespace callscreen;
using State = OVImageButton::State;

namespace {

// The last "-" field of the Base64 content of a monitor-call message.
std::string randomIdOf(const plat::Value& message) {
    const std::string text = textFromBase64String(memberText(message, "msg_content")).value_or("");
    const size_t dash = text.rfind('-');
    return dash == std::string::npos ? text : text.substr(dash + 1);
}

struct Resolution {
    int width, height;
};

Resolution resolutionFor(const std::string& name) {
    if (name == "QVGA") return {320, 240};
    if (name == "720p") return {1280, 720};
    return {640, 480};
}

// Screens the plain opener made, kept until they have finished.
std::vector<std::shared_ptr<CallViewController>>& plainScreens() {
    static std::vector<std::shared_ptr<CallViewController>> screens;
    return screens;
}

// Without a window opener: a plain titled window of 600 by 140, centred
// 10 points below the top of the main screen.
std::shared_ptr<CallViewController> openPlainCallWindow(const CallWindowRequest& request,
                                                        const CallScreenContext& context,
                                                        const CallScreenLinks& links) {
    auto screen = CallViewController::make(context, links);
    screen->setMCallType(request.callType);
    screen->setMCallPhone(request.callPhone);
    screen->setMCallid(request.callId);
    screen->setMHasIncomingVideo(request.hasVideo);
    screen->setMMeetingHostID(request.meetingHostId);
    screen->setMMeetingKey(request.meetingKey.empty() ? std::nullopt : std::optional<std::string>(request.meetingKey));
    screen->setUser(request.user);
    const plat::Size size{CallViewController::kWindowWidth, CallViewController::kWindowHeight};
    const plat::Rect main = plat::BorderlessWindow::mainScreenFrame();
    auto window = std::make_shared<plat::Window>(
        plat::Rect(main.minX() + (main.width() - size.width) / 2, main.maxY() - 10 - size.height, size.width,
                   size.height),
        plat::WindowStyle::Titled | plat::WindowStyle::Closable);
    // A call ends by its own buttons, never by a stray Escape.
    window->setClosesOnEscape(false);
    window->setContentView(screen->view());
    screen->setCallWindow(window);
    window->makeKeyAndOrderFront();
    plainScreens().push_back(screen);
    std::weak_ptr<CallViewController> weak = screen;
    screen->setDidFinishHandler([weak] {
        // Let go on the next turn, not from inside the screen's own call.
        plat::dispatchMain([weak] {
            std::erase_if(plainScreens(), [&](const auto& kept) { return kept == weak.lock(); });
        });
    });
    return screen;
}

}  // namespace

// ---- Meeting rejoin -------------------------------------------------------------------------

void CallViewController::joinMeetingAgain(const NotificationEvent& event) {
    const plat::Value info = valueOf(event.userInfo);
    LUM_LOG_RAW(plat::log::Level::Info, "joinMeetingAgain callInfo : %s", plat::writeJson(info).c_str());
    std::weak_ptr<CallViewController> weak = self();
    plat::runOnMainQueue([weak, info] {
        auto me = weak.lock();
        if (!me || me->closed_) return;
        const std::string callText = formatted(info, "callid");
        const int32_t callId = CallLegEntry{callText, "", "0", "0"}.callId();
        if (!me->isOwnCall(callId)) {
            LUM_LOG_INFO("An upstream switch for call %s, which is not this screen's, is ignored", callText.c_str());
            return;
        }
        const std::string type = formatted(info, "hangup_type");
        if (type == "type0") {
            const std::optional<std::string> key = me->mMeetingKey_;
            LUM_LOG_RAW(plat::log::Level::Info, "hangup_type type0  _mMeetingKey = %s", key.value_or("(null)").c_str());
            if (me->context_.api) {
                const std::string own = me->context_.store ? me->context_.store->mCallId().value_or("") : "";
                me->context_.api->updateJoinMeetingInfo(
                    key.value_or(""), "leave", own,
                    [me, key](const plat::Value& reply, const std::optional<RestError>& error) {
                        if (error) {
                            LUM_LOG_RAW(plat::log::Level::Info, "%s", error->message.c_str());
                            return;
                        }
                        LUM_LOG_RAW(plat::log::Level::Info, "leaveMeeting updateJoinMeetingInfo results = %s",
                                    plat::writeJson(reply).c_str());
                        me->actionJoinMeetingKey(key);
                    });
            }
        } else if (type == "type1") {
            LUM_LOG_RAW(plat::log::Level::Info, "hangup_type type1");
            me->leaveMeeting();
        }
        if (me->callIdArray_.size() != 1) me->doExitCallTypeOne(callId);
    });
}

// ---- Meeting-key join ----------------------------------------------------------------------------

void CallViewController::actionJoinMeetingKey(const std::optional<std::string>& meetingKey) {
    LUM_LOG_RAW(plat::log::Level::Info, "actionJoinMeetingKey self = %p", static_cast<void*>(this));
    LUM_LOG_RAW(plat::log::Level::Info, "getJoinMeetingInfo:_mMeetingKey = %s", meetingKey.value_or("(null)").c_str());
    if (!context_.api) {
        LUM_LOG_WARN("No service client to ask where the meeting is joined");
        return;
    }
    auto me = self();
    const std::string key = meetingKey.value_or("");
    context_.api->getJoinMeetingInfo(key, [me, key](const plat::Value& reply, const std::optional<RestError>& error) {
        if (error) {
            LUM_LOG_RAW(plat::log::Level::Info, "createMeetingKey error = %s", error->message.c_str());
            return;
        }
        if (memberText(reply, "status") == std::string("ok")) {
            LUM_LOG_RAW(plat::log::Level::Info, "callviewcontroller createMeetingKey result = %s", plat::writeJson(reply).c_str());
            me->joinMeetingReply(key, reply);
            return;
        }
        std::string message = formatted(reply, "message");
        if (message == "(null)") {
            LUM_LOG_WARN("The meeting-join reply holds neither a status \"ok\" nor a message: %s", plat::writeJson(reply).c_str());
            message = localized("Meeting.CannotJoin");
        }
        me->alertMsgWithTitle(localized("meeting"), message);
        const std::string code = formatted(reply, "code");
        if (code == "2" || code == "3" || code == "509")
            LUM_LOG_RAW(plat::log::Level::Info, "alert = %s  %d", message.c_str(), 2);
    });
}

void CallViewController::joinMeetingReply(const std::string& key, const plat::Value& reply) {
    const plat::Value results = reply.is_object() && reply.contains("results") ? reply.at("results") : plat::Value();
    const std::string host = formatted(results, "join_host");
    const std::string origin = formatted(results, "origin_host");
    const Resolution resolution = resolutionFor(formatted(results, "resolution"));
    if (host == "(null)" || host.empty()) {
        LUM_LOG_WARN("The meeting %s cannot be joined: the service named no join host", key.c_str());
        return;
    }
    const std::string own = context_.store ? context_.store->mCallId().value_or("") : std::string();
    LUM_LOG_RAW(plat::log::Level::Info, "updateJoinMeetingInfo:_mMeetingKey = %s", key.c_str());
    context_.api->updateJoinMeetingInfo(key, "join", own,
                                        [](const plat::Value& joined, const std::optional<RestError>& error) {
                                            LUM_LOG_RAW(plat::log::Level::Info,
                                                        "joinMeetingAgain updateJoinMeetingInfo results = %s   and "
                                                        "error = %s",
                                                        plat::writeJson(joined).c_str(),
                                                        error ? error->message.c_str() : "(null)");
                                        });
    telephony().videoSetSettings(resolution.width, resolution.height, 15, 0);
    LUM_LOG_RAW(plat::log::Level::Info, "join_host: %s", host.c_str());
    const int32_t callId = telephony().call(host, true, false, false, key);

    CallWindowRequest request;
    request.user = directoryUserOrPlaceholder(host);
    request.callType = kOutgoing;
    request.callPhone = host;
    request.callId = callId;
    request.hasVideo = true;
    request.meetingHostId = host;
    request.meetingKey = key;
    if (links_.windows) links_.windows->openCallWindow(request);
    else {
        logUnsetLink("CallScreenLinks.windows", "the meeting's call window (a plain one instead)");
        openPlainCallWindow(request, context_, links_);
    }
    Notification::performData(WHATSUP_UPDATE);

    defaults().set("meetingkey", key);
    defaults().set("origin_host", origin);
    defaults().set("join_host", host);
    defaults().synchronize();
}

// ---- The alert -------------------------------------------------------------------------------------

void CallViewController::alertMsgWithTitle(const std::string& title, const std::string& content) {
    auto alert = BlockAlert::alertWithMessageText(title, content, [](long) {});
    alert->addButtonWithTitle(localized("Conference.OK"));
    lastAlert_ = alert;
    alert->show();
}

// ---- Monitor call and remote control ------------------------------------------------------------------

void CallViewController::doShowRemoteControlAction(const NotificationEvent& event) {
    const plat::Value message = valueOf(event.userInfo);
    std::weak_ptr<CallViewController> weak = self();
    plat::runOnMainQueue([weak, message] {
        auto me = weak.lock();
        if (!me || me->closed_ || !me->topBarView_) return;
        me->remoteControlDict_ = message;
        me->mIsShowRemoteControl_ = true;
        auto button = me->makeImageButton(plat::Rect(186, 0, 30, 30), "icon_voip_control_remote_nor",
                                          "icon_voip_control_remote_pressed", false);
        std::weak_ptr<CallViewController> owner = me;
        button->addPressHandler([owner](OVImageButton&) {
            if (auto screen = owner.lock()) screen->doShowControl();
        });
        me->topBarView_->addSubview(button);
        me->remoteButtons_.push_back(button);
        LUM_LOG_RAW(plat::log::Level::Info, "doShowRemoteControlAction");
        ++me->moveDirectionWindows_;
        const std::string randomId = randomIdOf(message);
        if (me->links_.remoteControl) me->links_.remoteControl->openDirectionWindow(randomId, me->mCallPhone_);
        else logUnsetLink("CallScreenLinks.remoteControl", "the remote-camera direction window");
    });
}

void CallViewController::doShowControl() {
    const std::string randomId = randomIdOf(remoteControlDict_);
    const std::string remote = memberText(remoteControlDict_, "from_uuid").value_or("");
    if (links_.remoteControl) links_.remoteControl->presentRemoteControlPad(randomId, remote);
    else logUnsetLink("CallScreenLinks.remoteControl", "the remote-control pad");
}

void CallViewController::remoteControl(const NotificationEvent& event) {
    const plat::Value command = valueOf(event.userInfo);
    LUM_LOG_RAW(plat::log::Level::Info, "remoteControl = %s", plat::writeJson(command).c_str());
    // The notification is the telephony service's; only a sender it lets steer
    // the user's calls is acted on, whoever else posts the name.
    const std::string sender = memberText(command, kRemoteControlSenderKey).value_or("");
    if (!context_.telephony || !maySteerUsersCalls(*context_.telephony, sender)) {
        LUM_LOG_WARN("A remote-control command from \"%s\", who may not steer this user's calls, is dropped",
                     sender.c_str());
        return;
    }
    std::weak_ptr<CallViewController> weak = self();
    plat::runOnMainQueue([weak, command] {
        if (auto me = weak.lock(); me && !me->closed_) me->remoteControlOnMain(command);
    });
}

void CallViewController::remoteControlOnMain(const plat::Value& command) {
    const std::string type = memberText(command, "handle_type").value_or("");
    const plat::Value info =
        command.is_object() && command.contains("handle_info") ? command.at("handle_info") : plat::Value::object();
    // A command's argument; none (logged) when it is missing or not a text.
    auto argument = [&](const char* key) -> std::optional<std::string> {
        std::optional<std::string> text = memberText(info, key);
        if (!text || text->empty()) {
            LUM_LOG_WARN("The remote-control command \"%s\" without \"%s\" is dropped", type.c_str(), key);
            return std::nullopt;
        }
        return text;
    };
    if (type == "remote_control_holdon" || type == "remote_control_unholdon") {
        doHoldPhone();
    } else if (type == "remote_control_mute") {
        if (!micSlider_) return;
        value_ = micSlider_->intValue();
        micSlider_->setIntValue(0);
        telephony().doMuteUnmute(0.0f);
    } else if (type == "remote_control_unmute") {
        if (!micSlider_) return;
        micSlider_->setIntValue(value_);
        telephony().doMuteUnmute(static_cast<float>(micSlider_->intValue()));
    } else if (type == "remote_control_hangup_call") {
        doExitCall();
    } else if (type == "remote_control_transfer") {
        if (auto number = argument("transfer_number")) transferCall(number);
    } else if (type == "remote_control_down_volume") {
        // This word carries the digits to send (the desk's own naming).
        if (auto digits = argument("dtmf_number")) {
            if (digits->find_first_not_of("0123456789*#ABCDabcd") != std::string::npos) {
                LUM_LOG_WARN("Remote DTMF digits \"%s\" that are no keys are dropped", digits->c_str());
                return;
            }
            telephony().dialdtmf(*digits, mCallid_);
        }
    } else if (type == "remote_control_dtmf" || type == "remote_control_up_volume") {
        LUM_LOG_INFO("The remote-control command \"%s\" asks nothing of the call", type.c_str());
    } else {
        LUM_LOG_WARN("An unknown remote-control command \"%s\" is dropped", type.c_str());
    }
}

}  // namespace lumoro
