#pragma once
// What every message cell does: it shows one list item with the author
// header (when the item shows it), the time on the right, the pick check
// box while the list is in its selection state, and a highlight when a
// jump lands on it. The kinds draw their content into `contentRect`.
//
// An own message being sent shows how that stands next to its time: a
// spinner while its sender sends (after half a second), an error button
// once it failed (its alert sends again or deletes), and a blue dot while
// the other party has not read it (a broadcast icon in a broadcast list).
// The cell follows the item's sender as one of its listeners.

#include <functional>
#include <memory>
#include <string>

#include "chat/engine/SenderListener.h"
#include "chat/ui/messagecells/MessageCellPicking.h"
#include "chat/ui/messagecells/MessageCellSending.h"
#include "chat/ui/messagelist/MessageTableItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "uikit/views/OVView.h"

namespace lumoro {
class SenderItem;
class TL_localMessage;
}

namespace plat {
class Alert;
class GraphicsContext;
class Layer;
class ImageView;
class Spinner;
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

class MessageForwardedView;

class MessageTableCellContainerView : public OVView, public SenderListener {
public:
    // How an own message's sending stands.
    enum ActionState : int32_t { kActionUnread = 0, kActionNone = 1, kActionSending = 2, kActionError = 3 };
    // The send-error alert's buttons.
    static constexpr long kAlertTryAgain = 1000;
    static constexpr long kAlertDelete = 1001;
    // The left shift of the right area and the send marks in selection mode.
    static constexpr double kOffsetEditable = 30;
    static constexpr double kSpinnerDelay = 0.5;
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
    // The forwarded part (hidden unless the item is forwarded) and where the
    // header text of a run of forwarded messages stands (empty: none).
    const std::shared_ptr<MessageForwardedView>& fwdContainer() const { return fwd_; }
    plat::Rect forwardHeaderTextFrame() const;

    virtual void setItem(const MessageTableItemPtr& item);
    const MessageTableItemPtr& item() const { return item_; }
    // Whether the item can be picked: not while its sender waits, sends,
    // failed or was cancelled.
    virtual bool canEdit() const;
    void setEditable(bool editable, bool animated);
    bool isEditable() const { return editable_; }
    // Sets the item's pick flag and shows it: the check mark pops (key
    // "scale") and the row's ground turns 250 grey (key "background").
    // The same state again changes nothing.
    virtual void setSelected(bool selected, bool animated);
    bool isSelected() const { return selected_; }
    // Places the right area, the broadcast icon and the error button, 30
    // points further left in selection mode.
    void setRightLayerToEditablePosition(bool editable);
    // Brings the send and read marks up to date with the item's message.
    void checkActionState(bool animated);
    int checkActionStateCount() const { return actionChecks_; }
    int32_t actionState() const { return actionState_; }

    // ---- Send state (MessageTableCellContainerViewSending.cpp) ----
    // Where a send error is resent or deleted, and the alert's window.
    void setSending(std::weak_ptr<MessageCellSending> sending) { sending_ = std::move(sending); }
    std::shared_ptr<MessageCellSending> sending() const { return sending_.lock(); }
    // Follows a sender's state: the spinner while it sends; once sent the
    // cell leaves it and the item drops it.
    void checkState(SenderItem& sender);
    void onStateChanged(SenderItem& sender) override;
    void onProgressChanged(SenderItem& sender) override;
    void onAddedListener(SenderItem& sender) override;
    // The error button's alert, as a sheet on the main window.
    void alertError();
    void alertDidEnd(long returnCode, const MessageTableItemPtr& item);
    // The alert on screen, until it ends.
    const std::shared_ptr<plat::Alert>& sendErrorAlert() const { return alert_; }
    // Cancels the item's sender unless it failed or was cancelled, then
    // deletes the message from the store and its row, once.
    void deleteAndCancel(const MessageTableItemPtr& item);
    void deleteAndCancel() { deleteAndCancel(item_); }
    const std::shared_ptr<plat::View>& circleView() const { return circle_; }
    const std::shared_ptr<plat::ImageView>& broadcastImageView() const { return broadcast_; }
    const std::shared_ptr<plat::View>& errorSendingButton() const { return errorButton_; }
    const std::shared_ptr<plat::Spinner>& progressIndicator() const { return spinner_; }
    const std::shared_ptr<OVView>& rightView() const { return rightView_; }
    const std::shared_ptr<plat::ImageView>& selectButton() const { return selectButton_; }
    // The highlight of a jumped-to message, and its end.
    void searchSelection();
    void stopSearchSelection();
    bool isSearchSelected() const { return searchSelected_; }

    void drawRect(const plat::Rect& dirty) override;
    void mouseDown(const plat::Event& e) override;
    // Picking goes to the list; the check zone is the right-hand strip of
    // the time and the send state (and the check box while picking).
    void setPicking(std::weak_ptr<MessageCellPicking> picking) { picking_ = std::move(picking); }
    plat::Rect checkZoneRect() const;
    void mouseDragged(const plat::Event& e) override;
    void mouseUp(const plat::Event& e) override;
    // The author's name of a header row as drawn (empty: none), and whose
    // page a click at that point opens (outside selection mode).
    enum class AuthorZone { None, Author, ForwardedAuthor };
    plat::Rect authorNameFrame() const;
    AuthorZone authorZoneAt(plat::Point at) const;
    // Where the delivery mark of an own service message shows.
    plat::Rect deliveryMarkRect() const;

protected:
    // Where the kind draws its content (the header and time around it):
    // x 79 (129 for a forwarded message), y 8 under a header (else 6), the
    // item's content height.
    plat::Rect contentRect() const;
    virtual void drawContent(const plat::Rect& rect) = 0;
    // Told after the selection mode changed.
    virtual void editableChanged() {}

private:
    void drawDeliveryMark(plat::GraphicsContext& context) const;
    void loadAvatar();
    void buildSendMarks();
    void followSender();
    void showSpinnerLater();
    void popCircle();
    // The item's schema message when it is an own one.
    std::shared_ptr<TL_localMessage> ownMessage() const;
    bool inBroadcastList() const;
    bool screenInSelection() const;
    std::shared_ptr<SenderListener> asListener();
    static plat::Layer& animatedLayer(plat::View& view);
    void setRowBackground(bool selected, bool animated);
    void popCheckMark();
    void slideMarks(bool editable);
    void layoutRightView();
    std::shared_ptr<MessageAvatarView> avatar_;
    std::shared_ptr<MessageForwardedView> fwd_;
    void layoutForwarded();
    std::string authorName() const;
    void openAuthorPageAt(plat::Point at);
    std::weak_ptr<MessageCellPicking> picking_;
    AuthorZone authorPressed_ = AuthorZone::None;
    std::weak_ptr<MessageCellSending> sending_;
    bool pickPressed_ = false;
    MessageTableItemPtr item_;
    bool editable_ = false;
    bool selected_ = false;
    int32_t actionState_ = kActionNone;
    std::shared_ptr<OVView> rightView_;
    std::shared_ptr<plat::ImageView> selectButton_;
    std::shared_ptr<plat::View> circle_;
    std::shared_ptr<plat::ImageView> broadcast_;
    std::shared_ptr<plat::View> errorButton_;
    std::shared_ptr<plat::Spinner> spinner_;
    std::shared_ptr<plat::Alert> alert_;
    bool searchSelected_ = false;
    int actionChecks_ = 0;
};

}  // namespace lumoro
