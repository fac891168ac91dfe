/*
 * Shows the compose pane in which users are ticked in a table. setAction ties the pane to one
 * action, which supplies the filter and, through its behavior, the limit. Each change in the table
 * is written back to the action as a fresh result, and the title and Done button then follow from
 * it. While the behavior runs a request, its start and end calls lock and release the buttons
 * through working_.
 */
#include "chat/ui/compose/ComposePickerViewController.h"

#include "directory/model/lumDirectoryUser.h"
#include "platform/core/Log.h"

namespace lumoro {
ComposePickerViewController::~ComposePickerViewController() {
    // Something else may still hold the table, so it is told to drop its delegate.
    if (tableView_) tableView_->setSelectDelegate(nullptr);
}

void ComposePickerViewController::loadView() {
    ComposeViewController::loadView();
    const std::shared_ptr<OVView>& root = view();
    tableView_ = OVTableView::makeAs<SelectUsersTableView>(root->bounds());
    if (links_.directory) tableView_->setDirectorySource(links_.directory);
    if (links_.ownId) tableView_->setOwnIdSource(links_.ownId);
    auto container = tableView_->containerView();
    container->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    root->addSubview(container);
    // The picker lives as long as the pane; the table must not keep it alive.
    tableView_->setSelectDelegate(std::make_shared<WeakSelectTableDelegate<ComposePickerViewController>>(
        std::static_pointer_cast<ComposePickerViewController>(shared_from_this())));
    tableView_->ready();
}

// The view is loaded before anything else, as the code below needs tableView_. Setting the same
// action again changes nothing, so ticks and scroll position stay.
void ComposePickerViewController::setAction(const std::shared_ptr<ComposeAction>& action) {
    (void)view();
    if (action == action_) return;
    ComposeViewController::setAction(action);
    if (!action_) return;
    tableView_->setExceptions(action_->filter());
    tableView_->ready();
    tableView_->setSelectLimit(action_->behavior().limit());
    action_->behavior().setDelegate(std::static_pointer_cast<ComposePickerViewController>(shared_from_this()));
    if (auto scroll = tableView_->scrollView()) scroll->scrollToPoint({0, 0}, false);
    LUM_LOG_INFO("the compose picker lists %zu users, up to %zu to check", tableView_->items().size(),
                 action_->behavior().limit());
}

void ComposePickerViewController::viewWillAppear(bool) {
    refreshNavigationBar();
    updateDone();
}

void ComposePickerViewController::viewDidAppear(bool animated) {
    ComposeViewController::viewDidAppear(animated);
    LUM_LOG_INFO("the compose picker is shown");
}

void ComposePickerViewController::viewDidDisappear(bool) {
    if (action_) action_->behavior().composeDidCancel();
}

void ComposePickerViewController::selectTableDidChangedItem(const std::shared_ptr<picker::SelectUserItem>&) {
    if (!action_) return;
    // The result is rebuilt from the table's whole selection rather than patched with the changed
    // item, so unticking a user drops it as well.
    ComposeResult result;
    for (const auto& row : tableView_->selectedItems())
        if (row && row->lumUser) result.multiObjects.push_back(std::make_shared<SelectUserItem>(row->lumUser));
    // Stored first, since updateDone reads the chosen users from the action's result.
    action_->setResult(std::move(result));
    centerTextField()->setAttributedStringValue(action_->behavior().centerTitle());
    action_->behavior().composeDidChangeSelected();
    updateDone();
    LUM_LOG_INFO("the compose picker has %zu chosen", action_->result().multiObjects.size());
}

// Done needs three things at once: no request running, at least one chosen user and a non-empty
// title from the behavior. Without an action it stays disabled.
void ComposePickerViewController::updateDone() {
    const bool someone = action_ && !action_->result().multiObjects.empty();
    const bool named = action_ && !action_->behavior().doneTitle().empty();
    doneButton()->setDisable(working_ || !someone || !named);
}

void ComposePickerViewController::behaviorDidStartRequest() {
    working_ = true;
    showModalProgress();
    backButton()->setDisabled(true);
    doneButton()->setDisable(true);
}

void ComposePickerViewController::behaviorDidEndRequest() {
    // Cleared before updateDone, which would otherwise keep Done disabled.
    working_ = false;
    hideModalProgress();
    backButton()->setDisabled(false);
    updateDone();
}

}  // namespace lumoro
