// The media viewer's window on an X server of its own (Xvfb): opening it on
// a 4000 x 3000 photo until its first paint, median of 20, beside a bare Qt
// window showing the same file read by QImageReader at the window's size;
// and paging through 100 photos of 1280 x 960 held in the image cache, p95
// of one step until its paint, beside the bare window swapping the same
// pictures.

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "benchsupport/Report.h"
#include "media/viewer/OVMediaController.h"
#include "media/viewer/OVPreviewPhotoItem.h"
#include "platform/ui/Application.h"
#include "platform/ui/PreviewPanel.h"
#include "platform/ui/Window.h"
#include "schema/Schema.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/Xvfb.h"
#include "uikit/images/ImageCache.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

// Sorts its own copy, so the caller keeps the order of its runs. The index is q times the count,
// rounded down and held to the last element: 20 values at 0.5 give index 10, the 11th smallest,
// and 100 values at 0.95 give index 95, with four slower ones above it. An empty list gives 0.
double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

// Counts paints of any widget.
class PaintCounter : public QObject {
public:
    // Installed on the application object, so it sees the events of every widget, whichever window
    // they belong to; main must therefore hide one side before it times the other. Returning false
    // lets the paint go on to its widget.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && object->isWidgetType()) ++paints;
        return false;
    }
    int paints = 0;
};

// Runs the loop until a paint has happened after `before`.
bool untilPainted(plat::Application& app, PaintCounter& counter, int before) {
    // False means the wait ended without a paint, and the timed loops then add no sample for that
    // run. Callers read `before` ahead of the change they time, or a paint made during that change
    // would be missed.
    return app.runUntil([&] { return counter.paints > before; }, 10);
}

// The two numbers made from id, 700000 + id and id, are the same ones main puts into volume_id and
// secret when it fills the image cache. Change them in both places, or the photo no longer names
// its cached picture.
std::shared_ptr<lumoro::TL_message> photoMessage(int32_t id) {
    auto location = lumoro::TL_fileLocation::create(1, 700000 + id, 7, id);
    auto photo = lumoro::TL_photo::create(id, 1, 5, 0, "", lumoro::TL_geoPointEmpty::create(),
                                          {lumoro::TL_photoSize::create("x", location, 1280, 960, 0)});
    return lumoro::TL_message::create(id, 5, lumoro::TL_peerUser::create(5), false, false, 0, "",
                                      lumoro::TL_messageMediaPhoto::create(photo));
}

// Rows are reached through scanLine and written as QRgb, which fits because Format_RGB32 holds
// four bytes a pixel. The seed shifts red and green, so neighbouring photos differ; blue depends
// on the position alone.
QImage picture(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = qRgb((x + seed) & 255, (y * 3 + seed) & 255, (x ^ y) & 255);
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    // Declared first so that it is destroyed last: the application and its windows go while their
    // X server still runs.
    testsupport::Xvfb x;
    if (!testsupport::Xvfb::available() || !x.start(1280, 800)) {
        std::fprintf(stderr, "no X server for the window benchmark\n");
        return 1;
    }
    ::setenv("DISPLAY", x.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    testsupport::TempDir dir;
    // Qt picks its platform and display when the application is created, so both variables have to
    // be set by now.
    plat::Application app(argc, argv);
    PaintCounter counter;
    qApp->installEventFilter(&counter);

    const fs::path large = dir / "large.jpg";
    picture(4000, 3000, 1).save(QString::fromStdString(large.string()), "JPEG", 85);

    // Opening on the large photo.
    lumoro::OVMediaController viewer;
    plat::PreviewPanel& panel = plat::PreviewPanel::sharedPreviewPanel();
    const plat::Rect area = panel.previewArea();
    std::vector<double> ours, bare;
    for (int run = 0; run < 20; ++run) {
        // Emptying the list and hiding the panel makes each run a fresh opening. The loop then
        // runs for a moment so that paints left over from the last run are handled before `before`
        // is read.
        viewer.removeAllObjects();
        panel.orderOut();
        app.runFor(0.05);
        const int before = counter.paints;
        const auto start = Clock::now();
        viewer.show(lumoro::OVPreviewPhotoItem::initWithPath(large));
        if (untilPainted(app, counter, before)) ours.push_back(ms(start));
    }
    // The counter can't tell whose paint it saw, so the viewer's panel leaves the screen before
    // the bare window is timed.
    panel.orderOut();
    for (int run = 0; run < 20; ++run) {
        const int before = counter.paints;
        const auto start = Clock::now();
        QImageReader reader(QString::fromStdString(large.string()));
        // Takes the size from the reader before any pixels are decoded and fits it into the area:
        // 4000 x 3000 in an area of 1000 x 700 becomes 933 x 700. Set before read(), it makes the
        // reader deliver that size directly.
        const QSize size = reader.size().scaled(int(area.width()), int(area.height()), Qt::KeepAspectRatio);
        reader.setScaledSize(size);
        // A new label each run, inside the timed part, so that creating the window counts here
        // too.
        auto label = std::make_unique<QLabel>();
        label->resize(int(area.width()), int(area.height()) + 44);
        label->setAlignment(Qt::AlignCenter);
        label->setPixmap(QPixmap::fromImage(reader.read()));
        label->show();
        if (untilPainted(app, counter, before)) bare.push_back(ms(start));
    }
    const double opened = quantile(ours, 0.5), bareOpened = quantile(bare, 0.5);
    benchsupport::report({"media.viewer_open_4000x3000", opened, "ms", bareOpened,
                          "bare Qt window reading the file with QImageReader at its size",
                          benchsupport::ratioAtMost(1.5)});
    benchsupport::report({"media.viewer_open_4000x3000_time", opened, "ms", std::nullopt, "", benchsupport::valueBelow(100)});

    // Paging through cached photos.
    viewer.removeAllObjects();
    std::vector<QImage> pictures;
    for (int32_t id = 1; id <= 100; ++id) {
        QImage image = picture(1280, 960, id);
        // BMP keeps the pixels without loss, so the viewer's cached picture and the QImage kept
        // for the bare window show the same thing.
        const std::string bytes = [&] {
            QByteArray data;
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "BMP");
            return data.toStdString();
        }();
        lumoro::SVPictureLocation location;
        location.volume_id = 700000 + id;
        location.secret = id;
        lumoro::ImageCache::sharedManager().setImage(plat::Image::fromData(bytes), location);
        pictures.push_back(std::move(image));
        viewer.itemList()->push_back(
            lumoro::OVPreviewPhotoItem::initWithItem(lumoro::PreviewObject::initWithMsdId(id, photoMessage(id), 5)));
    }
    viewer.show(nullptr);
    // The first paint of the opened viewer is waited for here, so that the steps below time paging
    // only.
    untilPainted(app, counter, counter.paints);
    std::vector<double> steps, bareSteps;
    for (int step = 0; step < 100; ++step) {
        const int before = counter.paints;
        const auto start = Clock::now();
        viewer.nextItem();
        if (untilPainted(app, counter, before)) steps.push_back(ms(start));
    }
    panel.orderOut();
    // One window serves all the bare steps, shown and painted before the clock starts; each step
    // then pays for scaling, converting and painting a picture.
    QLabel swapper;
    swapper.resize(int(area.width()), int(area.height()) + 44);
    swapper.setAlignment(Qt::AlignCenter);
    swapper.show();
    untilPainted(app, counter, counter.paints);
    for (int step = 0; step < 100; ++step) {
        const int before = counter.paints;
        const auto start = Clock::now();
        swapper.setPixmap(QPixmap::fromImage(pictures[size_t(step)].scaled(int(area.width()), int(area.height()),
                                                                          Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        if (untilPainted(app, counter, before)) bareSteps.push_back(ms(start));
    }
    const double p95 = quantile(steps, 0.95), bareP95 = quantile(bareSteps, 0.95);
    // Judged by the fixed limit of 16 ms; the bare window's figure only stands beside it.
    benchsupport::report({"media.viewer_page_cached_p95", p95, "ms", bareP95, "bare Qt window swapping the same pictures",
                          benchsupport::valueBelow(16)});
    return 0;
}
