/*
 * Keeps a table of blocked users in step with the block notifications and sends block and unblock
 * requests one user at a time. Requests go out through startRun and runNext, while the rows change
 * when a USER_BLOCK notification arrives, not when a request is answered. A run holds locked_
 * until finishRun, and attempts to start another meanwhile are ignored. runNumber_ tells answers
 * and timeouts of the current run from those of an ended one.
 */
#include "account/tab/BlockedTableController.h"

#include <algorithm>

#include "account/tab/TabLabel.h"
#include "chat/engine/BlockedUsersManager.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "platform/ui/Timer.h"
#include "uikit/views/PlainViews.h"

namespace lumoro {

// The observer is added here and not in the constructor, because addObserver is given the shared
// pointer, which exists only once make_shared has returned.
std::shared_ptr<BlockedTableController> BlockedTableController::make(plat::Rect frame, BlockedUsersManager& blocked,
                                                                     UsersManager& users) {
    auto table = std::make_shared<BlockedTableController>(frame, blocked, users);
    Notification::addObserver(table, &BlockedTableController::didChangeBlockedUsers, USER_BLOCK);
    return table;
}

BlockedTableController::BlockedTableController(plat::Rect frame, BlockedUsersManager& blocked, UsersManager& users)
    : plat::TableView(frame), blocked_(blocked), users_(users), blockedList_(blocked.all()) {
    setDataSource(this);
}

BlockedTableController::~BlockedTableController() {
    Notification::removeObserver(this);
    if (answerWatch_) answerWatch_->invalidate();
}

void BlockedTableController::setRemoveButton(std::shared_ptr<plat::PushButton> button) {
    removeButton_ = std::move(button);
    updateRemoveButton();
}

void BlockedTableController::updateRemoveButton() {
    if (removeButton_) removeButton_->setEnabled(selectedRow() >= 0);
}

size_t BlockedTableController::numberOfRows(plat::TableView&) { return blockedList_.size(); }

double BlockedTableController::heightOfRow(plat::TableView&, size_t) { return kRowHeight; }

std::pair<std::string, std::string> BlockedTableController::cellTexts(size_t row) const {
    // An out-of-range row or a user that is not found gives two empty strings, so viewForRow still
    // builds a row, with blank labels.
    if (row >= blockedList_.size()) return {};
    auto user = users_.find(blockedList_[row]->user_id);
    if (!user) return {};
    return {fullName(user), phoneWithFormat(*user)};
}

plat::ViewPtr BlockedTableController::viewForRow(plat::TableView&, size_t row) {
    const double width = frame().size.width;
    auto view = std::make_shared<FlippedView>(plat::Rect{0, 0, width, kRowHeight});
    const auto [name, phone] = cellTexts(row);
    view->addSubview(makeTabLabel(plat::Rect{8, 2, width * 0.55, 20}, name));
    view->addSubview(makeTabLabel(plat::Rect{width * 0.6, 2, width * 0.4 - 8, 20}, phone));
    return view;
}

void BlockedTableController::selectionDidChange(plat::TableView&) { updateRemoveButton(); }

// The list decides the direction: a user not held is added at the end, one already held is
// removed, so two events for one user cancel out.
void BlockedTableController::didChangeBlockedUsers(const NotificationEvent& event) {
    auto* entry = event.userInfo ? event.userInfo->get<std::shared_ptr<TL_contactBlocked>>(KEY_USER) : nullptr;
    if (!entry || !*entry) return;
    const int32_t userId = (*entry)->user_id;
    auto held = std::find_if(blockedList_.begin(), blockedList_.end(),
                             [userId](const auto& blocked) { return blocked->user_id == userId; });
    beginUpdates();
    if (held == blockedList_.end()) {
        blockedList_.push_back(*entry);
        insertRows(blockedList_.size() - 1, 1, plat::RowAnimation::None);
    } else {
        // The row is worked out before erase, which invalidates the iterator. With ids 5, 8 and 9
        // held, an event for 8 removes row 1.
        const size_t row = static_cast<size_t>(held - blockedList_.begin());
        blockedList_.erase(held);
        removeRows(row, 1, plat::RowAnimation::None);
    }
    endUpdates();
    updateRemoveButton();
}

void BlockedTableController::addBlockedUsers(const std::vector<int32_t>& userIds) {
    if (locked_) return;
    startRun(userIds, true);
}

void BlockedTableController::unblockSelected() {
    if (locked_) return;
    std::vector<int32_t> ids;
    const long row = selectedRow();
    // With no valid selection ids stays empty, and runNext then ends the run at once and releases
    // the lock.
    if (row >= 0 && static_cast<size_t>(row) < blockedList_.size()) ids.push_back(blockedList_[row]->user_id);
    startRun(std::move(ids), false);
}

void BlockedTableController::startRun(std::vector<int32_t> userIds, bool block) {
    locked_ = true;
    blocking_ = block;
    pending_ = std::move(userIds);
    runNext(++runNumber_);
}

// One user at a time, each after the previous answer. An answer may come
// before the call returns (a user the manager does not know), so the loop
// goes on here rather than inside the completion.
void BlockedTableController::runNext(uint64_t run) {
    std::weak_ptr<BlockedTableController> weak = weakSelf();
    while (run == runNumber_ && locked_) {
        if (pending_.empty()) return finishRun();
        const int32_t userId = pending_.front();
        pending_.erase(pending_.begin());
        // Two shared flags tell the two orders apart. An answer inside block() finds waiting true,
        // sets answered and leaves the loop to continue; a later one finds waiting false, stops
        // the timer and calls runNext itself.
        auto answered = std::make_shared<bool>(false);
        auto waiting = std::make_shared<bool>(true);
        blocked_.block(blocking_, userId, [weak, run, answered, waiting](bool) {
            *answered = true;
            auto self = weak.lock();
            if (!self || run != self->runNumber_ || *waiting) return;
            if (self->answerWatch_) self->answerWatch_->invalidate();
            self->runNext(run);
        });
        *waiting = false;
        if (*answered) continue;
        // Reached only when the answer is still due. If the timer fires first, the users left in
        // pending_ are dropped, and an answer arriving later no longer matches runNumber_.
        answerWatch_ = plat::Timer::scheduled(runAnswerSeconds_, false, [weak, run, userId](plat::Timer&) {
            auto self = weak.lock();
            if (!self || run != self->runNumber_ || !self->locked_) return;
            LUM_LOG_WARN("no answer to the %s of user %d; the rest of the run is dropped",
                         self->blocking_ ? "block" : "unblock", userId);
            self->finishRun();
        });
        return;
    }
}

std::weak_ptr<BlockedTableController> BlockedTableController::weakSelf() {
    return std::static_pointer_cast<BlockedTableController>(shared_from_this());
}

void BlockedTableController::finishRun() {
    locked_ = false;
    pending_.clear();
    // Raised again so that late callbacks of this run do nothing: run 1 leaves the number at 2,
    // and the next run is 3.
    ++runNumber_;
    if (answerWatch_) answerWatch_->invalidate();
    answerWatch_.reset();
}

}  // namespace lumoro
