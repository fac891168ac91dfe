/*
 * A text row of fixed height that acts as a button: a mouse release and the Space, Return and
 * keypad Enter keys all end in performClick().
 */
#include "account/tab/UserInfoShortButtonView.h"

#include "account/tab/TabLabel.h"
#include "platform/ui/Event.h"

namespace lumoro {

std::shared_ptr<UserInfoShortButtonView> UserInfoShortButtonView::buttonWithText(const std::string& title,
                                                                                 TapBlock block) {
    auto row = std::make_shared<UserInfoShortButtonView>();
    row->setTitle(title);
    row->block_ = std::move(block);
    return row;
}

UserInfoShortButtonView::UserInfoShortButtonView(plat::Rect frame) : plat::View(frame) {
    textButton_ = makeTabLabel(plat::Rect{0, 11, frame.size.width, 20});
    textButton_->setFont(plat::Font::systemFont(14));
    addSubview(textButton_);
    // The base constructor took the frame as given; this call brings the height to kRowHeight.
    setFrame(frame);
}

// Origin and width pass through, but the height asked for is replaced, so a caller can't stretch a
// row.
void UserInfoShortButtonView::setFrame(const plat::Rect& frame) {
    plat::Rect clamped = frame;
    clamped.size.height = kRowHeight;
    plat::View::setFrame(clamped);
}

void UserInfoShortButtonView::mouseUp(const plat::Event&) { performClick(); }

void UserInfoShortButtonView::keyDown(const plat::Event& e) {
    if (e.keyCode == plat::KeyCode::Space || e.keyCode == plat::KeyCode::Return ||
        e.keyCode == plat::KeyCode::KeypadEnter) {
        performClick();
        return;
    }
    // Other keys keep the base view's handling.
    plat::View::keyDown(e);
}

}  // namespace lumoro
