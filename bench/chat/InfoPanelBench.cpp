// A group chat of 1,000 members: CHAT_STATUS for the shown chat to the
// rebuilt member list's first drawn row (median and p99 of 20), beside an
// OVTableView of 1,000 plain rows refilled and reloaded to its first drawn
// row, in the same run.

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "benchsupport/Report.h"
#include "chat/engine/FullChatManager.h"
#include "chat/engine/UsersManager.h"
#include "chat/ui/compose/ChatParticipantRowView.h"
#include "chat/ui/conversation/ChatInfoItems.h"
#include "chat/ui/conversation/ChatInfoViewController.h"
#include "foundation/BundleStringTable.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace lumoro;
constexpr int kSamples = 20;
// 1,000 members in the chat. kChat ties together the full chat record, the chat shown in the panel
// and the id sent with CHAT_STATUS; if one differed, the panel would not be rebuilding this list.
constexpr int32_t kMembers = 1000, kChat = 7;

// Written by the timed rows of both lists and read by sample(). Since the two lists share it, one
// sample has to end before the next begins.
Clock::time_point gDrawnAt;
uint64_t gDraws = 0;

// Adds a time stamp to a row view class. The base draws first, so the stamp includes the cost of
// the drawing; each further draw moves the stamp on and raises the count.
template <typename Base>
class Timed : public Base {
public:
    using Base::Base;
    void drawRect(const plat::Rect& dirty) override {
        Base::drawRect(dirty);
        gDrawnAt = Clock::now();
        ++gDraws;
    }
};

// The panel with row views that note when they draw (the same views otherwise).
class TimedPanel : public ChatInfoViewController {
public:
    using ChatInfoViewController::ChatInfoViewController;
    // The header and bottom rows keep their ordinary views and leave no stamp, so a sample ends
    // only on a member row. Views come from the table's cache under one key, which lets rebuilds
    // reuse them.
    std::shared_ptr<OVRowView> viewForRow(uint64_t row, const OVRowItemPtr& item) override {
        if (item == headerItem() || item == bottomItem()) return ChatInfoViewController::viewForRow(row, item);
        return tableView()->cacheViewForClass<Timed<ChatParticipantRowView>>("row");
    }
};

class PlainItem : public OVRowItem {
public:
    explicit PlainItem(uint64_t key) : key_(key) {}
    // Shifted by one so that the first row, with key 0, does not hash to 0. The same row gets the
    // same hash after each refill.
    uint64_t hash() override { return key_ + 1; }

private:
    uint64_t key_;
};

// The yardstick: a table with fixed 56-point rows and no content, using the same cache and the
// same timing wrapper as the panel.
class PlainList : public OVTableViewDelegate {
public:
    double rowHeight(uint64_t, const OVRowItemPtr&) override { return 56; }
    std::shared_ptr<OVRowView> viewForRow(uint64_t, const OVRowItemPtr&) override {
        return table->cacheViewForClass<Timed<OVRowView>>("row");
    }
    bool isSelectable(int64_t, const OVRowItemPtr&) override { return true; }
    bool selectionWillChange(int64_t, const OVRowItemPtr&) override { return true; }
    void selectionDidChange(int64_t, const OVRowItemPtr&) override {}
    // Empties the table, makes new items and reloads once at the end. The two rows beyond kMembers
    // match the panel's header and bottom rows, so both tables hold 1,002.
    void refill() {
        table->removeAllItems(false);
        std::vector<OVRowItemPtr> items;
        for (uint64_t i = 0; i < kMembers + 2; ++i) items.push_back(std::make_shared<PlainItem>(i));
        table->insert(items, 0, false);
        table->reloadData();
    }
    // Has to be set before refill() or any request for a row view, since both go through it.
    std::shared_ptr<OVTableView> table;
};

// Runs one change and gives the time to the stamp left by a drawn row, not to the return of
// runUntil, so the loop's own delay in noticing is left out. The count is read before the change
// so that a draw made inside it is not missed.
double sample(plat::Application& app, const std::function<void()>& change) {
    const uint64_t before = gDraws;
    const Clock::time_point start = Clock::now();
    change();
    app.runUntil([&] { return gDraws > before; }, 2);
    return std::chrono::duration<double, std::milli>(gDrawnAt - start).count();
}

double at(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    plat::Application app(argc, argv);
    BundleStringTable::installFromBundle();

    // Users and participants share the ids 1 to 1,000, so each participant record has a user
    // behind it.
    TLObjectList records;
    for (int32_t id = 1; id <= kMembers; ++id) {
        UsersManager::sharedManager().add({TL_userContact::create(id, "Member", std::to_string(id), 0, std::to_string(id),
                                                                  nullptr, TL_userStatusOffline::create(id))});
        records.push_back(TL_chatParticipant::create(id, 1, 0));
    }
    // Called after the last user is added and before the chat is built, so that the merging of
    // users does not run into the samples.
    UsersManager::sharedManager().settle();
    FullChatManager::sharedManager().add({TL_chatFull::create(kChat, TL_chatParticipants::create(kChat, 1, records, 1), nullptr, nullptr)});

    // Two tables of 350 by 600 fill the window side by side, so both are visible and draw the same
    // area.
    plat::Window window({0, 0, 700, 600});
    auto panel = OVViewController::make<TimedPanel>(plat::Rect{0, 0, 350, 600});
    window.contentView()->addSubview(panel->view());
    PlainList plain;
    plain.table = OVTableView::make(plat::Rect{350, 0, 350, 600});
    plain.table->setDelegate(&plain);
    window.contentView()->addSubview(plain.table->containerView());
    window.makeKeyAndOrderFront();
    // The first build of each list happens here, outside the samples, and the 0.3 seconds of
    // running below let its drawing finish.
    panel->setChat(TL_chat::create(kChat, "Everyone", nullptr, kMembers, 0, false, 1));
    plain.refill();
    app.runFor(0.3);

    std::vector<double> panelMs, plainMs;
    // Views made so far belong to the first build; subtracting them leaves those made by the
    // rebuilds, which shows how far row views are reused.
    const uint64_t viewsBefore = panel->tableView()->rowViewsMade();
    for (int i = 0; i < kSamples; ++i) {
        panelMs.push_back(sample(app, [] {
            Notification::performData(CHAT_STATUS, std::make_shared<UserInfo>(UserInfo{{KEY_CHAT_ID, kChat}}));
        }));
        // Taken directly after the panel's sample, so both series see the same state of the
        // machine.
        plainMs.push_back(sample(app, [&] { plain.refill(); }));
    }
    std::printf("row views made by the %d rebuilds: %llu\n", kSamples,
                static_cast<unsigned long long>(panel->tableView()->rowViewsMade() - viewsBefore));
    // The median is held against the plain table and the p99 against a fixed time: with 6 ms for
    // the plain rows, the panel may take up to 12.
    benchsupport::report({"chat.info_panel_rebuild_median", at(panelMs, 0.5), "ms", at(plainMs, 0.5),
                          "an OVTableView of 1,000 plain rows refilled", benchsupport::ratioAtMost(2)});
    benchsupport::report({"chat.info_panel_rebuild_p99", at(panelMs, 0.99), "ms", at(plainMs, 0.99),
                          "an OVTableView of 1,000 plain rows refilled", benchsupport::valueBelow(50)});
    // Releases the panel while the window and the application still exist.
    panel.reset();
    return 0;
}
