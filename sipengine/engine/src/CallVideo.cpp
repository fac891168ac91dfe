/*
 * Carries out per-call video requests by finding the call's stream and passing the request to a
 * replaceable set of stream operations. Ids go through routeCall, so the same functions serve
 * primary and secondary agents. A missing stream is traced and most functions still return 0, so
 * their result doesn't show whether anything was done. The last two functions skip the streams and
 * talk to the agent's endpoint directly.
 */
#include "sipengine/engine/CallVideo.h"

#include <atomic>

#include "CallRoute.h"
#include "EngineState.h"
#include "sipengine/engine/DebugLog.h"

namespace lumoro {
namespace {

constexpr int kInvalidArgument = 70004;
constexpr int kLastCallId = 10000;

video::StreamOperations plainOperations;
// Null selects plainOperations. The pointer isn't owned here, so an installed object must outlive
// its use by any call in progress.
std::atomic<video::StreamOperations*> installed{nullptr};

video::StreamOperations& ops()
{
    // Loaded once, so the null test and the dereference see the same pointer even if another
    // thread swaps it in between.
    video::StreamOperations* chosen = installed.load();
    return chosen ? *chosen : plainOperations;
}

// The shared pointer keeps the stream alive while the caller works on it, even if the media
// handler lets go of it meanwhile.
std::shared_ptr<video::VideoStream> streamOf(int callId)
{
    if (callId < 0 || callId > kLastCallId) return nullptr;
    engine::AgentRef agent;
    int stackCallId = -1;
    if (!engine::routeCall(callId, agent, stackCallId) || !agent.media) return nullptr;
    return agent.media->videoStream(stackCallId);
}

// The call's stream, or the no-stream line in the debug log.
std::shared_ptr<video::VideoStream> lookup(const char* operation, int callId, bool withCallId = false)
{
    auto stream = streamOf(callId);
    if (stream) return stream;
    if (withCallId) printfTrace("%s, get vid stream is NULL, call_id: %d\n", operation, callId);
    else printfTrace("%s, get vid stream is NULL\n", operation);
    return nullptr;
}

}  // namespace

// Passing null goes back to the plain operations. Settings already made through the previous
// object are not carried over here.
void engine_set_stream_operations(video::StreamOperations* operations) { installed = operations; }

int pjsua_vid_win_get_stream(int callId, void** stream)
{
    auto found = lookup(__func__, callId);
    // The caller gets a bare pointer without ownership, because the shared one ends with this
    // function; something else must keep the stream alive. Without a stream, null is written and
    // an error returned.
    if (stream) *stream = found.get();
    return found ? 0 : kInvalidArgument;
}

int pjsua_vid_restart_video()
{
    // The cameras are opened again by the next stream that needs them.
    return 0;
}

int pjsua_vid_get_display_fps(int callId, int* fps)
{
    auto s = lookup(__func__, callId);
    if (!s) {
        // A missing stream reads as 0 frames per second with a success result, so callers can't
        // tell it from a stalled one.
        if (fps) *fps = 0;
        return 0;
    }
    ops().getDisplayFps(*s, fps);
    return 0;
}

int pjsua_vid_has_primary_vid_stream(int callId)
{
    auto s = lookup(__func__, callId);
    // 0 means either that the stream isn't primary or that there is none.
    return s ? ops().isPrimary(*s) : 0;
}

int pjsua_vid_get_is_primary(int callId)
{
    auto s = lookup(__func__, callId);
    return s ? ops().isPrimary(*s) : 0;
}

int pjsua_vid_stream_set_enabled_follow_active_talker(int callId, int on)
{
    if (auto s = lookup(__func__, callId)) ops().setFollowActiveTalker(*s, on);
    return 0;
}

int pjsua_vid_stream_set_active_talker(int callId, int on)
{
    if (auto s = lookup(__func__, callId)) ops().setActiveTalker(*s, on);
    return 0;
}

int pjsua_vid_fix_speaker_screen(int callId, int index)
{
    if (auto s = lookup(__func__, callId)) ops().fixSpeakerScreen(*s, index);
    return 0;
}

// Takes no call id: the mode goes to the operations object as a whole, so no stream has to exist
// yet.
void pjsua_vid_set_display_layout_mode(int mode) { ops().setDisplayLayoutMode(mode); }

int pjsua_vid_get_speaker_screen_index(int callId, int* index)
{
    // Without a stream *index is left untouched, so callers should give it a value beforehand.
    if (auto s = lookup(__func__, callId)) ops().getSpeakerScreenIndex(*s, index);
    return 0;
}

int pjsua_vid_start_ds(int callId)
{
    if (auto s = lookup(__func__, callId)) ops().startDs(*s);
    return 0;
}

int pjsua_vid_stop_ds(int callId)
{
    if (auto s = lookup(__func__, callId)) ops().stopDs(*s);
    return 0;
}

int pjsua_vid_set_ds_image(int callId, int format, const uint8_t* pixels, int bytesPerRow, int width, int height)
{
    if (auto s = lookup(__func__, callId)) ops().setDsImage(*s, format, pixels, bytesPerRow, width, height);
    return 0;
}

int pjsua_vid_start_remote_frame(int callId)
{
    if (auto s = lookup(__func__, callId)) ops().startRemoteFrame(*s);
    return 0;
}

int pjsua_vid_stop_remote_frame(int callId)
{
    if (auto s = lookup(__func__, callId)) ops().stopRemoteFrame(*s);
    return 0;
}

int pjsua_vid_put_encoded_frame(int callId, const uint8_t* frame, int length)
{
    if (auto s = lookup(__func__, callId)) ops().putEncodedFrame(*s, frame, length);
    return 0;
}

int pjsua_vid_put_encoded_frame_2(int callId, const uint8_t* picture, int length)
{
    // Goes to putCameraPicture, not to putEncodedFrame as pjsua_vid_put_encoded_frame does. It is
    // also the one caller that asks for the call id in the no-stream trace.
    if (auto s = lookup(__func__, callId, true)) ops().putCameraPicture(*s, picture, length);
    return 0;
}

int pjsua_vid_stream_reg_enc_data_cb(int callId, video::StreamOperations::FrameHook hook)
{
    // The hook is handed to the stream found now. If there is none it is dropped, not kept for
    // later, so it must be registered again once the stream exists.
    if (auto s = lookup(__func__, callId)) ops().regEncDataCb(*s, std::move(hook));
    return 0;
}

int pjsua_vid_stream_reg_dec_data_cb(int callId, video::StreamOperations::FrameHook hook)
{
    if (auto s = lookup(__func__, callId)) ops().regDecDataCb(*s, std::move(hook));
    return 0;
}

int pjsua_vid_stream_set_fec_package_interval(int callId, int interval)
{
    if (auto s = lookup(__func__, callId)) ops().setFecPackageInterval(*s, interval);
    return 0;
}

int pjsua_vid_stream_set_rtsp_count(int callId, int count)
{
    auto s = lookup(__func__, callId);
    // Called even without a stream, with a null pointer, so every operations object must accept
    // null here. setVideoLabel and setKeyframeStatusCallback below follow the same rule.
    ops().setRtspCount(s.get(), count);
    return 0;
}

int pjsua_vid_stream_set_customer_data_callback(int callId, video::StreamOperations::DataCallback callback)
{
    if (auto s = lookup(__func__, callId)) ops().setCustomerDataCallback(*s, std::move(callback));
    return 0;
}

int pjsua_vid_send_req_stream_info(int callId)
{
    if (auto s = lookup(__func__, callId)) ops().sendReqStreamInfo(*s);
    return 0;
}

int pjsua_vid_send_req_show_stream(int callId, int index, int primary)
{
    if (auto s = lookup(__func__, callId)) ops().sendReqShowStream(*s, index, primary);
    return 0;
}

int pjsua_vid_send_user_custom_data_frame(int callId, const video::CustomerDataFrame& frame)
{
    auto s = lookup(__func__, callId);
    // Returns the operation's own result, unlike most functions here; 0 also stands for no stream.
    return s ? ops().sendUserCustomDataFrame(*s, frame) : 0;
}

int pjsua_vid_set_is_downstream(int callId, int on)
{
    if (auto s = lookup(__func__, callId)) ops().setIsDownstream(*s, on);
    return 0;
}

int pjsua_vid_set_encode_size(int callId, int size)
{
    if (auto s = lookup(__func__, callId)) ops().setEncodeSize(*s, size);
    return 0;
}

void pjsua_vid_send_existing_participant_info(int callId)
{
    if (auto s = lookup(__func__, callId)) ops().sendExistingParticipantInfo(*s);
}

void pjsua_vid_send_switch_upstream_request(int callId, const char* participant)
{
    // A null name is passed on as empty text, so the operation doesn't have to deal with a null
    // pointer.
    if (auto s = lookup(__func__, callId)) ops().sendSwitchUpstreamRequest(*s, participant ? participant : "");
}

int pjsua_vid_set_video_label(int callId, const char* label)
{
    auto s = lookup(__func__, callId);
    ops().setVideoLabel(s.get(), label ? label : "");
    return 0;
}

void pjsua_vid_send_call_action_command(int callId, int action, int parameter, const char* target)
{
    if (auto s = lookup(__func__, callId)) ops().sendCallActionCommand(*s, action, parameter, target ? target : "");
}

void pjsua_vid_set_is_conf(int callId, int on)
{
    if (auto s = lookup(__func__, callId)) ops().setIsConf(*s, on);
}

int pjsua_vid_stream_pause_send_vid(int callId, int pause)
{
    // Traced before the lookup, so the request shows in the log even when the call has no stream.
    printfTrace("pjsua_vid_stream_pause_send_vid, flag: %d\n", pause);
    if (auto s = lookup(__func__, callId)) ops().pauseSendVid(*s, pause);
    return 0;
}

int pjsua_vid_stream_set_keyframe_status_callback(int callId, video::StreamOperations::KeyFrameStatusCallback callback)
{
    printfTrace("pjsua_vid_stream_set_keyframe_status_callback, enter, call_id: %d\n", callId);
    auto s = lookup(__func__, callId);
    // The call id goes along because the stream may be null, and then it is all that tells the
    // operation which call is meant.
    ops().setKeyframeStatusCallback(s.get(), std::move(callback), callId);
    return 0;
}

void pjsua_vid_send_presenter_request(int callId, int isPresenter)
{
    printfTrace("pjsua_vid_send_presenter_request, enter\n");
    if (auto s = lookup(__func__, callId)) ops().sendPresenterRequest(*s, isPresenter, 0);
}

int pjsua_vid_set_audio_only_stream(int callId, int on)
{
    printfTrace("pjsua_vid_set_audio_only_stream, enter, enabled: %d\n", on);
    if (auto s = lookup(__func__, callId)) ops().setAudioOnlyStream(*s, on);
    return 0;
}

int pjsua_call_get_info(int callId, stack::CallInfo* info)
{
    engine::AgentRef agent;
    int stackCallId = -1;
    // info is tested first, since it is written to below whatever status the endpoint returns.
    if (!info || !engine::routeCall(callId, agent, stackCallId) || !agent.endpoint) return kInvalidArgument;
    const int status = agent.endpoint->callGetInfo(stackCallId, info);
    // The endpoint knows the call by its own index, so the engine's id is put back: for call 205
    // the second record's agent is asked about index 5, and the caller still reads 205.
    info->id = callId;
    return status;
}

int pjsua_call_set_vid_strm(int callId, int op, const stack::VideoStreamParam* param)
{
    engine::AgentRef agent;
    int stackCallId = -1;
    if (!engine::routeCall(callId, agent, stackCallId) || !agent.endpoint) return kInvalidArgument;
    // The endpoint's status is returned unchanged, so a failure here is visible to the caller,
    // unlike in the stream functions above.
    return agent.endpoint->callSetVidStrm(stackCallId, op, param);
}

}  // namespace lumoro
