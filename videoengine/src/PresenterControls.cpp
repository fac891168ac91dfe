#include "videoengine/PresenterControls.h"

#include "videoengine/ConferenceStream.h"
#include "videoengine/EngineSettings.h"
#include "videoengine/LayoutControl.h"
#include "videoengine/LayoutState.h"
#include "videoengine/Status.h"
#include "videoengine/StreamGroup.h"
#include "videoengine/Trace.h"
#include "videoengine/VideoCounts.h"

namespace lumoro::videoengine {
namespace {

constexpr int kSpeakerCentreStyle = 4;
constexpr int kGridStyle = 6;
constexpr int kGridAttendeeMode = 2;

}  // namespace

int pjmedia_vid_stream_set_is_desktop_share(ConferenceStream* stream, int flag)
{
    if (!stream) return kInvalidArgument;
    const auto members = StreamGroup::shared().members();
    const int presenter = flag == 1 ? stream->frameIndex() : 0;
    members->forEach([presenter](ConferenceStream& s) { s.fields().presenterIndex = presenter; });
    if (flag == 1 && members->primary) members->primary->fields().isPresenting = 0;
    stream->fields().isPresenting = flag;
    vtrace(3, "pjmedia_vid_stream_set_is_desktop_share, %d", flag);
    return kSuccess;
}

int pjmedia_vid_stream_set_mixer_mode(ConferenceStream* stream, int mode)
{
    if (!stream) return kInvalidArgument;
    stream->fields().mcu = mode;
    return kSuccess;
}

int pjmedia_vid_stream_show_remote_cam(ConferenceStream* stream, int flag)
{
    if (!stream) return kInvalidArgument;
    stream->fields().showRemoteCam = flag;
    vtrace(3, "pjmedia_vid_stream_show_remote_cam, flag: %d", flag);
    return kSuccess;
}

int pjmedia_vid_stream_start_stop_ds(int start)
{
    const auto slides = StreamGroup::shared().slidesStream();
    if (slides) slides->setEncoderRunning(start != 0);
    return kSuccess;
}

int pjmedia_vid_stream_get_transport_info(ConferenceStream* stream, VidTransportInfo* info)
{
    if (!stream || !info) return kInvalidArgument;
    if (stream->quitting()) return kNotSupported;
    info->localRtp = stream->rtp().localRtp();
    info->localRtcp = stream->rtp().localRtcp();
    info->remoteRtp = stream->rtp().remoteRtp();
    return kSuccess;
}

void pjmedia_vid_set_preview() {}

int pjmedia_vid_set_host_attendee_mode(int mode)
{
    LayoutState::shared().hostAttendeeMode = mode;
    if (mode == kGridAttendeeMode && tileCount(*StreamGroup::shared().members()) > 1)
        pjmedia_vid_set_display_layout_mode(kGridStyle);
    vtrace(3, "pjmedia_vid_set_host_attendee_mode, mode: %d", mode);
    return kSuccess;
}

int pjmedia_vid_set_is_support_mode(int flag)
{
    EngineSettings::shared().isSupportMode = flag;
    if (flag) pjmedia_vid_set_display_layout_mode(kSpeakerCentreStyle);
    vtrace(3, "pjmedia_vid_set_is_support_mode, enable: %d", flag);
    return kSuccess;
}

}  // namespace lumoro::videoengine
