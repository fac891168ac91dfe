#pragma once
// The capture-side settings the SIP engine hands to the capture devices:
// the desktop-share source and image, camera and slide rotations, a pause
// flag, a preview rectangle and screen size for phone platforms, and an
// OpenGL rotation and translation. They are kept as process-wide values a
// capture device may read; no device of this desktop system reads them, and
// only starting and stopping the desktop share acts beyond storing. Each is
// a single aligned word, written and read without a lock.

#include <atomic>

namespace lumoro::videoengine {

struct CaptureSettings {
    static CaptureSettings& shared();

    std::atomic<int> previewX{240}, previewY{30}, previewWidth{80}, previewHeight{100};
    std::atomic<int> openGlRotateZ{0};
    std::atomic<float> openGlTranslationX{0}, openGlTranslationY{0}, openGlTranslationZ{0};
    std::atomic<int> slidesRotateDegree{0};
    std::atomic<const void*> dsImage{nullptr}, dsImageRef{nullptr};
    std::atomic<int> dsStarted{0};
    std::atomic<int> videoPaused{0};
    std::atomic<int> screenWidth{640}, screenHeight{480}, screenSet{0};
    std::atomic<void*> slidesDevice{nullptr};
};

void setIOSPreviewRect(int x, int y, int width, int height);
void set_ios_preview_rect(int x, int y, int width, int height);
void set_ios_has_preview();
void set_open_gl_rotation(float degrees);
void set_open_gl_translation(float x, float y, float z);
// Starting and stopping also start the call's slides stream or pause its encoder.
int lumoro_start_ds();
int lumoro_stop_ds();
int lumoro_set_ds_image(const void* image);
int lumoro_set_ds_image_ref(const void* image);
int lumoro_set_android_camera_rotation(unsigned degrees);
int lumoro_set_slides_rotation(int degrees);
int lumoro_set_android_screen_width_and_height(int width, int height);
int lumoro_set_ios_slides_dev(void* device);
int lumoro_get_ios_slides_dev(void** device);

}  // namespace lumoro::videoengine
