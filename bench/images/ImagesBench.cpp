// Figures for the image helpers: the tent blur of a 1000 x 1000 image at
// radius 25 (raw pixels and the whole image path), the blur's cost across
// radii, and 10,000 measurements of message-sized texts.

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "foundation/images/AttributedText.h"
#include "foundation/images/ImageUtils.h"
#include "foundation/images/TentBlur.h"
#include "platform/ui/GraphicsContext.h"

namespace {

// Prints its timings as plain text and compares them with no reference, so the exit status is 0
// whatever the speed. The raw blur, the blur of a drawn image and the text measurements run one
// after the other, each timed by the same best-of helper. All their input comes from one generator
// with a fixed seed, so the order of the steps decides what each one gets.
double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Returns the smallest of the measured times, in milliseconds. The result of the work is dropped,
// so a caller that needs one must store it from inside its lambda.
template <typename F>
double best(int runs, F&& work) {
    double fastest = 1e300;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        fastest = std::min(fastest, millisecondsSince(start));
    }
    return fastest;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const int side = 1000;
    std::vector<uint8_t> pixels(std::size_t(side) * side * 4), out(pixels.size());
    std::mt19937 random(1);
    for (auto& p : pixels) p = uint8_t(random());

    std::printf("tent blur %dx%d, raw pixels:\n", side, side);
    for (uint64_t radius : {5u, 25u, 101u, 401u}) {
        // A row is side * 4 = 4000 bytes, with no padding between rows. The source is left as the
        // input for each radius, and the result goes to a separate buffer.
        double ms = best(3, [&] { lumoro::tentBlur(pixels.data(), out.data(), side, side, side * 4, radius); });
        std::printf("  radius %4llu: %8.2f ms\n", static_cast<unsigned long long>(radius), ms);
    }

    auto image = plat::Image::make({double(side), double(side)});
    {
        // The context lives only in this block, so it is destroyed before the image is blurred.
        plat::GraphicsContext context(*image);
        for (int i = 0; i < 200; ++i)
            context.fillRect(plat::Rect(random() % side, random() % side, 50, 50),
                             plat::Color::rgb255(random() % 256, random() % 256, random() % 256));
    }
    double imageMs = best(3, [&] { lumoro::ImageUtils::blurImage(image, 25, {double(side), double(side)}); });
    std::printf("blurImage %dx%d radius 25 (with decode and re-encode): %.2f ms\n", side, side, imageMs);

    const char* words[] = {"hello", "meeting", "tomorrow", "at", "ten", "please", "bring", "the", "slides",
                           "https://example.org/agenda", "thanks", "ok", "see", "you", "there"};
    std::vector<std::string> messages;
    for (int i = 0; i < 10000; ++i) {
        std::string text;
        int count = 3 + int(random() % 40);
        // The 15 must match the number of entries in words: a larger one would read past the
        // array, a smaller one would leave the last words unused.
        for (int w = 0; w < count; ++w) text += std::string(words[random() % 15]) + " ";
        messages.push_back(text);
    }
    double total = 0;
    // Summing the heights gives the calls a result that is printed later. It is run once so that
    // the sum covers each message a single time.
    double measureMs = best(1, [&] {
        for (const auto& message : messages) total += lumoro::sizeForTextFieldForWidth(message, 320).height;
    });
    std::printf("10000 text measurements (width 320): %.2f ms (%.2f us each; total height %.0f)\n", measureMs,
                measureMs * 1000 / 10000, total);
    return 0;
}
