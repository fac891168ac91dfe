/*
 * Fills the video part of an agent's media configuration and handles the events its streams raise.
 * The two callbacks set by withVideo translate a stack call id into the engine's, find the agent
 * and post the work to its loop. Video events end in on_call_media_event, which has the window
 * placed when the picture format changes.
 */
#include "VideoMedia.h"

#include <mutex>
#include <unordered_map>

#include "CallRoute.h"
#include "EngineHooks.h"
#include "EngineState.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/Codecs.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/VideoDevices.h"
#include "sipengine/engine/VideoEngineLink.h"
#include "VideoEngine.h"

namespace lumoro::engine {
namespace {

media::VideoCodecParams paramsOf(int index)
{
    H264Params p = h264Params(index);
    // What the video engine's codec manager keeps in the slot is offered.
    if (VideoEngineLink* video = videoEngine()) video->codecDefaults(kH264CodecId, index, p);
    media::VideoCodecParams out;
    // Only positive numbers and a non-empty profile are copied, so an unset field keeps the
    // default of VideoCodecParams.
    if (p.encWidth > 0) out.width = p.encWidth;
    if (p.encHeight > 0) out.height = p.encHeight;
    if (p.encFps > 0) out.fps = p.encFps;
    if (p.avgBps > 0) out.bitRate = p.avgBps;
    if (!p.profileLevelId.empty()) out.profileLevelId = p.profileLevelId;
    return out;
}

// The stack's last key-frame request per call, for its pacing.
std::mutex requestLock;
std::unordered_map<int, int64_t> lastRequests;

}  // namespace

media::StackMediaConfig withVideo(media::StackMediaConfig config, int recordIndex)
{
    config.mainVideo = paramsOf(0);
    config.slidesVideo = paramsOf(1);
    config.requestPeerKeyFrame = [recordIndex](int stackCallId) {
        AgentRef agent;
        int routed = -1;
        const int callId = engineCallId(recordIndex, stackCallId);
        // The endpoint is addressed by routed, while the pacing entry is kept under the engine's
        // call id.
        if (!routeCall(callId, agent, routed) || !agent.endpoint) return;
        stack::Endpoint* ep = agent.endpoint;
        ep->loop().post([ep, routed, callId] {
            int64_t last = 0;
            {
                std::lock_guard guard(requestLock);
                // A call without an entry starts from -100000.
                last = lastRequests.count(callId) ? lastRequests[callId] : -100000;
            }
            // The lock is not held during the request; the value of last is stored again
            // afterwards.
            ep->requestKeyframe(routed, last);
            std::lock_guard guard(requestLock);
            lastRequests[callId] = last;
        });
    };
    config.onVideoEvent = [recordIndex](int stackCallId, int mediaIndex, const video::DecoderEvent& event) {
        AgentRef agent;
        int routed = -1;
        const int callId = engineCallId(recordIndex, stackCallId);
        if (!routeCall(callId, agent, routed) || !agent.endpoint) return;
        // The event is captured by value because the posted work may run after the referenced one
        // is gone.
        agent.endpoint->loop().post([callId, mediaIndex, event] { on_call_media_event(callId, mediaIndex, event); });
    };
    return config;
}

void applyVideoParamsToAgents()
{
    const auto main = paramsOf(0), slides = paramsOf(1);
    for (const AgentRef& agent : allAgents()) {
        // Agents without a media handler are skipped.
        if (agent.media) agent.media->setVideoParams(main, slides);
    }
}

void on_call_media_event(int callId, int mediaIndex, const video::DecoderEvent& event)
{
    // Runs for each event, before other kinds are turned away.
    registerKeyFrameStatus(callId);
    if (event.kind != video::DecoderEvent::Kind::FormatChanged) return;
    printfTrace("on_call_media_event med_idx: %d, type=%d, dir= %d\n", mediaIndex, 1, 2);
    // Receiver and taps are registered ahead of the primary check, so calls whose picture is not
    // shown get them too.
    registerDataReceiver(callId);
    registerMediaTaps(callId);
    VideoEngineLink* engine = videoEngine();
    // Without a conference video engine every call's video is its own primary picture.
    const int primary = engine ? engine->primaryCallId() : callId;
    if (primary != callId) {
        printfTrace("on_call_media_event: not primary, hide window\n");
        return;
    }
    CallSession* session = get_session(callId);
    if (!session) {
        printfTrace("on_call_media_event: invalid call session: %d\n", callId);
        return;
    }
    printfTrace("on_call_media_event: w: %d, h: %d\n", event.width, event.height);
    place_video_window(callId, event.width, event.height);
}

}  // namespace lumoro::engine
