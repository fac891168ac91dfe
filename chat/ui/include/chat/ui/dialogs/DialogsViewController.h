#pragma once
// The conversations tab of the left column: every one-to-one chat, group
// chat and conference of the signed-in user, newest first, 66 points a row,
// rebuilt from the local store on every WHATSUP_UPDATE; DIALOG_TO_TOP moves
// or inserts one dialog at the top; a group chat whose waiting messages the
// store has stored (GROUP_MESSAGES_STORED) takes its row at the top, the
// groups of one main-loop turn in one change; LOGOUT_EVENT empties it. Selecting a
// row opens its conversation in the right pane (or hands it to a waiting
// picker); swiping a row uncovers its Delete button. The highlighted row is
// always the conversation the right pane shows, whichever screen opened it.
// Main thread only.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chat/ui/dialogs/DialogListLinks.h"
#include "uikit/lists/OVTableView.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class DialogTableView;
class DialogsHistoryController;
class DialogTableItem;

class DialogsViewController : public std::enable_shared_from_this<DialogsViewController>, public OVTableViewDelegate {
public:
    static constexpr double kRowHeight = 66;
    static constexpr int32_t kPageSize = 30;

    static std::shared_ptr<DialogsViewController> make(DialogsHistoryController& source, DialogListLinks links,
                                                       plat::Rect frame);
    ~DialogsViewController() override;

    const std::shared_ptr<OVView>& view() const { return view_; }
    const std::shared_ptr<DialogTableView>& tableView() const { return tableView_; }
    DialogsHistoryController& historyController() const { return historyController_; }

    void loadhistory(int32_t limit);
    void insertAll(const std::vector<std::shared_ptr<TL_conversation>>& dialogs);
    // The whole list, once its newest rows are in.
    void insertRest(const std::vector<std::shared_ptr<TL_conversation>>& dialogs);
    void move(size_t position, const std::shared_ptr<TL_conversation>& dialog);
    void notificationLogout();
    // The group's row is made again at the next turn of the main loop, with
    // every other group named before then.
    void groupChanged(const std::string& groupUuid);
    // That turn's change, made now (nothing when no group is named).
    void updateChangedGroups();
    // The unread total to the left column and the launcher.
    void updateUnreadBadge();
    // Removes the dialog's summary or counter, messages and (for a group chat
    // or conference) its record from the store, then rebuilds the list.
    void deleteDialog(const std::shared_ptr<TL_conversation>& dialog);
    // Return on the list: opens the highlighted row, or focuses its composer.
    void openHighlighted(const OVRowItemPtr& item);
    // Highlights the row of the conversation the right pane shows (none: no row).
    void highlightOpenDialog(const std::shared_ptr<TL_conversation>& open);
    // The row item of a dialog (by identity), or none.
    std::shared_ptr<DialogTableItem> itemOf(const std::shared_ptr<TL_conversation>& dialog) const;

    // OVTableViewDelegate
    double rowHeight(uint64_t, const OVRowItemPtr&) override { return kRowHeight; }
    bool isGroupRow(uint64_t, const OVRowItemPtr&) override { return false; }
    std::shared_ptr<OVRowView> viewForRow(uint64_t row, const OVRowItemPtr& item) override;
    bool isSelectable(int64_t, const OVRowItemPtr&) override { return true; }
    bool selectionWillChange(int64_t row, const OVRowItemPtr& item) override;
    void selectionDidChange(int64_t row, const OVRowItemPtr& item) override;

private:
    DialogsViewController(DialogsHistoryController& source, DialogListLinks links, plat::Rect frame);
    void observe();
    void logRows() const;
    void removeStored(const TL_conversation& dialog);
    // The dialog of the conversation screen while it is in front.
    std::shared_ptr<TL_conversation> openDialogInFront() const;
    // Whether the row shows that dialog and no picker waits for a conversation.
    bool isOpenInFront(const OVRowItemPtr& item) const;

    DialogsHistoryController& historyController_;
    DialogListLinks links_;
    std::shared_ptr<OVView> view_;
    std::shared_ptr<DialogTableView> tableView_;
    std::shared_ptr<int> busToken_ = std::make_shared<int>(0);
    // Groups whose rows the next turn makes again.
    std::set<std::string> changedGroups_;
    bool changedGroupsQueued_ = false;
};

}  // namespace lumoro
