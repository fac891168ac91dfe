/*
 * Stores capture and display settings in one process-wide record, taking no lock. Most calls only
 * write their fields; starting and stopping ds also calls into the video stream, and the camera
 * rotation goes to EngineSettings instead.
 */
#include "videoengine/CaptureSettings.h"

#include "videoengine/EngineSettings.h"
#include "videoengine/LocalPictureShaping.h"
#include "videoengine/PresenterControls.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {

CaptureSettings& CaptureSettings::shared()
{
    static CaptureSettings* settings = new CaptureSettings();
    return *settings;
}

void setIOSPreviewRect(int x, int y, int width, int height)
{
    auto& s = CaptureSettings::shared();
    s.previewX = x, s.previewY = y, s.previewWidth = width, s.previewHeight = height;
}

void set_ios_preview_rect(int x, int y, int width, int height) { setIOSPreviewRect(x, y, width, height); }
void set_ios_has_preview() {}

void set_open_gl_rotation(float degrees)
{
    // The cast drops the fraction: 89.9 is stored and logged as 89.
    CaptureSettings::shared().openGlRotateZ = int(degrees);
    vtrace(3, "set_open_gl_rotation, degree: %d", int(degrees));
}

void set_open_gl_translation(float x, float y, float z)
{
    auto& s = CaptureSettings::shared();
    s.openGlTranslationX = x, s.openGlTranslationY = y, s.openGlTranslationZ = z;
}

int lumoro_start_ds()
{
    // The flag is set before the stream is called and stays set whatever status comes back.
    CaptureSettings::shared().dsStarted = 1;
    return pjmedia_vid_stream_start_stop_ds(1);
}

int lumoro_stop_ds()
{
    CaptureSettings::shared().dsStarted = 0;
    return pjmedia_vid_stream_start_stop_ds(0);
}

int lumoro_set_ds_image(const void* image)
{
    // Only the pointer is kept, so the caller must keep the image alive for as long as the setting
    // is in use.
    CaptureSettings::shared().dsImage = image;
    return 0;
}

int lumoro_set_ds_image_ref(const void* image)
{
    CaptureSettings::shared().dsImageRef = image;
    return 0;
}

int lumoro_set_android_camera_rotation(unsigned degrees)
{
    vtrace(3, "lumoro_set_android_camera_rotation, degree: %u", degrees);
    // A refused angle such as 45 leaves the earlier rotation in place and still answers 0, so the
    // caller learns of it only from the log.
    if (!isQuarterTurn(int(degrees))) {
        vtrace(2, "lumoro_set_android_camera_rotation, refused: %u is not 0, 90, 180 or 270", degrees);
        return 0;
    }
    EngineSettings::shared().cameraRotation = int(degrees);  // the same value lumoro_set_camera_rotation sets
    return 0;
}

int lumoro_set_slides_rotation(int degrees)
{
    // Stored as given: the quarter-turn check of the camera rotation does not apply here.
    CaptureSettings::shared().slidesRotateDegree = degrees;
    return 0;
}

int lumoro_set_android_screen_width_and_height(int width, int height)
{
    auto& s = CaptureSettings::shared();
    s.screenWidth = width, s.screenHeight = height, s.screenSet = 1;
    return 0;
}

int lumoro_set_ios_slides_dev(void* device)
{
    CaptureSettings::shared().slidesDevice = device;
    return 0;
}

int lumoro_get_ios_slides_dev(void** device)
{
    // A null `device` is accepted and nothing is written; the answer is 0 either way.
    if (device) *device = CaptureSettings::shared().slidesDevice;
    return 0;
}

}  // namespace lumoro::videoengine
