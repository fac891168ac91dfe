// Prints, in the shared form of benchsupport/Report.h, under Xvfb: a key
// typed by xdotool into the composer of a conversation with 5,000 loaded
// texts, to the end of the frame that shows it (the composer's text has the
// letter and a paint that followed has run), median and p99 of 480; beside a
// bare Qt text edit of the same size taking the same keys, in turns, in the
// same run. Each field takes its keys in turns from an xdotool started for
// the key (its own start counted, alike for both) and from one xdotool kept
// running that reads its keys from a pipe. With "--prefilled=N" each round
// starts with N characters already in both fields (a long paste), and the
// figures are named "chat.composer_long_text_*".
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QTextCursor>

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
// 480 keys each: of 120, the p99 was the second slowest key, and one stall
// of the machine on either side took the ratio anywhere from 0.5x to 2x.
constexpr int kRounds = 16;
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

// One xdotool kept running, reading its commands from a pipe: a key written
// to it is sent at once, with no process start in the way.
class KeptTypist {
public:
    KeptTypist() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return;
        // A typist gone is told by the keys it loses, not by a signal.
        std::signal(SIGPIPE, SIG_IGN);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
        posix_spawn_file_actions_addclose(&actions, ends[1]);
        char* argv[] = {const_cast<char*>("xdotool"), const_cast<char*>("-"), nullptr};
        if (posix_spawnp(&pid_, "xdotool", &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(ends[0]);
        commands_ = ends[1];
    }
    ~KeptTypist() {
        if (commands_ >= 0) close(commands_);
        waitFor(pid_);
    }
    bool running() const { return pid_ > 0 && commands_ >= 0; }
    void send(const std::string& command) {
        const std::string line = command + "\n";
        if (write(commands_, line.data(), line.size()) != ssize_t(line.size())) std::perror("typist");
    }

private:
    pid_t pid_ = -1;
    int commands_ = -1;
};

// One key sent by `sendKey` (which returns a typist process to wait for,
// or -1) into what `text` reads, to the end of the paint after it.
template <class SendKey, class Text>
KeyTimes keyToFrame(plat::Application& app, PaintCounter& counter, SendKey sendKey, Text text) {
    const size_t before = text().size();
    counter.expectKey();
    const auto begin = Clock::now();
    const pid_t typist = sendKey();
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

// The times of the keys one field took from one typist.
struct KeySamples {
    std::vector<double> fromTypist, fromArrival;
    void add(const KeyTimes& times) {
        fromTypist.push_back(times.fromTypist);
        fromArrival.push_back(times.fromArrival);
    }
    bool lost() const { return std::count(fromTypist.begin(), fromTypist.end(), -1.0) > 0; }
    // From the typist's start or write to the key press reaching the process.
    std::vector<double> toArrival() const {
        std::vector<double> times;
        for (size_t i = 0; i < fromTypist.size(); ++i) times.push_back(fromTypist[i] - fromArrival[i]);
        return times;
    }
};

bool focusWindow(plat::Application& app, const std::string& windowId) {
    waitFor(startXdotool({"windowfocus", "--sync", windowId}));
    app.runFor(0.2);
    return true;
}

}  // namespace

// The characters each round starts with: "--prefilled=N", else none.
size_t prefilledOf(int argc, char** argv) {
    const std::string option = "--prefilled=";
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind(option, 0) == 0) return std::stoul(std::string(argv[i]).substr(option.size()));
    return 0;
}

int main(int argc, char** argv) {
    const size_t prefilled = prefilledOf(argc, argv);
    std::string start;
    while (start.size() < prefilled) start += "a long pasted text ";
    start.resize(prefilled);
    // A long text makes each key dearer for both fields: fewer rounds.
    const int rounds = prefilled > 0 ? 4 : kRounds;
    const std::string figure = prefilled > 0 ? "chat.composer_long_text_key" : "chat.composer_key";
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

    KeptTypist keptTypist;
    if (!keptTypist.running()) {
        std::fprintf(stderr, "xdotool reading its commands did not start\n");
        return 3;
    }
    // Each field takes its keys in turns from the two typists, so that the
    // machine's drift hits both alike.
    KeySamples ours, plain, oursKept, plainKept;
    auto oursText = [&] { return screen->bottomView()->inputMessageString(); };
    auto plainText = [&] { return bare.toPlainText().toStdString(); };
    auto type = [&](auto text, KeySamples& spawned, KeySamples& kept) {
        for (int i = 0; i < kKeysPerRound; ++i) {
            const std::string key(1, char('a' + i % 26));
            spawned.add(keyToFrame(app, counter, [&] { return startXdotool({"key", key}); }, text));
            kept.add(keyToFrame(app, counter, [&] { keptTypist.send("key --delay 0 " + key); return pid_t(-1); }, text));
        }
    };
    for (int round = 0; round < rounds; ++round) {
        // Each round starts as given, so that the fields keep their length.
        screen->bottomView()->setInputMessageString(start, true);
        bare.setPlainText(QString::fromStdString(start));
        bare.moveCursor(QTextCursor::End);
        focusWindow(app, conversationWindow);
        type(oursText, ours, oursKept);
        focusWindow(app, bareWindow);
        type(plainText, plain, plainKept);
    }
    if (ours.lost() || plain.lost() || oursKept.lost() || plainKept.lost()) {
        std::fprintf(stderr, "a typed key was not shown within 5 s (composer \"%s\")\n", oursText().c_str());
        return 3;
    }
    auto print = [](const char* name, const std::vector<double>& times) {
        std::printf("%s (ms):", name);
        for (double ms : times) std::printf(" %.1f", ms);
        std::printf("\n");
    };
    print("ours", ours.fromTypist);
    print("bare text edit", plain.fromTypist);
    print("ours, from the key's arrival", ours.fromArrival);
    print("bare text edit, from the key's arrival", plain.fromArrival);
    print("ours, kept typist", oursKept.fromTypist);
    print("bare text edit, kept typist", plainKept.fromTypist);
    print("ours, kept typist, from the key's arrival", oursKept.fromArrival);
    print("bare text edit, kept typist, from the key's arrival", plainKept.fromArrival);
    using benchsupport::report;
    using benchchat::percentileOf;
    std::printf("median of a started xdotool to the key's arrival: %.2f ms; of a kept one: %.2f ms\n",
                percentileOf(plain.toArrival(), 0.5), percentileOf(plainKept.toArrival(), 0.5));
    const char* reference = "a bare Qt text edit taking the same keys";
    const char* keptReference = "a bare Qt text edit taking the same keys from the kept typist";
    report({figure + "_to_frame", percentileOf(ours.fromTypist, 0.5), "ms", percentileOf(plain.fromTypist, 0.5),
            reference, benchsupport::Target{}});
    report({figure + "_to_frame_p99", percentileOf(ours.fromTypist, 0.99), "ms",
            percentileOf(plain.fromTypist, 0.99), reference, benchsupport::ratioAtMost(1.5)});
    report({figure + "_to_frame_kept_typist", percentileOf(oursKept.fromTypist, 0.5), "ms",
            percentileOf(plainKept.fromTypist, 0.5), keptReference, benchsupport::Target{}});
    report({figure + "_to_frame_kept_typist_p99", percentileOf(oursKept.fromTypist, 0.99), "ms",
            percentileOf(plainKept.fromTypist, 0.99), keptReference, benchsupport::ratioAtMost(1.5)});
    // From xdotool's start the bare text edit alone takes 10 ms at the
    // median and 12 to 60 ms at p99 here, 9.5 ms of the median the typist's
    // own start (a kept typist's key reaches the process in 0.7 ms): watched.
    // The frame budget holds from the key press reaching the process.
    report({figure + "_to_frame_p99_time", percentileOf(ours.fromTypist, 0.99), "ms",
            percentileOf(plain.fromTypist, 0.99), reference, benchsupport::Target{}});
    report({figure + "_arrival_to_frame_p99_time", percentileOf(ours.fromArrival, 0.99), "ms",
            percentileOf(plain.fromArrival, 0.99), "a bare Qt text edit, from the same keys' arrival",
            benchsupport::valueBelow(prefilled > 0 ? 100 : 16)});
    qApp->removeEventFilter(&counter);
    screen->drop();
    return 0;
}
