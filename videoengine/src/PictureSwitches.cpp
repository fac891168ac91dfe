#include "videoengine/PictureSwitches.h"

#include "videoengine/EngineSettings.h"
#include "videoengine/LayoutState.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

std::atomic<int> useAppDrawing{1};  // stored for the application; nothing here reads it

}  // namespace

void pjmedia_vid_show_label(int flag)
{
    vtrace(3, "pjmedia_vid_show_label, label: %d", flag);
    EngineSettings::shared().showVideoLabel = flag;
}

void pjmedia_vid_show_local(int flag)
{
    vtrace(3, "pjmedia_vid_show_local, label: %d", flag);
    LayoutState::shared().isShowLocalVid = flag;
}

void pjmedia_vid_use_local_camera(int flag) { EngineSettings::shared().useLocalCamera = flag; }
int pjmedia_vid_get_use_local_camera() { return EngineSettings::shared().useLocalCamera; }
void pjmedia_vid_display_local_camera_only(int value) { EngineSettings::shared().displayLocalCameraOnly = value; }
int pjmedia_vid_get_display_local_camera_only() { return EngineSettings::shared().displayLocalCameraOnly; }

void pjmedia_vid_set_preview_rotate(int degrees)
{
    vtrace(3, "pjmedia_vid_set_preview_rotate, 1.0 degree: %d", degrees);
    EngineSettings::shared().previewRotation = degrees;
}

void pjmedia_vid_set_audio_only(int flag)
{
    vtrace(3, "pjmedia_vid_set_audio_only, audio_only: %d", flag);
    LayoutState::shared().audioDesktopOnly = flag;
}

void set_desktop_share_only(int mode)
{
    vtrace(3, "set_desktop_share_only, mode: %d", mode);
    EngineSettings::shared().desktopShareOnly = mode;
}

void set_participant_only(int mode)
{
    vtrace(3, "set_participant_only, mode: %d", mode);
    EngineSettings::shared().participantOnly = mode;
}

void pjmedia_vid_enable_vid_stream_direct_cast(int enable)
{
    vtrace(3, "pjmedia_vid_enable_vid_stream_direct_cast, enable: %d", enable);
    EngineSettings::shared().directCast = enable;
}

void pjmedia_vid_set_use_app_layer_drawing(int enable)
{
    vtrace(3, "pjmedia_vid_set_use_app_layer_drawing, enable: %d", enable);
    useAppDrawing = enable;
}

}  // namespace lumoro::videoengine
