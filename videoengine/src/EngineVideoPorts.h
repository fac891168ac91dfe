#pragma once
// The video ports the SIP stack's video set-up makes a call's windows of:
// the engine's pjmedia_vid_port_* behind the stack's VideoPorts. A render
// port opens the conference window offered to the engine (set up on first
// need); without one it renders into no window, so the stream's pictures
// are still decoded on the port's clock.

#include <atomic>

#include "sipengine/video/VideoPorts.h"

namespace lumoro::videoengine {

class VideoPort;
class VideoWindowFactory;

class EngineVideoPorts : public video::VideoPorts {
public:
    static EngineVideoPorts& shared();
    // The window render ports open (null: none).
    void setWindowFactory(VideoWindowFactory* factory) { factory_ = factory; }

    void paramDefault(video::VideoPortParams& params) override;
    int create(const video::VideoPortParams& params, video::VideoPortHandle** port) override;
    int destroy(video::VideoPortHandle* port) override;
    int connect(video::VideoPortHandle* port, video::VideoStream& stream) override;
    int connect(video::VideoPortHandle* port, std::shared_ptr<video::VideoTee> tee) override;
    int disconnect(video::VideoPortHandle* port) override;
    int start(video::VideoPortHandle* port) override;
    int stop(video::VideoPortHandle* port) override;
    bool isRunning(video::VideoPortHandle* port) override;
    bool hasStream(video::VideoPortHandle* port) override;
    std::shared_ptr<video::VideoWindowHandle> window(video::VideoPortHandle* port) override;
    video::PassiveVideoPort* passivePort(video::VideoPortHandle* port) override;

private:
    std::atomic<VideoWindowFactory*> factory_{nullptr};
};

}  // namespace lumoro::videoengine
