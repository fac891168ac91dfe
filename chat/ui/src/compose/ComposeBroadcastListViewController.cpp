#include "chat/ui/compose/ComposeBroadcastListViewController.h"

#include "chat/engine/BroadcastManager.h"
#include "chat/engine/BroadcastRules.h"
#include "chat/ui/compose/ComposeBroadcastTableItem.h"
#include "chat/ui/compose/ComposeBroadcastTableItemView.h"
#include "platform/core/Log.h"

namespace lumoro {

ComposeBroadcastListViewController::~ComposeBroadcastListViewController() {
    if (tableView_) tableView_->setDelegate(nullptr);
}

void ComposeBroadcastListViewController::loadView() {
    ComposeViewController::loadView();
    const std::shared_ptr<OVView>& root = view();
    tableView_ = OVTableView::make(root->bounds());
    tableView_->setDelegate(this);
    auto container = tableView_->containerView();
    container->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    root->addSubview(container);
}

void ComposeBroadcastListViewController::setAction(const std::shared_ptr<ComposeAction>& action) {
    (void)view();
    ComposeViewController::setAction(action);
    tableView_->removeAllItems(true);
    std::vector<OVRowItemPtr> rows;
    for (const auto& broadcast : BroadcastManager::sharedManager().all())
        if (broadcast) rows.push_back(std::make_shared<ComposeBroadcastTableItem>(broadcast));
    tableView_->insert(rows, 0, false);
    tableView_->reloadData();
    LUM_LOG_INFO("the broadcast lists screen lists %zu lists", rows.size());
}

void ComposeBroadcastListViewController::viewWillAppear(bool) {
    tableView_->cancelSelection();
    refreshNavigationBar();
    doneButton()->setDisable(false);
}

void ComposeBroadcastListViewController::viewDidAppear(bool animated) {
    ComposeViewController::viewDidAppear(animated);
    LUM_LOG_INFO("the broadcast lists screen is shown");
}

double ComposeBroadcastListViewController::rowHeight(uint64_t, const OVRowItemPtr&) {
    return ComposeBroadcastTableItemView::kRowHeight;
}

std::shared_ptr<OVRowView> ComposeBroadcastListViewController::viewForRow(uint64_t, const OVRowItemPtr&) {
    return tableView_->cacheViewForClass<ComposeBroadcastTableItemView>(
        "BroadcastItem", {view()->bounds().width(), ComposeBroadcastTableItemView::kRowHeight});
}

void ComposeBroadcastListViewController::selectionDidChange(int64_t, const OVRowItemPtr& chosen) {
    auto item = std::dynamic_pointer_cast<ComposeBroadcastTableItem>(chosen);
    if (!item || !item->broadcast()) return;
    std::shared_ptr<TL_conversation> dialog = conversation(*item->broadcast());
    if (!dialog) {
        LUM_LOG_WARN("broadcast list %d has no conversation to open", item->broadcast()->n_id);
        return;
    }
    LUM_LOG_INFO("the broadcast lists screen opens list %d", item->broadcast()->n_id);
    if (links_.openConversation) links_.openConversation(dialog);
}

}  // namespace lumoro
