#pragma once
// The conference video window: the render device that shows the composed
// picture in one desktop window titled "Lumoro video", made with SDL2. All
// openers share one stream (`ref_count`); the last one to let go closes the
// window. Clicks go to the tile hit test in window coordinates, the keypad's
// minus and plus keys shrink and enlarge the window by 5 %, and resizes and
// closing are told to the stream's event callback.
//
// Threads: every SDL call runs on the main thread, inline when called there.
// The factory's set-up, the window's making (open) and its closing (the last
// release) are only queued there from other threads, never waited for: they
// are called on the SIP stack's thread, which the main thread may be waiting
// for. A window not made yet, or that could not be made, draws nothing.
// Drawing a frame waits for the main thread, but gives up once its caller's
// flag says so (a render port that stops); the capability calls wait too and
// belong on the main thread (other threads post them there).
// "sdl_thread" has the window's events handled there every 50 ms while a
// stream is open. The factory's end stops and joins that thread before
// anything it uses goes.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sipengine/video/WindowPlacer.h"

namespace lumoro::videoengine {

inline constexpr int kVideoDeviceNotReady = 520002;
inline constexpr int kVideoCapabilityUnsupported = 520008;
inline constexpr int kVideoWindowTooLarge = 520010;

enum class WindowPixelFormat { I420, YUY2, RGBA };

// The two devices of the window: SDL's renderer, and an OpenGL context drawing an RGBA texture.
inline constexpr int kRendererDevice = 0;
inline constexpr int kOpenGlDevice = 1;

struct VideoWindowParams {
    int device = kRendererDevice;
    WindowPixelFormat format = WindowPixelFormat::I420;  // the OpenGL device takes RGBA (and I420 during a call)
    int width = 1920, height = 1080;   // the pictures' size
    std::optional<std::pair<int, int>> position;
    bool hidden = false;
    bool borderless = false;
};

enum class WindowEventType { Resized, Closing, Closed, MouseDown };
struct WindowEvent {
    WindowEventType type;
    int width = 0, height = 0;
    bool cancelClosing = false;  // a subscriber of Closing may set it
};

struct WindowCapabilities {
    int width = 0, height = 0, x = 0, y = 0;
    bool hidden = false;
    int flags = 0;  // 1 border, 2 resizable
    unsigned long nativeWindow = 0;
};

class VideoWindowFactory;

class VideoWindowStream {
public:
    ~VideoWindowStream();

    void start();
    void stop();
    bool running() const { return running_; }
    // sdl_stream_put_frame: 70013 while stopped; a frame smaller than a picture is dropped (0). A caller
    // that may have to stop waiting for the main thread passes a flag; once it is set the frame is dropped.
    int putFrame(const uint8_t* data, size_t size, const std::atomic<bool>* abandon = nullptr);
    int refCount() const { return refCount_; }
    int framesDrawn() const { return drawn_; }
    // The size of the texture pictures are drawn from.
    std::pair<int, int> frameRect() const { return {rectW_, rectH_}; }

    // Capabilities: reading always succeeds; setting one not listed gives 520008.
    WindowCapabilities capabilities();
    // The window shows once it has a size (and is not asked hidden); until
    // then it stays unmapped. Shown, it does not take the keyboard.
    int setSize(int width, int height);
    // A hidden window keeps the place for its showing.
    int setPosition(int x, int y);
    int setHidden(bool hidden);
    // Size and place as the application placed it (its client area there).
    int place(const video::WindowPlacement& placed);
    int setUnsupported();

    void setEventCallback(std::function<void(WindowEvent&)> callback);
    uint32_t windowId() const { return windowId_; }

private:
    friend class VideoWindowFactory;
    explicit VideoWindowStream(VideoWindowFactory& factory, const VideoWindowParams& params);
    int createOnMain();
    int createGlOnMain();
    void destroySdlOnMain();
    void drawOnMain(const uint8_t* data, size_t size);
    void drawGlOnMain(const uint8_t* data, size_t size);
    void setGlViewport(int width, int height);
    void resizeDisplay(int width, int height);
    void handle(const void* sdlEvent);
    void publish(WindowEvent& event);
    void showWhenSized();

    VideoWindowFactory& factory_;
    VideoWindowParams params_;
    struct Sdl;
    std::unique_ptr<Sdl> sdl_;
    std::vector<uint8_t> argb_;  // the OpenGL device's conversion of call pictures
    bool convertToArgb_ = false;
    bool hideAsked_ = false;  // main thread: asked hidden by the parameters or the engine
    bool sized_ = false;      // main thread: given a size, so the window may show
    int rectW_ = 0, rectH_ = 0;
    std::atomic<int> refCount_{1};
    std::atomic<bool> released_{false};  // the last opener let go: a making still queued is skipped
    int framesSinceSwitch_ = 0;
    int callStartedSeen_ = 0;
    std::atomic<bool> running_{false};
    std::atomic<int> drawn_{0};
    uint32_t windowId_ = 0;
    std::mutex callbackLock_;
    std::function<void(WindowEvent&)> callback_;
};

class VideoWindowFactory {
public:
    VideoWindowFactory();
    ~VideoWindowFactory();

    // sdl_factory_init: SDL's video on the main thread and the event thread; 520003 on failure. From another
    // thread SDL's set-up is queued to the main thread and 0 answered; a failure there is logged.
    int init();
    // sdl_factory_destroy: the event thread is stopped and joined first.
    void destroy();
    static int deviceCount() { return 2; }
    // sdl_factory_get_dev_info: "SDL renderer" and "SDL openGL renderer"; empty for another index.
    static std::string deviceName(int index);

    // sdl_factory_create_stream: the one stream of the process, shared by every opener. On the main thread
    // the window is made at once and a failure answered; from another thread its making is queued there.
    int open(const VideoWindowParams& params, std::shared_ptr<VideoWindowStream>& stream);
    // sdl_stream_destroy: lets go of one opener; the last closes the window (queued from other threads).
    int release(const std::shared_ptr<VideoWindowStream>& stream);
    std::shared_ptr<VideoWindowStream> current() const;
    bool eventThreadRunning() const { return thread_.joinable(); }

private:
    friend class VideoWindowStream;
    void eventLoop();
    void handleEventsOnMain();
    bool runOnMain(const std::function<void()>& job, const std::atomic<bool>* abandon = nullptr);
    // Inline on the main thread (or without any loop), else queued there; dropped once the loop has gone
    // or the factory with it.
    void postToMain(std::function<void()> job);
    void closeOnMain(const std::shared_ptr<VideoWindowStream>& stream);

    std::mutex openLock_;                // one opening at a time
    mutable std::recursive_mutex lock_;  // "sdl_factory": the stream list and event handling
    std::condition_variable_any wake_;
    std::vector<std::shared_ptr<VideoWindowStream>> streams_;
    std::shared_ptr<VideoWindowStream> shared_;
    std::atomic<bool> quitting_{false};
    bool initialised_ = false;
    std::thread thread_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // what queued jobs check the factory by
};

}  // namespace lumoro::videoengine
