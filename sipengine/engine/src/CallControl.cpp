#include "sipengine/engine/CallControl.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "CallRoute.h"
#include "EngineHooks.h"
#include "EngineState.h"
#include "platform/core/ThreadName.h"
#include "VideoEngine.h"
#include "sipengine/engine/Accounts.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/CallVideo.h"
#include "sipengine/engine/Codecs.h"
#include "sipengine/engine/CameraDiscovery.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/RtspCameras.h"
#include "sipengine/engine/EngineEvents.h"
#include "sipengine/media/WavPlayerPort.h"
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

// The agent and account a call is placed on: -1 the primary account, 0 to 4
// a secondary record's (the primary when that record was not added).
engine::AgentRef agentForIndex(int accountIndex)
{
    engine::AgentRef agent;
    if (accountIndex >= 0 && engine::secondaryAgent(accountIndex, agent)) return agent;
    return engine::primaryAgent();
}

// Places the call on `agent`; false when the agent went away or the stack refused.
bool placeOn(const engine::AgentRef& agent, const std::string& uri, const stack::HeaderList& headers, int videoCount,
             int* callId)
{
    return agent.endpoint &&
           agent.endpoint->callMake(agent.accountId, engine::bareUri(uri), headers, callId, videoCount) ==
               stack::kSuccess;
}

// Runs `operation` with the agent and stack index of a call; `fallback` when no agent carries it.
template <class Operation>
int onCall(int callId, int fallback, Operation operation)
{
    engine::AgentRef agent;
    int stackCallId = -1;
    if (!engine::routeCall(callId, agent, stackCallId)) return fallback;
    return operation(*agent.endpoint, stackCallId);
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
        if (VideoEngineLink* video = engine::videoEngine()) video->setHost(false);
    } else {
        s.setText(s.active_conf_number, "", 0);
    }
}

// Whether the stack still carries the call (it may have ended it already).
bool stackCallLive(int callId)
{
    return onCall(callId, 0, [](auto& endpoint, int stackCallId) {
               stack::CallInfo info;
               return endpoint.callGetInfo(stackCallId, &info) == stack::kSuccess &&
                      info.state != stack::InviteState::Disconnected;
           }) != 0;
}

int placed(int callId, int hasVideo)
{
    CallSession* session = get_session(callId);
    if (!session) session = start_session(callId);
    if (session) session->video = hasVideo;
    // A registrar that refuses the number at once ends the call before this
    // runs; its disconnect found no session to free, so this one goes here.
    if (!stackCallLive(callId)) {
        printfTrace("makecall(): call %d ended before it was placed\n", callId);
        if (CallSession* left = get_session(callId)) {
            clear_session(left);
            resetSession(left);
        }
        return callId;
    }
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
    if (!engine::endpoint()) {
        printfTrace("makecall(): uac is not setup. Quit calling...\n");
        return -1;
    }
    engine::stopProbeForCall();
    printfTrace("makecall(): update b_callout to true, hasVideo=%d\n", hasVideo);
    const std::string uri = requestUri(number, realm);
    printfTrace("makecall(): %s\n", uri.c_str());
    if (VideoEngineLink* video = engine::videoEngine()) video->setMcuCall(false);
    engine::setVideoIce(true);
    pauseSendVideo(hasVideo ? 0 : 1);
    stack::HeaderList headers;
    const bool p2p = s.aud_enable_p2p.load();
    engine::setAudioIce(p2p);
    headers.push_back({"X-Audio-Path", p2p ? "p2p" : "svr"});
    addNatHeaders(headers);
    addConference(headers, confNumber);
    threadCheck();
    const engine::AgentRef agent = agentForIndex(accountIndex);
    int callId = -1;
    if (!placeOn(agent, uri, headers, hasVideo ? 1 : 0, &callId)) {
        if (VideoEngineLink* video = engine::videoEngine()) video->setRtspCameraCount(engine::rtspCameraCount());
        printfTrace("makecall(): pjsua_call_make_call failed\n");
        return -1;
    }
    return placed(engine::engineCallId(agent.recordIndex, callId), hasVideo);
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
    if (!engine::endpoint()) {
        printfTrace("makecall(): uac is not setup. Quit calling...\n");
        return -1;
    }
    engine::stopProbeForCall();
    printfTrace("makecall(): update b_callout to true\n");
    const std::string uri = requestUri(number, realm);
    printfTrace("makecall(): %s\n", uri.c_str());
    pauseSendVideo(hasVideo ? 0 : 1);
    stack::HeaderList headers;
    if (headerName && *headerName) headers.push_back({headerName, headerValue ? headerValue : ""});
    if (s.aud_enable_p2p.load()) {
        engine::setAudioIce(true);
        headers.push_back({"X-Audio-Path", "p2p"});
    } else {
        engine::setAudioIce(false);
    }
    addNatHeaders(headers);
    addConference(headers, confNumber);
    threadCheck();
    // Without an explicit account the default account places the call: the
    // secondary account added last, else the primary.
    const engine::AgentRef agent = agentForIndex(accountIndex < 0 ? engine::lastAddedSecondary() : accountIndex);
    int callId = -1;
    if (!placeOn(agent, uri, headers, 1, &callId)) {
        printfTrace("makecall(): pjsua_call_make_call failed\n");
        return -1;
    }
    if (VideoEngineLink* video = engine::videoEngine()) video->setRtspCameraCount(engine::rtspCameraCount());
    return placed(engine::engineCallId(agent.recordIndex, callId), hasVideo);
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
    engine::stopProbeForCall();
    if (s.aud_enable_p2p.load()) engine::setAudioIce(true);
    CallSession* session = get_session(callId);
    if (!session || !engine::endpoint() || callId < 0) {
        printfTrace("answercall, invalid call id: %d\n", callId);
        return 0;
    }
    session->video = hasVideo;
    if (!s.has_incoming_call.load()) return 0;
    if (code < 100) code = 200;
    pauseSendVideo(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // A video answer takes every offered video stream (main and slides); an audio answer none.
    const int videoStreams = hasVideo ? std::max(hasVideo, session->remote_video_count) : 0;
    const int accepted = onCall(callId, 0, [&](stack::Endpoint& ep, int stackCallId) {
        return ep.callAnswerWithVideo(stackCallId, code, videoStreams, {{"X-nat", natHeaderValue()}}) ==
                       stack::kSuccess
                   ? 1
                   : 0;
    });
    if (VideoEngineLink* video = engine::videoEngine()) video->setRtspCameraCount(engine::rtspCameraCount());
    if (!s.is_meeting_host.load()) set_display_layout_mode(0);
    return accepted ? 1 : 0;
}

namespace {

void endSession(int callId, CallSession* session)
{
    engine::stopRecordingOfEndingCall(callId);
    engine::endDesktopShare(callId);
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
    const bool accepted = onCall(callId, 0, [](stack::Endpoint& ep, int stackCallId) {
        return ep.callHangup(stackCallId, 0) == stack::kSuccess ? 1 : 0;
    });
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
    const bool accepted = onCall(callId, 0, [&](stack::Endpoint& ep, int stackCallId) {
        return ep.callHangup(stackCallId, 0, headers) == stack::kSuccess ? 1 : 0;
    });
    session->video = 0;
    endSession(callId, session);
    if (accepted) printfTrace("hangcall(): pjsua_call_hangup successful\n");
    return accepted ? 1 : 0;
}

int transfercall(int callId, const char* number, const char* realm)
{
    if (!engine::endpoint()) {
        printfTrace("transfercall(): uac is not setup. Quit transfering...\n");
        return -1;
    }
    printfTrace("transfercall(): update b_callout to true\n");
    const std::string target = cut("<sip:" + cut(number, 99) + "@" + cut(realm, 99) + ">", 63);
    printfTrace("transfercall(): %s\n", target.c_str());
    const int sent = onCall(callId, 0, [&](stack::Endpoint& ep, int stackCallId) {
        return ep.callXfer(stackCallId, target) == stack::kSuccess ? 1 : 0;
    });
    if (!sent) {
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
    return onCall(callId, 0, [](stack::Endpoint& ep, int stackCallId) {
        return ep.callHold(stackCallId) == stack::kSuccess ? 1 : 0;
    });
}

int unhold(int callId)
{
    printfTrace("unhold()\n");
    return onCall(callId, 0, [](stack::Endpoint& ep, int stackCallId) {
        return ep.callReinvite(stackCallId, true) == stack::kSuccess ? 1 : 0;
    });
}

int dialdtmf(int callId, const char* digits)
{
    engine::AgentRef agent;
    int stackCallId = -1;
    stack::CallInfo info;
    // Any confirmed call may carry digits, answered incoming calls included.
    if (!digits || !engine::routeCall(callId, agent, stackCallId) ||
        agent.endpoint->callGetInfo(stackCallId, &info) != stack::kSuccess ||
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
        sent = agent.endpoint->callSendInfo(stackCallId, "application/dtmf-relay", body) == stack::kSuccess && sent;
    }
    return sent ? 1 : 0;
}

int set_display_layout_mode(int mode)
{
    printfTrace("set_display_layout_mode, mode: %d\n", mode);
    // Only the host rearranges a conference; anyone may go back to the plain layout.
    if (mode != 0 && !state().is_meeting_host.load()) return 0;
    if (VideoEngineLink* video = engine::videoEngine()) video->setLayoutMode(mode);
    return 0;
}

void pauseSendVideo(int flag)
{
    printfTrace("pauseSendVideo: sendFlag:%d\n", flag);
    if (VideoEngineLink* video = engine::videoEngine()) video->setPauseSending(flag != 0);
}

namespace {

// The engine's one file player: its bridge slot (-1 none) on the media core it was added to.
std::mutex filePlayerLock;
int filePlayerSlot = -1;
int filePlayerAgent = 0;  // the set-up the slot belongs to

void dropFilePlayer(media::MediaEndpoint& core)
{
    // A slot of an earlier agent's core went with that core.
    if (filePlayerSlot >= 0 && filePlayerAgent == state().setup_generation.load()) core.bridge().removePort(filePlayerSlot);
    filePlayerSlot = -1;
}

}  // namespace

int streamfile(int, const char* path)
{
    printfTrace("streamfile(): Playing file . %s\n", path ? path : "");
    media::MediaEndpoint* core = engine::mediaEndpoint();
    if (!core) return stack::kInvalidOperation;
    std::string error;
    auto player = media::WavPlayerPort::open(path ? path : "", core->bridge().sampleRate(), false, error);
    if (!player) {
        printfTrace("streamfile(): %s\n", error.c_str());
        return stack::kInvalidArgument;
    }
    std::lock_guard guard(filePlayerLock);
    dropFilePlayer(*core);
    filePlayerSlot = core->bridge().addPort(player);
    if (filePlayerSlot < 0) return stack::kTooMany;
    filePlayerAgent = state().setup_generation.load();
    // Every call that has media hears the file.
    for (const auto& port : core->bridge().ports()) {
        if (port.name.find("sip:") != std::string::npos) core->bridge().connect(filePlayerSlot, port.slot);
    }
    return 0;
}

int stopVideo(int callId)
{
    CallSession* session = callId >= 0 ? get_session(callId) : nullptr;
    if (!session) {
        printfTrace("Invalid call id: %d\n", callId);
        return 1;
    }
    if (session->video_win_id < 0) {
        printfTrace("stopVideo, video is not ready.\n");
        return 1;
    }
    session->video_win_id = -1;
    session->video_stream = nullptr;
    return 1;
}

int cmd_add_vid_strm(int callId)
{
    // Every offer inside a call asks for a video stream, so a re-INVITE adds one.
    return onCall(callId, stack::kInvalidArgument,
                  [](stack::Endpoint& ep, int stackCallId) { return ep.callReinvite(stackCallId, false); });
}

int stopstreamfile()
{
    media::MediaEndpoint* core = engine::mediaEndpoint();
    if (!core) return 0;
    std::lock_guard guard(filePlayerLock);
    dropFilePlayer(*core);
    return 0;
}

void stopOnvifVideoStream(int callId)
{
    printfTrace("stopOnvifVideoStream, callid: %d\n", callId);
    CallSession* session = get_session(callId);
    if (!session) {
        printfTrace("stopOnvifVideoStream, not call session, stopping.\n");
        return;
    }
    pjsua_vid_stop_remote_frame(callId);
    if (auto* client = static_cast<RtspClient*>(session->camera_stream)) {
        printfTrace("stopOnvifVideoStream, start stop thread.\n");
        std::thread([client] {
            plat::setCurrentThreadName("onvifstopthread");
            stopRtspStreamThread(client);
        }).detach();
    }
    session->camera_streaming = 0;
    session->camera_stream = nullptr;
}

}  // namespace lumoro
