/*
 * Draws a rounded search box that holds an icon, an inner text field and a clear button. Text
 * typed into the inner field is cleaned first, then the change handler makes the box show or hide
 * the clear button and pass the text to its delegate. Escape, the clear button and the box's
 * setStringValue end in the same controlTextDidChange, so button and delegate stay in step. Focus
 * depends on a flag: the inner field turns down the first offer until isInitialize is set, which a
 * click does beforehand.
 */
#include "uikit/text/OVSearchTextField.h"

#include "foundation/LocalizedStringTable.h"
#include "foundation/images/BundleImage.h"
#include "platform/ui/Event.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Window.h"

namespace lumoro {

namespace {

// The search resumes behind the inserted text, so a replacement may contain the pattern without
// looping; the pattern must not be empty. One pass over four spaces, pairs to singles, leaves two,
// which is why the caller repeats it.
void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

const plat::Color kPlaceholderGrey = plat::Color::rgb255(174, 174, 174);
const plat::Color kBoxGrey = plat::Color::rgb255(244, 244, 244);

}  // namespace

// "  a   b  " becomes "a b ". Trailing spaces shrink to one but stay, so the next word can be
// typed. Cleaning the result again changes nothing, which matters because textDidChange cleans its
// own earlier output.
std::string cleanSearchText(const std::string& input) {
    std::string text = input;
    replaceAll(text, "<", "&lt;");
    replaceAll(text, ">", "&gt;");
    // Newlines go before the spaces are handled: dropping one between two spaces leaves a double
    // space for the last step to reduce.
    replaceAll(text, "\n", "");
    size_t lead = text.find_first_not_of(' ');
    text.erase(0, lead == std::string::npos ? text.size() : lead);
    while (text.find("  ") != std::string::npos) replaceAll(text, "  ", " ");
    return text;
}

// --- the input ---

void OVSearchInnerTextField::setStringValue(const std::string& utf8) {
    OVTextField::setStringValue(cleanSearchText(utf8));
}

bool OVSearchInnerTextField::becomeFirstResponder() {
    // The window offers focus once while it is being set up; the box does not take it then.
    if (!isInitialize()) {
        setIsInitialize(true);
        return false;
    }
    if (!OVTextField::becomeFirstResponder()) return false;
    if (searchDelegate_) searchDelegate_->searchFieldFocus();
    if (plat::FieldEditor* editor = currentEditor()) {
        // An empty selection at the end puts the caret behind the existing text.
        editor->setSelectedRange({static_cast<int64_t>(editor->text().size()), 0});
        editor->setNeedsDisplay(true);
    }
    return true;
}

void OVSearchInnerTextField::mouseDown(const plat::Event& e) {
    // Only the window's own offer while it is set up is turned down.
    setIsInitialize(true);
    OVTextField::mouseDown(e);
}

void OVSearchInnerTextField::textDidChange() {
    // Writing the cleaned text back before the handler runs means the handler reads the cleaned
    // form.
    setStringValue(stringValue());
    if (changeHandler_) changeHandler_();
}

void OVSearchInnerTextField::textDidEndEditing(int movement) {
    OVTextField::textDidEndEditing(movement);
    if (movement == plat::TextMovement::Other && searchDelegate_) searchDelegate_->searchFieldBlur();
}

void OVSearchInnerTextField::keyDown(const plat::Event& e) {
    if (e.keyCode == plat::KeyCode::Escape) {
        // Escape clears the search as the clear button does, so the list
        // is never left filtered by text no longer shown.
        if (cancelHandler_) cancelHandler_();
        else setStringValue(std::string());
        return;
    }
    OVTextField::keyDown(e);
}

void OVSearchInnerTextField::keyUp(const plat::Event& e) {
    OVTextField::keyUp(e);
    if (searchDelegate_ && searchDelegate_->answersSearchFieldDidEnter() && isEnterEvent(e))
        searchDelegate_->searchFieldDidEnter();
}

bool OVSearchInnerTextField::isEnterEvent(const plat::Event& e) {
    return e.keyCode == plat::KeyCode::Return || e.keyCode == plat::KeyCode::KeypadEnter;
}

// --- the box ---

OVSearchTextField::OVSearchTextField(plat::Rect frame) : OVView(frame) {
    const double width = frame.size.width, height = frame.size.height;
    trackingArea_ = std::make_shared<plat::TrackingArea>(
        bounds(), plat::TrackingOption::MouseEnteredAndExited | plat::TrackingOption::ActiveAlways, this);
    addTrackingArea(trackingArea_);

    containerView_ = OVView::make<OVView>(plat::Rect(0, 0, width, height));
    containerView_->setAutoresizingMask(plat::Autoresizing::WidthSizable);
    addSubview(containerView_);

    plat::ImagePtr magnifier = imageNamed("searchIcon");
    plat::Size iconSize = magnifier ? magnifier->size() : plat::Size{};
    icon_ = std::make_shared<plat::ImageView>(
        plat::Rect(13, plat::roundPoint((height - iconSize.height) / 2), iconSize.width, iconSize.height));
    icon_->setImage(magnifier);
    containerView_->addSubview(icon_);

    textField_ = std::make_shared<OVSearchInnerTextField>();
    // The field keeps plain pointers to the box in its delegate and both handlers, so it must not
    // outlive the box.
    textField_->setSearchDelegate(this);
    textField_->setChangeHandler([this] { controlTextDidChange(); });
    textField_->setCancelHandler([this] { cancelButtonClick(); });
    const std::string placeholder = LocalizedStringTable::lookup("Search");
    const plat::Font font = plat::Font::named("Helvetica-Light", 12);
    plat::TextStyle placeholderStyle;
    placeholderStyle.font = font;
    placeholderStyle.foregroundColor = kPlaceholderGrey;
    textField_->plat::TextField::setPlaceholderAttributedString(plat::AttributedString(placeholder, placeholderStyle));
    textField_->setPlaceholderPoint({2, 5});
    textField_->setBackgroundColor(plat::Color::clear());
    textField_->setFont(font);
    // The placeholder stands in as text just long enough to measure the field height, then is
    // cleared. The qualified calls skip the cleaning and the delegate call of the overrides.
    textField_->plat::TextField::setStringValue(placeholder);
    textField_->sizeToFit();
    const double fieldHeight = textField_->frame().size.height;
    textField_->plat::TextField::setStringValue(std::string());
    // For a box 200 by 30 and a field 16 high: x 30, y 7 - 3 = 4, width 140, leaving 30 on each
    // side.
    textField_->setFrame(plat::Rect(30, plat::roundPoint((height - fieldHeight) / 2) - 3,
                                    containerView_->frame().size.width - 30 - 30, fieldHeight));
    textField_->setBordered(false);
    textField_->setBezeled(false);
    containerView_->addSubview(textField_);

    cancelButton_ = OVView::make<OVButton>();
    plat::ImagePtr clear = imageNamed("clearr");
    cancelButton_->setImage(clear, 0);
    cancelButton_->setImage(imageNamed("clearActive"), 2);
    plat::Size clearSize = clear ? clear->size() : plat::Size{};
    // With a width of 200 and an image 14 wide, x is 176; the flexible left margin keeps the 10
    // points on the right when the box widens.
    cancelButton_->setFrame(plat::Rect(width - clearSize.width - 10, plat::roundPoint((height - clearSize.height) / 2),
                                       clearSize.width, clearSize.height));
    cancelButton_->setAutoresizingMask(plat::Autoresizing::MinXMargin);
    cancelButton_->setHidden(true);
    // The box owns the button, so the target must not own the box.
    cancelButton_->setTarget(std::shared_ptr<void>(std::shared_ptr<void>(), this), [this] { cancelButtonClick(); });
    addSubview(cancelButton_);

    containerView_->setWantsLayer(true);
}

std::shared_ptr<OVSearchTextField> OVSearchTextField::make(plat::Rect frame) {
    return OVView::make<OVSearchTextField>(frame);
}

void OVSearchTextField::setStringValue(const std::string& utf8) {
    textField_->setStringValue(utf8);
    // The inner setter does not run the change handler, so the box reports the change itself.
    controlTextDidChange();
}

void OVSearchTextField::controlTextDidChange() {
    const std::string text = textField_->stringValue();
    cancelButton_->setHidden(text.empty());
    if (delegate_) delegate_->searchFieldTextChange(text);
}

void OVSearchTextField::cancelButtonClick() {
    textField_->setStringValue(std::string());
    controlTextDidChange();
}

bool OVSearchTextField::becomeFirstResponder() {
    plat::Window* w = window();
    // Without a window there is no responder to change, so the field is asked directly.
    if (!w) return textField_->becomeFirstResponder();
    return w->makeFirstResponder(textField_.get());
}

bool OVSearchTextField::endEditing() {
    // Acts on the key window, which need not be the one holding this box; the answer is false when
    // there is none.
    plat::Window* w = plat::Window::keyWindow();
    return w ? w->makeFirstResponder(nullptr) : false;
}

void OVSearchTextField::searchFieldDidEnter() {
    if (delegate_ && delegate_->answersSearchFieldDidEnter()) delegate_->searchFieldDidEnter();
}

void OVSearchTextField::viewDidMoveToWindow() { containerView_->setFrameOrigin({0, 0}); }

void OVSearchTextField::drawRect(const plat::Rect& dirty) {
    OVView::drawRect(dirty);
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    if (!context) return;
    plat::Rect area = bounds();
    context->fillRoundedRect(plat::Rect(1, 1, area.size.width - 2, area.size.height - 2), kBoxCornerRadius, kBoxGrey);
}

void OVSearchTextField::mouseDown(const plat::Event& e) {
    if (textField_->currentEditor()) return OVView::mouseDown(e);
    // Without the flag the first click would be refused focus by the inner field.
    textField_->setIsInitialize(true);
    if (!becomeFirstResponder()) OVView::mouseDown(e);
}

void OVSearchTextField::mouseEntered(const plat::Event& e) {
    OVView::mouseEntered(e);
    isHover_ = true;
}

void OVSearchTextField::mouseExited(const plat::Event& e) {
    OVView::mouseExited(e);
    isHover_ = false;
}

}  // namespace lumoro
