#include "sipengine/video/DesktopCapture.h"

#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace lumoro::video {

struct DesktopCapture::State {
    Display* display = nullptr;
    Window root = 0;
    int width = 0;
    int height = 0;
    XImage* shmImage = nullptr;
    XShmSegmentInfo segment{};
    bool shmAttached = false;

    ~State()
    {
        if (shmAttached) XShmDetach(display, &segment);
        if (shmImage) XDestroyImage(shmImage);
        if (segment.shmaddr && segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment.shmaddr);
        if (display) XCloseDisplay(display);
    }

    // Shared memory when the server has it; XGetImage otherwise.
    void setUpSharedMemory()
    {
        if (!XShmQueryExtension(display)) return;
        const int screen = DefaultScreen(display);
        shmImage = XShmCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
                                   ZPixmap, nullptr, &segment, unsigned(width), unsigned(height));
        if (!shmImage) return;
        segment.shmid = shmget(IPC_PRIVATE, size_t(shmImage->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
        if (segment.shmid < 0) return;
        segment.shmaddr = shmImage->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
        // Marked for removal at once: the segment goes when both sides detach.
        shmctl(segment.shmid, IPC_RMID, nullptr);
        if (segment.shmaddr == reinterpret_cast<char*>(-1)) return;
        segment.readOnly = False;
        shmAttached = XShmAttach(display, &segment) != 0;
        XSync(display, False);
    }
};

DesktopCapture::DesktopCapture(std::unique_ptr<State> state) : state_(std::move(state)) {}
DesktopCapture::~DesktopCapture() = default;

std::unique_ptr<DesktopCapture> DesktopCapture::open(const std::string& display, std::string& error)
{
    auto state = std::make_unique<State>();
    state->display = XOpenDisplay(display.empty() ? nullptr : display.c_str());
    if (!state->display) {
        error = "cannot open the X display " + (display.empty() ? std::string("$DISPLAY") : display);
        return nullptr;
    }
    const int screen = DefaultScreen(state->display);
    state->root = RootWindow(state->display, screen);
    state->width = DisplayWidth(state->display, screen);
    state->height = DisplayHeight(state->display, screen);
    if (DefaultDepth(state->display, screen) < 24) {
        error = "the X screen has fewer than 24 bits per pixel";
        return nullptr;
    }
    state->setUpSharedMemory();
    return std::unique_ptr<DesktopCapture>(new DesktopCapture(std::move(state)));
}

int DesktopCapture::width() const { return state_->width; }
int DesktopCapture::height() const { return state_->height; }

bool DesktopCapture::grab(DesktopPicture& picture, std::string& error)
{
    State& s = *state_;
    XImage* image = nullptr;
    bool owned = false;
    if (s.shmAttached && XShmGetImage(s.display, s.root, s.shmImage, 0, 0, AllPlanes)) {
        image = s.shmImage;
    } else {
        image = XGetImage(s.display, s.root, 0, 0, unsigned(s.width), unsigned(s.height), AllPlanes, ZPixmap);
        owned = true;
    }
    if (!image) {
        error = "the X server gave no picture of the screen";
        return false;
    }
    const bool usable = image->bits_per_pixel == 32;
    if (usable) {
        picture.format = 0;
        picture.width = image->width;
        picture.height = image->height;
        picture.stride = image->width * 4;
        picture.pixels.resize(size_t(picture.stride) * size_t(picture.height));
        for (int y = 0; y < image->height; ++y) {
            std::memcpy(picture.pixels.data() + size_t(y) * size_t(picture.stride),
                        image->data + size_t(y) * size_t(image->bytes_per_line), size_t(picture.stride));
        }
    } else {
        error = "the X screen has " + std::to_string(image->bits_per_pixel) + " bits per pixel, not 32";
    }
    if (owned) XDestroyImage(image);
    return usable;
}

}  // namespace lumoro::video
