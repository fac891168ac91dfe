#pragma once
// What every message cell does: it shows one list item with the author
// header (when the item shows it), the time on the right, the pick check
// box while the list is in its selection state, and a highlight when a
// jump lands on it. The kinds draw their content into `contentRect`.

#include <functional>
#include <memory>

#include "chat/ui/messagecells/MessageCellPicking.h"
#include "chat/ui/messagelist/MessageTableItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "uikit/views/OVView.h"

namespace plat {
class GraphicsContext;
}

namespace lumoro {

// The author's round picture beside a header message.
class MessageAvatarView : public OVView {
public:
    static constexpr double kSize = 36;
    using OVView::OVView;
    void setImage(plat::ImagePtr image);
    const plat::ImagePtr& image() const { return image_; }
    void drawRect(const plat::Rect& dirty) override;

private:
    plat::ImagePtr image_;
};

class MessageTableCellContainerView : public OVView {
public:
    static constexpr double kCheckBoxSize = 18;
    static constexpr double kLeftInset = 70;
    // The time's x in the right area, and part of its width.
    static constexpr double kOffsetUnreadMark = 14;

    explicit MessageTableCellContainerView(plat::Rect frame = {});
    ~MessageTableCellContainerView() override;

    // The right area holds the unread dot, the time at x 14 and the check
    // mark 6 points from its right end.
    static plat::Size rightAreaSize(plat::Size dateSize, plat::Size checkSize);
    static double checkMarkX(double rightAreaWidth, double checkWidth);
    // The round placeholder of an author without a picture.
    static plat::ImagePtr avatarPlaceholder();
    const std::shared_ptr<MessageAvatarView>& avatarImageView() const { return avatar_; }

    virtual void setItem(const MessageTableItemPtr& item);
    const MessageTableItemPtr& item() const { return item_; }
    // Whether the item can be picked (items with a sender cannot, here none has one).
    virtual bool canEdit() const { return item_ != nullptr; }
    void setEditable(bool editable, bool animated);
    bool isEditable() const { return editable_; }
    // Sets the item's pick flag and shows it.
    void setSelected(bool selected, bool animated);
    // Brings the send and read marks up to date with the item's message.
    void checkActionState(bool animated);
    int checkActionStateCount() const { return actionChecks_; }
    // The highlight of a jumped-to message, and its end.
    void searchSelection();
    void stopSearchSelection();
    bool isSearchSelected() const { return searchSelected_; }

    void drawRect(const plat::Rect& dirty) override;
    // A click on a failed own message's mark sends it again through this.
    void setResendAction(std::function<void(const MessageTableItemPtr&)> action) { resend_ = std::move(action); }
    void mouseDown(const plat::Event& e) override;
    // Picking goes to the list; the check zone is the right-hand strip of
    // the time and the send state (and the check box while picking).
    void setPicking(std::weak_ptr<MessageCellPicking> picking) { picking_ = std::move(picking); }
    plat::Rect checkZoneRect() const;
    void mouseDragged(const plat::Event& e) override;
    void mouseUp(const plat::Event& e) override;
    // Where the delivery mark of an own service message shows.
    plat::Rect deliveryMarkRect() const;

protected:
    // Where the kind draws its content (the header and time around it):
    // x 79, y 8 under a header (else 6), the item's content height.
    plat::Rect contentRect() const;
    virtual void drawContent(const plat::Rect& rect) = 0;
    // Told after the selection mode changed.
    virtual void editableChanged() {}

private:
    void drawDeliveryMark(plat::GraphicsContext& context) const;
    void loadAvatar();
    std::shared_ptr<MessageAvatarView> avatar_;
    std::function<void(const MessageTableItemPtr&)> resend_;
    std::weak_ptr<MessageCellPicking> picking_;
    bool pickPressed_ = false;
    MessageTableItemPtr item_;
    bool editable_ = false;
    bool searchSelected_ = false;
    int actionChecks_ = 0;
};

}  // namespace lumoro
