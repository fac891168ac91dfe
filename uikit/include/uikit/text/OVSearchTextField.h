#pragma once
// The kit's search box: a light-grey rounded box with a magnifier, a
// one-line input with the "Search" placeholder and a clear button that shows
// while there is text. Every change of the (cleaned) search text and every
// Enter go to the delegate.

#include <memory>
#include <string>

#include "platform/ui/TrackingArea.h"
#include "uikit/controls/OVButton.h"
#include "uikit/text/OVTextField.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class OVSearchTextFieldDelegate {
public:
    virtual ~OVSearchTextFieldDelegate() = default;
    virtual void searchFieldTextChange(const std::string& text) = 0;
    virtual void searchFieldFocus() {}
    virtual void searchFieldBlur() {}
    // Enter is sent only to a delegate that answers it.
    virtual bool answersSearchFieldDidEnter() const { return false; }
    virtual void searchFieldDidEnter() {}
};

// Search texts are shown escaped, on one line, without leading or doubled spaces.
std::string cleanSearchText(const std::string& text);

// The input inside the search box: cleans every change at once and reports
// focus, loss of focus and Enter to its search delegate.
class OVSearchInnerTextField : public OVTextField {
public:
    explicit OVSearchInnerTextField(plat::Rect frame = {}) : OVTextField(frame) {}

    using OVTextField::setStringValue;
    void setStringValue(const std::string& utf8) override;
    bool becomeFirstResponder() override;
    // A click is the user's own request: it always takes the focus.
    void mouseDown(const plat::Event& e) override;
    void textDidChange() override;
    void textDidEndEditing(int movement) override;
    void keyDown(const plat::Event& e) override;
    void keyUp(const plat::Event& e) override;
    static bool isEnterEvent(const plat::Event& e);

    OVSearchTextFieldDelegate* searchDelegate() const { return searchDelegate_; }
    void setSearchDelegate(OVSearchTextFieldDelegate* delegate) { searchDelegate_ = delegate; }
    // Typed changes and Escape go here (the owning box).
    void setChangeHandler(std::function<void()> handler) { changeHandler_ = std::move(handler); }
    void setCancelHandler(std::function<void()> handler) { cancelHandler_ = std::move(handler); }

private:
    OVSearchTextFieldDelegate* searchDelegate_ = nullptr;
    std::function<void()> changeHandler_;
    std::function<void()> cancelHandler_;
};

class OVSearchTextField : public OVView, public OVSearchTextFieldDelegate {
public:
    static constexpr double kBoxCornerRadius = 6;

    explicit OVSearchTextField(plat::Rect frame = {});
    static std::shared_ptr<OVSearchTextField> make(plat::Rect frame = {});

    void setStringValue(const std::string& utf8);
    std::string stringValue() const { return textField_->stringValue(); }
    // The clear button follows the text; the delegate hears the text.
    void controlTextDidChange();
    void cancelButtonClick();
    bool becomeFirstResponder() override;
    // Ends whatever is being edited in the key window.
    bool endEditing();

    void searchFieldTextChange(const std::string&) override {}
    void searchFieldFocus() override { isActive_ = true; }
    void searchFieldBlur() override { isActive_ = false; }
    bool answersSearchFieldDidEnter() const override { return true; }
    void searchFieldDidEnter() override;

    void viewDidMoveToWindow() override;
    void drawRect(const plat::Rect& dirty) override;
    // A click anywhere on the box (the magnifier, the margins) focuses the input.
    void mouseDown(const plat::Event& e) override;
    void mouseEntered(const plat::Event& e) override;
    void mouseExited(const plat::Event& e) override;

    OVSearchTextFieldDelegate* delegate() const { return delegate_; }
    void setDelegate(OVSearchTextFieldDelegate* delegate) { delegate_ = delegate; }
    const std::shared_ptr<OVView>& containerView() const { return containerView_; }
    const std::shared_ptr<OVSearchInnerTextField>& textField() const { return textField_; }
    const std::shared_ptr<OVButton>& cancelButton() const { return cancelButton_; }
    const std::shared_ptr<plat::ImageView>& searchIcon() const { return icon_; }
    bool isActive() const { return isActive_; }
    bool isHover() const { return isHover_; }

private:
    std::shared_ptr<OVView> containerView_;
    std::shared_ptr<plat::ImageView> icon_;
    std::shared_ptr<OVSearchInnerTextField> textField_;
    std::shared_ptr<OVButton> cancelButton_;
    plat::TrackingAreaPtr trackingArea_;
    OVSearchTextFieldDelegate* delegate_ = nullptr;
    bool isActive_ = false;
    bool isHover_ = false;
};

}  // namespace lumoro
