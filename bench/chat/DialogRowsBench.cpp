// Prints, in the shared form of benchsupport/Report.h, what the dialog list
// spends when the store has stored the waiting messages of 100 groups new to
// it: their 100 rows made again at the top of a list of 3,000 conversations
// (2,900 one-to-one summaries, 100 group chats) and the window drawn whole
// (a snapshot: a rebuild that leaves the rows as they were would otherwise
// paint nothing), beside a list of 100 group chats rebuilt whole as on
// WHATSUP_UPDATE and drawn the same way, in a store of its own. Median of 20 runs each, alternating, so a change of the
// machine's load falls on both.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "benchsupport/Report.h"
#include "chat/ui/dialogs/DialogTableView.h"
#include "chat/ui/dialogs/DialogsHistoryController.h"
#include "chat/ui/dialogs/DialogsViewController.h"
#include "directory/model/PlainDirectoryHolder.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "service/lumRestfulAPI.h"
#include "store/MessageLinks.h"
#include "store/SecretStore.h"
#include "store/lumMessage.h"
#include "store/sqlBase.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kConversations = 3000;
constexpr int kChanged = 100;
constexpr int64_t kStart = 1765000000;
constexpr int kRuns = 20;
const plat::Rect kFrame(0, 0, 300, 700);

double msSince(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string groupIdOf(int i) {
    char text[40];
    std::snprintf(text, sizeof text, "%032d", i);
    return text;
}

// A store of `summaries` one-to-one conversations and `groups` group chats,
// shown by a dialog list in a window of its own.
struct ListStore {
    ListStore(int summaries, int groups)
        : store(dir.path(), SecretStore::openFile(dir / "s.dat", dir / "s.key")) {
        store.setUserid(1);
        store.setMCallId("7881000001");
        const std::string content =
            lumMessage::initTextMessageWithContent("the last words").encodeToString().value_or("");
        for (int i = 0; i < summaries; ++i) {
            const std::string phone = std::to_string(7882000000LL + i);
            store.insertMessageSummaryTab(0, "local-" + std::to_string(i), phone, 0, 0, i % 7, 3, (kStart + i) * 1000,
                                          phone, "7881000001", content, std::nullopt, std::nullopt, std::nullopt,
                                          std::nullopt, std::nullopt);
        }
        for (int i = 0; i < groups; ++i)
            store.insertGroupChatTable("Team " + std::to_string(i), groupIdOf(i), "", int32_t(kStart + i), "555");
        source.setStore(&store);
        DialogListLinks links;
        links.store = &store;
        list = DialogsViewController::make(source, links, kFrame);
        window.setContentView(list->view());
        window.makeKeyAndOrderFront();
        window.displayIfNeeded();
    }
    testsupport::TempDir dir;
    sqlBase store;
    DialogsHistoryController source;
    plat::Window window{kFrame};
    std::shared_ptr<DialogsViewController> list;
};

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    plat::Application app(argc, argv);
    lumRestfulAPI api;
    PlainDirectoryHolder directory(api, {}, nullptr);
    DirectoryHolder::install(&directory);
    ListStore large(kConversations - kChanged, kChanged);
    const auto& largeList = large.list;
    plat::Window& largeWindow = large.window;
    if (!app.runUntil([&] { return largeList->tableView()->count() == size_t(kConversations); }, 30)) {
        std::fprintf(stderr, "chat_dialog_rows_bench: the list of %d shows %zu rows\n", kConversations,
                     largeList->tableView()->count());
        return 1;
    }

    ListStore small(0, kChanged);
    const auto& smallList = small.list;
    plat::Window& smallWindow = small.window;

    std::vector<double> changedRuns, rebuildRuns;
    bool lost = false;
    for (int run = 0; run < kRuns && !lost; ++run) {
        // The store's own share (the groups saved again, newest) is not timed.
        for (int i = 0; i < kChanged; ++i)
            large.store.saveGroupChatInfo(ConferenceRow{"Team " + std::to_string(i), groupIdOf(i), "", "555", 0});
        const OVRowItem* topBefore = largeList->tableView()->itemAtPosition(0).get();
        auto begin = Clock::now();
        for (int i = 0; i < kChanged; ++i) Notification::performObject(kGroupMessagesStored, groupIdOf(i));
        // What the queued turn runs, made at once: the main loop's own
        // latency is not the list's.
        largeList->updateChangedGroups();
        lost = largeList->tableView()->itemAtPosition(0).get() == topBefore;
        largeWindow.displayIfNeeded();
        largeWindow.snapshot();
        changedRuns.push_back(msSince(begin));

        begin = Clock::now();
        // What WHATSUP_UPDATE does, to this list alone.
        smallList->loadhistory(DialogsViewController::kPageSize);
        smallWindow.displayIfNeeded();
        smallWindow.snapshot();
        rebuildRuns.push_back(msSince(begin));
    }
    if (lost || largeList->tableView()->count() != size_t(kConversations) ||
        smallList->tableView()->count() != size_t(kChanged)) {
        std::fprintf(stderr, "chat_dialog_rows_bench: the lists did not change as expected (%zu and %zu rows)\n",
                     largeList->tableView()->count(), smallList->tableView()->count());
        return 1;
    }
    std::printf("rows: %zu and %zu\n", largeList->tableView()->count(), smallList->tableView()->count());
    benchsupport::report({"chat.dialog_list_changed_group_rows", median(changedRuns), "ms", median(rebuildRuns),
                          "a list of 100 conversations rebuilt", benchsupport::ratioAtMost(2)});
    DirectoryHolder::install(nullptr);
    return 0;
}
