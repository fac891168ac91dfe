// Prints, in the shared form of benchsupport/Report.h, under Xvfb: a key
// typed by xdotool into the composer of a conversation with 5,000 loaded
// texts, to the end of the frame that shows it (the composer's text has the
// letter and a paint that followed has run), median and p99 of 120; beside a
// bare Qt text edit of the same size taking the same keys, in turns, in the
// same run. Both count xdotool's own start, alike.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>

#include "benchsupport/ApplicationPump.h"
#include "ConversationBenchSupport.h"
#include "benchsupport/Report.h"
#include "chat/engine/ASQueue.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/ChatManagersLink.h"
#include "chat/store/ChatHistoryController.h"
#include "chat/store/Storage.h"
#include "chat/ui/conversation/ConversationUser.h"
#include "chat/ui/conversation/MessagesViewController.h"
#include "chat/ui/messagelist/MessageTableItem.h"
#include "chat/ui/messagelist/MessagesBottomView.h"
#include "foundation/BundleStringTable.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "store/DirectoryUserRecord.h"
#include "store/SecretStore.h"
#include "store/lumMessage.h"
#include "store/sqlBase.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/Xvfb.h"

extern char** environ;

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLoadedTexts = 5000;
constexpr int kRounds = 4;
constexpr int kKeysPerRound = 30;
const plat::Rect kFrame{{0, 0}, {700, 600}};

double msSince(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

// Counts the paints of every widget of the process, and notes when the
// first key press since the last `expectKey` reached the process.
class PaintCounter : public QObject {
public:
    unsigned long paints = 0;
    std::optional<Clock::time_point> keyArrived;
    void expectKey() { keyArrived.reset(); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        if (event->type() == QEvent::KeyPress && !keyArrived) keyArrived = Clock::now();
        return false;
    }
};

// One key's times: from xdotool's start, and from the key press reaching
// the process (what our own code and Qt's delivery take), to the frame.
struct KeyTimes {
    double fromTypist = -1;
    double fromArrival = -1;
};

// xdotool started, not waited for: the key is on its way when this returns.
pid_t startXdotool(const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>("xdotool")};
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

void waitFor(pid_t pid) {
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
}

// One key typed into what `text` reads, to the end of the paint after it;
// ms, or -1 where it was not shown.
template <class Text>
KeyTimes keyToFrame(plat::Application& app, PaintCounter& counter, const std::string& key, Text text) {
    const size_t before = text().size();
    counter.expectKey();
    const auto begin = Clock::now();
    const pid_t typist = startXdotool({"key", key});
    unsigned long paintsAtChange = 0;
    bool changed = false;
    const bool shown = app.runUntil([&] {
        if (!changed && text().size() > before) {
            changed = true;
            paintsAtChange = counter.paints;
            return false;
        }
        return changed && counter.paints > paintsAtChange;
    }, 5);
    const auto end = Clock::now();
    waitFor(typist);
    if (!shown) return {};
    const auto arrived = counter.keyArrived.value_or(begin);
    return {std::chrono::duration<double, std::milli>(end - begin).count(),
            std::chrono::duration<double, std::milli>(end - arrived).count()};
}

bool focusWindow(plat::Application& app, const std::string& windowId) {
    waitFor(startXdotool({"windowfocus", "--sync", windowId}));
    app.runFor(0.2);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    testsupport::Xvfb x;
    if (!x.start(1600, 800)) {
        std::fprintf(stderr, "Xvfb did not start: %s\n", x.error().c_str());
        return 3;
    }
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    plat::Application app(argc, argv);
    benchsupport::pumpThroughApplication(app);
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    BundleStringTable::installFromBundle();
    ChatEngine::start();
    testsupport::TempDir dir;
    benchchat::ConversationBenchStores stores(dir.path());
    ConversationLinks links = stores.links();
    auto screen = OVViewController::make<MessagesViewController>(kFrame, links);
    plat::Window window(kFrame);
    window.setTitle("typing-bench-conversation");
    window.setContentView(screen->view());
    window.makeKeyAndOrderFront();
    auto dialog = TL_conversation::create(TL_peerUser::create(0), 0, 0, 0, nullptr, 0, 0, 0);
    dialog->wType = 1;
    dialog->mLocalUUID = "11111111-aaaa-bbbb-cccc-000000000001";
    dialog->mRemoteUUID = "33333333-aaaa-bbbb-cccc-000000000003";
    attachLumUser(dialog, std::make_shared<benchchat::Carol>());
    screen->setCurrentConversation1(dialog);
    benchchat::settleConversationBench();
    benchchat::loadCarolsTexts(*screen, kLoadedTexts, [](int i) { return "a loaded text, number " + std::to_string(i); });
    auto input = screen->bottomView()->input();
    window.makeFirstResponder(input.get());
    app.runFor(0.5);

    QPlainTextEdit bare;
    bare.setWindowTitle("typing-bench-bare");
    bare.setGeometry(800, 0, int(kFrame.size.width), int(kFrame.size.height));
    bare.show();
    app.runFor(0.5);

    const auto found = testsupport::runCommand(x.env() + "xdotool search --name typing-bench-conversation");
    const std::string conversationWindow = found.output.substr(0, found.output.find('\n'));
    const std::string bareWindow = std::to_string(bare.winId());
    if (found.status != 0 || conversationWindow.empty()) {
        std::fprintf(stderr, "the conversation's window was not found: %s\n", found.output.c_str());
        return 3;
    }

    std::vector<double> ours, plain, oursFromArrival, plainFromArrival;
    auto oursText = [&] { return screen->bottomView()->inputMessageString(); };
    auto plainText = [&] { return bare.toPlainText().toStdString(); };
    auto type = [&](auto text, std::vector<double>& fromTypist, std::vector<double>& fromArrival) {
        for (int i = 0; i < kKeysPerRound; ++i) {
            const KeyTimes times = keyToFrame(app, counter, std::string(1, char('a' + i % 26)), text);
            fromTypist.push_back(times.fromTypist);
            fromArrival.push_back(times.fromArrival);
        }
    };
    for (int round = 0; round < kRounds; ++round) {
        // Each round starts empty, so that the fields stay short.
        screen->bottomView()->setInputMessageString("", true);
        bare.clear();
        focusWindow(app, conversationWindow);
        type(oursText, ours, oursFromArrival);
        focusWindow(app, bareWindow);
        type(plainText, plain, plainFromArrival);
    }
    const bool lost = std::count(ours.begin(), ours.end(), -1.0) + std::count(plain.begin(), plain.end(), -1.0);
    if (lost) {
        std::fprintf(stderr, "a typed key was not shown within 5 s (composer \"%s\")\n", oursText().c_str());
        return 3;
    }
    auto print = [](const char* name, const std::vector<double>& times) {
        std::printf("%s (ms):", name);
        for (double ms : times) std::printf(" %.1f", ms);
        std::printf("\n");
    };
    print("ours", ours);
    print("bare text edit", plain);
    print("ours, from the key's arrival", oursFromArrival);
    print("bare text edit, from the key's arrival", plainFromArrival);

    using benchsupport::report;
    using benchchat::percentileOf;
    const char* reference = "a bare Qt text edit taking the same keys";
    report({"chat.composer_key_to_frame", percentileOf(ours, 0.5), "ms", percentileOf(plain, 0.5), reference,
            benchsupport::Target{}});
    report({"chat.composer_key_to_frame_p99", percentileOf(ours, 0.99), "ms", percentileOf(plain, 0.99), reference,
            benchsupport::ratioAtMost(1.5)});
    // From xdotool's start the bare text edit alone takes 11 ms at the
    // median and about 20 ms at p99 here (the typist's process start and the
    // X server's delivery): watched. The frame budget holds from the key
    // press reaching the process.
    report({"chat.composer_key_to_frame_p99_time", percentileOf(ours, 0.99), "ms", percentileOf(plain, 0.99), reference,
            benchsupport::Target{}});
    report({"chat.composer_key_arrival_to_frame_p99_time", percentileOf(oursFromArrival, 0.99), "ms",
            percentileOf(plainFromArrival, 0.99), "a bare Qt text edit, from the same keys' arrival",
            benchsupport::valueBelow(16)});
    qApp->removeEventFilter(&counter);
    screen->drop();
    return 0;
}
