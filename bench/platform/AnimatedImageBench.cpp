// Makes a 60-frame 240 x 240 GIF with ImageMagick's convert, then measures
// how long listing it takes (median of 21, beside Qt's reader counting the
// frames, the two taking turns), what one frame costs to decode in order and
// after a jump back, and the pixels held, beside Qt's own GIF reader decoding
// every frame up front.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>
#include <QImageReader>
#include <QString>

#include "benchsupport/Report.h"
#include "platform/ui/AnimatedImage.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

static double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

static double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int main() {
    const int frames = 60;
    fs::path folder = fs::temp_directory_path() / ("bench-gif-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    fs::path gif = folder / "bench.gif";
    std::string command = "convert -size 240x240 -delay 4";
    const char* colors[] = {"red", "lime", "blue", "yellow", "cyan", "magenta"};
    for (int i = 0; i < frames; ++i)
        command += std::string(" gradient:") + colors[i % 6] + "-" + colors[(i + 1) % 6];
    command += " -loop 0 '" + gif.string() + "'";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "convert failed: is imagemagick installed?\n");
        return 1;
    }

    // Listing takes well under a millisecond, so one run says more of the
    // machine's moment than of the code: the median of rounds in which ours
    // and Qt's reader take turns going first.
    constexpr int kListRounds = 21;
    std::vector<double> listTimes, qtListTimes;
    plat::AnimatedImagePtr image;
    int qtFrames = 0;
    for (int round = 0; round < kListRounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            auto start = Clock::now();
            if ((turn == 0) == (round % 2 == 0)) {
                image = plat::AnimatedImage::fromFile(gif);
                listTimes.push_back(msSince(start));
            } else {
                qtFrames = QImageReader(QString::fromStdString(gif.string())).imageCount();
                qtListTimes.push_back(msSince(start));
            }
        }
    }
    const double listMs = median(listTimes), qtListMs = median(qtListTimes);
    if (image->frameCount() != size_t(frames)) {
        std::fprintf(stderr, "expected %d frames, got %zu\n", frames, image->frameCount());
        return 1;
    }

    auto start = Clock::now();
    for (int i = 0; i < frames; ++i) image->frameAtIndex(size_t(i));
    double sequentialMs = msSince(start);

    start = Clock::now();
    image->frameAtIndex(frames / 2);
    double jumpBackMs = msSince(start);

    // The reference: Qt's reader decoding all the frames in order and
    // keeping them, as decoding up front would.
    QImageReader reader(QString::fromStdString(gif.string()));
    std::vector<QImage> decoded;
    start = Clock::now();
    for (QImage frame; reader.read(&frame);) decoded.push_back(frame.convertToFormat(QImage::Format_ARGB32));
    const double qtSequentialMs = msSince(start);
    double qtPixelsMB = 0;
    for (const auto& frame : decoded) qtPixelsMB += double(frame.sizeInBytes()) / (1024.0 * 1024.0);
    if (qtFrames != frames || decoded.size() != size_t(frames)) {
        std::fprintf(stderr, "Qt's reader found %d frames and decoded %zu\n", qtFrames, decoded.size());
        return 1;
    }

    plat::Size size = image->size();
    const double framePixelsMB = size.width * size.height * 4 / (1024.0 * 1024.0);
    const double qtPerFrame = qtSequentialMs / frames;
    std::printf("GIF %d frames of %.0f x %.0f, %ju bytes\n", frames, size.width, size.height,
                uintmax_t(fs::file_size(gif)));
    using benchsupport::report;
    report({"platform.gif_list", listMs, "ms", qtListMs, "Qt's reader counting the frames", benchsupport::ratioAtMost(2)});
    // Watched: each side's first listing of the process (ours went first, so
    // the code and files both touch first fall on ours).
    report({"platform.gif_list_first", listTimes.front(), "ms", qtListTimes.front(),
            "Qt's reader counting the frames, its first time", {}});
    report({"platform.gif_decode_per_frame", sequentialMs / frames, "ms", qtPerFrame,
            "Qt's reader decoding in order", benchsupport::ratioAtMost(1.5)});
    // Going back decodes again from the start: frames 0..30 in Qt's reader's time.
    report({"platform.gif_jump_back_to_middle", jumpBackMs, "ms", qtPerFrame * (frames / 2 + 1),
            "Qt's reader decoding the frames up to it", benchsupport::ratioAtMost(1.5)});
    report({"platform.gif_pixels_held", framePixelsMB, "MB", qtPixelsMB, "every frame decoded up front",
            benchsupport::ratioAtMost(0.1)});
    fs::remove_all(folder);
    return 0;
}
