#include "sipengine/engine/CallControl.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "EngineState.h"
#include "sipengine/engine/Accounts.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/Codecs.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/EngineEvents.h"
#include "sipengine/stack/MediaSwitches.h"
#include "sipengine/stack/NatTypeStore.h"

namespace lumoro {

using engine::cut;
using engine::state;
using engine::EngineState;

namespace {

std::string natHeaderValue()
{
    EngineState& s = state();
    return std::to_string(s.nat_type.load()) + " " + s.text(s.nat_type_name);
}

std::string requestUri(const char* number, const char* realm)
{
    return cut("<sip:" + cut(number, 99) + "@" + cut(realm, 99) + ";user=phone>", 63);
}

int primaryAccount() { return state().acc_id.load(); }

int accountFor(int accountIndex)
{
    if (accountIndex < 0) return primaryAccount();
    // Calls of the secondary accounts are placed through the primary agent's
    // transport with the primary registration; the stored id picks nothing else yet.
    return primaryAccount();
}

void addNatHeaders(stack::HeaderList& headers)
{
    if (!mainVideoSettings().p2p) return;
    headers.push_back({"X-Video-Path", "p2p"});
    headers.push_back({"X-nat", natHeaderValue()});
}

void addConference(stack::HeaderList& headers, const char* confNumber)
{
    EngineState& s = state();
    if (isConferenceNumber(confNumber)) {
        headers.push_back({"X-Join-Conf", cut(confNumber, 199)});
        s.setText(s.active_conf_number, confNumber, 19);
        s.is_meeting_host = 0;
        s.video_engine_host = 0;
    } else {
        s.setText(s.active_conf_number, "", 0);
    }
}

int placed(int callId, int hasVideo)
{
    CallSession* session = get_session(callId);
    if (!session) session = start_session(callId);
    if (session) session->video = hasVideo;
    state().is_in_call = 1;
    printfTrace("makecall(): pjsua_call_make_call successful, callid: %d\n", callId);
    return callId;
}

}  // namespace

bool isConferenceNumber(const char* number)
{
    if (!number) return false;
    const size_t length = std::strlen(number);
    return length >= 5 && length <= 11;
}

int makecall3(const char* number, const char*, const char* realm, int hasVideo, int, const char* confNumber,
              int accountIndex)
{
    EngineState& s = state();
    stack::Endpoint* ep = engine::endpoint();
    if (!ep) {
        printfTrace("makecall(): uac is not setup. Quit calling...\n");
        return -1;
    }
    printfTrace("makecall(): update b_callout to true, hasVideo=%d\n", hasVideo);
    const std::string uri = requestUri(number, realm);
    printfTrace("makecall(): %s\n", uri.c_str());
    stack::MediaSwitches::videoIce() = 1;
    pauseSendVideo(hasVideo ? 0 : 1);
    stack::HeaderList headers;
    const bool p2p = s.aud_enable_p2p.load();
    stack::MediaSwitches::audioP2p() = p2p ? 1 : 0;
    headers.push_back({"X-Audio-Path", p2p ? "p2p" : "svr"});
    addNatHeaders(headers);
    addConference(headers, confNumber);
    threadCheck();
    int callId = -1;
    if (ep->callMake(accountFor(accountIndex), engine::bareUri(uri), headers, &callId, hasVideo ? 1 : 0) != stack::kSuccess) {
        printfTrace("makecall(): pjsua_call_make_call failed\n");
        return -1;
    }
    return placed(callId, hasVideo);
}

int makecall2(const char* number, const char* localUser, const char* realm, int hasVideo, int unused,
              const char* confNumber)
{
    return makecall3(number, localUser, realm, hasVideo, unused, confNumber, -1);
}

int makecall(const char* number, const char* localUser, const char* realm, int hasVideo, int unused)
{
    return makecall2(number, localUser, realm, hasVideo, unused, nullptr);
}

int makecallWithNumber(const char* number)
{
    EngineState& s = state();
    const std::string user = s.text(s.sip_user), realm = s.text(s.sip_realm);
    return makecall(number, user.c_str(), realm.c_str(), 1, 0);
}

int makecallwithheader3(const char* number, const char*, const char* realm, int hasVideo, const char* headerName,
                        const char* headerValue, int, const char* confNumber, int accountIndex)
{
    EngineState& s = state();
    if (s.nat_type.load() == 6) s.aud_enable_p2p = 0;
    keepAliveFunction(0);
    stack::Endpoint* ep = engine::endpoint();
    if (!ep) {
        printfTrace("makecall(): uac is not setup. Quit calling...\n");
        return -1;
    }
    printfTrace("makecall(): update b_callout to true\n");
    const std::string uri = requestUri(number, realm);
    printfTrace("makecall(): %s\n", uri.c_str());
    pauseSendVideo(hasVideo ? 0 : 1);
    stack::HeaderList headers;
    if (headerName && *headerName) headers.push_back({headerName, headerValue ? headerValue : ""});
    if (s.aud_enable_p2p.load()) {
        stack::MediaSwitches::audioP2p() = 1;
        headers.push_back({"X-Audio-Path", "p2p"});
    } else {
        stack::MediaSwitches::audioP2p() = 0;
    }
    addNatHeaders(headers);
    addConference(headers, confNumber);
    threadCheck();
    int callId = -1;
    if (ep->callMake(accountFor(accountIndex), engine::bareUri(uri), headers, &callId, 1) != stack::kSuccess) {
        printfTrace("makecall(): pjsua_call_make_call failed\n");
        return -1;
    }
    return placed(callId, hasVideo);
}

int makecallwithheader2(const char* number, const char* localUser, const char* realm, int hasVideo,
                        const char* headerName, const char* headerValue, int unused, const char* confNumber)
{
    return makecallwithheader3(number, localUser, realm, hasVideo, headerName, headerValue, unused, confNumber, -1);
}

int makecallwithheader(const char* number, const char* localUser, const char* realm, int hasVideo,
                       const char* headerName, const char* headerValue)
{
    return makecallwithheader2(number, localUser, realm, hasVideo, headerName, headerValue, 0, nullptr);
}

int answercall(int callId, int code, int hasVideo)
{
    EngineState& s = state();
    printfTrace("presponsecode()\n");
    threadCheck();
    if (s.aud_enable_p2p.load()) stack::MediaSwitches::audioP2p() = 1;
    CallSession* session = get_session(callId);
    stack::Endpoint* ep = engine::endpoint();
    if (!session || !ep || callId < 0) {
        printfTrace("answercall, invalid call id: %d\n", callId);
        return 0;
    }
    session->video = hasVideo;
    if (!s.has_incoming_call.load()) return 0;
    if (code < 100) code = 200;
    pauseSendVideo(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int accepted = ep->callAnswer(callId, code, {{"X-nat", natHeaderValue()}}) == stack::kSuccess;
    if (!s.is_meeting_host.load()) set_display_layout_mode(0);
    return accepted ? 1 : 0;
}

namespace {

void endSession(int callId, CallSession* session)
{
    if (session->camera_streaming) {
        session->camera_streaming = 0;
        stopOnvifVideoStream(callId);
    }
    clear_session(session);
    resetSession(session);
    resetCallState(callId);
}

}  // namespace

int hangcall(int callId, int hasVideo)
{
    EngineState& s = state();
    printfTrace("hangcall(): callid: %d\n", callId);
    if (callId < 0) {
        printfTrace("hangcall(): invalid call id: %d\n", callId);
        return 0;
    }
    threadCheck();
    CallSession* session = get_session(callId);
    if (!session) {
        printfTrace("hangcall, Invalid call id: %d\n", callId);
        return 0;
    }
    s.has_incoming_call = 0;
    if (hasVideo) pauseSendVideo(1);
    resetCallState(callId);
    s.auto_conf = 1;
    stack::Endpoint* ep = engine::endpoint();
    const bool accepted = ep && ep->callHangup(callId, 0) == stack::kSuccess;
    endSession(callId, session);
    if (accepted) printfTrace("hangcall(): pjsua_call_hangup successful\n");
    return accepted ? 1 : 0;
}

int hangcallwithheader(int callId, int hasVideo, const char* headerName, const char* headerValue)
{
    EngineState& s = state();
    printfTrace("hangcallandtransfer(): pjsua_call_hangup with header, call id: %d\n", callId);
    if (callId < 0) {
        printfTrace("hangcallandtransfer(): invalid call id: %d\n", callId);
        return 0;
    }
    CallSession* session = get_session(callId);
    if (!session) {
        // Ending some other live call in its place would drop the wrong call.
        printfTrace("hangcallwithheader, Invalid call id: %d\n", callId);
        return 0;
    }
    threadCheck();
    if (session->hangup_call_id == callId) return 0;
    session->hangup_call_id = callId;
    s.has_incoming_call = 0;
    if (hasVideo) {
        pauseSendVideo(1);
        session->video = 0;
        session->video_win_id = -1;
    }
    s.screen_orientation_id = 0;
    stack::HeaderList headers;
    if (headerName && *headerName) headers.push_back({headerName, headerValue ? headerValue : ""});
    stack::Endpoint* ep = engine::endpoint();
    const bool accepted = ep && ep->callHangup(callId, 0, headers) == stack::kSuccess;
    session->video = 0;
    endSession(callId, session);
    if (accepted) printfTrace("hangcall(): pjsua_call_hangup successful\n");
    return accepted ? 1 : 0;
}

int transfercall(int callId, const char* number, const char* realm)
{
    stack::Endpoint* ep = engine::endpoint();
    if (!ep) {
        printfTrace("transfercall(): uac is not setup. Quit transfering...\n");
        return -1;
    }
    printfTrace("transfercall(): update b_callout to true\n");
    const std::string target = cut("<sip:" + cut(number, 99) + "@" + cut(realm, 99) + ">", 63);
    printfTrace("transfercall(): %s\n", target.c_str());
    if (ep->callXfer(callId, engine::bareUri(target)) != stack::kSuccess) {
        printfTrace("transfercall(): pjsua_call_xfer failed\n");
        return -1;
    }
    state().is_in_call = 1;
    printfTrace("transfercall(): pjsua_call_xfer successful\n");
    return callId;
}

int hold(int callId)
{
    printfTrace("hold()\n");
    stack::Endpoint* ep = engine::endpoint();
    return ep && ep->callHold(callId) == stack::kSuccess ? 1 : 0;
}

int unhold(int callId)
{
    printfTrace("unhold()\n");
    stack::Endpoint* ep = engine::endpoint();
    return ep && ep->callReinvite(callId, true) == stack::kSuccess ? 1 : 0;
}

int dialdtmf(int callId, const char* digits)
{
    stack::Endpoint* ep = engine::endpoint();
    stack::CallInfo info;
    // Any confirmed call may carry digits, answered incoming calls included.
    if (!ep || !digits || ep->callGetInfo(callId, &info) != stack::kSuccess ||
        info.state != stack::InviteState::Confirmed) {
        printfTrace("dialdtmf(): Application is not in call session. Skip.\n");
        return 0;
    }
    printfTrace("dialdtmf(): pjsua_call_dial_dtmf\n");
    bool sent = true;
    // Digits go as SIP INFO: they reach the far end through the PBX whatever path the RTP takes.
    // One INFO per digit, a digit's duration apart: a dialog carries one INFO transaction at a time.
    for (const char* d = digits; *d; ++d) {
        if (d != digits) std::this_thread::sleep_for(std::chrono::milliseconds(160));
        const std::string body = std::string("Signal=") + *d + "\r\nDuration=160\r\n";
        sent = ep->callSendInfo(callId, "application/dtmf-relay", body) == stack::kSuccess && sent;
    }
    return sent ? 1 : 0;
}

int set_display_layout_mode(int mode)
{
    printfTrace("set_display_layout_mode, mode: %d\n", mode);
    return 0;
}

void pauseSendVideo(int flag) { printfTrace("pauseSendVideo: sendFlag:%d\n", flag); }

void stopOnvifVideoStream(int callId)
{
    printfTrace("stopOnvifVideoStream, callid: %d\n", callId);
    CallSession* session = get_session(callId);
    if (!session) {
        printfTrace("stopOnvifVideoStream, not call session, stopping.\n");
        return;
    }
    session->camera_streaming = 0;
    session->camera_stream = nullptr;
}

}  // namespace lumoro
