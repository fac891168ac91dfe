/*
 * Measures what one full-screen capture costs the calling thread in CPU time, beside the cheapest
 * shared-memory grab of the same screen. A private X server is started first, and the capture
 * source and the plain grab each work on its display. The two are then timed one after the other
 * for each frame, and their medians go into one report. A missing server, screen, shared memory or
 * picture ends the run with 1 before anything is reported.
 */
#include "DesktopShareBench.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "benchsupport/Report.h"
#include "platform/ui/DesktopSources.h"
#include "testsupport/Xvfb.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 40;
constexpr auto kPeriod = std::chrono::milliseconds(100);

// CPU time of the calling thread only: sleeping, waiting for a reply and the X server's own work
// are not in it. 2 s and 500,000 ns give 2000.5 ms.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Takes a copy, so the caller's order is kept. With 40 values it returns index 20, the upper of
// the two middle ones.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The plain grab: one MIT-SHM picture of the root into a segment, nothing copied out.
class PlainShmGrab {
public:
    explicit PlainShmGrab(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {
        // xcb_connect does not return null even on failure, so the error has to be asked for. The
        // early returns leave ok_ false, and the destructor still disconnects.
        if (xcb_connection_has_error(connection_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        // Four bytes a pixel: 1920 * 1080 * 4 = 8,294,400 bytes.
        const int id = shmget(IPC_PRIVATE, size_t(kWidth) * kHeight * 4, IPC_CREAT | 0600);
        if (id < 0) return;
        memory_ = shmat(id, nullptr, 0);
        segment_ = xcb_generate_id(connection_);
        // The check waits for the server's answer, so its attach is settled before the next line
        // marks the segment for removal. A marked segment lives on until its last user detaches,
        // and none is left behind if the process dies.
        xcb_generic_error_t* error = xcb_request_check(connection_, xcb_shm_attach_checked(connection_, segment_, id, 0));
        shmctl(id, IPC_RMID, nullptr);
        // shmat reports failure as -1, not as null, hence this comparison here and in the
        // destructor.
        ok_ = !error && memory_ != reinterpret_cast<void*>(-1);
        std::free(error);
    }
    ~PlainShmGrab() {
        if (ok_) xcb_shm_detach(connection_, segment_);
        if (memory_ && memory_ != reinterpret_cast<void*>(-1)) shmdt(memory_);
        xcb_disconnect(connection_);
    }
    bool ok() const { return ok_; }
    bool grab() {
        // Waiting for the reply makes the grab complete: by then the server has written the pixels
        // into the segment. The reply itself carries only a header and is the caller's to free; it
        // is null on an error.
        auto* reply = xcb_shm_get_image_reply(connection_,
                                              xcb_shm_get_image(connection_, root_, 0, 0, kWidth, kHeight, ~0u,
                                                                XCB_IMAGE_FORMAT_Z_PIXMAP, segment_, 0),
                                              nullptr);
        const bool got = reply != nullptr;
        std::free(reply);
        return got;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    xcb_shm_seg_t segment_ = 0;
    void* memory_ = nullptr;
    bool ok_ = false;
};

}  // namespace

int runDesktopShareBench() {
    testsupport::Xvfb xvfb;
    if (!xvfb.start(kWidth, kHeight)) {
        std::fprintf(stderr, "Xvfb did not start: %s\n", xvfb.error().c_str());
        return 1;
    }
    auto desktop = plat::DesktopSources::forDisplay(xvfb.display());
    const std::vector<plat::DesktopSource> screens = desktop->screens();
    PlainShmGrab plain(xvfb.display());
    if (screens.empty() || !plain.ok()) {
        std::fprintf(stderr, "no screen or no MIT-SHM on the X server\n");
        return 1;
    }
    std::vector<double> ours, reference;
    size_t bytes = 0;
    // At the call share's rate, in turns, so both see the same load.
    for (int i = 0; i < kFrames; ++i) {
        double start = threadCpuMs();
        const std::optional<plat::DesktopPicture> picture = desktop->capture(screens.front());
        ours.push_back(threadCpuMs() - start);
        // The checks stand after the time is taken. A picture of another size would make the
        // comparison with the full-screen grab meaningless.
        if (!picture || picture->width != unsigned(kWidth) || picture->height != unsigned(kHeight)) {
            std::fprintf(stderr, "the screen's picture did not come whole\n");
            return 1;
        }
        bytes = picture->pixels.size();
        start = threadCpuMs();
        if (!plain.grab()) {
            std::fprintf(stderr, "the plain grab failed\n");
            return 1;
        }
        reference.push_back(threadCpuMs() - start);
        // Sets the pace of about ten frames a second; sleeping uses no CPU time, so it does not
        // touch the figures.
        std::this_thread::sleep_for(kPeriod);
    }
    std::printf("desktop share frame: %zu bytes, %d frames\n", bytes, kFrames);
    benchsupport::report({"calls.desktop_share_frame_cpu_1080p", median(ours), "ms", median(reference),
                          "a plain MIT-SHM grab of the same screen", benchsupport::valueAtMost(8)});
    return 0;
}
