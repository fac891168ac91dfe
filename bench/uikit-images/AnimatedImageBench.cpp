// Makes a 60-frame 240 x 240 GIF with ImageMagick's convert, then prints how
// long listing it takes, what one frame costs to decode in order and after a
// jump back, and the pixels held against decoding every frame up front.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ui/AnimatedImage.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

static double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int main() {
    const int frames = 60;
    fs::path folder = fs::temp_directory_path() / ("bench-gif-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    fs::path gif = folder / "bench.gif";
    std::string command = "convert -size 240x240 -delay 4";
    const char* colors[] = {"red", "lime", "blue", "yellow", "cyan", "magenta"};
    // Each frame fades from one colour to the next, wrapping after six: frame 5 runs from magenta
    // to red, frame 7 from lime to blue. Neighbouring frames thus differ.
    for (int i = 0; i < frames; ++i)
        command += std::string(" gradient:") + colors[i % 6] + "-" + colors[(i + 1) % 6];
    // The command goes through the shell, so the quotes keep a path with spaces in one piece.
    command += " -loop 0 '" + gif.string() + "'";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "convert failed: is imagemagick installed?\n");
        return 1;
    }

    auto start = Clock::now();
    auto image = plat::AnimatedImage::fromFile(gif);
    double listMs = msSince(start);
    // The per-frame average below divides by the requested count, so the file must really hold
    // that many frames.
    if (image->frameCount() != size_t(frames)) {
        std::fprintf(stderr, "expected %d frames, got %zu\n", frames, image->frameCount());
        return 1;
    }

    start = Clock::now();
    for (int i = 0; i < frames; ++i) image->frameAtIndex(size_t(i));
    double sequentialMs = msSince(start);

    start = Clock::now();
    // Has to follow the pass in play order: that pass ended on frame 59, which makes frame 30 a
    // step backwards.
    image->frameAtIndex(frames / 2);
    double jumpBackMs = msSince(start);

    plat::Size size = image->size();
    // Worked out from the size at 4 bytes a pixel, not measured: 240 * 240 * 4 is 230,400 bytes,
    // about 0.22 MB, and sixty of them come to about 13.18 MB.
    double framePixelsMB = size.width * size.height * 4 / (1024.0 * 1024.0);
    std::printf("GIF %d frames of %.0f x %.0f, %ju bytes\n", frames, size.width, size.height,
                uintmax_t(fs::file_size(gif)));
    std::printf("list frames and delays (no decoding): %.3f ms\n", listMs);
    std::printf("decode in play order: %.3f ms per frame\n", sequentialMs / frames);
    std::printf("jump back to frame %d (decodes from the start): %.3f ms\n", frames / 2, jumpBackMs);
    std::printf("pixels held: %.2f MB (one frame); all frames up front: %.2f MB\n", framePixelsMB,
                framePixelsMB * frames);
    fs::remove_all(folder);
    return 0;
}
