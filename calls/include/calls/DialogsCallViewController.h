#pragma once
// The call-history tab: the newest 30 calls of the signed-in account, newest
// first, one row per call (party, "[VoIP Call]" or "[Missed VoIP Call]", the
// date) in the kit's table, which scrolls. Reloaded in full on
// WHATSUP_UPDATE (the tab's showing posts it, as do calls and messages);
// emptied on LOGOUT_EVENT, which also returns the loader to its first state.
// Writing a history row posts nothing, so new calls show at the next reload.
// Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "calls/CallHistoryItem.h"
#include "platform/ui/View.h"
#include "uikit/lists/OVTableView.h"

namespace lumoro {

class DialogsCallHistoryController;
class OVView;

// What the list asks of the shell: a selected row opens the conversation with
// its party, unless a picker of the right pane waits for one, which is handed
// the row instead. Unset, a selection is only logged.
struct CallHistoryListLinks {
    std::function<void(const CallHistoryItem&)> open;
    std::function<bool()> isModalViewActive;
    std::function<void(const CallHistoryItem&)> modalViewSendAction;
};

class DialogsCallViewController : public std::enable_shared_from_this<DialogsCallViewController>,
                                  public OVTableViewDelegate {
public:
    static constexpr double kRowHeight = 66;
    static constexpr int32_t kPageSize = 30;

    static std::shared_ptr<DialogsCallViewController> make(DialogsCallHistoryController& loader, plat::Rect frame,
                                                           CallHistoryListLinks links = {});
    ~DialogsCallViewController() override;

    const std::shared_ptr<OVView>& view() const { return view_; }
    const std::shared_ptr<OVTableView>& tableView() const { return tableView_; }
    const std::vector<CallHistoryItem>& items() const { return items_; }
    // The texts each row shows: the party and the call's text.
    std::vector<std::pair<std::string, std::string>> rowTexts() const;

    void loadhistory(int32_t limit);
    void notificationLogout();
    // Moves the conversation's row to `position`, or inserts one for it
    // there; it stays until the next full reload.
    void move(size_t position, const std::shared_ptr<TL_conversation>& dialog);

    // OVTableViewDelegate
    double rowHeight(uint64_t, const OVRowItemPtr&) override { return kRowHeight; }
    std::shared_ptr<OVRowView> viewForRow(uint64_t row, const OVRowItemPtr& item) override;
    bool isSelectable(int64_t, const OVRowItemPtr&) override { return true; }
    bool selectionWillChange(int64_t, const OVRowItemPtr& item) override;
    void selectionDidChange(int64_t, const OVRowItemPtr& item) override;

private:
    DialogsCallViewController(DialogsCallHistoryController& loader, plat::Rect frame, CallHistoryListLinks links);
    void insertAll(const std::vector<CallHistoryItem>& items);
    void removeAllItems();
    void redrawRowOf(int32_t rowId);

    DialogsCallHistoryController& historyController_;
    CallHistoryListLinks links_;
    std::shared_ptr<OVView> view_;
    std::shared_ptr<OVTableView> tableView_;
    std::vector<CallHistoryItem> items_;
    std::shared_ptr<int> busToken_ = std::make_shared<int>(0);
};

}  // namespace lumoro
