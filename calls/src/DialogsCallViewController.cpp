#include "calls/DialogsCallViewController.h"

#include "CallScreenSupport.h"
#include "calls/DialogsCallHistoryController.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "uikit/text/OVTextField.h"
#include "uikit/views/OVView.h"

namespace lumoro {

DialogsCallViewController::DialogsCallViewController(DialogsCallHistoryController& loader, plat::Rect frame)
    : historyController_(loader), view_(OVView::make<OVView>(frame)) {}

std::shared_ptr<DialogsCallViewController> DialogsCallViewController::make(DialogsCallHistoryController& loader,
                                                                           plat::Rect frame) {
    std::shared_ptr<DialogsCallViewController> screen(new DialogsCallViewController(loader, frame));
    std::weak_ptr<DialogsCallViewController> weak = screen;
    Notification::addObserver(screen->busToken_, LOGOUT_EVENT, [weak](const NotificationEvent&) {
        if (auto me = weak.lock()) me->notificationLogout();
    });
    Notification::addObserver(screen->busToken_, WHATSUP_UPDATE, [weak](const NotificationEvent&) {
        if (auto me = weak.lock()) me->loadhistory(kPageSize);
    });
    screen->loadhistory(kPageSize);
    return screen;
}

DialogsCallViewController::~DialogsCallViewController() { Notification::removeObserver(busToken_.get()); }

void DialogsCallViewController::loadhistory(int32_t limit) {
    removeAllItems();
    std::weak_ptr<DialogsCallViewController> weak = weak_from_this();
    historyController_.next(static_cast<int32_t>(items_.size()), limit,
                            [weak](const std::vector<CallHistoryItem>& items) {
                                if (auto me = weak.lock()) me->insertAll(items);
                            });
}

void DialogsCallViewController::notificationLogout() {
    historyController_.drop();
    removeAllItems();
}

void DialogsCallViewController::removeAllItems() {
    for (auto& row : rows_) row->removeFromSuperview();
    rows_.clear();
    items_.clear();
}

void DialogsCallViewController::insertAll(const std::vector<CallHistoryItem>& items) {
    const double width = view_->frame().size.width;
    for (const auto& item : items) {
        const double top = view_->frame().size.height - kRowHeight * static_cast<double>(rows_.size() + 1);
        auto row = OVView::make<OVView>(plat::Rect(0, top, width, kRowHeight));
        auto name = callscreen::label();
        name->setStringValue(item.lumUser ? item.lumUser->name : item.getRecordName());
        name->sizeToFit();
        name->setFrameOrigin({66, 36});
        auto content = callscreen::label();
        content->setStringValue(item.conversation->content);
        content->sizeToFit();
        content->setFrameOrigin({66, 12});
        row->addSubview(name);
        row->addSubview(content);
        view_->addSubview(row);
        rows_.push_back(row);
        items_.push_back(item);
    }
}

std::vector<std::pair<std::string, std::string>> DialogsCallViewController::rowTexts() const {
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& item : items_)
        texts.emplace_back(item.lumUser ? item.lumUser->name : item.getRecordName(), item.conversation->content);
    return texts;
}

}  // namespace lumoro
