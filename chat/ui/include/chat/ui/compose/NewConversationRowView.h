#pragma once
// The row of one chat contact (NewConversationRowItem): its 44-point
// avatar, the full name (at most 200 points wide), the last-seen line and,
// while the list lets several people be chosen (modes 1 and 3), a check box
// at (10, 20). A click in those modes checks or unchecks the row, shows it
// selected (#6896BA) or not and tells the list's delegate. No screen of
// this system shows these rows.

#include <memory>

#include "platform/ui/Color.h"
#include "uikit/lists/OVRowView.h"

namespace lumoro {

class NewConversationRowItem;
class OVAvatarImageView;
class OVCheckBox;
class OVTextField;

class NewConversationRowView : public OVRowView {
public:
    using OVRowView::OVRowView;
    void initialize() override;
    void redrawRow() override;
    void mouseDown(const plat::Event& e) override;
    void drawRect(const plat::Rect& dirty) override;

    // Shows the row selected or not; the background changes only with the state.
    void setSelected(bool selected, bool animation);
    bool showsSelected() const { return showsSelected_; }
    // The selected state of the item's two texts.
    void checkSelected(bool selected) override;

    std::shared_ptr<NewConversationRowItem> item() const;
    const std::shared_ptr<OVCheckBox>& checkBox() const { return checkBox_; }
    const std::shared_ptr<OVAvatarImageView>& avatarImageView() const { return avatarImageView_; }
    const std::shared_ptr<OVTextField>& titleTextField() const { return titleTextField_; }
    const std::shared_ptr<OVTextField>& lastSeenTextField() const { return lastSeenTextField_; }

private:
    void showTexts();

    std::shared_ptr<OVCheckBox> checkBox_;
    std::shared_ptr<OVAvatarImageView> avatarImageView_;
    std::shared_ptr<OVTextField> titleTextField_;
    std::shared_ptr<OVTextField> lastSeenTextField_;
    bool showsSelected_ = false;
};

}  // namespace lumoro
