// Figures of the conference picture, each beside a reference of the same run:
// - one composed frame: a 3 x 3 grid of 640 x 360 sources with labels into
//   1280 x 720, then its render into the 1920 x 1080 canvas with 30 colour
//   boxes (p95 per frame), beside ffmpeg scaling and stacking the same raw
//   sources (xstack) per frame;
// - the window's convert, upload and present of a 1920 x 1080 picture on
//   the main thread under Xvfb (p95), beside the ARGB conversion alone
//   (watched), and beside a bare SDL program converting and presenting the
//   same picture with the best of SDL's render drivers (the X server's own
//   cost of a present, which no window drawing through it can go under:
//   the figure held to its target), and (watched) beside a bare SDL loop
//   presenting with SDL's software renderer into X shared-memory images, as
//   the window does where OpenGL is drawn in software.

#include <SDL2/SDL.h>
#include <libyuv.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchsupport/Report.h"
#include "platform/core/PlainMainLoop.h"
#include "testsupport/FfmpegProcess.h"
#include "testsupport/Xvfb.h"
#include "videoengine/ColorBoxes.h"
#include "videoengine/DisplayRenderer.h"
#include "videoengine/FrameComposer.h"
#include "videoengine/LayoutState.h"
#include "videoengine/TextImage.h"
#include "videoengine/VideoWindow.h"

using namespace lumoro::videoengine;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

std::vector<uint8_t> gradient(int w, int h, int seed)
{
    std::vector<uint8_t> p(I420Picture::bytes(w, h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) p[size_t(y) * size_t(w) + size_t(x)] = uint8_t((x + y + seed * 29) & 0xff);
    }
    std::memset(p.data() + size_t(w) * size_t(h), uint8_t(64 + seed * 16), p.size() - size_t(w) * size_t(h));
    return p;
}

// Per-frame times of the grid of nine and the render with 30 boxes.
std::vector<double> composeAndRender(int frames)
{
    std::vector<std::vector<uint8_t>> pictures;
    CompositionScene scene;
    scene.w = 640, scene.h = 360, scene.style = 6, scene.tiles = 9, scene.composition = 9, scene.showLabels = true;
    scene.requested = {426, 240};
    scene.localLabel = drawtext_init(1280, 720, kLabelColour, "Local camera", defaultLabelFont(), kLabelFontSize);
    for (int i = 0; i < 8; ++i) pictures.push_back(gradient(640, 360, i));
    for (int i = 0; i < 8; ++i) {
        TileSource s;
        s.slot = i + 1;
        s.picture = {pictures[size_t(i)].data(), 640, 360};
        s.labels.push_back(
            drawtext_init(1280, 720, kLabelColour, "Participant " + std::to_string(i + 1), defaultLabelFont(), 20));
        scene.sources.push_back(std::move(s));
    }
    std::vector<ColorBoxRecord> boxes;
    for (int i = 0; i < 30; ++i) boxes.push_back({40 + 60 * (i % 10), 40 + 300 * (i / 10), 50, 50, i % 5});
    ColorBoxes::shared().set(boxes.data(), 30);
    FrameComposer composer;
    DisplayRenderer display;
    size_t shown = 0;
    display.setSink([&](const I420Picture& canvas) { shown += canvas.data[0]; });
    const auto camera = gradient(1280, 720, 9);
    std::vector<uint8_t> frame(camera.size());
    std::vector<double> times, composing;
    for (int f = 0; f < frames; ++f) {
        std::memcpy(frame.data(), camera.data(), camera.size());
        const auto start = Clock::now();
        composer.composeGrid({frame.data(), 1280, 720}, scene);
        const auto composed = Clock::now();
        display.render({frame.data(), 1280, 720});
        times.push_back(ms(Clock::now() - start));
        composing.push_back(ms(composed - start));
    }
    std::printf("composed %d frames (%zu); composing alone p95 %.3f ms\n", frames, shown, percentile(composing, 0.95));
    return times;
}

// ffmpeg scaling nine raw 640 x 360 sources to 426 x 240 and stacking them, per frame.
double ffmpegXstackPerFrame(int frames)
{
    const auto dir = std::filesystem::temp_directory_path() / ("picture-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::string> args;
    for (int i = 0; i < 9; ++i) {
        const auto file = dir / ("source" + std::to_string(i) + ".yuv");
        const auto p = gradient(640, 360, i);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(p.data()), std::streamsize(p.size()));
        for (const std::string& a : std::vector<std::string>{"-stream_loop", std::to_string(frames - 1), "-f", "rawvideo", "-pix_fmt", "yuv420p",
                                    "-s", "640x360", "-i", file.string()})
            args.push_back(a);
    }
    std::string graph, layout;
    for (int i = 0; i < 9; ++i) {
        graph += "[" + std::to_string(i) + ":v]scale=426:240[s" + std::to_string(i) + "];";
        layout += "[s" + std::to_string(i) + "]";
    }
    graph += layout + "xstack=inputs=9:layout=0_0|w0_0|w0+w1_0|0_h0|w0_h0|w0+w1_h0|0_h0+h1|w0_h0+h1|w0+w1_h0+h1";
    for (const std::string& a : std::vector<std::string>{"-filter_complex", graph, "-frames:v", std::to_string(frames), "-f", "null", "-"})
        args.push_back(a);
    testsupport::FfmpegProcess ffmpeg;
    const auto start = Clock::now();
    if (!ffmpeg.start(args) || !ffmpeg.waitForExit(120)) {
        std::printf("ffmpeg did not run: %s\n", ffmpeg.output().c_str());
        return 0;
    }
    const double perFrame = ms(Clock::now() - start) / frames;
    std::filesystem::remove_all(dir);
    return perFrame;
}

// The times of `frames` conversions of the 1920 x 1080 I420 `picture` to
// ARGB, each uploaded to `texture` and presented, after five unmeasured
// ones; none without a texture.
std::vector<double> presentTimes(SDL_Renderer* renderer, SDL_Texture* texture, const std::vector<uint8_t>& picture,
                                 int frames)
{
    const uint8_t* y = picture.data();
    const uint8_t* u = y + 1920 * 1080;
    const uint8_t* v = u + 960 * 540;
    std::vector<uint8_t> argb(size_t(1920) * 1080 * 4);
    std::vector<double> times;
    for (int f = 0; texture && f < frames + 5; ++f) {
        const auto start = Clock::now();
        libyuv::I420ToARGB(y, 1920, u, 960, v, 960, argb.data(), 4 * 1920, 1920, 1080);
        SDL_UpdateTexture(texture, nullptr, argb.data(), 4 * 1920);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        if (f >= 5) times.push_back(ms(Clock::now() - start));
        SDL_PumpEvents();
    }
    return times;
}

// The p95 of the plain SDL loop (convert, update the texture, clear, copy,
// present) on the same picture, for the render driver that does it fastest.
// Run after the engine's window, on the same display.
double sdlBestDriverPresent(int frames)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 0;
    const auto picture = gradient(1920, 1080, 3);
    double best = 0;
    for (int driver = 0; driver < SDL_GetNumRenderDrivers(); ++driver) {
        SDL_RendererInfo info{};
        SDL_GetRenderDriverInfo(driver, &info);
        SDL_Window* window = SDL_CreateWindow("present reference", 0, 0, 1920, 1080, SDL_WINDOW_SHOWN);
        SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, driver, 0) : nullptr;
        SDL_Texture* texture =
            renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 1920, 1080)
                     : nullptr;
        // Drawn at its own size: unfiltered, whatever scale hint the process set before.
        if (texture) SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        const std::vector<double> times = presentTimes(renderer, texture, picture, frames);
        if (!times.empty()) {
            const double p95 = percentile(times, 0.95);
            std::printf("SDL driver %s: convert and present p95 %.3f ms\n", info.name, p95);
            if (best == 0 || p95 < best) best = p95;
        }
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return best;
}

// The p95 of the plain SDL loop with SDL's software renderer, its window's
// framebuffer an X shared-memory image rather than an OpenGL texture, and a
// texture in the window's own format, unblended.
double sdlSoftwareOnXImagesPresent(int frames)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 0;
    const auto picture = gradient(1920, 1080, 3);
    int software = -1;
    for (int driver = 0; driver < SDL_GetNumRenderDrivers(); ++driver) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(driver, &info) == 0 && std::strcmp(info.name, "software") == 0) software = driver;
    }
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window = software >= 0 ? SDL_CreateWindow("present reference", 0, 0, 1920, 1080, SDL_WINDOW_SHOWN) : nullptr;
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, software, 0) : nullptr;
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    const bool blueFirst = window && SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_RGB888;
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, blueFirst ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888,
                                                        SDL_TEXTUREACCESS_STREAMING, 1920, 1080)
                                    : nullptr;
    if (texture) {
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    }
    const std::vector<double> times = presentTimes(renderer, texture, picture, frames);
    const double p95 = times.empty() ? 0 : percentile(times, 0.95);
    if (p95 > 0) std::printf("SDL software renderer on X images: convert and present p95 %.3f ms\n", p95);
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return p95;
}

struct WindowTimes {
    std::vector<double> present, convert;
    double sdlBest = 0;
    double sdlSoftwareOnXImages = 0;
};

WindowTimes windowPresent(int frames)
{
    WindowTimes t;
    testsupport::Xvfb x;
    if (!testsupport::Xvfb::available() || !x.start(1920, 1080)) {
        std::printf("no Xvfb: the window figure is left out\n");
        return t;
    }
    ::setenv("DISPLAY", x.display().c_str(), 1);
    plat::PlainMainLoop loop;
    LayoutState::shared().vidCallStarted = 1;
    VideoWindowFactory factory;
    std::shared_ptr<VideoWindowStream> window;
    if (factory.init() != 0 || factory.open({.width = 1920, .height = 1080}, window) != 0) return t;
    window->start();
    window->setPosition(0, 0);
    window->setSize(1920, 1080);
    const auto picture = gradient(1920, 1080, 3);
    std::vector<uint8_t> argb(size_t(1920) * 1080 * 4);
    for (int f = 0; f < frames + 5; ++f) {
        const auto start = Clock::now();
        window->putFrame(picture.data(), picture.size());  // on the main thread: drawn at once
        if (f >= 5) t.present.push_back(ms(Clock::now() - start));
        const auto convertStart = Clock::now();
        libyuv::I420ToARGB(picture.data(), 1920, picture.data() + 1920 * 1080, 960,
                           picture.data() + 1920 * 1080 + 960 * 540, 960, argb.data(), 4 * 1920, 1920, 1080);
        t.convert.push_back(ms(Clock::now() - convertStart));
    }
    std::printf("window drew %d frames\n", window->framesDrawn());
    factory.release(window);
    factory.destroy();
    LayoutState::shared().vidCallStarted = 0;
    t.sdlBest = sdlBestDriverPresent(frames);
    t.sdlSoftwareOnXImages = sdlSoftwareOnXImagesPresent(frames);
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(30, std::atoi(argv[1])) : 300;
    const auto composed = composeAndRender(frames);
    const double reference = ffmpegXstackPerFrame(frames);
    const WindowTimes window = windowPresent(std::min(frames, 200));
    using benchsupport::report;
    std::printf("grid of nine with labels and render: mean %.3f ms, p95 %.3f ms; ffmpeg scale+xstack %.3f ms per frame\n",
                [&] { double s = 0; for (double v : composed) s += v; return s / double(composed.size()); }(),
                percentile(composed, 0.95), reference);
    report({"videoengine.grid9_compose_render_p95", percentile(composed, 0.95), "ms",
            reference > 0 ? std::optional<double>(reference) : std::nullopt, "ffmpeg scale and xstack of the same sources",
            benchsupport::ratioAtMost(1.0)});
    report({"videoengine.grid9_compose_render_p95_budget", percentile(composed, 0.95), "ms", 1000.0 / 45,
            "one frame at 45 fps", benchsupport::valueBelow(1000.0 / 45)});
    if (!window.present.empty()) {
        report({"videoengine.window_present_1080p_p95", percentile(window.present, 0.95), "ms",
                percentile(window.convert, 0.95), "the ARGB conversion alone", {}});
    }
    if (!window.present.empty() && window.sdlBest > 0) {
        report({"videoengine.window_present_1080p_beside_sdl_p95", percentile(window.present, 0.95), "ms",
                window.sdlBest, "a bare SDL loop converting and presenting the same picture, its best driver",
                benchsupport::ratioAtMost(1.0)});
    }
    if (!window.present.empty() && window.sdlSoftwareOnXImages > 0) {
        report({"videoengine.window_present_1080p_beside_sdl_software_ximage_p95", percentile(window.present, 0.95), "ms",
                window.sdlSoftwareOnXImages,
                "a bare SDL loop converting and presenting the same picture with the software renderer into X images",
                {}});
    }
    return 0;
}
