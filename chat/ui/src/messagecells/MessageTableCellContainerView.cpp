#include "chat/ui/messagecells/MessageTableCellContainerView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"
#include "store/DirectoryUserRecord.h"

namespace lumoro {

void MessageTableCellContainerView::setItem(const MessageTableItemPtr& item) {
    item_ = item;
    setNeedsDisplay(true);
}

void MessageTableCellContainerView::setEditable(bool editable, bool) {
    if (editable == editable_) return;
    editable_ = editable;
    setNeedsDisplay(true);
}

void MessageTableCellContainerView::setSelected(bool selected, bool) {
    if (item_) item_->setIsSelected(selected);
    setNeedsDisplay(true);
}

void MessageTableCellContainerView::checkActionState(bool) {
    ++actionChecks_;
    setNeedsDisplay(true);
}

void MessageTableCellContainerView::searchSelection() {
    searchSelected_ = true;
    setNeedsDisplay(true);
}

void MessageTableCellContainerView::stopSearchSelection() {
    searchSelected_ = false;
    setNeedsDisplay(true);
}

plat::Rect MessageTableCellContainerView::deliveryMarkRect() const {
    const plat::Rect b = bounds();
    const double top = b.height() - MessageTableItem::kContentPadding;
    return {{b.width() - 20, top - 15}, {14, 14}};
}

// Sending: a grey ring; failed: a red disc with "!" (a click sends again).
void MessageTableCellContainerView::drawDeliveryMark(plat::GraphicsContext& context) const {
    const auto delivery = item_->delivery();
    const plat::Rect mark = deliveryMarkRect();
    if (delivery == MessageTableItem::Delivery::Sending) {
        context.strokeRoundedRect(mark, 7, plat::Color::rgb255(190, 190, 190));
    } else if (delivery == MessageTableItem::Delivery::Failed) {
        context.fillEllipse(mark, plat::Color::rgb255(222, 60, 50));
        plat::TextAttributes bang;
        bang.font = plat::Font::named("HelveticaNeue", 11);
        bang.color = plat::Color::rgb255(255, 255, 255);
        bang.alignment = plat::TextAlignment::Center;
        context.drawText("!", mark, bang);
    }
}

void MessageTableCellContainerView::mouseDown(const plat::Event& e) {
    const plat::Point at = convertPointFromWindow(e.locationInWindow);
    const plat::Rect mark = deliveryMarkRect();
    const bool onMark = mark.insetBy(-4, -4).contains(at);
    if (onMark && item_ && item_->delivery() == MessageTableItem::Delivery::Failed && resend_) {
        resend_(item_);
        return;
    }
    auto picking = picking_.lock();
    if (picking && item_ && (editable_ || checkZoneRect().contains(at))) {
        pickPressed_ = true;
        picking->pickPressed(*this);
        return;
    }
    OVView::mouseDown(e);
}

plat::Rect MessageTableCellContainerView::checkZoneRect() const {
    const plat::Rect b = bounds();
    return {{std::max(0.0, b.width() - 80), 0}, {std::min(80.0, b.width()), b.height()}};
}

void MessageTableCellContainerView::mouseDragged(const plat::Event& e) {
    auto picking = picking_.lock();
    if (pickPressed_ && picking) {
        picking->pickDragged(e.locationInWindow);
        return;
    }
    OVView::mouseDragged(e);
}

void MessageTableCellContainerView::mouseUp(const plat::Event& e) {
    auto picking = picking_.lock();
    if (pickPressed_) {
        pickPressed_ = false;
        if (picking) picking->pickReleased();
        return;
    }
    OVView::mouseUp(e);
}

plat::Rect MessageTableCellContainerView::contentRect() const {
    const plat::Rect b = bounds();
    const double header = item_ && item_->isHeaderMessage() ? MessageTableItem::kHeaderHeight : 0;
    const double height = item_ ? item_->contentSize().height : 0;
    // The view is not flipped: the header sits above the content.
    const double top = b.height() - MessageTableItem::kContentPadding - header;
    return {{kLeftInset, top - height}, {std::max(0.0, b.width() - kLeftInset - 80), height}};
}

void MessageTableCellContainerView::drawRect(const plat::Rect& dirty) {
    auto* context = plat::GraphicsContext::current();
    if (!context || !item_) return;
    const plat::Rect b = bounds();
    context->fillRect(b, searchSelected_ ? plat::Color::rgb255(244, 244, 244) : plat::Color::rgb255(255, 255, 255));
    const double top = b.height() - MessageTableItem::kContentPadding;
    if (item_->isHeaderMessage()) {
        plat::TextAttributes name;
        name.font = plat::Font::named("HelveticaNeue", 13);
        name.color = plat::Color::rgb255(29, 128, 204);
        std::string author = item_->lumUser() ? item_->lumUser()->getName() : std::string();
        if (author.empty()) author = item_->authorId().empty() ? item_->senderId() : item_->authorId();
        context->drawText(author, {{kLeftInset, top - 16}, {b.width() - kLeftInset - 80, 16}}, name);
    }
    plat::TextAttributes time;
    time.font = plat::Font::named("HelveticaNeue", 11);
    time.color = plat::Color::rgb255(160, 160, 160);
    time.alignment = plat::TextAlignment::Right;
    context->drawText(item_->timeText(), {{b.width() - 70, top - 16}, {50, 14}}, time);
    drawDeliveryMark(*context);
    if (editable_) {
        const plat::Rect box{{20, std::round((b.height() - kCheckBoxSize) / 2)}, {kCheckBoxSize, kCheckBoxSize}};
        if (item_->isSelected()) context->fillEllipse(box, plat::Color::rgb255(29, 128, 204));
        else context->strokeRoundedRect(box, kCheckBoxSize / 2, plat::Color::rgb255(200, 200, 200));
    }
    drawContent(contentRect());
    (void)dirty;
}

}  // namespace lumoro
