/*
 * Holds two name fields and a notice line for editing a user's name. setUser only stores the user;
 * buildPage copies the stored names into the fields, so it has to run after setUser, and
 * newContact later reads the fields back into a contact.
 */
#include "chat/ui/profile/UserInfoEditContainerView.h"

#include "directory/ui/UserInfoShortTextEditView.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

void UserInfoEditContainerView::initialize() {
    OVView::initialize();
    const double width = bounds().width();
    // With a height of 600 the first name sits at y = 410, the last name at 358 and the notice at
    // 320.
    const double top = bounds().height() - 190;
    first_ = OVView::make<UserInfoShortTextEditView>(plat::Rect{180, top, width - 200, 42});
    last_ = OVView::make<UserInfoShortTextEditView>(plat::Rect{180, top - 52, width - 200, 42});
    notice_ = std::make_shared<OVTextField>(plat::Rect{180, top - 90, width - 200, 20});
    notice_->setEditable(false);
    notice_->setBordered(false);
    notice_->setBezeled(false);
    notice_->setDrawsBackground(false);
    notice_->setTextColor(plat::Color::rgb255(0xD0, 0x3B, 0x3B));
    notice_->setHidden(true);
    for (const auto& view : std::initializer_list<plat::ViewPtr>{first_, last_, notice_}) addSubview(view);
}

void UserInfoEditContainerView::setUser(std::shared_ptr<SVUser> user) { user_ = std::move(user); }

void UserInfoEditContainerView::buildPage() {
    notice_->setHidden(true);
    first_->textView()->setStringValue(user_ ? user_->first_name : std::string());
    last_->textView()->setStringValue(user_ ? user_->last_name : std::string());
}

std::shared_ptr<TL_inputPhoneContact> UserInfoEditContainerView::newContact() const {
    if (!user_) return nullptr;
    const std::string first = first_->textView()->stringValue(), last = last_->textView()->stringValue();
    // In type 1, names left unchanged give null, the same answer as for no user; in other types
    // the contact is built even from untouched fields.
    if (type_ == 1 && first == user_->first_name && last == user_->last_name) return nullptr;
    return TL_inputPhoneContact::create(0, user_->phone, first, last);
}

void UserInfoEditContainerView::showNotice(const std::string& text) {
    notice_->setStringValue(text);
    notice_->setHidden(false);
}

}  // namespace lumoro
