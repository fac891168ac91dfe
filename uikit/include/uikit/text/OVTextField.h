#pragma once
// The kit's text field: tells its delegate whenever code sets the text,
// keeps a placeholder view inside the shared field editor while it is being
// edited, and, as its own editing delegate, swallows Return and Enter.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/FieldEditor.h"
#include "platform/ui/TextField.h"
#include "uikit/text/PlaceholderTextView.h"

namespace lumoro {

class OVPopover;
class OVTextField;

class OVTextFieldDelegate {
public:
    virtual ~OVTextFieldDelegate() = default;
    virtual void textFieldDidChange(OVTextField& field) = 0;
};

class OVTextField : public plat::TextField {
public:
    explicit OVTextField(plat::Rect frame = {}) : plat::TextField(frame) {}

    // A label: no border, no background, neither selectable nor editable.
    template <typename T = OVTextField>
    static std::shared_ptr<T> defaultTextField() {
        auto field = std::make_shared<T>();
        field->setBordered(false);
        field->setDrawsBackground(false);
        field->setSelectable(false);
        field->setEditable(false);
        return field;
    }
    // The grey 13 pt label of the login screens.
    template <typename T = OVTextField>
    static std::shared_ptr<T> loginPlaceholderTextField() {
        auto field = std::make_shared<T>();
        field->setTextColor(plat::Color::rgb255(174, 174, 174));
        field->setWantsLayer(true);
        field->setEditable(false);
        field->setFont(plat::Font::named("HelveticaNeue", 13));
        field->setBordered(false);
        return field;
    }

    using plat::TextField::setStringValue;
    void setStringValue(const std::string& utf8) override;
    void setStringValue(std::optional<std::string> utf8);
    void setAttributedStringValue(const plat::AttributedString& text) override;
    bool becomeFirstResponder() override;

    const std::shared_ptr<PlaceholderTextView>& placeholderView() const { return reservedPlaceholder_; }
    // Takes `view` when one is given; returns the current placeholder view.
    std::shared_ptr<PlaceholderTextView> placeholderView(std::shared_ptr<PlaceholderTextView> view);
    void setPlaceholderAttributedString(const plat::AttributedString& text) override;
    plat::Point placeholderPoint() const { return placeholderPoint_; }
    void setPlaceholderPoint(plat::Point point);

    // Return and Enter are handled (do nothing); every other command is not.
    bool controlTextViewDoCommandBySelector(plat::FieldEditor& editor, const std::string& selector) override;
    // Opens the process's emoji picker in a popover above the field; each
    // emoji picked replaces the text, for as long as the field exists. The
    // field owns the popover it shows (the popover owns the picker's screen),
    // so a closed popover goes away with the field or the next one shown.
    void showEmoji();
    const std::shared_ptr<OVPopover>& emojiPopover() const { return emojiPopover_; }
    // Replaces the whole text by the emoji.
    void insertEmoji(const std::string& emoji);

    bool placeHolderOnSelf() const { return placeHolderOnSelf_; }
    void setPlaceHolderOnSelf(bool flag) { placeHolderOnSelf_ = flag; }
    bool isInitialize() const { return isInitialize_; }
    void setIsInitialize(bool flag) { isInitialize_ = flag; }
    const std::shared_ptr<OVTextFieldDelegate>& fieldDelegate() const { return fieldDelegate_; }
    void setFieldDelegate(std::shared_ptr<OVTextFieldDelegate> delegate) { fieldDelegate_ = std::move(delegate); }
    plat::Size textOffset() const { return textOffset_; }
    void setTextOffset(plat::Size offset) { textOffset_ = offset; }

private:
    void tellDelegate();
    void updatePlaceholderWhileEditing();

    bool placeHolderOnSelf_ = false;
    bool isInitialize_ = false;
    std::shared_ptr<OVTextFieldDelegate> fieldDelegate_;
    std::shared_ptr<PlaceholderTextView> reservedPlaceholder_;
    std::shared_ptr<OVPopover> emojiPopover_;
    plat::Point placeholderPoint_;
    plat::Size textOffset_;
};

}  // namespace lumoro
