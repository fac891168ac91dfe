#pragma once
// Records the main screen as JPEG frames: each capture is scaled to half
// size, encoded at quality 0.5 and handed to the callback on the main
// thread, unless it is byte for byte the frame before ("Duplicate frame").
// At most 60 captures a second. Movie recording is not offered here.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/DesktopSources.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Timer.h"

namespace lumoro {

class RTScreenRecorder {
public:
    using FrameCallback = std::function<void(const std::string& jpeg)>;

    // Frame mode on the standard display unless another is given.
    explicit RTScreenRecorder(FrameCallback callBack, std::shared_ptr<plat::DesktopSources> desktop = {});
    ~RTScreenRecorder();

    bool startRecording();
    // Frame mode has no pause: false, and the recording goes on.
    bool pauseRecording() { return false; }
    bool resumeRecording() { return false; }
    bool stopRecording();
    bool isRecording() const { return recording_; }
    // The first screen's rectangle in pixels (empty without a display).
    plat::Rect screenRect();

    // One capture now (what each tick does): true when a frame was handed on.
    bool captureOnce();
    int duplicateFrames() const { return duplicates_; }

private:
    FrameCallback callBack_;
    std::shared_ptr<plat::DesktopSources> desktop_;
    std::shared_ptr<plat::Timer> timer_;
    std::string lastFrameData_;
    bool recording_ = false;
    int duplicates_ = 0;
};

}  // namespace lumoro
