#include "chat/ui/messagecells/MessageTableCellTextView.h"

#include "chat/ui/messagelist/MessageTableItemText.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

void MessageTableCellTextView::setItem(const MessageTableItemPtr& item) {
    marks_.clear();
    selection_ = {plat::TextRange::kNotFound, 0};
    MessageTableCellContainerView::setItem(item);
}

void MessageTableCellTextView::addMarks(const std::vector<SVCTextMark>& marks) {
    if (marks.empty()) return;
    marks_.insert(marks_.end(), marks.begin(), marks.end());
    setNeedsDisplay(true);
}

void MessageTableCellTextView::drawContent(const plat::Rect& rect) {
    auto* context = plat::GraphicsContext::current();
    auto text = std::dynamic_pointer_cast<MessageTableItemText>(item());
    if (!context || !text) return;
    plat::TextStyle style;
    style.font = MessageTableItemText::textFont();
    style.foregroundColor = plat::Color::rgb255(0, 0, 0);
    context->drawAttributedString(plat::AttributedString(text->shownText(), style), rect);
}

}  // namespace lumoro
