/*
 * Draws a flat grey strip with one centred line of text and asks its owner to delete the item
 * after a delay. Setting an item shows its text and arms a one-shot step on the main queue, which
 * hands that item to the delete_ callback.
 */
#include "chat/ui/messagecells/MessageTableCellUnreadMarkView.h"

#include "chat/ui/messagelist/MessageTableItemUnreadMark.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

void MessageTableCellUnreadMarkView::initialize() {
    textField_ = OVTextField::defaultTextField();
    textField_->setFrame({{0, -1}, {bounds().width(), 26}});
    textField_->setEnabled(false);
    textField_->setAlignment(plat::TextAlignment::Center);
    textField_->setFont(plat::Font::named("HelveticaNeue", 13));
    textField_->setTextColor(plat::Color::rgb255(155, 155, 155));
    textField_->setStringValue(std::string("2 unread messages"));
    addSubview(textField_);
}

void MessageTableCellUnreadMarkView::setItem(const MessageTableItemPtr& item) {
    item_ = item;
    if (auto mark = std::dynamic_pointer_cast<MessageTableItemUnreadMark>(item)) textField_->setStringValue(mark->text());
    if (!item) return;
    // Both ends are held weakly, so the pending step keeps neither the cell nor the item alive.
    // The item is captured apart from item_, so a cell given another item meanwhile still reports
    // the one this step was armed for.
    std::weak_ptr<MessageTableCellUnreadMarkView> weak =
        std::static_pointer_cast<MessageTableCellUnreadMarkView>(shared_from_this());
    std::weak_ptr<MessageTableItem> given = item;
    plat::dispatchMainAfter(kRemovalSeconds, [weak, given] {
        auto self = weak.lock();
        auto mark = given.lock();
        if (self && mark && self->delete_) self->delete_(mark);
    });
}

void MessageTableCellUnreadMarkView::setFrame(const plat::Rect& frame) {
    OVView::setFrame(frame);
    // The field exists only after initialize(), and a frame may be set before that.
    if (textField_) textField_->setFrame({{0, -1}, {frame.width(), 26}});
}

void MessageTableCellUnreadMarkView::drawRect(const plat::Rect&) {
    if (auto* context = plat::GraphicsContext::current()) context->fillRect(bounds(), plat::Color::rgb255(244, 244, 244));
}

}  // namespace lumoro
