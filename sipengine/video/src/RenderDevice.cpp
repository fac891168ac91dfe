#include "sipengine/video/RenderDevice.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "sipengine/video/VideoWindowDesktop.h"
#include "sipengine/video/WindowPlacer.h"

namespace lumoro::video {
namespace {

// SDL's video is set up once, on the main thread; a failure is remembered.
// Lost: SDL's own X connection was ended from outside (xdotool windowkill
// on one of its windows). Xlib would end the process, or SDL wait for good
// for an answer the dead connection never brings (hiding a window on its
// destruction), so from then on no SDL video call is made: the windows'
// objects are left as they are and no new window opens.
enum class SdlState { Untried, Ready, Failed, Lost };
std::atomic<SdlState> sdlState{SdlState::Untried};

void connectionLost(Display*, void*)
{
    if (sdlState.exchange(SdlState::Lost) != SdlState::Lost)
        LUM_LOG_ERROR("the video windows' X connection was ended from outside; video windows stay closed");
}

// Xlib's handler of a lost connection, for every connection of the process:
// it is told, then the connection's exit handler runs (ours returns, the
// default one ends the process as before).
int reportLostConnection(Display* display)
{
    LUM_LOG_WARN("the X connection to %s broke", display ? DisplayString(display) : "?");
    return 0;
}

// Keeps a lost X connection from ending the process (the exit handler of
// that connection returns instead).
void watchConnectionOf(SDL_Window* window)
{
    static std::atomic<Display*> watched{nullptr};
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        LUM_LOG_INFO("the video windows are not on X11: no watch on their connection");
        return;
    }
    Display* display = info.info.x11.display;
    if (watched.exchange(display) == display) return;
    XSetIOErrorHandler(&reportLostConnection);
    XSetIOErrorExitHandler(display, &connectionLost, nullptr);
}

bool sdlLost() { return sdlState == SdlState::Lost; }

// Sizes and places the window as the application places a window of the
// asked size, or, without its placer, as asked; then shows or hides it.
void applyGeometry(SDL_Window* window, const WindowParams& p)
{
    const int width = std::max(p.width, 16), height = std::max(p.height, 16);
    if (const auto placed = placeWindow(width, height)) {
        SDL_SetWindowSize(window, placed->width, placed->height);
        moveClientTo(window, placed->x, placed->y, placed->frameLeft, placed->frameTop);
    } else {
        SDL_SetWindowSize(window, width, height);
        SDL_SetWindowPosition(window, p.x, p.y);
    }
    if (p.shown) showWithoutTakingFocus(window);
    else SDL_HideWindow(window);
}

bool sdlReadyOnMain()
{
    if (sdlState == SdlState::Untried) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            LUM_LOG_WARN("video windows unavailable: %s", SDL_GetError());
            sdlState = SdlState::Failed;
        } else {
            sdlState = SdlState::Ready;
        }
    }
    return sdlState == SdlState::Ready;
}

}  // namespace

struct RenderDevice::Sdl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0, textureHeight = 0;
    // The device the window's clicks go to, for as long as the watch is installed.
    std::weak_ptr<RenderDevice>* clicksTo = nullptr;

    static int watchClicks(void* user, SDL_Event* event)
    {
        if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_CLOSE)
            return watchClose(user, event->window.windowID);
        if (isPlainEscape(*event)) return watchClose(user, event->key.windowID);
        if (event->type != SDL_MOUSEBUTTONDOWN) return 0;
        auto device = static_cast<std::weak_ptr<RenderDevice>*>(user)->lock();
        if (!device || !device->sdl_ || event->button.windowID != SDL_GetWindowID(device->sdl_->window)) return 0;
        int width = 0, height = 0;
        SDL_GetWindowSize(device->sdl_->window, &width, &height);
        ClickHandler handler;
        {
            std::lock_guard lock(device->mutex_);
            handler = device->clickHandler_;
        }
        if (handler) handler(width, height, event->button.x, event->button.y);
        return 0;
    }

    // Escape with no modifier closes a window the user may close, as its
    // manager's close does; a key the window does not take does nothing.
    static bool isPlainEscape(const SDL_Event& event)
    {
        constexpr Uint16 held = KMOD_CTRL | KMOD_SHIFT | KMOD_ALT | KMOD_GUI;
        return event.type == SDL_KEYDOWN && !event.key.repeat && event.key.keysym.sym == SDLK_ESCAPE &&
               (event.key.keysym.mod & held) == 0;
    }

    static int watchClose(void* user, Uint32 windowId)
    {
        auto device = static_cast<std::weak_ptr<RenderDevice>*>(user)->lock();
        if (!device || !device->sdl_ || windowId != SDL_GetWindowID(device->sdl_->window)) return 0;
        std::function<void()> handler;
        {
            std::lock_guard lock(device->mutex_);
            handler = device->closeHandler_;
        }
        if (handler) handler();
        return 0;
    }

    ~Sdl()
    {
        if (sdlLost()) {
            // Nothing may reach the dead connection; the watch goes, the rest stays.
            if (clicksTo) SDL_DelEventWatch(&Sdl::watchClicks, clicksTo);
            delete clicksTo;
            return;
        }
        if (clicksTo) {
            SDL_DelEventWatch(&Sdl::watchClicks, clicksTo);
            delete clicksTo;
        }
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
};

bool RenderDevice::available()
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool hasDisplay = (display && *display) || (wayland && *wayland);
    return hasDisplay && sdlState != SdlState::Failed;
}

RenderDevice::RenderDevice(const WindowParams& params) : params_(params) {}

RenderDevice::~RenderDevice()
{
    // SDL objects die on the main thread.
    if (sdl_) {
        auto* sdl = sdl_.release();
        plat::runOnMainQueue([sdl] { delete sdl; });
    }
}

std::shared_ptr<RenderDevice> RenderDevice::create(const WindowParams& params)
{
    std::shared_ptr<RenderDevice> device(new RenderDevice(params));
    device->post(&RenderDevice::createOnMain);
    return device;
}

void RenderDevice::post(void (RenderDevice::*apply)())
{
    std::weak_ptr<RenderDevice> weak = weak_from_this();
    plat::runOnMainQueue([weak, apply] {
        if (auto self = weak.lock()) (self.get()->*apply)();
    });
}

void RenderDevice::createOnMain()
{
    if (sdl_ || failed_) return;
    if (!sdlReadyOnMain()) {
        failed_ = true;
        return;
    }
    WindowParams p;
    {
        std::lock_guard lock(mutex_);
        p = params_;
    }
    auto sdl = std::make_unique<Sdl>();
    // Made hidden: it is placed, then shown without taking the keyboard.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    sdl->window = SDL_CreateWindow(p.title.c_str(), p.x, p.y, std::max(p.width, 16), std::max(p.height, 16), flags);
    if (sdl->window) watchConnectionOf(sdl->window);
    if (sdl->window) sdl->renderer = SDL_CreateRenderer(sdl->window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl->window || !sdl->renderer) {
        LUM_LOG_WARN("cannot create the video window \"%s\": %s", p.title.c_str(), SDL_GetError());
        failed_ = true;
        return;
    }
    applyGeometry(sdl->window, p);
    SDL_SetRenderDrawColor(sdl->renderer, 0, 0, 0, 255);
    SDL_RenderClear(sdl->renderer);
    SDL_RenderPresent(sdl->renderer);
    sdl->clicksTo = new std::weak_ptr<RenderDevice>(weak_from_this());
    SDL_AddEventWatch(&Sdl::watchClicks, sdl->clicksTo);
    sdl_ = std::move(sdl);
    SDL_PumpEvents();
}

void RenderDevice::setClickHandler(ClickHandler handler)
{
    std::lock_guard lock(mutex_);
    clickHandler_ = std::move(handler);
}

void RenderDevice::setCloseHandler(std::function<void()> handler)
{
    std::lock_guard lock(mutex_);
    closeHandler_ = std::move(handler);
}

void RenderDevice::present(const VideoFrame& frame)
{
    if (failed_ || !frame.valid()) return;
    {
        std::lock_guard lock(mutex_);
        pending_ = frame;
        if (drawQueued_) return;
        drawQueued_ = true;
    }
    std::weak_ptr<RenderDevice> weak = weak_from_this();
    plat::dispatchMain([weak] {
        if (auto self = weak.lock()) self->drawOnMain();
    });
}

void RenderDevice::drawOnMain()
{
    std::optional<VideoFrame> frame;
    int rotation = 0;
    {
        std::lock_guard lock(mutex_);
        frame = std::move(pending_);
        pending_.reset();
        drawQueued_ = false;
        rotation = rotation_;
    }
    if (!frame || !sdl_ || sdlLost()) return;
    Sdl& s = *sdl_;
    if (!s.texture || s.textureWidth != frame->width || s.textureHeight != frame->height) {
        if (s.texture) SDL_DestroyTexture(s.texture);
        s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING, frame->width,
                                      frame->height);
        s.textureWidth = frame->width;
        s.textureHeight = frame->height;
        if (!s.texture) return;
    }
    SDL_UpdateYUVTexture(s.texture, nullptr, frame->y(), frame->width, frame->u(), frame->width / 2, frame->v(),
                         frame->width / 2);
    SDL_RenderClear(s.renderer);
    SDL_RenderCopyEx(s.renderer, s.texture, nullptr, nullptr, rotation, nullptr, SDL_FLIP_NONE);
    SDL_RenderPresent(s.renderer);
    SDL_PumpEvents();
    {
        std::lock_guard lock(mutex_);
        pictureWidth_ = frame->width;
        pictureHeight_ = frame->height;
    }
    ++presented_;
}

void RenderDevice::applyGeometryOnMain()
{
    if (!sdl_ || sdlLost()) return;
    WindowParams p;
    {
        std::lock_guard lock(mutex_);
        p = params_;
    }
    applyGeometry(sdl_->window, p);
    SDL_PumpEvents();
}

void RenderDevice::setSize(int width, int height)
{
    {
        std::lock_guard lock(mutex_);
        params_.width = width;
        params_.height = height;
    }
    post(&RenderDevice::applyGeometryOnMain);
}

void RenderDevice::setPosition(int x, int y)
{
    {
        std::lock_guard lock(mutex_);
        params_.x = x;
        params_.y = y;
    }
    post(&RenderDevice::applyGeometryOnMain);
}

void RenderDevice::show(bool shown)
{
    {
        std::lock_guard lock(mutex_);
        params_.shown = shown;
    }
    post(&RenderDevice::applyGeometryOnMain);
}

void RenderDevice::rotate(int degrees)
{
    std::lock_guard lock(mutex_);
    rotation_ = ((degrees % 360) + 360) % 360;
}

std::optional<WindowGeometry> RenderDevice::geometry()
{
    std::optional<WindowGeometry> out;
    plat::dispatchMainSync([this, &out] {
        if (!sdl_ || sdlLost()) return;
        WindowGeometry g;
        SDL_GetWindowPosition(sdl_->window, &g.x, &g.y);
        SDL_GetWindowSize(sdl_->window, &g.width, &g.height);
        g.shown = SDL_GetWindowFlags(sdl_->window) & SDL_WINDOW_SHOWN;
        out = g;
    });
    return out;
}

std::pair<int, int> RenderDevice::pictureSize() const
{
    std::lock_guard lock(mutex_);
    return {pictureWidth_, pictureHeight_};
}

}  // namespace lumoro::video
