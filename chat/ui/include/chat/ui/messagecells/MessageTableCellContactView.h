#pragma once
// The cell of a shared contact: the contact's 36-point avatar, its name as
// a title that opens the chat user's profile (blue; dark grey and disabled
// without a chat user), the number beside it, and for a chat user who is
// not yet a contact (kinds 3 and 5) an add-contact button 20 points after
// the number, placed by the first item that needs it. The button asks the
// contacts manager once and is ready again when the answer is no.

#include <memory>

#include "chat/ui/messagecells/MessageTableCellContainerView.h"
#include "chat/ui/messagelist/MessageTableItemContact.h"

namespace lumoro {

class OVAvatarImageView;
class OVTextButton;
class OVTextField;

class MessageTableCellContactView : public MessageTableCellContainerView {
public:
    static constexpr plat::Size kAddButtonSize{60, 25};

    explicit MessageTableCellContactView(plat::Rect frame = {});
    void initialize() override;

    void setItem(const MessageTableItemPtr& item) override;
    std::shared_ptr<MessageTableItemContact> contactItem() const;
    // The avatar's and the title's click: the chat profile of the item's user.
    void openProfile();
    void addContact();
    bool isAdding() const { return adding_; }
    void mouseDown(const plat::Event& e) override;

    const std::shared_ptr<OVAvatarImageView>& contactImageView() const { return avatar_; }
    const std::shared_ptr<OVTextButton>& titleTextButton() const { return title_; }
    const std::shared_ptr<OVTextField>& phoneNumberTextView() const { return number_; }
    const std::shared_ptr<OVTextButton>& addButton() const { return addButton_; }

protected:
    void drawContent(const plat::Rect& rect) override;

private:
    std::shared_ptr<OVAvatarImageView> avatar_;
    std::shared_ptr<OVTextButton> title_;
    std::shared_ptr<OVTextField> number_;
    std::shared_ptr<OVTextButton> addButton_;
    bool adding_ = false;
};

}  // namespace lumoro
