/*
 * Runs the dialog list screen: fills the table from the history controller, follows notifications
 * and passes clicks, deletions and unread totals to the rest of the program through links_. A
 * reload empties the table, inserts the newest rows and later adds the rest. Changed groups are
 * gathered and applied in one update on the main queue. The highlight follows the conversation
 * that links_.openDialog reports, so code that puts in new rows calls highlightOpenDialog
 * afterwards. Callbacks hold the screen weakly, and make must create it, because observe needs an
 * owning shared_ptr.
 */
#include "chat/ui/dialogs/DialogsViewController.h"

#include <algorithm>
#include <any>

#include "chat/engine/PeerExtensions.h"
#include "chat/ui/conversation/ConversationUser.h"
#include "chat/ui/dialogs/DialogTableItem.h"
#include "chat/ui/dialogs/DialogTableItemView.h"
#include "chat/ui/dialogs/DialogTableView.h"
#include "chat/ui/dialogs/DialogsHistoryController.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "foundation/StringUtils.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "store/MessageLinks.h"
#include "store/sqlBase.h"
#include "uikit/text/OVNameTextField.h"

namespace lumoro {

namespace {
// The row's key: the same conversation read again has it.
bool sameDialog(const TL_conversation& a, const TL_conversation& b) {
    return a.wType == b.wType && a.mRemoteUUID == b.mRemoteUUID && a.mLocalUUID == b.mLocalUUID;
}

// The other party of a service conversation: a group known from its
// messages by its 32-character id on either side, a conference opened by
// its own screens by its record's group, anyone else by the remote id.
std::string partyOf(const TL_conversation& dialog) {
    constexpr size_t kGroupIdLength = 32;
    if (dialog.wType == kDialogOneToOne && dialog.mLocalUUID.size() == kGroupIdLength) return dialog.mLocalUUID;
    if (dialog.mRemoteUUID.empty() && dialog.conference) return dialog.conference->groupUuid.value_or("");
    return dialog.mRemoteUUID;
}

// Whether a row's dialog and the one the conversation screen holds are one
// conversation: the service's by kind and other party (user or group), the
// chat store's by peer.
bool sameConversation(const TL_conversation& row, const TL_conversation& open) {
    // The same object matches at once, even if it has no ids to compare.
    if (&row == &open) return true;
    if (row.wType != open.wType) return false;
    // An empty party matches nothing; otherwise two different conversations that both lack an id
    // would count as one.
    if (row.wType != 0) return !partyOf(row).empty() && partyOf(row) == partyOf(open);
    return row.peer && open.peer && peer_id(*row.peer) == peer_id(*open.peer);
}
}  // namespace

DialogsViewController::DialogsViewController(DialogsHistoryController& source, DialogListLinks links, plat::Rect frame)
    : historyController_(source), links_(std::move(links)), view_(OVView::make<OVView>(frame)) {
    using namespace plat::Autoresizing;
    // White behind the rows, as the list's clip view is.
    view_->setBackgroundColor(plat::Color::rgb(1, 1, 1));
    tableView_ = DialogTableView::make(plat::Rect(0, 0, frame.size.width, frame.size.height));
    tableView_->containerView()->setAutoresizingMask(WidthSizable | HeightSizable);
    view_->addSubview(tableView_->containerView());
    tableView_->setDelegate(this);
    tableView_->defaultAnimation = plat::RowAnimation::Fade;
}

std::shared_ptr<DialogsViewController> DialogsViewController::make(DialogsHistoryController& source,
                                                                   DialogListLinks links, plat::Rect frame) {
    std::shared_ptr<DialogsViewController> screen(new DialogsViewController(source, std::move(links), frame));
    // Not done in the constructor: weak_from_this gives an empty pointer until a shared_ptr owns
    // the object, and every observer would then do nothing.
    screen->observe();
    std::weak_ptr<DialogsViewController> weak = screen;
    // The first unread total is set from the main queue, after make has returned to a caller on
    // that queue.
    plat::dispatchMain([weak] {
        if (auto self = weak.lock()) self->updateUnreadBadge();
    });
    screen->loadhistory(kPageSize);
    // The arrows move this list until another one is clicked or shown.
    if (!OVTableView::current()) OVTableView::setCurrent(screen->tableView_.get());
    return screen;
}

DialogsViewController::~DialogsViewController() {
    Notification::removeObserver(busToken_.get());
    // current is a plain pointer, so it is cleared if it still names this table; another list that
    // has taken the keyboard since is left alone.
    if (OVTableView::current() == tableView_.get()) OVTableView::setCurrent(nullptr);
    // The table is shared and may outlive the screen, which it knows as its delegate by plain
    // pointer.
    tableView_->setDelegate(nullptr);
}

void DialogsViewController::observe() {
    std::weak_ptr<DialogsViewController> weak = weak_from_this();
    // One token stands for all the observers below, which lets the destructor remove them with a
    // single call.
    auto token = std::static_pointer_cast<const void>(busToken_);
    Notification::addObserver(token, WHATSUP_UPDATE, [weak](const NotificationEvent&) {
        if (auto self = weak.lock()) self->loadhistory(kPageSize);
    });
    Notification::addObserver(token, LOGOUT_EVENT, [weak](const NotificationEvent&) {
        if (auto self = weak.lock()) self->notificationLogout();
    });
    Notification::addObserver(token, DIALOG_TO_TOP, [weak](const NotificationEvent& event) {
        auto self = weak.lock();
        if (!self || !event.userInfo) return;
        if (const auto* dialog = event.userInfo->get<std::shared_ptr<TL_conversation>>("dialog"))
            self->move(0, *dialog);
    });
    Notification::addObserver(token, kGroupMessagesStored, [weak](const NotificationEvent& event) {
        auto self = weak.lock();
        // The pointer form of any_cast gives null, not an exception, when the event carries
        // something other than a string.
        const auto* groupUuid = std::any_cast<std::string>(&event.object);
        if (self && groupUuid) self->groupChanged(*groupUuid);
    });
    Notification::addObserver(token, "ONUNREADCHANGED", [weak](const NotificationEvent&) {
        if (auto self = weak.lock()) self->updateUnreadBadge();
    });
    // The conversation screen about to show a dialog, or the empty screen
    // (no dialog): the highlight goes to that dialog's row, or off.
    Notification::addObserver(token, "ChangeDialogSelection", [weak](const NotificationEvent& event) {
        auto self = weak.lock();
        if (!self || !event.userInfo) return;
        const auto* dialog = event.userInfo->get<std::shared_ptr<TL_conversation>>("dialog");
        // An event whose userInfo has no dialog passes null on, which takes the highlight off.
        self->highlightOpenDialog(dialog ? *dialog : nullptr);
    });
    std::weak_ptr<DialogsViewController> forRows = weak;
    tableView_->deleteDialog = [forRows](const std::shared_ptr<TL_conversation>& dialog) {
        if (auto self = forRows.lock()) self->deleteDialog(dialog);
    };
    tableView_->returnPressed = [forRows](const OVRowItemPtr& item) {
        if (auto self = forRows.lock()) self->openHighlighted(item);
    };
    tableView_->columnResized = [forRows](plat::Size size) {
        if (auto self = forRows.lock(); self && self->links_.saveColumnSize) self->links_.saveColumnSize(size);
    };
    tableView_->keepsSelectedRow = [forRows](const OVRowItemPtr& item) {
        // A screen already gone keeps no row.
        auto self = forRows.lock();
        return self && self->isOpenInFront(item);
    };
}

// The newest rows come at once; a longer list follows whole.
void DialogsViewController::loadhistory(int32_t limit) {
    (void)limit;
    // Emptying here leaves no gap to see: nextNewestFirst calls its first callback before it
    // returns, so the new rows go in within the same call.
    tableView_->removeAllItems(true);
    std::weak_ptr<DialogsViewController> weak = weak_from_this();
    historyController_.nextNewestFirst(
        [weak](const std::vector<std::shared_ptr<TL_conversation>>& dialogs) {
            if (auto self = weak.lock()) self->insertAll(dialogs);
        },
        [weak](const std::vector<std::shared_ptr<TL_conversation>>& dialogs) {
            if (auto self = weak.lock()) self->insertRest(dialogs);
        });
}

// The whole list after its newest rows: when the rows shown are its head,
// in its order, the rest goes after them; otherwise the list is refilled.
void DialogsViewController::insertRest(const std::vector<std::shared_ptr<TL_conversation>>& dialogs) {
    std::vector<OVRowItemPtr> rows;
    rows.reserve(dialogs.size());
    for (const auto& dialog : dialogs) rows.push_back(DialogTableItem::initWithDialogItem(dialog));
    const size_t shown = tableView_->count();
    // With 3 rows shown and 5 read, the first 3 are compared by hash and the last 2 appended. If a
    // conversation moved to the top in between, the first hashes differ and the list is refilled;
    // more rows shown than read also means a refill.
    bool isHead = shown <= rows.size();
    for (size_t i = 0; isHead && i < shown; ++i) isHead = tableView_->itemAtPosition(i)->hash() == rows[i]->hash();
    if (!isHead) {
        tableView_->removeAllItems(true);
        insertAll(dialogs);
        return;
    }
    // Drops the head that is already on screen, so rows holds just what is to be appended at
    // position shown.
    rows.erase(rows.begin(), rows.begin() + long(shown));
    // Animation is off for the bulk insert and then put back, so later single moves and inserts
    // still animate.
    const uint64_t animation = tableView_->defaultAnimation;
    tableView_->defaultAnimation = plat::RowAnimation::None;
    tableView_->insert(rows, shown, true);
    tableView_->defaultAnimation = animation;
    highlightOpenDialog(links_.openDialog ? links_.openDialog() : nullptr);
    logRows();
}

void DialogsViewController::insertAll(const std::vector<std::shared_ptr<TL_conversation>>& dialogs) {
    std::vector<OVRowItemPtr> rows;
    rows.reserve(dialogs.size());
    for (const auto& dialog : dialogs) rows.push_back(DialogTableItem::initWithDialogItem(dialog));
    const uint64_t animation = tableView_->defaultAnimation;
    tableView_->defaultAnimation = plat::RowAnimation::None;
    // Appends after whatever is there; loadhistory and insertRest empty the table first, so for
    // them this fills it from the top.
    tableView_->insert(rows, tableView_->count(), true);
    tableView_->defaultAnimation = animation;
    highlightOpenDialog(links_.openDialog ? links_.openDialog() : nullptr);
    logRows();
}

// Null when the conversation is not in front, and also when either link is unset.
std::shared_ptr<TL_conversation> DialogsViewController::openDialogInFront() const {
    const bool front = links_.isConversationInFront && links_.isConversationInFront();
    return front && links_.openDialog ? links_.openDialog() : nullptr;
}

bool DialogsViewController::isOpenInFront(const OVRowItemPtr& item) const {
    const auto row = std::dynamic_pointer_cast<DialogTableItem>(item);
    const auto open = openDialogInFront();
    // With a modal view active this is false even for the open conversation, so Return goes
    // through selectAsClick and the row is offered to the modal view.
    const bool modal = links_.isModalViewActive && links_.isModalViewActive();
    return row && open && !modal && sameConversation(*row->dialog(), *open);
}

// Return on the list: the highlighted conversation opens, or, when it is
// the one in front, its composer takes the keyboard.
void DialogsViewController::openHighlighted(const OVRowItemPtr& item) {
    if (!item) return;
    // selectAsClick asks selectionWillChange and reports selectionDidChange, so Return opens a
    // conversation by the same steps as a click.
    if (!isOpenInFront(item)) return tableView_->selectAsClick(item);
    if (links_.focusComposer) links_.focusComposer();
}

// The highlight shows what the right pane shows, whichever road opened it;
// the delegate is not asked, as nothing is opened.
void DialogsViewController::highlightOpenDialog(const std::shared_ptr<TL_conversation>& open) {
    OVRowItemPtr found;
    // Without an open dialog the loop runs over an empty list and found stays null, which leads to
    // cancelSelection below.
    for (const auto& item : open ? tableView_->list() : std::vector<OVRowItemPtr>{}) {
        const auto* row = dynamic_cast<const DialogTableItem*>(item.get());
        if (row && sameConversation(*row->dialog(), *open)) {
            found = item;
            break;
        }
    }
    // Covers both cases of nothing to do: the right row is highlighted already, or no row should
    // be and none is.
    if (found == tableView_->selectedItem()) return;
    if (found) tableView_->setSelectedObject(found);
    else tableView_->cancelSelection();
    const auto* row = dynamic_cast<const DialogTableItem*>(found.get());
    LUM_LOG_INFO("the dialog list highlights %s",
                 row ? ("the row of " + (row->lumUser() ? row->lumUser()->lumUserId() : partyOf(*row->dialog()))).c_str()
                     : "no row");
}

void DialogsViewController::logRows() const {
    std::string titles;
    // The log names at most the first ten rows, while the total in its text counts them all.
    const size_t shown = std::min<size_t>(tableView_->count(), 10);
    for (size_t i = 0; i < shown; ++i) {
        auto item = std::dynamic_pointer_cast<DialogTableItem>(tableView_->itemAtPosition(i));
        if (!item) continue;
        std::string title = item->lumUser() ? trim(item->lumUser()->getName()) : item->dialog()->mRemoteUUID;
        // A conference opened by its own screens names its group only in its record.
        if (title.empty() && item->dialog()->conference) title = item->dialog()->conference->groupUuid.value_or("");
        titles += (i ? ", " : "") + title + " [" + item->unreadTextCount().value_or("") + "]";
        if (const auto& date = item->date(); date && date->length() > 0) titles += " {" + date->utf8() + "}";
    }
    LUM_LOG_INFO("dialog list shows %zu conversations: %s", tableView_->count(), titles.c_str());
}

std::shared_ptr<DialogTableItem> DialogsViewController::itemOf(const std::shared_ptr<TL_conversation>& dialog) const {
    if (!dialog) return nullptr;
    // The probe exists just for its hash, by which the table finds the row that already stands for
    // this conversation.
    auto probe = DialogTableItem::initWithDialogItem(dialog);
    return std::dynamic_pointer_cast<DialogTableItem>(tableView_->itemByHash(probe->hash()));
}

// A conversation already listed has its row moved; one not listed yet gets a new row.
void DialogsViewController::move(size_t position, const std::shared_ptr<TL_conversation>& dialog) {
    if (!dialog) return;
    if (position == 0 && dialog->top_message > 1500000000 && tableView_->scrollView())
        tableView_->scrollView()->scrollToPoint({0, 0}, false);
    // Keeps a move inside the list: of 5 rows, position 9 becomes 4, the last one. In an empty
    // list the position is left alone, and the insert below caps it at 0.
    if (position != 0 && position >= tableView_->count() && tableView_->count() > 0) position = tableView_->count() - 1;
    if (auto existing = itemOf(dialog)) {
        const size_t from = tableView_->positionOfItem(existing.get());
        if (from != OVTableView::kNotFound) tableView_->moveItem(from, position, true);
        logRows();
        return;
    }
    auto item = DialogTableItem::initWithDialogItem(dialog);
    tableView_->insert(item, std::min(position, tableView_->count()), true);
    // The new row may belong to the conversation open on the right, which had no row to highlight
    // until now.
    highlightOpenDialog(links_.openDialog ? links_.openDialog() : nullptr);
    logRows();
}

void DialogsViewController::groupChanged(const std::string& groupUuid) {
    // A set, so a group that stores many messages in a row is updated once.
    changedGroups_.insert(groupUuid);
    // exchange returns the old flag, so only the first change queues an update. Changes to A, B
    // and A again before the main queue gets there end in one update of A and B.
    if (std::exchange(changedGroupsQueued_, true)) return;
    std::weak_ptr<DialogsViewController> weak = weak_from_this();
    plat::dispatchMain([weak] {
        if (auto self = weak.lock()) self->updateChangedGroups();
    });
}

// The rows of the changed groups leave their places and come back at the
// top, newest first: their groups were saved just now.
void DialogsViewController::updateChangedGroups() {
    if (changedGroups_.empty()) return;
    // Flag and set are reset before the work starts, so a change reported from here on queues an
    // update of its own instead of being lost.
    changedGroupsQueued_ = false;
    const std::set<std::string> groups = std::exchange(changedGroups_, {});
    const auto dialogs = historyController_.groupChatDialogs({groups.begin(), groups.end()});
    std::vector<OVRowItemPtr> replaced;
    bool otherSeen = false, replacedHead = true;  // whether the replaced rows are the list's first ones
    for (const auto& item : tableView_->list()) {
        const auto* row = dynamic_cast<const DialogTableItem*>(item.get());
        // Only group chat rows are looked at; a one-to-one or conference row counts as another row
        // even if its remote id is in the set.
        if (!row || row->dialog()->wType != kDialogGroupChat || !groups.count(row->dialog()->mRemoteUUID)) {
            otherSeen = true;
            continue;
        }
        // In the list A, B, C, changes to A and B leave the flag true, as C comes after them.
        // Changes to B and C clear it, because A was passed first.
        if (otherSeen) replacedHead = false;
        replaced.push_back(item);
    }
    std::vector<OVRowItemPtr> rows;
    std::string titles;
    for (const auto& dialog : dialogs) {
        if (rows.size() < 10) titles += (rows.empty() ? "" : ", ") + dialog->mRemoteUUID + " [" +
                                        std::to_string(dialog->unread_count) + "]";
        rows.push_back(DialogTableItem::initWithDialogItem(dialog));
    }
    // The counts differ when a changed group had no row yet, or when its record is no longer
    // stored; positions can't be replaced one for one then.
    if (replacedHead && replaced.size() == rows.size()) {
        // They stay the first rows, in their new order: each row in sight
        // keeps its view and draws again only if it looks different.
        tableView_->replaceItems(0, rows);
    } else {
        const uint64_t animation = tableView_->defaultAnimation;
        tableView_->defaultAnimation = plat::RowAnimation::None;
        // One layout for the whole change.
        tableView_->beginUpdates();
        // Old rows leave before the new ones enter at 0, so a group doesn't stand in the list
        // twice.
        tableView_->removeItems(replaced, true);
        tableView_->insert(rows, 0, true);
        tableView_->endUpdates();
        tableView_->defaultAnimation = animation;
    }
    // The rows are new items even for the same conversations, so the highlight has to be found
    // again among them.
    highlightOpenDialog(links_.openDialog ? links_.openDialog() : nullptr);
    LUM_LOG_INFO("dialog list: %zu group rows changed of %zu conversations: %s%s", rows.size(), tableView_->count(),
                 titles.c_str(), rows.size() > 10 ? ", ..." : "");
}

void DialogsViewController::notificationLogout() {
    // Dropped before the list is emptied: a whole read still under way would otherwise bring the
    // rows back after logout.
    historyController_.drop();
    tableView_->removeAllItems(true);
}

void DialogsViewController::updateUnreadBadge() {
    sqlBase& store = links_.store ? *links_.store : sqlBase::shareMyDdataBase();
    // Summaries and groups keep their unread counts separately, so the total is the sum of both: 3
    // and 4 give 7.
    const int32_t total = store.getTotalSummaryHasReadCount() + store.getTotalConfSummaryHasReadCount();
    if (links_.setUnreadCount) links_.setUnreadCount(total);
}

// While a modal view is active a click hands the dialog to it and the selection is refused, so the
// highlight stays and no conversation opens. Without a modal view the selection goes ahead.
bool DialogsViewController::selectionWillChange(int64_t, const OVRowItemPtr& item) {
    if (!links_.isModalViewActive || !links_.isModalViewActive()) return true;
    if (auto row = std::dynamic_pointer_cast<DialogTableItem>(item); row && links_.modalViewSendAction)
        links_.modalViewSendAction(row->dialog());
    return false;
}

void DialogsViewController::selectionDidChange(int64_t, const OVRowItemPtr& item) {
    auto row = std::dynamic_pointer_cast<DialogTableItem>(item);
    if (!row) return;
    const auto& dialog = row->dialog();
    const std::string party = row->lumUser() ? row->lumUser()->lumUserId() : dialog->mRemoteUUID;
    LUM_LOG_INFO("conversation with %s opened from the list", party.c_str());
    if (links_.open) links_.open(dialog);
    // Counted after links_.open, so the total reflects the store as opening the conversation left
    // it.
    updateUnreadBadge();
}

std::shared_ptr<OVRowView> DialogsViewController::viewForRow(uint64_t, const OVRowItemPtr&) {
    auto view = tableView_->cacheViewForClass<DialogTableItemView>(DialogTableItemView::kIdentifier,
                                                                   plat::Size{200, kRowHeight});
    // The view comes from a cache, so it is told its table each time it is handed out.
    view->setTableView(tableView_.get());
    return view;
}

// A one-to-one conversation is identified by both ids, a group or conference by the remote id
// alone. For the latter, the messages and the summary go first, then the record that gives the
// list its row; with the record left in place, the next read would list it again.
void DialogsViewController::removeStored(const TL_conversation& dialog) {
    sqlBase& store = links_.store ? *links_.store : sqlBase::shareMyDdataBase();
    if (dialog.wType == kDialogOneToOne) {
        store.deleteMessageWithLocalAndRemoteUUID(dialog.mLocalUUID, dialog.mRemoteUUID);
        store.deleteMessageSummaryWithLocalAndRemoteUUid(dialog.mLocalUUID, dialog.mRemoteUUID);
        return;
    }
    store.deleteGroupMessagesTab(dialog.mRemoteUUID);
    store.deleteConfMessageSummeryWithConfUUid(dialog.mRemoteUUID);
    if (dialog.wType == kDialogGroupChat) store.deleteGroupChat(dialog.mRemoteUUID);
    else store.deleteConferenceInfo(dialog.mRemoteUUID);
}

void DialogsViewController::deleteDialog(const std::shared_ptr<TL_conversation>& dialog) {
    if (!dialog) return;
    std::weak_ptr<DialogsViewController> weak = weak_from_this();
    // May run long after the question was asked, or never. It holds the dialog strongly, so the
    // data to delete stays valid, but the screen weakly, so a screen closed meanwhile means
    // nothing is deleted.
    auto confirmed = [weak, dialog] {
        auto self = weak.lock();
        if (!self) return;
        self->tableView_->closeSwipe();
        self->removeStored(*dialog);
        const auto user = lumUserOf(*dialog);
        LUM_LOG_INFO("conversation with %s deleted from the list",
                     (user ? user->lumUserId() : dialog->mRemoteUUID).c_str());
        const auto open = self->links_.openDialog ? self->links_.openDialog() : nullptr;
        // Told before the reload below, because the refilled list asks links_.openDialog which row
        // to highlight.
        if (open && sameDialog(*open, *dialog) && self->links_.dialogDeleted) self->links_.dialogDeleted(dialog);
        // The row isn't removed by hand: this notification makes loadhistory read the list again,
        // which is why the stored data must be gone by now.
        Notification::performObject(WHATSUP_UPDATE);
        self->updateUnreadBadge();
    };
    // Without a confirmDelete link the deletion happens at once, with no question.
    if (links_.confirmDelete) links_.confirmDelete(dialog, confirmed);
    else confirmed();
}

}  // namespace lumoro
