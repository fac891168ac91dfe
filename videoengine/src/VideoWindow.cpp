/*
 * Shows video in an SDL window whose work is handed to the main thread. The factory starts SDL,
 * keeps the list of streams and runs an event thread that has the main thread poll events; open
 * hands the same stream to later openers, counted until release. A picture goes from putFrame
 * through runOnMain to drawOnMain, which converts it to 32-bit colour and presents it by SDL
 * renderer or OpenGL. init must come before open, and a window stays hidden until it is given a
 * size.
 */
#include "videoengine/VideoWindow.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>
#include <SDL2/SDL_syswm.h>
#include <libyuv.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/core/MainQueue.h"
#include "sipengine/video/VideoWindowDesktop.h"
#include "videoengine/LayoutState.h"
#include "videoengine/TileHitTest.h"
#include "videoengine/Trace.h"
#include "WindowRenderer.h"

namespace lumoro::videoengine {
namespace {

// Set once a main loop has been seen: a loop gone after that means the
// application is shutting down, and the window is not drawn from other threads.
std::atomic<bool> mainLoopSeen{false};

constexpr int kSdlInitFailed = 520003;
constexpr int kInvalidOperationStatus = 70013;
constexpr size_t kArgbBytes = 10058400;
constexpr int kCallCanvasWidth = 1920, kCallCanvasHeight = 1080;
constexpr auto kEventPeriod = std::chrono::milliseconds(50);
constexpr int kSwitchFramesHidden = 5;

// For 1920x1080 this gives 3110400 bytes as I420, 8294400 as RGBA and 4147200 for the remaining
// two-byte formats.
size_t pictureBytes(WindowPixelFormat f, int w, int h)
{
    const size_t pixels = size_t(w) * size_t(h);
    if (f == WindowPixelFormat::I420) return pixels * 3 / 2;
    return f == WindowPixelFormat::RGBA ? pixels * 4 : pixels * 2;
}

// The few OpenGL 1.x entry points the OpenGL device draws with, looked up through SDL once a
// context exists (SDL loads the system's GL library for an OpenGL window), so nothing links to it.
struct GlFunctions {
    void(APIENTRY* Enable)(GLenum) = nullptr;
    void(APIENTRY* Disable)(GLenum) = nullptr;
    void(APIENTRY* Viewport)(GLint, GLint, GLsizei, GLsizei) = nullptr;
    void(APIENTRY* MatrixMode)(GLenum) = nullptr;
    void(APIENTRY* LoadIdentity)() = nullptr;
    void(APIENTRY* Ortho)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) = nullptr;
    void(APIENTRY* GenTextures)(GLsizei, GLuint*) = nullptr;
    void(APIENTRY* DeleteTextures)(GLsizei, const GLuint*) = nullptr;
    void(APIENTRY* BindTexture)(GLenum, GLuint) = nullptr;
    void(APIENTRY* TexParameteri)(GLenum, GLenum, GLint) = nullptr;
    void(APIENTRY* TexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) = nullptr;
    void(APIENTRY* Begin)(GLenum) = nullptr;
    void(APIENTRY* End)() = nullptr;
    void(APIENTRY* TexCoord2f)(GLfloat, GLfloat) = nullptr;
    void(APIENTRY* Vertex2f)(GLfloat, GLfloat) = nullptr;
    void(APIENTRY* Clear)(GLbitfield) = nullptr;

    template <typename F>
    static bool load(F& f, const char* name)
    {
        // The lookup needs a current OpenGL context, and a missing name gives null, which makes
        // the whole load fail.
        f = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
        return f != nullptr;
    }
    bool load()
    {
        return load(Enable, "glEnable") && load(Disable, "glDisable") && load(Viewport, "glViewport") &&
               load(MatrixMode, "glMatrixMode") && load(LoadIdentity, "glLoadIdentity") && load(Ortho, "glOrtho") &&
               load(GenTextures, "glGenTextures") && load(DeleteTextures, "glDeleteTextures") &&
               load(BindTexture, "glBindTexture") && load(TexParameteri, "glTexParameteri") &&
               load(TexImage2D, "glTexImage2D") && load(Begin, "glBegin") && load(End, "glEnd") &&
               load(TexCoord2f, "glTexCoord2f") && load(Vertex2f, "glVertex2f") && load(Clear, "glClear");
    }
};

// The texture's pixel format and whether its bytes run red, green, blue rather than blue first.
struct TextureFormat {
    Uint32 format;
    bool redFirst;
};

// An OpenGL renderer takes red, green, blue, alpha bytes as they are; its
// blue-first texture costs a software OpenGL (a virtual display's) a swizzle
// of every pixel of every upload, about fifty times the copy. The software
// renderer copies a picture in the window's own format row by row, where any
// other format is converted pixel by pixel.
TextureFormat textureFormatFor(SDL_Renderer* renderer, SDL_Window* window)
{
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    // The info starts as zeroes, so a failed query counts as an accelerated renderer. SDL names
    // packed formats from the high byte down: ABGR8888 lies in memory as red, green, blue, alpha
    // on a little-endian machine.
    if ((info.flags & SDL_RENDERER_SOFTWARE) == 0) return {SDL_PIXELFORMAT_ABGR8888, true};
    const Uint32 windowFormat = SDL_GetWindowPixelFormat(window);
    if (windowFormat == SDL_PIXELFORMAT_RGB888) return {windowFormat, false};
    if (windowFormat == SDL_PIXELFORMAT_BGR888) return {windowFormat, true};
    return {SDL_PIXELFORMAT_ARGB8888, false};
}

// A job handed to the main thread by a thread that may stop waiting for it (the
// event thread at the factory's end): once the waiter gives up, the job never runs.
struct MainJob {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    bool abandoned = false;
};

// A video window with those flags and the parameters' place, moved off the
// visible screen; none, traced, when SDL cannot make it. It is made hidden
// whatever the parameters say: a window manager brings an off-screen window
// back into view, and a tiny window holding no picture is no use to anyone.
// It shows once the engine gives it its size (see showWhenSized).
SDL_Window* openVideoWindow(const VideoWindowParams& params, Uint32 flags)
{
    if (params.borderless) flags |= SDL_WINDOW_BORDERLESS;
    flags |= SDL_WINDOW_HIDDEN;
    const int x = params.position ? params.position->first : int(SDL_WINDOWPOS_CENTERED);
    const int y = params.position ? params.position->second + 1000 : int(SDL_WINDOWPOS_CENTERED_DISPLAY(1000));
    vtrace(3, "sdl_create_rend, create Lumoro video window, y: %d", y);
    // The 10 by 10 size is a placeholder until setSize or place gives the real one.
    SDL_Window* window = SDL_CreateWindow("Lumoro video", x, y, 10, 10, flags);
    if (!window) {
        vtrace(2, "%s error: %s", "SDL_CreateWindow()", SDL_GetError());
        return nullptr;
    }
    SDL_SetWindowPosition(window, 2000, 1800);
    return window;
}

}  // namespace

// Holds one of two sets: a renderer with its texture, or an OpenGL context with its texture and
// functions. A non-null gl is what sends the drawing and resizing down the OpenGL path.
struct VideoWindowStream::Sdl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Rect display{0, 0, 0, 0};
    bool redFirst = false;  // the texture's bytes: red, green, blue, alpha rather than blue first
    SDL_GLContext gl = nullptr;
    GLuint glTexture = 0;
    GlFunctions f;
};

// ----- stream -----

VideoWindowStream::VideoWindowStream(VideoWindowFactory& factory, const VideoWindowParams& params)
    : factory_(factory), params_(params), hideAsked_(params.hidden),
      callStartedSeen_(LayoutState::shared().vidCallStarted)
{
}

// Called after a size is set and after a hide is withdrawn, so the two may come in either order:
// the window appears once both conditions hold.
void VideoWindowStream::showWhenSized()
{
    if (!sdl_ || !sdl_->window || hideAsked_ || !sized_) return;
    // A window already on screen is left alone, so resizing does not run the showing again.
    if ((SDL_GetWindowFlags(sdl_->window) & SDL_WINDOW_HIDDEN) == 0) return;
    video::showWithoutTakingFocus(sdl_->window);
    vtrace(3, "the video window is shown at its size");
}

VideoWindowStream::~VideoWindowStream() = default;

// Returns 0 or kVideoDeviceNotReady. sdl_ is filled only once everything has been made, so after a
// failure it stays null and the other methods do nothing.
int VideoWindowStream::createOnMain()
{
    rectW_ = params_.width, rectH_ = params_.height;
    vtrace(4, "sdl_create_rend, w: %d, h: %d", rectW_, rectH_);
    // If a call has already started, the texture takes the size of the call canvas, 1920x1080,
    // whatever the parameters say.
    if (LayoutState::shared().vidCallStarted == 1) rectW_ = kCallCanvasWidth, rectH_ = kCallCanvasHeight;
    if (params_.device == kOpenGlDevice) return createGlOnMain();
    auto sdl = std::make_unique<Sdl>();
    sdl->window = openVideoWindow(params_, SDL_WINDOW_RESIZABLE);
    if (!sdl->window) return kVideoDeviceNotReady;
    sdl->renderer = createWindowRenderer(sdl->window);
    if (!sdl->renderer) {
        vtrace(2, "%s error: %s", "SDL_CreateRenderer()", SDL_GetError());
        SDL_DestroyWindow(sdl->window);
        return kVideoDeviceNotReady;
    }
    // SDL reads this hint when a texture is created, so it has to be set before that.
    SDL_SetHint("SDL_RENDER_SCALE_QUALITY", "best");
    vtrace(4, "SDL_CreateTexture enter");
    convertToArgb_ = true;  // both formats are shown through a 32-bit RGB texture
    const TextureFormat texture = textureFormatFor(sdl->renderer, sdl->window);
    sdl->redFirst = texture.redFirst;
    // Streaming access is what allows drawOnMain to lock the texture and write its pixels.
    sdl->texture = SDL_CreateTexture(sdl->renderer, texture.format, SDL_TEXTUREACCESS_STREAMING, rectW_, rectH_);
    if (!sdl->texture) {
        vtrace(2, "%s error: %s", "SDL_CreateTexture()", SDL_GetError());
        SDL_DestroyRenderer(sdl->renderer);
        SDL_DestroyWindow(sdl->window);
        return kVideoDeviceNotReady;
    }
    // The pictures are opaque: drawn over the window, not blended with it.
    SDL_SetTextureBlendMode(sdl->texture, SDL_BLENDMODE_NONE);
    sdl->display = {0, 0, rectW_, rectH_};
    // Events carry only this number; the factory uses it to find the stream they belong to.
    windowId_ = SDL_GetWindowID(sdl->window);
    sdl_ = std::move(sdl);
    return 0;
}

int VideoWindowStream::createGlOnMain()
{
    auto sdl = std::make_unique<Sdl>();
    // Framebuffer attributes take effect only if they are set before the window is created.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    sdl->window = openVideoWindow(params_, SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL);
    if (!sdl->window) return kVideoDeviceNotReady;
    sdl->gl = SDL_GL_CreateContext(sdl->window);
    // Creating the context also makes it current, which the function lookup depends on; hence the
    // order of the two tests.
    if (!sdl->gl || !sdl->f.load()) {
        vtrace(2, "%s error: %s", "SDL_GL_CreateContext()", SDL_GetError());
        if (sdl->gl) SDL_GL_DeleteContext(sdl->gl);
        SDL_DestroyWindow(sdl->window);
        return kVideoDeviceNotReady;
    }
    sdl->f.Disable(GL_DEPTH_TEST);
    sdl->f.Disable(GL_CULL_FACE);
    sdl->f.Enable(GL_TEXTURE_2D);
    sdl->f.GenTextures(1, &sdl->glTexture);
    sdl->f.BindTexture(GL_TEXTURE_2D, sdl->glTexture);
    sdl->f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    sdl->f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    sdl->display = {0, 0, rectW_, rectH_};
    windowId_ = SDL_GetWindowID(sdl->window);
    // Moved into place first, because setGlViewport works on sdl_ and returns at once while that
    // is null.
    sdl_ = std::move(sdl);
    setGlViewport(rectW_, rectH_);
    return 0;
}

void VideoWindowStream::setGlViewport(int width, int height)
{
    if (!sdl_ || !sdl_->gl) return;
    SDL_GL_MakeCurrent(sdl_->window, sdl_->gl);
    sdl_->f.Viewport(0, 0, width, height);
    sdl_->f.MatrixMode(GL_PROJECTION);
    sdl_->f.LoadIdentity();
    // With the height as bottom and zero as top, coordinates are window pixels counted downwards
    // from the top left corner, the way drawGlOnMain places its vertices.
    sdl_->f.Ortho(0.0, double(width), double(height), 0.0, 0.0, 1.0);
    sdl_->f.MatrixMode(GL_MODELVIEW);
    sdl_->f.LoadIdentity();
}

void VideoWindowStream::drawGlOnMain(const uint8_t* data, size_t size)
{
    vtrace(5, "sdl_dev, put_frame2");
    const int w = rectW_, h = rectH_;
    const uint8_t* rgba = data;
    // During a call the composition puts I420 pictures: they are shown through the same RGBA texture.
    if (LayoutState::shared().vidCallStarted == 1) {
        if (size < pictureBytes(WindowPixelFormat::I420, w, h)) return;
        // Allocated on the first call picture and then reused for later ones.
        if (argb_.empty()) argb_.assign(kArgbBytes, 0);
        const uint8_t* y = data;
        // The planes follow each other without padding. At 1920x1080 the first takes 2073600 bytes
        // and the second 960 x 540 = 518400, so the third begins at 2592000.
        const uint8_t* u = y + size_t(w) * size_t(h);
        const uint8_t* v = u + size_t(w / 2) * size_t(h / 2);
        libyuv::I420ToABGR(y, w, u, w / 2, v, w / 2, argb_.data(), 4 * w, w, h);
        rgba = argb_.data();
    } else if (size < pictureBytes(WindowPixelFormat::RGBA, w, h)) {
        vtrace(3, "sdl_dev, frame of %zu bytes is smaller than the %dx%d picture, dropped", size, w, h);
        return;
    }
    GlFunctions& f = sdl_->f;
    SDL_GL_MakeCurrent(sdl_->window, sdl_->gl);
    f.BindTexture(GL_TEXTURE_2D, sdl_->glTexture);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    f.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Uploads the picture and sets the texture's size anew for each frame, so no earlier
    // allocation has to match w and h.
    f.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    const GLfloat dw = GLfloat(sdl_->display.w), dh = GLfloat(sdl_->display.h);
    f.Clear(GL_COLOR_BUFFER_BIT);
    // The corners go top left, top right, bottom left, bottom right, which a strip turns into two
    // triangles that fill the display area; the picture is stretched to it.
    f.Begin(GL_TRIANGLE_STRIP);
    f.TexCoord2f(0, 0);
    f.Vertex2f(0, 0);
    f.TexCoord2f(1, 0);
    f.Vertex2f(dw, 0);
    f.TexCoord2f(0, 1);
    f.Vertex2f(0, dh);
    f.TexCoord2f(1, 1);
    f.Vertex2f(dw, dh);
    f.End();
    SDL_GL_SwapWindow(sdl_->window);
    ++drawn_;
}

void VideoWindowStream::destroySdlOnMain()
{
    // Makes a second call harmless: a window closed by the user has its objects destroyed already
    // when its stream is released.
    if (!sdl_) return;
    if (sdl_->gl) {
        SDL_GL_MakeCurrent(sdl_->window, sdl_->gl);
        // The texture belongs to the context and can only be deleted while that context exists and
        // is current. In both paths the window goes last, as the rest was made for it.
        if (sdl_->glTexture) sdl_->f.DeleteTextures(1, &sdl_->glTexture);
        SDL_GL_DeleteContext(sdl_->gl);
    }
    if (sdl_->texture) SDL_DestroyTexture(sdl_->texture);
    if (sdl_->renderer) SDL_DestroyRenderer(sdl_->renderer);
    if (sdl_->window) SDL_DestroyWindow(sdl_->window);
    sdl_.reset();
}

void VideoWindowStream::start()
{
    vtrace(3, "Starting sdl video stream");
    running_ = true;
}

void VideoWindowStream::stop()
{
    vtrace(3, "Stopping sdl video stream");
    // With several holders a stop by one leaves the stream running for the others. The last
    // release has already lowered the count to 0, so its stop takes effect.
    if (refCount_ <= 1) running_ = false;
}

int VideoWindowStream::putFrame(const uint8_t* data, size_t size, const std::atomic<bool>* abandon)
{
    if (!running_) return kInvalidOperationStatus;
    // During a call an OpenGL window is handed I420 pictures whatever format it was opened with,
    // so the size check has to use that format.
    const bool callPicture = params_.device == kOpenGlDevice && LayoutState::shared().vidCallStarted == 1;
    const WindowPixelFormat format = callPicture ? WindowPixelFormat::I420 : params_.format;
    // A short or empty picture is dropped and still reported as 0; only a stopped stream gives an
    // error.
    if (!data || size == 0 || size < pictureBytes(format, params_.width, params_.height)) {
        vtrace(4, "sdl_stream_put_frame, frame->size < stream->vafp.framebytes");
        return 0;
    }
    // The caller's bytes are used in place rather than copied. That works because runOnMain
    // returns only when the drawing has finished or can no longer begin.
    factory_.runOnMain([&] { drawOnMain(data, size); }, abandon);
    return 0;
}

void VideoWindowStream::drawOnMain(const uint8_t* data, size_t size)
{
    if (sdl_ && sdl_->gl) {
        drawGlOnMain(data, size);
        return;
    }
    if (!sdl_ || !sdl_->texture) return;
    if (rectW_ < 60 || rectW_ > 1920) {
        vtrace(3, "sdl_dev, invalid stream->rect.w: %d", rectW_);
        return;
    }
    if (rectH_ < 60 || rectH_ > 1088) {
        vtrace(3, "sdl_dev, invalid stream->rect.h: %d", rectH_);
        return;
    }
    const int started = LayoutState::shared().vidCallStarted;
    // When the call flag changes, pictures of the earlier layout may still arrive. This one is
    // skipped with the counter at 1, and the next four, seen at 1 to 4, are skipped below; drawing
    // resumes when the counter reads 5.
    if (started != callStartedSeen_) {
        callStartedSeen_ = started;
        framesSinceSwitch_ = 1;
        return;
    }
    if (framesSinceSwitch_++ < kSwitchFramesHidden) return;
    // A picture that is not I420 is read here as YUY2, two bytes a pixel.
    const bool asI420 = started == 1 || params_.format == WindowPixelFormat::I420;
    const size_t needed = pictureBytes(asI420 ? WindowPixelFormat::I420 : WindowPixelFormat::YUY2, rectW_, rectH_);
    if (size < needed) {
        // The texture is larger than the picture handed in: reading it whole would run past its end.
        vtrace(3, "sdl_dev, frame of %zu bytes is smaller than the %dx%d picture, dropped", size, rectW_, rectH_);
        return;
    }
    const int w = rectW_, h = rectH_;
    // Converted straight into the texture's own pixels: the software renderer
    // draws from them, an OpenGL one uploads them at the unlock.
    void* pixels = nullptr;
    int pitch = 0;
    // The pitch is the byte length of a texture row and may exceed 4 * w, so the converters are
    // given it as their stride.
    if (SDL_LockTexture(sdl_->texture, nullptr, &pixels, &pitch) != 0) {
        vtrace(3, "%s error: %s", "SDL_LockTexture()", SDL_GetError());
        return;
    }
    uint8_t* rgb = static_cast<uint8_t*>(pixels);
    if (asI420) {
        const uint8_t* y = data;
        const uint8_t* u = y + size_t(w) * size_t(h);
        const uint8_t* v = u + size_t(w / 2) * size_t(h / 2);
        if (sdl_->redFirst) libyuv::I420ToABGR(y, w, u, w / 2, v, w / 2, rgb, pitch, w, h);
        else libyuv::I420ToARGB(y, w, u, w / 2, v, w / 2, rgb, pitch, w, h);
    } else {
        libyuv::YUY2ToARGB(data, 2 * w, rgb, pitch, w, h);
        if (sdl_->redFirst) libyuv::ARGBToABGR(rgb, pitch, rgb, pitch, w, h);  // in place
    }
    SDL_UnlockTexture(sdl_->texture);
    // Filtering only changes a picture drawn at another size; at its own size
    // it costs a software renderer as much as a scaled draw. Clearing is only
    // needed where the picture does not cover the window.
    const SDL_Rect& shown = sdl_->display;
    SDL_SetTextureScaleMode(sdl_->texture, shown.w == w && shown.h == h ? SDL_ScaleModeNearest : SDL_ScaleModeBest);
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(sdl_->renderer, &outputWidth, &outputHeight);
    // A 640x360 display area in a 640x400 output leaves 40 rows uncovered, so the output is
    // cleared first.
    if (shown.x > 0 || shown.y > 0 || shown.x + shown.w < outputWidth || shown.y + shown.h < outputHeight) {
        SDL_RenderClear(sdl_->renderer);
    }
    const SDL_Rect frame{0, 0, w, h};
    // The whole picture is scaled into the display area, without keeping its proportions.
    SDL_RenderCopy(sdl_->renderer, sdl_->texture, &frame, &sdl_->display);
    SDL_RenderPresent(sdl_->renderer);
    ++drawn_;
}

void VideoWindowStream::resizeDisplay(int width, int height)
{
    if (!sdl_) return;
    // Only the area drawn into changes. The texture and the expected picture size stay at rectW_
    // and rectH_, so a resize needs no new texture.
    sdl_->display = {0, 0, width, height};
    if (sdl_->gl) {
        setGlViewport(width, height);
        vtrace(4, "resize_disp2");
        return;
    }
    SDL_RenderSetViewport(sdl_->renderer, &sdl_->display);
    vtrace(4, "resize_disp1, width: %d, height: %d", width, height);
}

WindowCapabilities VideoWindowStream::capabilities()
{
    WindowCapabilities caps;
    // If the window is gone or the main thread never runs the job, the caller gets the default
    // values.
    factory_.runOnMain([&] {
        if (!sdl_ || !sdl_->window) return;
        SDL_GetWindowSize(sdl_->window, &caps.width, &caps.height);
        SDL_GetWindowPosition(sdl_->window, &caps.x, &caps.y);
        const Uint32 flags = SDL_GetWindowFlags(sdl_->window);
        caps.hidden = (flags & SDL_WINDOW_HIDDEN) != 0;
        // Bit 1 stands for a window with a frame and bit 2 for a resizable one, so an ordinary
        // resizable window gives 3.
        caps.flags = ((flags & SDL_WINDOW_BORDERLESS) ? 0 : 1) | ((flags & SDL_WINDOW_RESIZABLE) ? 2 : 0);
        SDL_SysWMinfo info;
        // SDL checks this version before it fills in the record, so it must be set first.
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(sdl_->window, &info) && info.subsystem == SDL_SYSWM_X11) {
            vtrace(4, "get_cap, info.x11.window");
            caps.nativeWindow = info.info.x11.window;
        }
    });
    return caps;
}

int VideoWindowStream::setSize(int width, int height)
{
    if (width <= 0 || height <= 0) return kVideoCapabilityUnsupported;
    factory_.runOnMain([&] {
        if (!sdl_) return;
        vtrace(3, "set_cap, set SIZE, w: %d, h: %d", width, height);
        SDL_SetWindowSize(sdl_->window, width, height);
        resizeDisplay(width, height);
        // Set after the resize, so the window is first shown at its new size and not at the
        // placeholder one. The call returns 0 even if there is no window to resize.
        sized_ = true;
        showWhenSized();
    });
    return 0;
}

int VideoWindowStream::place(const video::WindowPlacement& placed)
{
    if (placed.width <= 0 || placed.height <= 0) return kVideoCapabilityUnsupported;
    factory_.runOnMain([&] {
        if (!sdl_) return;
        vtrace(3, "the video window is placed at %d, %d, %d x %d", placed.x, placed.y, placed.width, placed.height);
        SDL_SetWindowSize(sdl_->window, placed.width, placed.height);
        resizeDisplay(placed.width, placed.height);
        // Moved before it is shown, so that it first appears at its final place.
        video::moveClientTo(sdl_->window, placed.x, placed.y, placed.frameLeft, placed.frameTop);
        sized_ = true;
        showWhenSized();
    });
    return 0;
}

int VideoWindowStream::setPosition(int x, int y)
{
    factory_.runOnMain([&] {
        if (!sdl_) return;
        vtrace(3, "set_cap, set position, y: %d", y);
        // A hidden window keeps the place for its showing: it is not shown for the move.
        SDL_SetWindowPosition(sdl_->window, x, y);
    });
    return 0;
}

int VideoWindowStream::setHidden(bool hidden)
{
    factory_.runOnMain([&] {
        if (!sdl_) return;
        // Remembered even while the window has no size yet, so a later setSize respects the wish
        // to stay hidden.
        hideAsked_ = hidden;
        if (hidden) SDL_HideWindow(sdl_->window);
        else showWhenSized();
    });
    return 0;
}

int VideoWindowStream::setUnsupported()
{
    vtrace(3, "set_cap, exiting");
    return kVideoCapabilityUnsupported;
}

void VideoWindowStream::setEventCallback(std::function<void(WindowEvent&)> callback)
{
    std::lock_guard guard(callbackLock_);
    callback_ = std::move(callback);
}

void VideoWindowStream::publish(WindowEvent& event)
{
    std::function<void(WindowEvent&)> callback;
    {
        std::lock_guard guard(callbackLock_);
        // Called from a copy after the lock is released, so a callback may install another one.
        // The event is passed by reference because the receiver can answer through it, as with
        // cancelClosing.
        callback = callback_;
    }
    if (callback) callback(event);
}

void VideoWindowStream::handle(const void* raw)
{
    // raw must point to an SDL_Event. The factory calls this on the thread that polls, after
    // matching the event's window number.
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    if (!sdl_ || !sdl_->window) return;
    if (e.type == SDL_MOUSEBUTTONDOWN) {
        vtrace(4, "sdl_dev, handle_event, SDL_MOUSEBUTTONDOWN");
        int mx = e.button.x, my = e.button.y;
        // If this window has the mouse focus, the current mouse position replaces the one stored
        // in the event, which may have waited in the queue.
        if (SDL_GetMouseFocus() == sdl_->window) SDL_GetMouseState(&mx, &my);
        vtrace(4, "click_position, x: %d, y: %d", mx, my);
        int w = 0, h = 0, x = 0, y = 0;
        SDL_GetWindowSize(sdl_->window, &w, &h);
        SDL_GetWindowPosition(sdl_->window, &x, &y);
        pjmedia_vid_mouse_down(w, h, x, y, mx, my);
        WindowEvent event{WindowEventType::MouseDown, w, h};
        publish(event);
    } else if (e.type == SDL_KEYDOWN) {
        vtrace(4, "sdl_dev, handle_event, SDL_KEYDOWN: %d", int(e.key.keysym.sym));
        double scale = 0;
        // The keypad's minus and plus scale the window by 5 percent, with fractions cut off:
        // 1010x570 shrinks to 959x541. Other keys leave scale at 0 and do nothing.
        if (e.key.keysym.scancode == SDL_SCANCODE_KP_MINUS) {
            vtrace(4, "sdl_dev, handle_event, SDL_KEYDOWN, SDL_SCANCODE_KP_MINUS");
            scale = 0.95;
        } else if (e.key.keysym.scancode == SDL_SCANCODE_KP_PLUS) {
            vtrace(4, "sdl_dev, handle_event, SDL_KEYDOWN, SDL_SCANCODE_KP_PLUS");
            scale = 1.05;
        }
        if (scale == 0) return;
        int w = 0, h = 0;
        SDL_GetWindowSize(sdl_->window, &w, &h);
        const int nw = int(w * scale), nh = int(h * scale);
        SDL_SetWindowSize(sdl_->window, nw, nh);
        resizeDisplay(nw, nh);
    } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_RESIZED) {
        vtrace(4, "sdl_dev, handle_event, SDL_WINDOWEVENT_RESIZED");
        WindowEvent event{WindowEventType::Resized, e.window.data1, e.window.data2};
        publish(event);
        resizeDisplay(e.window.data1, e.window.data2);
        vtrace(4, "sdl_dev, handle_event, PJMEDIA_EVENT_WND_RESIZED");
    } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) {
        vtrace(3, "sdl_dev, handle_event, SDL_WINDOWEVENT_CLOSE");
        WindowEvent closing{WindowEventType::Closing};
        publish(closing);
        vtrace(3, "sdl_dev, handle_event, PJMEDIA_EVENT_WND_CLOSING");
        // The receiver of the Closing event can keep the window by setting this flag.
        if (closing.cancelClosing) {
            vtrace(3, "sdl_dev, handle_event, PJMEDIA_EVENT_WND_CLOSING1");
            return;
        }
        stop();
        // The stream itself stays in the factory's list until it is released; with sdl_ gone,
        // later drawings and events find nothing to work on and return.
        destroySdlOnMain();
        WindowEvent closed{WindowEventType::Closed};
        publish(closed);
        vtrace(3, "sdl_dev, handle_event, sdl_stream_stop");
    }
}

// ----- factory -----

std::string VideoWindowFactory::deviceName(int index)
{
    vtrace(5, "sdl_factory_get_dev_info");
    if (index == kRendererDevice) return "SDL renderer";
    if (index == kOpenGlDevice) return "SDL openGL renderer";
    return {};
}

VideoWindowFactory::VideoWindowFactory() = default;

VideoWindowFactory::~VideoWindowFactory()
{
    destroy();
    alive_.reset();  // jobs still queued for the main thread find the factory gone
}

// Runs the job and waits for it, returning true only if it ran. A false return also means it will
// not run later, so the job may refer to the caller's local variables.
bool VideoWindowFactory::runOnMain(const std::function<void()>& job, const std::atomic<bool>* abandon)
{
    // Queueing from the main thread would make it wait for itself.
    if (plat::isMainThread()) {
        job();
        return true;
    }
    if (!plat::hasMainLoop()) {
        // Without any loop (a program that never runs one) the job runs here;
        // once the loop has gone, the main thread is tearing the window down.
        if (mainLoopSeen.load()) return false;
        job();
        return true;
    }
    mainLoopSeen = true;
    auto state = std::make_shared<MainJob>();
    plat::dispatchMain([state, &job] {
        // Held while the job runs, so the waiter cannot give up halfway: it sees the job either
        // finished or not begun. The state is shared because the queued closure can outlive the
        // waiter; job is a reference, touched only if the waiter is still there.
        std::lock_guard guard(state->lock);
        if (state->abandoned) return;
        job();
        state->finished = true;
        state->done.notify_all();
    });
    std::unique_lock wait(state->lock);
    while (!state->finished) {
        // A loop that ended drops the job unrun.
        if (quitting_ || (abandon && *abandon) || !plat::hasMainLoop()) {
            state->abandoned = true;
            return false;
        }
        // Nothing signals the conditions for giving up, so they are looked at again about every 20
        // milliseconds.
        state->done.wait_for(wait, std::chrono::milliseconds(20));
    }
    return true;
}

// Does not wait. What the job uses must therefore be owned by the job, apart from the factory,
// whose end is noticed through alive_. Once a main loop has come and gone, the job is dropped.
void VideoWindowFactory::postToMain(std::function<void()> job)
{
    if (plat::isMainThread()) {
        job();
        return;
    }
    if (!plat::hasMainLoop()) {
        if (!mainLoopSeen.load()) job();  // a program that never runs a loop
        return;
    }
    mainLoopSeen = true;
    std::weak_ptr<int> alive = alive_;
    plat::dispatchMain([alive, job = std::move(job)] {
        if (alive.lock()) job();
    });
}

int VideoWindowFactory::init()
{
    if (initialised_) return 0;
    // Shared with the job, which may run after init has returned.
    auto status = std::make_shared<std::atomic<int>>(0);
    postToMain([status] {
        SDL_SetHint("SDL_RENDER_SCALE_QUALITY", "linear");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            vtrace(2, "%s error: %s", "SDL_Init()", SDL_GetError());
            vtrace(2, "the video window cannot be shown: conference pictures are not displayed");
            *status = kSdlInitFailed;
        }
    });
    // For a queued start this is still 0, so init reports success and a later failure of SDL shows
    // only in the trace.
    if (*status) return *status;  // known at once only when it ran here
    initialised_ = true;
    // Cleared before the thread starts, since the event loop ends as soon as it sees this flag
    // set.
    quitting_ = false;
    thread_ = std::thread([this] { eventLoop(); });
    vtrace(3, "SDL %d.%d initialized", 2, 0);
    return 0;
}

void VideoWindowFactory::eventLoop()
{
    pthread_setname_np(pthread_self(), "sdl_thread");
    while (true) {
        {
            std::unique_lock guard(lock_);
            // Sleeps with no polling while there are no streams; open wakes it when the first one
            // is listed.
            wake_.wait(guard, [this] { return quitting_ || !streams_.empty(); });
            if (quitting_) return;
        }
        // SDL events must be polled on the thread that set up video, so this thread only keeps the
        // time. The wait that follows ends early when the factory is quitting.
        runOnMain([this] { handleEventsOnMain(); });
        std::unique_lock guard(lock_);
        if (wake_.wait_for(guard, kEventPeriod, [this] { return quitting_.load(); })) return;
    }
}

void VideoWindowFactory::handleEventsOnMain()
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Held while the stream handles the event, and so during its callback too: a callback must
        // not wait for a thread that needs this lock.
        std::lock_guard guard(lock_);
        uint32_t id = 0;
        if (e.type == SDL_MOUSEBUTTONDOWN) id = e.button.windowID;
        else if (e.type == SDL_KEYDOWN) id = e.key.windowID;
        else if (e.type == SDL_WINDOWEVENT) id = e.window.windowID;
        else continue;
        std::shared_ptr<VideoWindowStream> found;
        for (const auto& s : streams_) {
            if (s->windowId() == id) found = s;
        }
        if (!found) {
            if (e.type == SDL_MOUSEBUTTONDOWN) vtrace(4, "click_position, strm is empty");
            continue;
        }
        found->handle(&e);
    }
}

void VideoWindowFactory::destroy()
{
    if (!initialised_) return;
    {
        std::lock_guard guard(lock_);
        // Set under the lock so that the event thread cannot miss it between testing its condition
        // and going to sleep.
        quitting_ = true;
    }
    wake_.notify_all();
    // This also works from the main thread: if the event thread is waiting there for a job,
    // runOnMain sees quitting_ and gives the job up.
    if (thread_.joinable()) thread_.join();  // before anything the thread uses goes
    std::vector<std::shared_ptr<VideoWindowStream>> left;
    {
        std::lock_guard guard(lock_);
        // Taking the list out empties it for others, and the local references keep the streams
        // alive until their windows are destroyed.
        left.swap(streams_);
        shared_.reset();
    }
    for (auto& s : left) s->released_ = true;  // a window still queued for making is not made
    initialised_ = false;
    auto quit = [&left] {
        for (auto& s : left) s->destroySdlOnMain();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    };
    if (plat::isMainThread() || !plat::hasMainLoop()) quit();
    else plat::dispatchMainSync(quit);
}

int VideoWindowFactory::open(const VideoWindowParams& params, std::shared_ptr<VideoWindowStream>& stream)
{
    // Openers take turns over the whole call. Without this, two could both find shared_ empty and
    // make a window each, since lock_ is released while the window is being made.
    std::lock_guard opening(openLock_);
    {
        std::lock_guard guard(lock_);
        if (!initialised_ || quitting_) return kVideoDeviceNotReady;
        if (shared_) {
            // A later opener gets the existing window and its own params are not used. Each
            // successful open needs a matching release.
            ++shared_->refCount_;
            stream = shared_;
            return 0;
        }
    }
    std::shared_ptr<VideoWindowStream> made(new VideoWindowStream(*this, params));
    auto status = std::make_shared<std::atomic<int>>(0);
    // Not under the list's lock: the main thread takes it.
    postToMain([made, status] {
        // The stream can be released before the main thread gets to this job; the window is then
        // not made at all.
        if (made->released_) return;
        *status = made->createOnMain();
        if (*status) vtrace(2, "the video window could not be made: %d; its pictures are not shown", status->load());
    });
    // Nothing has been listed or shared yet, so a failed stream simply goes away. When the making
    // was queued, open succeeds before the window exists.
    if (*status) return *status;  // known at once only when it was made here
    std::lock_guard guard(lock_);
    const bool wasEmpty = streams_.empty();
    streams_.push_back(made);
    if (wasEmpty) wake_.notify_all();
    shared_ = made;
    stream = made;
    return 0;
}

int VideoWindowFactory::release(const std::shared_ptr<VideoWindowStream>& stream)
{
    if (!stream) return 0;
    // Compares the count before lowering it: from 2 the call returns with 1 holder left, from 1 it
    // goes on to close the window.
    if (stream->refCount_-- > 1) return 0;
    vtrace(3, "sdl_stream_destroy");
    stream->stop();
    stream->released_ = true;
    {
        std::lock_guard guard(lock_);
        if (shared_ == stream) shared_.reset();  // the next opener makes a window of its own
    }
    // The job holds its own reference, so the stream lives until the main thread has destroyed its
    // window, even if the caller drops it at once.
    postToMain([this, stream] { closeOnMain(stream); });
    vtrace(3, "sdl_stream_destroy, exit");
    return 0;
}

void VideoWindowFactory::closeOnMain(const std::shared_ptr<VideoWindowStream>& stream)
{
    // Destroyed before the stream leaves the list and before the lock is taken, so the lock covers
    // only the change to the list.
    stream->destroySdlOnMain();
    std::lock_guard guard(lock_);
    streams_.erase(std::remove(streams_.begin(), streams_.end(), stream), streams_.end());
}

std::shared_ptr<VideoWindowStream> VideoWindowFactory::current() const
{
    std::lock_guard guard(lock_);
    // Null when no stream is open to be shared. The copy keeps the stream alive but does not raise
    // refCount_, so it must not be matched with a release.
    return shared_;
}

}  // namespace lumoro::videoengine
