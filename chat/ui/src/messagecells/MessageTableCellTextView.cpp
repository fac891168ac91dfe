#include "chat/ui/messagecells/MessageTableCellTextView.h"

#include "chat/ui/messagelist/MessageTableItemText.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TextLayout.h"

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
    const plat::AttributedString shown(text->shownText(), style);
    drawMarks(*context, shown, rect);
    context->drawAttributedString(shown, rect);
}

// The marks are laid out as the text is and filled behind it; the layout
// counts from the top, the cell from the bottom.
void MessageTableCellTextView::drawMarks(plat::GraphicsContext& context, const plat::AttributedString& shown,
                                         const plat::Rect& rect) const {
    if (marks_.empty()) return;
    const plat::TextLayout layout(shown, {rect.width(), 1e7});
    for (const auto& mark : marks_) {
        const plat::Color color = mark.color.value_or(plat::Color::rgb255(29, 128, 204, 0.5));
        for (const plat::Rect& line : layout.rectsForRange(mark.range))
            context.fillRect({{rect.minX() + line.minX(), rect.maxY() - line.maxY()}, line.size}, color);
    }
}

}  // namespace lumoro
