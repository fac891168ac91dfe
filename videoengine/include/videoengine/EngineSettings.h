#pragma once
// The engine's process-wide switches and the application's hooks. The
// switches are plain values read by the video threads at their next frame or
// packet; the hooks are kept under a lock and copied out for each call, so a
// hook may be replaced while the threads run.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "sipengine/video/HardwareEncodingBridge.h"
#include "sipengine/video/StreamOperations.h"

namespace lumoro::videoengine {

class EngineSettings {
public:
    using EncodedDataHook = std::function<void(const uint8_t* bytes, int32_t length)>;
    using CaptureHook = std::function<void(const uint8_t* bitstream, int32_t length, int callId)>;
    using PrimaryChange = std::function<void(int callId)>;
    using DataCallback = video::StreamOperations::DataCallback;
    using KeyFrameStatusCallback = video::StreamOperations::KeyFrameStatusCallback;

    static EngineSettings& shared();

    std::atomic<int> isLumoro{1};               // vid_stream_is_lumoro
    std::atomic<int> isMcu{1};                  // vid_stream_is_mcu
    std::atomic<int> keyframeInterval{20};
    std::atomic<int> appLayerEncodeEnabled{1};
    std::atomic<int> appLayerEncodeFormat{1};   // 2: NV12
    std::atomic<int> appLayerEnableBroadcast{0};
    std::atomic<int> appLayerDecodeEnabled{0};
    std::atomic<int> isSupportMode{0};
    std::atomic<int> pauseVideo{0};             // lumoro_pause_video
    std::atomic<int> cameraRotation{0};
    std::atomic<int> rtspCameraCount{0};        // vid_stream_rtsp_camera_count, 0 to 9
    std::atomic<int> skipFrameCount{50};
    std::atomic<int> plcWaitTime{450000};
    std::atomic<int> getFromLoopback{0};
    std::atomic<int> showVideoLabel{1};         // labels on the tiles
    std::atomic<int> useLocalCamera{1};         // the local camera in the camera mosaic
    std::atomic<int> displayLocalCameraOnly{0}; // 1 only the local camera, -1 without it
    std::atomic<int> previewRotation{0};        // 0, 90, 180 or 270
    std::atomic<int> desktopShareOnly{0};
    std::atomic<int> participantOnly{0};
    std::atomic<int> directCast{0};

    void setEncoderHooks(std::function<void(unsigned, unsigned)> init,
                         std::function<int(const uint8_t*, unsigned, unsigned, unsigned)> encode,
                         std::function<void()> close);
    void setBitrateHook(std::function<void(unsigned)> bitrateMode);
    // Tells the application's encoder that its next frame is to be a key frame.
    void setKeyFrameHook(std::function<void()> keyFrame);
    video::HardwareEncoderHooks encoderHooks() const;

    void setEncodedDataHook(EncodedDataHook hook);
    EncodedDataHook encodedDataHook() const;
    void setCaptureHook(CaptureHook hook);
    CaptureHook captureHook() const;
    void setPrimaryChange(PrimaryChange callback);
    PrimaryChange primaryChange() const;
    // The in-call data callback (`callback`) and the key-frame status callback (`callback1`).
    void setDataCallback(DataCallback callback);
    DataCallback dataCallback() const;
    void setKeyFrameStatusCallback(KeyFrameStatusCallback callback);
    KeyFrameStatusCallback keyFrameStatusCallback() const;

    // vid_stream_label (at most 99 characters) and vid_stream_user (at most 11).
    void setLabel(const std::string& label);
    std::string label() const;
    void setUser(const std::string& user);
    std::string user() const;

private:
    mutable std::mutex lock_;
    video::HardwareEncoderHooks encoder_;
    EncodedDataHook encodedData_;
    CaptureHook capture_;
    PrimaryChange primaryChange_;
    DataCallback data_;
    KeyFrameStatusCallback keyFrameStatus_;
    std::string label_;
    std::string user_;
};

}  // namespace lumoro::videoengine
