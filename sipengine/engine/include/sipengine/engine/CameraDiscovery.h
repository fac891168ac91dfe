#pragma once
// The engine's camera operations over the camera module: ONVIF discovery of
// IP cameras on the user agent's interface (one text per camera:
// "index|main profile|token|stream address"), the camera preview (a grid
// window of up to nine RTSP cameras, fed under the pseudo call id -2), the
// monitoring controls and the local streaming server's start and stop.
// Start and stop work runs on short-lived threads ("onvifstartthread",
// "onvifstopthread"); the caller never waits for cameras.

namespace lumoro {

using OnvifPreviewCallback = int (*)(void*);

// 70013 without a set-up user agent, else 0.
int startOnvif();
void stopOnvif();
void startOnvifProbe();
void stopOnvifProbe();
int getOnvifDeviceCount();
// The device's camera text; empty for an index without device. Valid until the next call.
const char* getOnvifDeviceInfo(int index);
const char* getOnvifDeviceServiceUrl(int index);
// A comma-separated list of addresses fills an empty camera table; the
// callback is accepted and not called. The viewer's start result, 0 when
// the preview runs already.
int startOnvifPreview(const char* cameraList, OnvifPreviewCallback callback);
int stopOnvifPreview();
int onvif_preview_close();
int getOnvifPreviewStatus();
void setupOnvifScreen();
int set_monitoring_camera_layout(int style);
void set_monitoring_auto_style(int style);
int get_monitoring_auto_style();
void add_remote_monitoring_user(const char* number);
void reset_remote_monitoring_user();
void test_add_rtsp_camera();
// 0 when a thread was started, 1 otherwise.
int startRtspStreamingServer();
int stopRtspStreamingServer();

}  // namespace lumoro
