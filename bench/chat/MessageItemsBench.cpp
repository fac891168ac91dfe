// Prints, in the shared form of benchsupport/Report.h:
// - a page of message items: 50 photo items over 4000 by 3000 JPEGs and 50
//   voice items over WAV recordings, made through the service factory as the
//   history page makes them (their pictures decode on the global queue
//   afterwards), median of 5; beside 50 full decodes of the same
//   JPEGs in the same run (the photo items must take at most half of that,
//   and the whole page under 300 ms);
// - the memory the page keeps (resident set after the page is made and its
//   pictures taken, minus before), under 100 MB.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchsupport/Report.h"
#include "benchsupport/ResidentMemory.h"
#include "chat/ui/messagelist/MessageTableItem.h"
#include "chat/ui/messagelist/MessageTableItemPhoto.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "store/CardFolders.h"
#include "store/lumMessage.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

constexpr int kPhotos = 50;
constexpr int kVoices = 50;

double msSince(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

lumMessage record(int32_t type, const std::string& file) {
    lumMessage message;
    message.mType = type;
    message.mFilename = file;
    message.mContent = "";
    message.mCreateTime = 1700000000000;
    return message;
}

std::vector<MessageTableItemPtr> page() {
    std::vector<MessageTableItemPtr> items;
    for (int i = 0; i < kPhotos; ++i) items.push_back(MessageTableItem::messageItemFromObject1(record(2, "p" + std::to_string(i) + ".jpg")));
    for (int i = 0; i < kVoices; ++i) items.push_back(MessageTableItem::messageItemFromObject1(record(1, "v" + std::to_string(i) + ".m4a")));
    for (auto& item : items) item->makeSizeByWidth(600);
    return items;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    plat::Application app(argc, argv);
    testsupport::TempDir data;
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    const fs::path images = card_folders::getFolderPathForFileType(3);
    const fs::path voices = card_folders::getFolderPathForFileType(2);
    fs::create_directories(images);
    fs::create_directories(voices);
    // Photo-like content (noise blurred into gradients) so the decoder has real work.
    if (!run("convert -size 4000x3000 plasma:fractal -quality 90 '" + (images / "p0.jpg").string() + "'") ||
        !run("ffmpeg -nostdin -y -f lavfi -i sine=d=12 -ar 48000 -ac 1 -c:a pcm_s16le -f wav '" +
             (voices / "v0.m4a").string() + "'")) {
        std::fprintf(stderr, "ImageMagick and ffmpeg make the files; one of them failed\n");
        return 1;
    }
    for (int i = 1; i < kPhotos; ++i) fs::copy_file(images / "p0.jpg", images / ("p" + std::to_string(i) + ".jpg"));
    for (int i = 1; i < kVoices; ++i) fs::copy_file(voices / "v0.m4a", voices / ("v" + std::to_string(i) + ".m4a"));

    std::vector<double> decodes, pages, photosOnly;
    for (int round = 0; round < 5; ++round) {
        // The last round's pictures still decoding on the global queue would
        // take cores from these decodes.
        plat::DispatchQueue::drainGlobal();
        auto started = Clock::now();
        for (int i = 0; i < kPhotos; ++i) {
            auto full = plat::Image::fromFile(images / ("p" + std::to_string(i) + ".jpg"));
            if (!full || full->pixelWidth() != 4000) return 1;
        }
        decodes.push_back(msSince(started));
        started = Clock::now();
        auto items = page();
        pages.push_back(msSince(started));
        started = Clock::now();
        for (int i = 0; i < kPhotos; ++i)
            MessageTableItem::messageItemFromObject1(record(2, "p" + std::to_string(i) + ".jpg"));
        photosOnly.push_back(msSince(started));
    }
    const double before = benchsupport::residentMegabytes();
    auto kept = page();
    // The pictures decode on the global queue: the page keeps them once the
    // cells that show them have taken them.
    for (const auto& item : kept)
        if (auto photo = std::dynamic_pointer_cast<MessageTableItemPhoto>(item)) (void)photo->originImage();
    const double keptMegabytes = benchsupport::residentMegabytes() - before;
    std::printf("a page of %d photos and %d voices: %zu items\n", kPhotos, kVoices, kept.size());

    benchsupport::report({"chat.message_items.photo_page", median(photosOnly), "ms", median(decodes),
                          "50 full decodes of the same JPEGs", benchsupport::ratioAtMost(0.5)});
    benchsupport::report({"chat.message_items.page", median(pages), "ms", median(decodes),
                          "50 full decodes of the same JPEGs", benchsupport::valueBelow(300)});
    benchsupport::report({"chat.message_items.page_kept", keptMegabytes, "MB", std::nullopt, "",
                          benchsupport::valueBelow(100)});
    return 0;
}
