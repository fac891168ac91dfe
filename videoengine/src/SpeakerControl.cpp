#include "videoengine/SpeakerControl.h"

#include "videoengine/ConferenceStream.h"
#include "videoengine/ControlCommand.h"
#include "videoengine/EngineSettings.h"
#include "videoengine/LayoutControl.h"
#include "videoengine/LayoutState.h"
#include "videoengine/SessionControlRecord.h"
#include "videoengine/Status.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

constexpr int kMainVideoValue = 97;
constexpr int kSubStreamFirstType = 12;
constexpr int kSpeakerChangeBase = 100000;
constexpr int kNoOldSpeaker = 99999;

ConferenceStream* secondaryAt(const GroupMembers& m, int frameIndex)
{
    for (const auto& s : m.secondary) {
        if (s && s->frameIndex() == frameIndex) return s.get();
    }
    return nullptr;
}

void reportSpeakerChange(const GroupMembers& m, int index, int last)
{
    const auto callback = EngineSettings::shared().keyFrameStatusCallback();
    ConferenceStream* now = secondaryAt(m, index);
    ConferenceStream* before = last >= 0 ? secondaryAt(m, last) : nullptr;
    if (!before && last == 0) before = m.primary.get();
    if (EngineSettings::shared().isSupportMode) {
        if (before) before->pauseSending(true);
        if (now) now->pauseSending(false);
    }
    if (!callback) return;
    callback(now ? now->callId() : -1, before ? kSpeakerChangeBase + before->callId() : kNoOldSpeaker);
}

}  // namespace

int pjmedia_vid_set_active_talker(ConferenceStream* stream, int talker)
{
    if (!stream) return kInvalidArgument;
    const auto m = StreamGroup::shared().members();
    ConferenceStream* owner = stream;
    if (!stream->isPrimary() && m->primary) owner = m->primary.get();
    const int pinned = owner->fields().pinnedSpeaker;
    if (pinned == -1) {
        if (talker == 1) {
            if (m->primary) m->primary->fields().activeTalker = stream->frameIndex();
        } else if (talker == 0) {
            stream->fields().activeTalker = 0;
        }
    } else if (!owner->remoteFrames().slot(pinned).inUse) {
        stream->fields().activeTalker = 0;
        stream->fields().pinnedSpeaker = -1;
    } else {
        owner->fields().activeTalker = pinned;
    }
    request_group_use_size_by(LayoutState::shared().layoutStyle);
    return kSuccess;
}

int pjmedia_vid_fix_speaker_screen(ConferenceStream* stream, int index)
{
    if (!stream) return kInvalidArgument;
    const int last = stream->fields().activeTalker;
    vtrace(3, "pjmedia_vid_fix_speaker_screen, index: %d, last_index: %d", index, last);
    const auto m = StreamGroup::shared().members();
    ConferenceStream* on = stream;
    if (!stream->isPrimary() && m->primary) on = m->primary.get();
    if (index == -1) {
        vtrace(3, "pjmedia_vid_fix_speaker_screen, set to active speaker");
        on->fields().pinnedSpeaker = -1;
        return kSuccess;
    }
    if (index > 35 || index < -1) {
        vtrace(3, "pjmedia_vid_fix_speaker_screen, invalid index, in used: %d", index);
        return kInvalidOperation;
    }
    on->fields().pinnedSpeaker = index;
    on->fields().activeTalker = index;
    reportSpeakerChange(*m, index, last);
    if (secondaryAt(*m, index)) {
        on->fields().encodeSizeMode = 0;
        on->sendSessionControl(kSessionControlKind, kPresenterRequest, 1, kMainVideoValue, "");
    } else if (m->primary) {
        for (const ActiveSubStream& r : m->primary->activeSubStreams()) {
            if (r.frameIndex != index) continue;
            vtrace(3, "pjmedia_vid_fix_speaker_screen, active_talker_index: %d send ex_stream", index);
            on->fields().encodeSizeMode = 0;
            on->sendSessionControl(kSessionControlKind, kPresenterRequest, 1, kSubStreamFirstType + r.position, "");
            break;
        }
    }
    request_group_use_size_by(LayoutState::shared().layoutStyle);
    vtrace(3, "pjmedia_vid_fix_speaker_screen, active_talker_index: %d exit", index);
    return kSuccess;
}

int pjmedia_vid_get_speaker_screen_index(ConferenceStream* stream, int* index)
{
    if (stream && index) *index = stream->frameIndex();
    return kSuccess;
}

int pjmedia_vid_set_enabled_follow_active_talker(ConferenceStream* stream, int flag)
{
    if (stream) stream->fields().followTalker = flag;
    return kSuccess;
}

void pjmedia_vid_ds_show_video(int show)
{
    vtrace(3, "pjmedia_vid_ds_show_video, show: %d", show);
    LayoutState::shared().dsShowVideo = show;
}

}  // namespace lumoro::videoengine
