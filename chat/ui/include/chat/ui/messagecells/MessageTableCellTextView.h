#pragma once
// The cell of a text message: the text wrapped in the content width, with
// the search marks drawn behind the ranges they cover.

#include <vector>

#include "chat/ui/messagecells/MessageTableCellContainerView.h"
#include "platform/ui/AttributedString.h"

namespace lumoro {

struct SVCTextMark {
    plat::TextRange range;
    std::optional<plat::Color> color;  // none: RGB 29, 128, 204 at alpha 0.5
};

class MessageTableCellTextView : public MessageTableCellContainerView {
public:
    using MessageTableCellContainerView::MessageTableCellContainerView;
    // A new item empties the marks and the text selection.
    void setItem(const MessageTableItemPtr& item) override;
    void addMarks(const std::vector<SVCTextMark>& marks);
    const std::vector<SVCTextMark>& marks() const { return marks_; }
    // The selected range of the text (none: location kNotFound).
    plat::TextRange selectionRange() const { return selection_; }
    void setSelectionRange(plat::TextRange range) { selection_ = range; }

protected:
    void drawContent(const plat::Rect& rect) override;

private:
    void drawMarks(plat::GraphicsContext& context, const plat::AttributedString& shown, const plat::Rect& rect) const;
    std::vector<SVCTextMark> marks_;
    plat::TextRange selection_{plat::TextRange::kNotFound, 0};
};

}  // namespace lumoro
