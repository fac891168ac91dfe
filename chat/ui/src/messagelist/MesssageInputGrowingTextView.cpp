#include "chat/ui/messagelist/MesssageInputGrowingTextView.h"

#include "foundation/LocalizedStringTable.h"

namespace lumoro {

void MesssageInputGrowingTextView::initialize() {
    OVGrowingTextView::initialize();
    setPlaceholderString(LocalizedStringTable::lookup("Messages.SendPlaceholder"));
    const plat::Size own = frame().size;
    scrollView()->setFrame(plat::Rect(9, 0, own.width - 43, own.height - 2));
    // The emoji button stands over the box's right end: the text wraps before it.
    setTextRightInset(kEmojiButtonRoom);
}

void MesssageInputGrowingTextView::paste() {
    if (pasteHandler_ && pasteHandler_()) return;
    OVGrowingTextView::paste();
}

}  // namespace lumoro
