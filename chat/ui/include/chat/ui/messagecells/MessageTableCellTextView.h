#pragma once
// The cell of a text message: the container round it and one message text
// view in the content area, the item's block size. A new item replaces the
// text, the marks and the selection of the text view; the selection the
// registry holds for the item comes back, so a selection across messages
// survives scrolling and reuse. In the list's selection mode the text
// cannot be selected and no marks are painted.

#include <memory>
#include <vector>

#include "chat/ui/messagecells/MessageTableCellContainerView.h"
#include "chat/ui/messagelist/SVCTextMark.h"
#include "platform/ui/AttributedString.h"

namespace lumoro {

class SVMultipleSelectTextView;

class MessageTableCellTextView : public MessageTableCellContainerView {
public:
    explicit MessageTableCellTextView(plat::Rect frame = {});

    void setItem(const MessageTableItemPtr& item) override;
    void addMarks(const std::vector<SVCTextMark>& marks);
    // The marks replaced by these, the text and its layout kept.
    void replaceMarks(const std::vector<SVCTextMark>& marks);
    const std::vector<SVCTextMark>& marks() const { return marks_; }
    // The selected range of the text (none: location kNotFound).
    plat::TextRange selectionRange() const;
    void setSelectionRange(plat::TextRange range);
    SVMultipleSelectTextView* textView() const { return textView_.get(); }
    // Lays the cell out again for a new width.
    void resizeAndRedraw();
    // The text as the text view shows it: the item's shown text in its font
    // and colour, links marked.
    static plat::AttributedString attributedTextOf(const MessageTableItem& item);

protected:
    void drawContent(const plat::Rect&) override {}
    void editableChanged() override;

private:
    std::shared_ptr<SVMultipleSelectTextView> textView_;
    std::vector<SVCTextMark> marks_;
};

}  // namespace lumoro
