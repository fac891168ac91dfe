#pragma once
// Row 0 of the conference creation screen: a round avatar showing the first
// letter of the name, the editable conference name with its underline, and
// the video check box. Every change is told to the screen (updateCompose).

#include <memory>
#include <string>

#include "conference/compose/ConferenceVideoCheckBox.h"
#include "schema/Generated.h"
#include "uikit/lists/OVRowItem.h"
#include "uikit/lists/OVRowView.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

class ComposeConferenceCreateViewController;

// The item of the header row; its hash, 0, names it in the table.
class CreateConferenceHeaderItem : public OVRowItem {
public:
    uint64_t hash() override { return 0; }
};

// The name field: tells the header of every edit; Return asks the screen to finish.
class ConferenceNameInput : public OVTextField {
public:
    using OVTextField::OVTextField;
    // The name input of a creation header `headerWidth` wide (the group
    // chat's too): HelveticaNeue 16 without border, the localised
    // placeholder in #A0A0A0.
    static std::shared_ptr<ConferenceNameInput> makeForHeader(double headerWidth, const std::string& placeholderKey);
    // The first character (a whole UTF-8 sequence) of a text: the avatar's initial.
    static std::string firstCharacter(const std::string& text);
    std::function<void()> onChange;
    std::function<void()> onReturn;
    void textDidChange() override;
    bool controlTextViewDoCommandBySelector(plat::FieldEditor& editor, const std::string& selector) override;
};

class CreateConferenceHeaderView : public OVRowView {
public:
    static constexpr double kHeight = 100;

    using OVRowView::OVRowView;
    void initialize() override;

    // The name field's change callback.
    void controlTextDidChange();
    // Shows the name's first letter (or the placeholder's) and tells the screen;
    // reads the name field itself.
    void setName();
    // The check box's action.
    void clickVideo();
    void drawRect(const plat::Rect& dirty) override;
    // The row ignores clicks outside its controls.
    void mouseDown(const plat::Event&) override {}

    const std::shared_ptr<ConferenceNameInput>& textView() const { return textView_; }
    const std::shared_ptr<OVTextField>& nameField() const { return nameField_; }
    const std::shared_ptr<ConferenceVideoCheckBox>& videoBtn() const { return videoBtn_; }
    bool hasVideo() const { return hasVideo_; }
    const std::shared_ptr<TL_chat>& chat() const { return chat_; }
    void setController(const std::shared_ptr<ComposeConferenceCreateViewController>& controller) {
        controller_ = controller;
    }

private:
    void tellController();

    std::shared_ptr<ConferenceNameInput> textView_;
    std::shared_ptr<OVTextField> nameField_;
    std::shared_ptr<OVView> avatar_;
    std::shared_ptr<ConferenceVideoCheckBox> videoBtn_;
    bool hasVideo_ = false;
    std::shared_ptr<TL_chat> chat_;
    std::weak_ptr<ComposeConferenceCreateViewController> controller_;
};

}  // namespace lumoro
