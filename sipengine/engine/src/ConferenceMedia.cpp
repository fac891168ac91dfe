#include "sipengine/engine/ConferenceMedia.h"

#include <atomic>
#include <thread>
#include <vector>

#include "CallRoute.h"
#include "EngineHooks.h"
#include "EngineState.h"
#include "VideoEngine.h"
#include "sipengine/engine/CallControl.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/CallVideo.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/EngineEvents.h"

namespace lumoro {
namespace {

constexpr int kFirstPicture = 10000;
constexpr int kNoPreviousTalker = 99999;
constexpr int kTalkerChange = 100000;
constexpr int kSilenceFloor = 20;

std::atomic<int> followActiveSpeaker{1};
std::atomic<int> mcuMode{0};

// Every call with media on the bridge, in the stacks' order: (call id, bridge slot).
std::vector<media::CallSlot> callsWithMedia()
{
    std::vector<media::CallSlot> calls;
    for (const engine::AgentRef& agent : engine::allAgents()) {
        if (!agent.media) continue;
        for (int stackCallId = 0; stackCallId < engine::kSecondaryCallCapacity; ++stackCallId) {
            const int slot = agent.media->audioSlot(stackCallId);
            if (slot >= 0) calls.push_back({engine::engineCallId(agent.recordIndex, stackCallId), slot});
        }
    }
    return calls;
}

int slotOf(int callId)
{
    for (const auto& call : callsWithMedia()) {
        if (call.callId == callId) return call.slot;
    }
    return -1;
}

void wire(int source, int destination, bool on)
{
    media::MediaEndpoint* core = engine::mediaEndpoint();
    if (!core || source < 0 || destination < 0) return;
    if (on) core->bridge().connect(source, destination);
    else core->bridge().disconnect(source, destination);
}

void activeTalkerChanged(int callId, int previous)
{
    printfTrace("keyframe_waiting_cb, notify active speaker selection, active call_id: %d, old_active: %d\n", callId,
                previous);
    if (engine::state().video_support_mode.load()) {
        disconnect_all_ports();
        if (CallSession* session = get_session(callId)) session->active = 1;
        connect_one_port(callId);
        if (CallSession* old = previous >= 0 && previous != callId ? get_session(previous) : nullptr) old->active = 0;
    }
    post_ui_message("onActiveTalkerChanged", std::to_string(callId).c_str(), std::to_string(previous).c_str());
}

void receiveTimedOut(int callId, int seconds)
{
    post_ui_message("onVideoReceiveTimeout", std::to_string(callId).c_str(), std::to_string(seconds).c_str());
    CallSession* session = get_session(callId);
    if (!session) return;
    // Off the stream's own thread: ending the call stops that stream.
    const int video = session->video;
    std::thread([callId, video] { hangcall(callId, video); }).detach();
}

}  // namespace

int getWhoIsTalking(int* callIds, int* isRemote, uint32_t* energies)
{
    media::TalkerRanking ranking{};
    media::MediaEndpoint* core = engine::mediaEndpoint();
    if (core) {
        const media::TalkerEnergies measured = media::readTalkerEnergies(core->bridge(), callsWithMedia());
        if (!measured.calls.empty()) {
            printfTrace("getWhoIsTalking, mic energy level: %u, callid: %d\n", measured.microphone,
                        measured.calls.front().first);
        }
        ranking = media::rankTalkers(measured);
    }
    for (int i = 0; i < 3; ++i) {
        if (callIds) callIds[i] = ranking[size_t(i)].callId;
        if (isRemote) isRemote[i] = ranking[size_t(i)].isRemote ? 1 : 0;
        if (energies) energies[i] = ranking[size_t(i)].energy;
    }
    printfTrace("getWhoIsTalking, returning max_energy_index: 0, call_id: %d, is_remote: %d, call_id1: %d, "
                "is_remote1: %d, call_id2: %d, is_remote2: %d, energy0: %u, energy1: %u, energy2: %u\n",
                ranking[0].callId, int(ranking[0].isRemote), ranking[1].callId, int(ranking[1].isRemote),
                ranking[2].callId, int(ranking[2].isRemote), ranking[0].energy, ranking[1].energy, ranking[2].energy);
    return ranking[0].callId;
}

void mute_unmute_multi_party_caller(int callId, int isMyself, int isMute)
{
    printfTrace("mute_unmute_multi_party_caller, callid: %d, is_myself: %d, is_mute: %d\n", callId, isMyself, isMute);
    const auto calls = callsWithMedia();
    const int slot = slotOf(callId);
    if (slot < 0) {
        printfTrace("mute_unmute_multi_party_caller, pjsua_call_has_media no media, callid: %d\n", callId);
        return;
    }
    if (isMyself) {
        printfTrace("mute_unmute_multi_party_caller, adjust rx level\n");
        // Mute: the microphone leaves every call. Unmute: the call is heard
        // again and the microphone goes to every call.
        if (isMute) wire(0, slot, false);
        else wire(slot, 0, true);
        for (const auto& call : calls) wire(0, call.slot, !isMute);
        printfTrace(isMute ? "mute_unmute_multi_party_caller, mute self\n"
                           : "mute_unmute_multi_party_caller, unmute other\n");
        return;
    }
    // The party is heard (or not) by the speaker and by every other call; it still hears us.
    wire(slot, 0, !isMute);
    for (const auto& call : calls) {
        if (call.callId != callId) wire(slot, call.slot, !isMute);
    }
    printfTrace(isMute ? "mute_unmute_multi_party_caller, mute other\n"
                       : "mute_unmute_multi_party_caller, unmute other\n");
    printfTrace("mute_unmute_multi_party_caller, adjust tx level\n");
}

void disconnect_all_ports()
{
    printfTrace("disconnect_all_ports\n");
    for (const auto& call : callsWithMedia()) {
        wire(0, call.slot, false);
        wire(call.slot, 0, false);
    }
}

void connect_one_port(int callId)
{
    printfTrace("connect_one_port, callid: %d\n", callId);
    const int slot = slotOf(callId);
    wire(0, slot, true);
    wire(slot, 0, true);
}

void conenct_local_mic()
{
    for (const auto& call : callsWithMedia()) wire(0, call.slot, true);
}

void disconenct_local_mic()
{
    for (const auto& call : callsWithMedia()) wire(0, call.slot, false);
}

void connect_local_speaker()
{
    for (const auto& call : callsWithMedia()) wire(call.slot, 0, true);
}

void disconnect_local_speaker()
{
    for (const auto& call : callsWithMedia()) wire(call.slot, 0, false);
}

void keyframe_waiting_cb(int callId, int status)
{
    printfTrace("keyframe_waiting_cb, elaspe time longer than 30, call_id: %d, status: %d\n", callId, status);
    if (status == kFirstPicture) {
        printfTrace("keyframe_waiting_cb, first decode success, call_id: %d, status: %d\n", callId, status);
        post_ui_message("onReceivedFirstSceen", std::to_string(callId).c_str(), std::to_string(status).c_str());
    } else if (status == kNoPreviousTalker) {
        activeTalkerChanged(callId, -1);
    } else if (status >= kTalkerChange) {
        activeTalkerChanged(callId, status % kTalkerChange);
    } else if (status > kSilenceFloor) {
        receiveTimedOut(callId, status);
    }
}

int set_enabled_follow_active_talker(int callId, int flag)
{
    printfTrace("set_enabled_follow_active_talker, call_id: %d, flag: %d\n", callId, flag);
    return pjsua_vid_stream_set_enabled_follow_active_talker(callId, flag);
}

int fix_speaker_screen(int callId, int index)
{
    printfTrace("fix_speaker_screen, call_id: %d, flag: %d\n", callId, index);
    return pjsua_vid_fix_speaker_screen(callId, index);
}

int get_speaker_screen_index(int callId)
{
    printfTrace("get_speaker_screen_index, call_id: %d\n", callId);
    int index = 0;
    pjsua_vid_get_speaker_screen_index(callId, &index);
    return index;
}

void set_is_video_pbx_support_mode(int flag)
{
    printfTrace("set_is_video_pbx_support_mode, enable: %d\n", flag);
    set_video_support_mode(flag);
}

void set_enabled_mcu_mode(int flag)
{
    printfTrace("set_enabled_mcu_mode, flag: %d\n", flag);
    mcuMode = flag;
}

int get_enabled_mcu_mode() { return mcuMode.load(); }

int get_vid_layout_mode()
{
    VideoEngineLink* video = engine::videoEngine();
    const int layout = video ? video->layoutMode() : 0;
    printfTrace("get_vid_layout_mode, layout: %d\n", layout);
    return layout;
}

int set_video_display_label(const char* text) { return pjsua_vid_set_video_label(-1, text ? text : ""); }

int getAudioPktLostRate(int callId)
{
    engine::AgentRef agent;
    int stackCallId = -1;
    if (!engine::routeCall(callId, agent, stackCallId) || !agent.media) return 0;
    return agent.media->audioLossRate(stackCallId);
}

double getAudioAvePktLostRate(int callId)
{
    engine::AgentRef agent;
    int stackCallId = -1;
    if (!engine::routeCall(callId, agent, stackCallId) || !agent.media) return 0;
    return agent.media->averageAudioLossRate(stackCallId);
}

void set_conf_noise_cutoff(int level) { printfTrace("set_conf_noise_cutoff, level: %d\n", level); }

void set_conf_ave_interval(int interval) { printfTrace("set_conf_ave_interval, interval: %d\n", interval); }

void set_audio_only_meeting(int flag) { printfTrace("set_audio_only_meeting, audio_only: %d\n", flag); }

void set_switch_video_with_active_speaker(int flag) { followActiveSpeaker = flag ? 1 : 0; }

int get_switch_video_with_active_speaker() { return followActiveSpeaker.load(); }

namespace engine {

void registerKeyFrameStatus(int callId)
{
    pjsua_vid_stream_set_keyframe_status_callback(callId, [](int call, int status) { keyframe_waiting_cb(call, status); });
}

bool applyActiveTalkerRule(media::ActiveTalkerRule& rule, int64_t nowMs)
{
    int callIds[3], isRemote[3];
    uint32_t energies[3];
    getWhoIsTalking(callIds, isRemote, energies);
    printfTrace("getWhoIsTalking, callid0: %d, isremote: %d, callid1: %d, isremote: %d, callid2: %d, isremote: %d\n",
                callIds[0], isRemote[0], callIds[1], isRemote[1], callIds[2], isRemote[2]);
    media::TalkerRanking ranking{};
    for (size_t i = 0; i < 3; ++i) ranking[i] = {callIds[i], isRemote[i] != 0, energies[i]};
    if (!rule.shouldSwitch(ranking, nowMs)) return false;
    pjsua_vid_stream_set_active_talker(callIds[0], isRemote[0]);
    return true;
}

}  // namespace engine
}  // namespace lumoro
