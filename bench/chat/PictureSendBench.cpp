// Prints, in the shared form of benchsupport/Report.h, offscreen at 700 by
// 600: a 12-megapixel (4000 by 3000) JPEG sent by path into a group
// conversation, from the send to its sent mark (scaled to 800, encoded at
// 0.7, uploaded encrypted to the loopback file store, then posted to the
// group): the longest stretch the main thread went without turning its
// loop, the worst of five sends, on the wall clock and in the main
// thread's own CPU time (a loaded machine stretches the first). Beside
// it, in the same run, the picture's decode and the 0.7 encode of its
// fitted copy alone: what the main thread would hold if it did that work
// itself.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "benchsupport/ApplicationPump.h"
#include "ConversationBenchSupport.h"
#include "benchsupport/Report.h"
#include "bizcard/businessCardUtils.h"
#include "chat/engine/ASQueue.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/ChatManagersLink.h"
#include "chat/store/ChatHistoryController.h"
#include "chat/store/Storage.h"
#include "chat/ui/conversation/MessagesViewController.h"
#include "chat/ui/messagelist/MessageTableItem.h"
#include "chat/ui/messagelist/MessageTableItemPhoto.h"
#include "conference/lumConference.h"
#include "foundation/BundleStringTable.h"
#include "foundation/images/ImageUtils.h"
#include "media/filestore/qorbUtils.h"
#include "platform/core/MainQueue.h"
#include "platform/core/StandardFolders.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "service/HttpClient.h"
#include "service/lumRestfulAPI.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSends = 5;
constexpr const char* kPictureGroup = "0123456789abcdef0123456789abcdef";
const plat::Rect kFrame{{0, 0}, {700, 600}};

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The picture's decode, and the 0.7 encode of what the send uploads (the
// picture fitted into 800), on this thread, as a send that did that work
// on the main thread would hold it.
struct AloneTimes {
    double decode = 0, encode = 0;
};
AloneTimes decodeAndEncodeAlone(const std::filesystem::path& picture) {
    AloneTimes times;
    const auto begin = Clock::now();
    plat::ImagePtr image = imageFromFile(picture);
    const auto decoded = Clock::now();
    times.decode = msBetween(begin, decoded);
    plat::ImagePtr fitted = image ? strongResize(image, 800) : nullptr;
    const auto fittedAt = Clock::now();
    const auto jpeg = fitted ? compressImage(*fitted, 0.7f) : std::nullopt;
    times.encode = msBetween(fittedAt, Clock::now());
    if (!jpeg) std::printf("the reference could not decode or encode the picture\n");
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    plat::Application app(argc, argv);
    benchsupport::pumpThroughApplication(app);
    BundleStringTable::installFromBundle();
    ChatEngine::start();
    testsupport::TempDir dir;

    // A camera-sized picture with detail in it (a flat one decodes far faster).
    const std::filesystem::path picture = dir / "camera.jpg";
    const auto made = testsupport::runCommand("ffmpeg -loglevel error -f lavfi -i testsrc2=size=4000x3000 -frames:v 1 "
                                              "-q:v 3 '" + picture.string() + "'");
    if (made.status != 0) {
        std::fprintf(stderr, "ffmpeg could not make the picture: %s\n", made.output.c_str());
        return 3;
    }

    testsupport::TestService service(testsupport::TestService::Scheme::Http);
    service.reply("POST", "/web/ConferenceMessage", testsupport::Reply::json({{"status", "ok"}}));
    service.handleOthers([](const testsupport::RecordedRequest& request) {
        if (request.method == "POST" && !request.files.empty()) return testsupport::Reply::json({{"errcode", 0}});
        return testsupport::Reply::json({{"error", "no route"}}, 404);
    });
    lumRestfulAPI api;
    api.setMUrlRoot(service.url("/restapi/"));
    api.setMWebRoot(service.url("/web/"));
    api.setMToken("token-1");
    HttpClient http;
    qorbUtils fileStore(http);
    fileStore.setMUrlRoot(service.url("/%@/%@"));
    // The picture folder is the standard one, inside the benchmark's folder:
    // the photo cell reads the sent file from there, as in the program.
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    businessCardUtils::Parts parts;
    parts.applicationFolder = plat::folders::applicationSupport() / plat::folders::kAppFolderName;
    parts.downloadsFolder = dir / "Downloads";
    parts.fileStore = &fileStore;
    parts.api = &api;
    parts.http = &http;
    parts.callId = [] { return std::string("alice"); };
    businessCardUtils cards(std::move(parts));
    fileStore.setFolderOfKind([&cards](int kind) { return cards.getFolderPathForFileType(kind); });
    cards.createLocalFileBucket();

    benchchat::ConversationBenchStores stores(dir.path());
    ConversationLinks links = stores.links();
    links.ownDirectoryId = [] { return std::string("7880001"); };
    links.api = &api;
    links.cards = &cards;
    auto screen = OVViewController::make<MessagesViewController>(kFrame, links);
    plat::Window window(kFrame);
    window.setContentView(screen->view());
    window.makeKeyAndOrderFront();
    auto dialog = TL_conversation::create(TL_peerUser::create(0), 0, 0, 0, nullptr, 0, 0, 0);
    dialog->wType = 3;
    dialog->conference = lumConference::initWithNewUUID(kPictureGroup);
    dialog->conference->password = "pw";
    dialog->mRemoteUUID = kPictureGroup;
    screen->setCurrentConversation1(dialog);
    benchchat::settleConversationBench();

    // The main loop's turns, timed between two checks of the pump's
    // condition: on the wall clock, and in the main thread's own CPU time
    // (on a loaded machine a turn can wait for a core without working).
    std::vector<double> sends, stalls, busyStalls;
    for (int i = 0; i < kSends; ++i) {
        const size_t before = screen->messagesCount();
        const auto begin = Clock::now();
        auto lastTurn = begin;
        double lastCpu = threadCpuMs();
        double longest = 0, longestBusy = 0;
        screen->sendImage(picture.string(), std::nullopt);
        const bool sent = app.runUntil([&] {
            const auto now = Clock::now();
            const double cpu = threadCpuMs();
            longest = std::max(longest, msBetween(lastTurn, now));
            longestBusy = std::max(longestBusy, cpu - lastCpu);
            lastTurn = now;
            lastCpu = cpu;
            return screen->messagesCount() > before &&
                   screen->objectAtIndex(1)->delivery() == MessageTableItem::Delivery::Sent;
        }, 60);
        if (!sent) {
            std::fprintf(stderr, "send %d did not end sent\n", i + 1);
            return 3;
        }
        const auto photo = std::dynamic_pointer_cast<MessageTableItemPhoto>(screen->objectAtIndex(1));
        if (!photo || !photo->originImage() || photo->originImage() == MessageTableItemPhoto::fallbackPicture()) {
            std::fprintf(stderr, "send %d does not show the sent photo's own file\n", i + 1);
            return 3;
        }
        window.displayIfNeeded();
        sends.push_back(msBetween(begin, Clock::now()));
        stalls.push_back(longest);
        busyStalls.push_back(longestBusy);
    }
    std::vector<double> alone, decodes, encodes;
    for (int i = 0; i < kSends; ++i) {
        const AloneTimes times = decodeAndEncodeAlone(picture);
        decodes.push_back(times.decode);
        encodes.push_back(times.encode);
        alone.push_back(times.decode + times.encode);
    }
    std::sort(alone.begin(), alone.end());

    std::printf("sends, send to sent (ms):");
    for (double ms : sends) std::printf(" %.1f", ms);
    std::printf("\nlongest main-thread stretch per send (ms):");
    for (double ms : stalls) std::printf(" %.2f", ms);
    std::printf("\nits main-thread CPU time, longest per send (ms):");
    for (double ms : busyStalls) std::printf(" %.2f", ms);
    std::printf("\ndecode alone (ms):");
    for (double ms : decodes) std::printf(" %.1f", ms);
    std::printf("\n0.7 encode of the fitted picture alone (ms):");
    for (double ms : encodes) std::printf(" %.1f", ms);
    std::printf("\n");

    using benchsupport::report;
    report({"chat.picture_send_main_stall_max", *std::max_element(stalls.begin(), stalls.end()), "ms",
            alone[alone.size() / 2], "decode of the 12-megapixel JPEG and 0.7 encode of its fitted copy, alone (median)",
            benchsupport::valueBelow(16)});
    report({"chat.picture_send_main_busy_max", *std::max_element(busyStalls.begin(), busyStalls.end()), "ms",
            alone[alone.size() / 2], "decode and 0.7 encode alone (median)", benchsupport::valueBelow(16)});
    std::sort(sends.begin(), sends.end());
    report({"chat.picture_send_to_sent", sends[sends.size() / 2], "ms", alone[alone.size() / 2],
            "decode and 0.7 encode alone (median)", benchsupport::Target{"none"}});
    screen->drop();
    return 0;
}
