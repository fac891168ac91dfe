/*
 * Shows a message's text in a selectable text view and keeps its own copy of the marks laid over
 * it. Each new item replaces the text, drops the marks and takes its selection from
 * SelectTextManager, so a selection lasts when the cell is filled again. Callers add or replace
 * marks afterwards.
 */
#include "chat/ui/messagecells/MessageTableCellTextView.h"

#include "chat/ui/messagelist/MessageTableItemText.h"
#include "chat/ui/messagelist/SVMultipleSelectTextView.h"
#include "chat/ui/messagelist/SelectTextManager.h"
#include "foundation/images/AttributedText.h"

namespace lumoro {

MessageTableCellTextView::MessageTableCellTextView(plat::Rect frame) : MessageTableCellContainerView(frame) {
    textView_ = OVView::make<SVMultipleSelectTextView>(plat::Rect{{0, 0}, frame.size});
    textView_->setEditable(true);
    addSubview(textView_);
}

plat::AttributedString MessageTableCellTextView::attributedTextOf(const MessageTableItem& item) {
    // A text item made this same text, links marked, once when it was made:
    // a cell filled again while the list scrolls does not look for links again.
    if (const auto* text = dynamic_cast<const MessageTableItemText*>(&item)) return text->textAttributed();
    // Other items get their text styled here and searched for links on each call.
    plat::TextStyle style;
    style.font = MessageTableItemText::textFont();
    style.foregroundColor = plat::Color::rgb255(6, 6, 6);
    plat::AttributedString text(SelectTextManager::shownText(item), style);
    detectAndAddLinks(text);
    return text;
}

void MessageTableCellTextView::setItem(const MessageTableItemPtr& item) {
    // Marks belong to the text being replaced, so they go even when the new item is null.
    marks_.clear();
    MessageTableCellContainerView::setItem(item);
    if (!item) return;
    textView_->setFrame(contentRect());
    textView_->setAttributedString(attributedTextOf(*item));
    textView_->setItem(item);
    textView_->setSelectionRange(SelectTextManager::rangeForItem(item));
}

// Appends to the marks already present, whereas replaceMarks() discards them; both update the
// stored copy and the view together.
void MessageTableCellTextView::addMarks(const std::vector<SVCTextMark>& marks) {
    if (marks.empty()) return;
    marks_.insert(marks_.end(), marks.begin(), marks.end());
    textView_->addMarks(marks);
}

void MessageTableCellTextView::replaceMarks(const std::vector<SVCTextMark>& marks) {
    marks_ = marks;
    textView_->replaceMarks(marks);
}

plat::TextRange MessageTableCellTextView::selectionRange() const { return textView_->selectRange(); }

void MessageTableCellTextView::setSelectionRange(plat::TextRange range) { textView_->setSelectionRange(range); }

void MessageTableCellTextView::resizeAndRedraw() {
    if (!item()) return;
    // The copy is needed because setItem() clears marks_. With two marks set, the refill leaves
    // none and addMarks() puts the two back.
    auto marks = marks_;
    setItem(item());
    addMarks(marks);
}

void MessageTableCellTextView::editableChanged() { textView_->setEditable(!isEditable()); }

}  // namespace lumoro
