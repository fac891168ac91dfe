// Figures for the image helpers: the tent blur of a 1000 x 1000 image (its
// cost at a large radius beside a small one, and the whole image path beside
// the raw pixels), and 10,000 measurements of message-sized texts beside Qt's
// font metrics measuring the same texts.

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QString>
#include <chrono>
#include <map>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "benchsupport/Report.h"
#include "foundation/images/AttributedText.h"
#include "foundation/images/ImageUtils.h"
#include "foundation/images/TentBlur.h"
#include "platform/ui/GraphicsContext.h"

namespace {

// Each figure is built in main from one seeded random generator, which fills the raw pixels, then
// places and colours the rectangles, then picks the words, so moving one step changes the input of
// the later ones. The work under test runs inside a lambda given to the best-of timer, and its
// milliseconds are passed on to the report beside a reference. The blur times are kept by radius
// because two of them serve as references afterwards: radius 5 for the growth check and radius 25
// for the image path.
double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Keeps the shortest run, since interruptions by the system can only lengthen one. The huge start
// value loses to the first real time; with zero runs it would be returned as it is.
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
    // Four bytes a pixel give 4,000,000 bytes. The cast comes first so the whole product is
    // computed in size_t and not in int.
    std::vector<uint8_t> pixels(std::size_t(side) * side * 4), out(pixels.size());
    std::mt19937 random(1);
    for (auto& p : pixels) p = uint8_t(random());

    // Looking up a radius that was not timed would insert a time of 0, so 5, 25 and 401 must stay
    // in the loop's list.
    std::map<uint64_t, double> blurMs;
    for (uint64_t radius : {5u, 25u, 101u, 401u}) {
        blurMs[radius] = best(3, [&] { lumoro::tentBlur(pixels.data(), out.data(), side, side, side * 4, radius); });
        std::printf("tent blur %dx%d radius %4llu: %8.2f ms\n", side, side, static_cast<unsigned long long>(radius),
                    blurMs[radius]);
    }
    // The blur's cost must not grow with the radius.
    benchsupport::report({"foundation.tent_blur_radius_401", blurMs[401], "ms", blurMs[5], "the same blur at radius 5",
                          benchsupport::ratioAtMost(1.5)});

    auto image = plat::Image::make({double(side), double(side)});
    {
        plat::GraphicsContext context(*image);
        for (int i = 0; i < 200; ++i)
            context.fillRect(plat::Rect(random() % side, random() % side, 50, 50),
                             plat::Color::rgb255(random() % 256, random() % 256, random() % 256));
    }
    // The radius has to stay 25, because the reference reported beside this time is blurMs[25].
    double imageMs = best(3, [&] { lumoro::ImageUtils::blurImage(image, 25, {double(side), double(side)}); });
    benchsupport::report({"foundation.blur_image_radius_25", imageMs, "ms", blurMs[25], "the raw pixel blur alone",
                          benchsupport::ratioAtMost(3)});

    const char* words[] = {"hello", "meeting", "tomorrow", "at", "ten", "please", "bring", "the", "slides",
                           "https://example.org/agenda", "thanks", "ok", "see", "you", "there"};
    std::vector<std::string> messages;
    for (int i = 0; i < 10000; ++i) {
        std::string text;
        // Between 3 and 42 words, as the remainder runs from 0 to 39.
        int count = 3 + int(random() % 40);
        for (int w = 0; w < count; ++w) text += std::string(words[random() % 15]) + " ";
        messages.push_back(text);
    }
    double total = 0;
    // One run only: the lambda adds to total, so a second run would double the height printed
    // below.
    double measureMs = best(1, [&] {
        for (const auto& message : messages) total += lumoro::sizeForTextFieldForWidth(message, 320).height;
    });
    // Qt measuring the same texts in the measuring field's font (the system
    // font is Liberation Sans here) and width.
    QFont font("Liberation Sans");
    font.setPixelSize(int(lumoro::kMeasuringFieldFontSize));
    const QFontMetricsF metrics(font);
    double qtTotal = 0;
    // The conversion to QString is inside the timed part, so it counts towards Qt's figure.
    const double qtMs = best(1, [&] {
        for (const auto& message : messages)
            qtTotal += metrics.boundingRect(QRectF(0, 0, 320 - 2 * lumoro::kFieldTextInset, 1e9), Qt::TextWordWrap,
                                            QString::fromStdString(message)).height();
    });
    std::printf("10000 text measurements (width 320): total height %.0f, Qt's %.0f\n", total, qtTotal);
    // Milliseconds for 10,000 texts become microseconds for one: 50 ms in all is 5 us each.
    benchsupport::report({"foundation.text_measure", measureMs * 1000 / 10000, "us", qtMs * 1000 / 10000,
                          "Qt's font metrics, word-wrapped", benchsupport::ratioAtMost(3)});
    return 0;
}
