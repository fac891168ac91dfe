/*
 * Adds a delegate, a movable placeholder and an emoji popover to the platform text field.
 * Assigning a plain string goes to the base field, refreshes the placeholder if editing is under
 * way, then tells the delegate. On focus the placeholder view is put inside the window's field
 * editor, unless placeHolderOnSelf_ says that the field carries it. The emoji picker is a shared
 * instance that hands its choice back through a callback.
 */
#include "uikit/text/OVTextField.h"

#include "platform/core/Log.h"
#include "platform/ui/Window.h"
#include "uikit/menus/OVPopover.h"
#include "uikit/screens/OVViewController.h"
#include "uikit/text/EmojiPicker.h"

namespace lumoro {

void OVTextField::setStringValue(const std::string& utf8) {
    plat::TextField::setStringValue(utf8);
    updatePlaceholderWhileEditing();
    tellDelegate();
}

void OVTextField::setStringValue(std::optional<std::string> utf8) { setStringValue(utf8.value_or(std::string())); }

void OVTextField::setAttributedStringValue(const plat::AttributedString& text) {
    plat::TextField::setAttributedStringValue(text);
    tellDelegate();
}

void OVTextField::tellDelegate() {
    // A copy: the delegate may replace itself while it is told.
    if (auto delegate = fieldDelegate_) delegate->textFieldDidChange(*this);
}

void OVTextField::updatePlaceholderWhileEditing() {
    if (!currentEditor() || !reservedPlaceholder_) return;
    bool show = placeholderAttributedString().has_value() && stringValue().empty();
    // Hidden rather than removed, so the view stays in the editor for when the text is empty
    // again.
    reservedPlaceholder_->setHidden(!show);
}

bool OVTextField::becomeFirstResponder() {
    bool answer = plat::TextField::becomeFirstResponder();
    if (placeHolderOnSelf_) return answer;
    plat::Window* w = window();
    plat::FieldEditor* editor = w ? w->fieldEditor(false) : nullptr;
    // A view left in another editor does not count; a new one is made for the current editor and
    // replaces it in reservedPlaceholder_.
    bool inEditor = reservedPlaceholder_ && editor && reservedPlaceholder_->superview() == editor;
    if (editor && !inEditor) {
        auto view = std::make_shared<PlaceholderTextView>(bounds());
        view->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
        reservedPlaceholder_ = view;
        editor->addSubview(view);
    }
    // Applied on each focus, so a point set before the view existed still reaches it.
    if (reservedPlaceholder_) reservedPlaceholder_->setPlaceholderPoint(placeholderPoint_);
    return answer;
}

std::shared_ptr<PlaceholderTextView> OVTextField::placeholderView(std::shared_ptr<PlaceholderTextView> view) {
    // Passing null only reads the current view; anything else replaces it first.
    if (view) reservedPlaceholder_ = std::move(view);
    return reservedPlaceholder_;
}

void OVTextField::setPlaceholderAttributedString(const plat::AttributedString& text) {
    plat::TextField::setPlaceholderAttributedString(text);
    if (reservedPlaceholder_) reservedPlaceholder_->setPlaceholderAttributedString(text);
}

void OVTextField::setPlaceholderPoint(plat::Point point) {
    placeholderPoint_ = point;
    if (reservedPlaceholder_) reservedPlaceholder_->setPlaceholderPoint(point);
}

bool OVTextField::controlTextViewDoCommandBySelector(plat::FieldEditor&, const std::string& selector) {
    // Only the newline command is claimed; others are answered false.
    return selector == "insertNewline:";
}

void OVTextField::insertEmoji(const std::string& emoji) { setStringValue(emoji); }

void OVTextField::showEmoji() {
    std::shared_ptr<EmojiPicker> picker = EmojiPicker::instance();
    if (!picker) {
        LUM_LOG_ERROR("no emoji picker is installed");
        return;
    }
    // The shared picker can call back after the field is gone; the lock then yields null and the
    // choice is dropped.
    std::weak_ptr<plat::View> weakField = weak_from_this();
    picker->setInsertEmoji([weakField](const std::string& emoji) {
        if (auto field = std::dynamic_pointer_cast<OVTextField>(weakField.lock())) field->insertEmoji(emoji);
    });
    std::shared_ptr<OVViewController> content = picker->viewController();
    if (!content) {
        LUM_LOG_ERROR("the emoji picker has no screen to show");
        return;
    }
    // The screen moves into the new popover: an earlier one still open over
    // any field would be left as an empty window, so it closes first.
    if (auto previous = content->popover(); previous && previous->isShown()) previous->close();
    emojiPopover_ = OVPopover::make(content);
    // Anchored on the field itself: its frame would be read in the field's own
    // coordinates and push the popover away by the field's origin.
    emojiPopover_->showRelativeToRect(bounds(), *this, plat::RectEdge::MaxY);
    picker->showPopovers();
}

}  // namespace lumoro
