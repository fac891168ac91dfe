#include <cctype>
#include <strings.h>

#include "CallRoute.h"
#include "EngineHooks.h"
#include "EngineState.h"
#include "StackCallbacks.h"
#include "sipengine/engine/Accounts.h"
#include "sipengine/engine/CallControl.h"
#include "sipengine/engine/CameraDiscovery.h"
#include "sipengine/engine/RTSPStream.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/EngineEvents.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/engine/CallVideo.h"
#include "sipengine/engine/VideoDevices.h"

namespace lumoro::engine {
namespace {

std::string headerOf(const stack::HeaderList& headers, const char* name, size_t max)
{
    return cut(stack::findHeader(headers, name), max);
}

bool hasHeader(const stack::HeaderList& headers, const char* name)
{
    for (const auto& h : headers) {
        if (strcasecmp(h.name.c_str(), name) == 0) return true;
    }
    return false;
}

bool callInfo(int callId, stack::CallInfo& info)
{
    AgentRef agent;
    int stackCallId = -1;
    return routeCall(callId, agent, stackCallId) && agent.endpoint->callGetInfo(stackCallId, &info) == stack::kSuccess;
}

int audioSlotOf(int callId)
{
    AgentRef agent;
    int stackCallId = -1;
    if (!routeCall(callId, agent, stackCallId) || !agent.media) return -1;
    return agent.media->audioSlot(stackCallId);
}

// Joins a newly active call's audio with every other call that has audio
// (all agents share one bridge), so the calls hear each other.
void conferenceWithOtherCalls(int callId, int slot)
{
    media::MediaEndpoint* core = mediaEndpoint();
    if (!core) return;
    for (const AgentRef& agent : allAgents()) {
        for (int stackCallId = 0; stackCallId < kSecondaryCallCapacity; ++stackCallId) {
            const int other = engineCallId(agent.recordIndex, stackCallId);
            if (other == callId || !agent.media) continue;
            const int otherSlot = agent.media->audioSlot(stackCallId);
            if (otherSlot < 0 || otherSlot == slot) continue;
            core->bridge().connect(slot, otherSlot);
            core->bridge().connect(otherSlot, slot);
        }
    }
}

bool hasVideoLine(const stack::CallInfo& info)
{
    for (const auto& line : info.media) {
        if (line.type == "video") return true;
    }
    return false;
}

// The call's incoming window (of its first video line that has one) and stream go to its session.
void on_call_video_state(int callId, CallSession& session, const stack::MediaLineInfo& line)
{
    printfTrace("on_call_video_state\n");
    if (line.windowId < 0 || session.video_win_id >= 0) return;
    session.video_win_id = line.windowId;
    void* stream = nullptr;
    pjsua_vid_win_get_stream(callId, &stream);
    session.video_stream = stream;
    printfTrace("on_call_video_state: set video window, video_win_wid=%d\n", line.windowId);
    registerDataReceiver(callId);
}

void notify_call_state(const char* stateName, const std::string& callId, const std::string& code,
                       const std::string& text, const std::string& video, const std::string& sipCallId)
{
    post_ui_message("onCallState", stateName, callId.c_str(), code.c_str(), text.c_str(), video.c_str(),
                    sipCallId.c_str(), "", "");
}

void disconnected(int callId, const std::string& idText, const std::string& code, const std::string& text,
                  const std::string& video, const std::string& sipCallId)
{
    EngineState& s = state();
    destroyRecorder();
    CallSession* session = get_session(callId);
    stopRTSPStream();
    stopRecordingOfEndingCall(callId);
    endDesktopShare(callId);
    if (session && session->camera_streaming) {
        session->camera_streaming = 0;
        stopOnvifVideoStream(callId);
    }
    // The primary video call's slot is freed like any other: a slot kept for
    // ever would hold the session count above 0 and block tear-down.
    if (session) {
        clear_session(session);
        resetSession(session);
    }
    s.has_incoming_call = 0;
    notify_call_state("disconnected", idText, code, text, video, sipCallId);
    s.keep_alive_flag = 1;
    wakeKeepAlive();
}

void confirmed(const std::string& idText, const std::string& code, const std::string& text, const std::string& video,
               const std::string& sipCallId)
{
    adjustmiclevel(10);
    adjustspeakerlevel(30);
    if (get_session_count() > 1 && get_non_downstream_session_count() > 1 && state().is_meeting_host.load()) {
        set_display_layout_mode(4);
    }
    notify_call_state("confirmed", idText, code, text, video, sipCallId);
}

}  // namespace

void on_incoming_call(const stack::IncomingCall& call)
{
    EngineState& s = state();
    printfTrace("on_incoming_call()\n");
    const std::string sipCallId = cut(call.sipCallId, 39);
    CallSession* session = start_session(call.callId);
    if (session) {
        session->remote_video_count = call.videoLinesOffered;
        session->video = call.videoLinesOffered;
    }
    const std::string uuid = headerOf(call.headers, "X-Mobrik-UUID", 199);
    const std::string info = hasHeader(call.headers, "X-Lumoro-Info")
                                 ? headerOf(call.headers, "X-Lumoro-Info", 199)
                                 : headerOf(call.headers, "X-Lumoro-Conference-Info", 199);
    const std::string conf = headerOf(call.headers, "X-Join-Conf", 199);
    if (!conf.empty()) {
        printfTrace("on_incoming_call, has conf number: %s\n", conf.c_str());
        // Another live call besides this one (the preview's pseudo session is not counted).
        const bool others = get_session_count() > (session ? 1 : 0);
        if (session && isConferenceNumber(conf.c_str()) && conf == s.text(s.active_conf_number) && others) {
            session->downstream = 1;
        }
    }
    const char* videoIndicator = call.videoLinesOffered == 2 ? "2" : call.videoLinesOffered > 0 ? "1" : "0";
    const std::string idText = std::to_string(call.callId);
    // Set before the event: a listener may answer on its own thread before this returns.
    s.has_incoming_call = 1;
    post_ui_message("onIncomingCall", call.fromUri.c_str(), call.toUri.c_str(), idText.c_str(), uuid.c_str(),
                    videoIndicator, info.c_str(), sipCallId.c_str(), conf.c_str());
    post_ui_message("localnotify", "incomingcall", call.fromUri.c_str());
}

void on_call_state(int callId, const stack::CallEvent& event)
{
    EngineState& s = state();
    stack::CallInfo info;
    callInfo(callId, info);
    const std::string idText = std::to_string(callId);
    const std::string sipCallId = cut(info.sipCallId, 39);
    const int status = event.statusCode ? event.statusCode : info.lastStatus;
    const std::string code = std::to_string(status);
    const std::string text = cut(event.reason.empty() ? info.lastStatusText : event.reason, 99);
    const std::string video = hasVideoLine(info) ? "1" : "0";
    printfTrace("on_call_state(), state: %d\n", int(event.state));
    if (event.kind == stack::CallEvent::Kind::User) {
        if (strcasecmp(event.userName.c_str(), "INFO") == 0 && !event.userValue.empty()) {
            const std::string body = cut(event.userValue, 99);
            notify_call_state("info", idText, code, body, video, sipCallId);
            printfTrace("notify_call_state: info, message=%s\n", body.c_str());
        } else if (event.userName == "PICTURE_ORIENT" && !event.userValue.empty()) {
            const std::string body = cut(event.userValue, 99);
            post_ui_message("onScreenOrientation", body.c_str());
            printfTrace("notify_call_state: screen_orientation, message=%s\n", body.c_str());
            printfTrace("notify_call_state: screen_orientation, message=%s\n", body.c_str());
            s.screen_orientation_id = strcasecmp(body.c_str(), "landscape") == 0 ? 0 : 1;
        }
        return;
    }
    switch (event.state) {
    case stack::InviteState::Incoming: notify_call_state("incoming", idText, code, text, video, sipCallId); break;
    case stack::InviteState::Early: notify_call_state("early", idText, code, text, video, sipCallId); break;
    case stack::InviteState::Connecting: notify_call_state("connecting", idText, code, text, video, sipCallId); break;
    case stack::InviteState::Confirmed: confirmed(idText, code, text, video, sipCallId); break;
    case stack::InviteState::Disconnected: disconnected(callId, idText, code, text, video, sipCallId); break;
    default: break;
    }
}

namespace {

// "onCallHold" (call id, "1" held by the far side or "0") each time the far
// side's offer or answer changes whether it holds the call (sendonly or
// inactive audio), so both sides can show it.
void reportRemoteHold(int callId, CallSession& session, const stack::CallInfo& info)
{
    const int32_t held = info.remoteHold ? 1 : 0;
    if (held == session.remote_hold) return;
    session.remote_hold = held;
    printfTrace("call %d: %s by the far side\n", callId, held ? "held" : "taken off hold");
    post_ui_message("onCallHold", std::to_string(callId).c_str(), held ? "1" : "0");
}

}  // namespace

void on_call_media_state(int callId)
{
    printfTrace("on_call_media_state\n");
    CallSession* session = get_session(callId);
    if (!session) return;
    session->audio_active = 0;
    session->video_active = 0;
    stack::CallInfo info;
    if (!callInfo(callId, info)) return;
    reportRemoteHold(callId, *session, info);
    for (const auto& line : info.media) {
        if (!line.active) continue;
        if (line.type == "audio") {
            const int slot = audioSlotOf(callId);
            connectCallToRecorder(callId, slot);
            // The first call goes to the sound device only; later ones join the calls before them.
            if (slot >= 0 && session->active) {
                if (state().auto_conf.load()) conferenceWithOtherCalls(callId, slot);
                else printfTrace("on_call_audio_state, auto_conf = false:\n");
                state().auto_conf = 1;
            }
            session->audio_active = 1;
            printfTrace("on_call_media_state has_audio\n");
        } else if (line.type == "video") {
            on_call_video_state(callId, *session, line);
            printfTrace("on_call_media_state has_video\n");
            session->video_active = 1;
            session->has_video_stream = 1;
            wakeKeepAlive();
            registerKeyFrameStatus(callId);
            if (state().video_support_mode.load() && !session->active) {
                printfTrace("on_call_media_state, inactive call_id: %d, pause video\n", callId);
                pause_send_video(callId, 1);
            }
        }
    }
}

void on_reg_state2(const stack::RegistrationInfo& info)
{
    const bool inForce = info.statusCode / 100 == 2 && info.expires > 0 && !info.contacts.empty();
    if (inForce) printfTrace("on_reg_state2: register successful\n");
    const std::string code = info.statusCode / 100 == 2 ? "200" : std::to_string(info.statusCode);
    const std::string account = std::to_string(info.accountId);
    if (!info.tlsRefusal.empty())
        printfTrace("on_reg_state2: the TLS proxy is refused: %s\n", info.tlsRefusal.c_str());
    // The account id lets the listener keep its primary-only rules (401, 408)
    // off the secondaries; the third text says why a TLS proxy was refused;
    // the fourth is "1" while a binding is in force, the fifth "1" for the
    // answer to an unregistration (whose 2xx binds nothing).
    post_ui_message("onRegisterStatus", code.c_str(), account.c_str(), info.tlsRefusal.c_str(), inForce ? "1" : "0",
                    info.renew ? "0" : "1");
}

void on_nat_detect(int natType, const std::string& name, int status)
{
    EngineState& s = state();
    if (status != 0) {
        s.stun_detect_result = -1;
        s.nat_type = 1;
        s.setText(s.nat_type_name, "Unknown", 99);
        printfTrace("on_nat_detect, stun detect failure\n");
        return;
    }
    s.stun_detect_result = 1;
    printfTrace("on_nat_detect, stun result:%s\n", name.c_str());
    s.nat_type = natType;
    s.setText(s.nat_type_name, name, 99);
}

void on_pager(const stack::PagerMessage& message)
{
    // The whole body: a cut message would lose its end without anyone knowing.
    post_ui_message("onMessage", message.fromUri.c_str(), message.toUri.c_str(), "", message.contentType.c_str(),
                    message.body.c_str());
}

void on_pager_status(const stack::PagerStatus& status)
{
    const char* delivered = status.statusCode / 100 == 2 ? "1" : "0";
    const std::string code = std::to_string(status.statusCode);
    const std::string reason = cut(status.reason, 199);
    printfTrace("on_pager_status: to: %s, message: %s, status: %d, return: %s, reason: %s\n", status.toUri.c_str(),
                status.body.c_str(), status.statusCode, delivered, reason.c_str());
    post_ui_message("onMessageStatus", delivered, code.c_str(), status.toUri.c_str(), status.body.c_str(),
                    reason.c_str());
}

void on_buddy_state(const stack::BuddyState& buddy)
{
    const std::string id = std::to_string(buddy.buddyId);
    const std::string uri = cut(buddy.uri, 199);
    std::string statusText = buddy.note;
    if (statusText.empty()) {
        statusText = buddy.status == stack::BuddyStatus::Online    ? "Online"
                     : buddy.status == stack::BuddyStatus::Offline ? "Offline"
                                                                    : "Unknown";
    }
    statusText = cut(statusText, 199);
    const char* subState = buddy.subscriptionActive ? "ACTIVE" : "TERMINATED";
    const std::string lastCode = std::to_string(buddy.lastStatus);
    const std::string reason = cut(buddy.lastReason, 199);
    printfTrace("on_buddy_state, %s status is %s, subscription state is %s (last termination reason code=%d %s)\n",
                uri.c_str(), statusText.c_str(), subState, buddy.lastStatus, reason.c_str());
    post_ui_message("onBuddyState", id.c_str(), uri.c_str(), statusText.c_str(), subState, lastCode.c_str(),
                    reason.c_str());
}

void on_buddy_evsub_state(int buddyId, const std::string& subState, const std::string& eventName,
                          const std::string& rxInfo)
{
    const std::string received = rxInfo.empty() ? std::string() : " (RX " + cut(rxInfo, 79) + ")";
    printfTrace("on_buddy_evsub_state, Buddy %d: subscription state: %s (event: %s%s)\n", buddyId, subState.c_str(),
                eventName.c_str(), received.c_str());
    const std::string id = std::to_string(buddyId);
    post_ui_message("onbuddyevsubstate", id.c_str(), subState.c_str(), eventName.c_str(), received.c_str());
}

stack::EndpointCallbacks primaryCallbacks()
{
    stack::EndpointCallbacks cb;
    cb.onIncomingCall = &on_incoming_call;
    cb.onCallState = &on_call_state;
    cb.onCallMediaState = &on_call_media_state;
    cb.onRegState = &on_reg_state2;
    cb.screenPager = [](const stack::PagerMessage& message) { return screenMessage(message.contentType, message.body); };
    cb.onPager = &on_pager;
    cb.onPagerStatus = &on_pager_status;
    cb.onBuddyState = &on_buddy_state;
    cb.onBuddySubscriptionState = &on_buddy_evsub_state;
    cb.onNatDetect = &on_nat_detect;
    cb.onTransferRequest = &on_transfer_request;
    cb.onTransferStatus = [](const stack::TransferStatus& status) { on_transfer_status(status.callId, status); };
    return cb;
}

stack::EndpointCallbacks secondaryCallbacks(int recordIndex)
{
    // The same handlers as the primary agent's, with the account's own call
    // ids and account id.
    stack::EndpointCallbacks cb;
    cb.onIncomingCall = [recordIndex](const stack::IncomingCall& call) {
        stack::IncomingCall reported = call;
        reported.callId = engineCallId(recordIndex, call.callId);
        on_incoming_call(reported);
    };
    cb.onCallState = [recordIndex](int callId, const stack::CallEvent& event) {
        on_call_state(engineCallId(recordIndex, callId), event);
    };
    cb.onCallMediaState = [recordIndex](int callId) { on_call_media_state(engineCallId(recordIndex, callId)); };
    cb.onRegState = [recordIndex](const stack::RegistrationInfo& info) {
        stack::RegistrationInfo reported = info;
        reported.accountId = kSecondaryAccountIdBase + recordIndex;
        on_reg_state2(reported);
    };
    cb.screenPager = [](const stack::PagerMessage& message) { return screenMessage(message.contentType, message.body); };
    cb.onPager = &on_pager;
    cb.onPagerStatus = &on_pager_status;
    cb.onTransferRequest = [recordIndex](int callId, const std::string& referTo) {
        return on_transfer_request(engineCallId(recordIndex, callId), referTo);
    };
    cb.onTransferStatus = [recordIndex](const stack::TransferStatus& status) {
        on_transfer_status(engineCallId(recordIndex, status.callId), status);
    };
    return cb;
}

}  // namespace lumoro::engine
