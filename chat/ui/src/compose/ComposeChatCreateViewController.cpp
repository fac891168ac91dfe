#include "chat/ui/compose/ComposeChatCreateViewController.h"

#include "conference/compose/SelectedUserRowView1.h"
#include "platform/core/Log.h"
#include "platform/ui/Window.h"

namespace lumoro {

ComposeChatCreateViewController::~ComposeChatCreateViewController() {
    if (tableView_) tableView_->setDelegate(nullptr);
}

void ComposeChatCreateViewController::loadView() {
    ComposeViewController::loadView();
    const std::shared_ptr<OVView>& root = view();
    const plat::Rect bounds = root->bounds();
    tableView_ = OVTableView::make(bounds);
    auto container = tableView_->containerView();
    container->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    root->addSubview(container);
    tableView_->setDelegate(this);

    headerItem_ = std::make_shared<CreateChatHeaderItem>();
    headerView_ = OVView::make<CreateChatHeaderView>(plat::Rect(0, 0, bounds.size.width, CreateChatHeaderView::kHeight));
    headerView_->setController(std::static_pointer_cast<ComposeChatCreateViewController>(shared_from_this()));
    std::weak_ptr<OVViewController> weakSelf = weak_from_this();
    headerView_->textView()->onReturn = [weakSelf] {
        if (auto self = std::static_pointer_cast<ComposeChatCreateViewController>(weakSelf.lock())) self->done();
    };
}

void ComposeChatCreateViewController::setAction(const std::shared_ptr<ComposeAction>& action) {
    ComposeViewController::setAction(action);
    if (action_)
        action_->behavior().setDelegate(std::static_pointer_cast<ComposeChatCreateViewController>(shared_from_this()));
}

void ComposeChatCreateViewController::updateCompose() {
    if (!headerView_) return;
    doneButton()->setDisable(headerView_->title().empty());
    if (action_) action_->result().singleObject = headerView_->title();
}

void ComposeChatCreateViewController::viewWillAppear(bool) {
    refreshNavigationBar();
    if (!action_) return;
    std::vector<OVRowItemPtr> members;
    for (const auto& item : action_->result().multiObjects)
        if (item) members.push_back(item->copy());
    tableView_->removeAllItems(false);
    doneButton()->setDisable(true);
    headerView_->textView()->setStringValue(std::string());
    headerView_->setName();
    tableView_->insert(headerItem_, 0, false);
    tableView_->insert(members, 1, false);
    tableView_->reloadData();
}

void ComposeChatCreateViewController::viewDidAppear(bool animated) {
    ComposeViewController::viewDidAppear(animated);
    // The name is what the user types next.
    if (plat::Window* window = view()->window()) {
        window->makeFirstResponder(headerView_->textView().get());
        LUM_LOG_INFO("the group name input has the keyboard");
    }
}

void ComposeChatCreateViewController::viewDidDisappear(bool) {
    if (action_) action_->behavior().composeDidCancel();
}

double ComposeChatCreateViewController::rowHeight(uint64_t row, const OVRowItemPtr&) {
    return row == 0 ? CreateChatHeaderView::kHeight : SelectedUserRowView1::kHeight;
}

std::shared_ptr<OVRowView> ComposeChatCreateViewController::viewForRow(uint64_t row, const OVRowItemPtr&) {
    if (row == 0) return headerView_;
    return tableView_->cacheViewForClass<SelectedUserRowView1>(
        SelectedUserRowView1::kIdentifier, plat::Size{view()->bounds().size.width, SelectedUserRowView1::kHeight});
}

}  // namespace lumoro
