// Prints, in the shared form of benchsupport/Report.h, with 5,000 one-to-one
// summaries in a real local store and a 5,000-user company directory:
// - the dialog list's first frame (the screen made, its rows inserted, the
//   window drawn once; median of 5, the references' runs alternating) beside a kit table of 5,000 plain rows
//   put in the same window and drawn the same way, and beside the same
//   plain table made after the source's three store reads (the list's own
//   share: every request reads the whole list, by design);
// - a WHATSUP_UPDATE rebuild of the list (median of 20) beside the source's
//   three store reads alone, alternating.
#include <algorithm>
#include <chrono>
#include <cstdlib>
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
#include "store/SecretStore.h"
#include "store/lumMessage.h"
#include "store/sqlBase.h"
#include "testsupport/TestEnvironment.h"
#include "uikit/lists/OVTableView.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

// Sizes the summaries, the directory and the plain table alike, so the lists being compared stay
// equally long.
constexpr int kDialogs = 5000;
// Dialog i is stored with (kStart + i) * 1000, so each one is 1000 later than the one before. The
// product does not fit in 32 bits, hence int64_t.
constexpr int64_t kStart = 1765000000;

double msSince(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

// Sorts its own copy, so the caller's runs keep their order. Five values give the third smallest;
// twenty give index 10, the upper of the two middle ones. The list must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The one source of these numbers: the directory's userid and the store's summaries both use it,
// so index i means the same person in both. The LL suffix keeps the sum in 64 bits.
std::string phoneOf(int i) { return std::to_string(7882000000LL + i); }

// Builds the nested reply that the company directory decoder reads. User 0 gets id 1, userid
// 7882000000, last name "0" and extension 1000; user 4999 gets id 5000 and extension 5999.
plat::Value directoryReply() {
    plat::Value users = plat::Value::array();
    for (int i = 0; i < kDialogs; ++i)
        users.push_back({{"id", i + 1}, {"userid", phoneOf(i)}, {"firstname", "User"}, {"lastname", std::to_string(i)},
                         {"contactinfo", {{"Phone", plat::Value::array({{{"phoneLabel", "ext"},
                                                                          {"phoneNumber", std::to_string(1000 + i)}}})}}}});
    return {{"response", {{"users", users}}}};
}

class PlainItem : public OVRowItem {
public:
    explicit PlainItem(uint64_t n) : n_(n) {}
    // Distinct for each row and never zero in this table: rows 0 to 4999 hash to 1 to 5000.
    uint64_t hash() override { return n_ + 1; }

private:
    uint64_t n_;
};

// The least a delegate can supply: one fixed height and one kind of view. It holds the table by
// reference, so the table must outlive it.
class PlainRows : public OVTableViewDelegate {
public:
    explicit PlainRows(OVTableView& t) : table(t) {}
    // At 66 a row, the 700-high window has room for about 11 of the 5,000 rows.
    double rowHeight(uint64_t, const OVRowItemPtr&) override { return 66; }
    std::shared_ptr<OVRowView> viewForRow(uint64_t, const OVRowItemPtr&) override {
        return table.cacheViewForClass<OVRowView>("row");
    }
    bool isSelectable(int64_t, const OVRowItemPtr&) override { return true; }
    bool selectionWillChange(int64_t, const OVRowItemPtr&) override { return true; }
    void selectionDidChange(int64_t, const OVRowItemPtr&) override {}
    OVTableView& table;
};

}  // namespace

int main(int argc, char** argv) {
    // Must come before the Application is made, since Qt picks its platform then. A value already
    // in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    plat::Application app(argc, argv);
    testsupport::TempDir dir;
    sqlBase store(dir.path(), SecretStore::openFile(dir / "s.dat", dir / "s.key"));
    store.setUserid(1);
    store.setMCallId("7881000001");
    // Encoded once and shared by all the summaries; if encoding yields nothing, they get an empty
    // string.
    const std::string content = lumMessage::initTextMessageWithContent("the last words").encodeToString().value_or("");
    for (int i = 0; i < kDialogs; ++i)
        store.insertMessageSummaryTab(0, "local-" + std::to_string(i), phoneOf(i), 0, 0, i % 7, 3, (kStart + i) * 1000,
                                      phoneOf(i), "7881000001", content, std::nullopt, std::nullopt, std::nullopt,
                                      std::nullopt, std::nullopt);
    lumRestfulAPI api;
    PlainDirectoryHolder directory(api, {}, nullptr);
    directory.setCompanyDirectory(lumCompanyDirectory::decodeCompanyDirectoryFromDictionary(directoryReply()));
    // Installs a pointer to a local object, so it has to be taken out again before main returns.
    DirectoryHolder::install(&directory);
    DialogsHistoryController source;
    source.setStore(&store);
    source.setDirectory(&directory);
    const plat::Rect frame(0, 0, 300, 700);

    // Each run makes a fresh window and list over the shared source and store. The window is made
    // before the clock starts, and the locals are destroyed only after the time has been taken, so
    // neither counts.
    auto listFrame = [&] {
        plat::Window window(frame);
        const auto begin = Clock::now();
        DialogListLinks links;
        links.store = &store;
        auto list = DialogsViewController::make(source, links, frame);
        window.setContentView(list->view());
        window.makeKeyAndOrderFront();
        window.displayIfNeeded();
        window.snapshot();
        return msSince(begin);
    };
    // Follows the same window steps as listFrame, so the difference lies in the content. With
    // withReads the three store reads are timed too, their results dropped; making the 5,000 items
    // is timed in both cases.
    auto plainFrameAfter = [&](bool withReads) {
        plat::Window window(frame);
        const auto begin = Clock::now();
        if (withReads) {
            (void)store.getSummaryMessages();
            (void)store.getGroupChatInfos();
            (void)store.getConferenceInfos();
        }
        auto table = OVTableView::make(frame);
        PlainRows rows(*table);
        table->setDelegate(&rows);
        std::vector<OVRowItemPtr> items;
        for (int i = 0; i < kDialogs; ++i) items.push_back(std::make_shared<PlainItem>(uint64_t(i)));
        table->insert(items, 0, true);
        window.setContentView(table->containerView());
        window.makeKeyAndOrderFront();
        window.displayIfNeeded();
        window.snapshot();
        const double ms = msSince(begin);
        // rows is declared after table and so is destroyed first; detaching it here keeps the
        // table from holding a dangling delegate. The time is already taken.
        table->setDelegate(nullptr);
        return ms;
    };
    // The three alternate, so a change of the machine's load falls on each.
    std::vector<double> listRuns, plainRuns, readsAndPlainRuns;
    for (int i = 0; i < 5; ++i) {
        listRuns.push_back(listFrame());
        plainRuns.push_back(plainFrameAfter(false));
        readsAndPlainRuns.push_back(plainFrameAfter(true));
    }
    const double firstFrame = median(listRuns), plainFrame = median(plainRuns);
    const double readsAndPlainFrame = median(readsAndPlainRuns);

    // This list stays alive through the loop below, so the notification has a shown list to
    // rebuild.
    plat::Window window(frame);
    DialogListLinks links;
    links.store = &store;
    auto list = DialogsViewController::make(source, links, frame);
    window.setContentView(list->view());
    window.makeKeyAndOrderFront();
    window.displayIfNeeded();
    std::vector<double> rebuildRuns, readRuns;
    for (int i = 0; i < 20; ++i) {
        auto begin = Clock::now();
        // The clock is read as soon as this returns, so the figure covers what the observers do
        // within the call. No drawing is asked for, unlike in the first-frame runs.
        Notification::performObject(WHATSUP_UPDATE);
        rebuildRuns.push_back(msSince(begin));
        begin = Clock::now();
        (void)store.getSummaryMessages();
        (void)store.getGroupChatInfos();
        (void)store.getConferenceInfos();
        readRuns.push_back(msSince(begin));
    }
    const double rebuild = median(rebuildRuns), reads = median(readRuns);
    std::printf("dialog list rows: %zu\n", list->tableView()->count());

    using benchsupport::report;
    // The same first-frame median is reported three times: within 3 times the plain table, within
    // 3 times the reads plus the plain table, and below 100 ms outright.
    report({"chat.dialog_list_first_frame", firstFrame, "ms", plainFrame, "a kit table of 5,000 plain rows",
            benchsupport::ratioAtMost(3)});
    report({"chat.dialog_list_first_frame_over_reads", firstFrame, "ms", readsAndPlainFrame,
            "the three store reads, then a kit table of 5,000 plain rows", benchsupport::ratioAtMost(3)});
    report({"chat.dialog_list_first_frame_time", firstFrame, "ms", std::nullopt, "", benchsupport::valueBelow(100)});
    // The reads are shown for comparison only; the limit is on the rebuild itself, below 50 ms.
    report({"chat.dialog_list_rebuild", rebuild, "ms", reads, "the source's three store reads alone",
            benchsupport::valueBelow(50)});
    // Done while directory still exists, so the global holder never points at a destroyed object.
    DirectoryHolder::install(nullptr);
    return 0;
}
