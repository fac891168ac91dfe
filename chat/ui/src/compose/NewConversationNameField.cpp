/*
 * Name input that holds its text to NewConversationViewController::kNameLength characters without
 * control characters, and reports edits and the Return key through callbacks.
 */
#include "chat/ui/compose/NewConversationNameField.h"

#include "chat/ui/compose/CreateChatHeaderView.h"
#include "chat/ui/compose/NewConversationViewController.h"

namespace lumoro {

void NewConversationNameField::textDidChange() {
    OVTextField::textDidChange();
    const std::string typed = stringValue();
    const std::string kept = CreateChatHeaderView::cleanName(typed, NewConversationViewController::kNameLength);
    // Written back only when cleaning changed something; onChange comes after, so its listener
    // reads the kept text.
    if (kept != typed) setStringValue(kept);
    if (onChange) onChange();
}

bool NewConversationNameField::controlTextViewDoCommandBySelector(plat::FieldEditor& editor,
                                                                 const std::string& selector) {
    // Both commands are consumed even without onReturn, so Return adds no line break.
    if (selector == "insertNewline:" || selector == "insertLineBreak:") {
        if (onReturn) onReturn();
        return true;
    }
    return OVTextField::controlTextViewDoCommandBySelector(editor, selector);
}

}  // namespace lumoro
