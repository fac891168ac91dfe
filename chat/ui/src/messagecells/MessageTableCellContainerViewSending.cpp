// The container's send state: which mark an own message shows next to its
// time, how the cell follows the item's sender, the send-error alert and
// the deletion of a message from its cell.
#include <algorithm>

#include "chat/engine/DialogExtensions.h"
#include "chat/engine/MessageCategory.h"
#include "chat/engine/SenderItem.h"
#include "chat/ui/messagecells/MessageTableCellContainerView.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "foundation/images/BundleImage.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Spinner.h"
#include "platform/ui/Window.h"
#include "schema/local/LocalMessages.h"

namespace lumoro {
namespace {

constexpr double kCircleSize = 6;
constexpr double kSpinnerSize = 14;
constexpr double kErrorButtonSize = 18;

// The unread dot: a small blue disc.
class UnreadCircleView : public plat::View {
public:
    using plat::View::View;
    void drawRect(const plat::Rect&) override {
        if (auto* context = plat::GraphicsContext::current())
            context->fillEllipse(bounds(), plat::Color::rgb255(29, 128, 204));
    }
};

// The error button: its picture, and the alert on a click.
class SendErrorButton : public plat::ImageView {
public:
    explicit SendErrorButton(std::function<void()> action) : action_(std::move(action)) {}
    // The press does nothing by itself; the action waits for the release.
    void mouseDown(const plat::Event&) override {}
    void mouseUp(const plat::Event&) override {
        if (action_) action_();
    }

private:
    std::function<void()> action_;
};

}  // namespace

// Makes the marks once, hidden, for checkActionState and setEditable to reveal. The circle and the
// check mark sit inside rightView_ and move with it, while broadcast_ and errorButton_ hang on the
// cell itself and must be placed one by one.
void MessageTableCellContainerView::buildSendMarks() {
    rightView_ = OVView::make<OVView>(plat::Rect{});
    addSubview(rightView_);
    circle_ = std::make_shared<UnreadCircleView>(plat::Rect{0, 4, kCircleSize, kCircleSize});
    circle_->setHidden(true);
    rightView_->addSubview(circle_);
    selectButton_ = std::make_shared<plat::ImageView>(plat::Rect{});
    selectButton_->setImage(imageNamed("ComposeCheck"));
    selectButton_->setHidden(true);
    rightView_->addSubview(selectButton_);
    broadcast_ = std::make_shared<plat::ImageView>(plat::Rect{});
    broadcast_->setImage(imageNamed("broadcastSendingGray"));
    // Placement subtracts the frame's height from the row's, so the mark needs its picture's size
    // before it is first placed.
    if (broadcast_->image()) broadcast_->setFrameSize(broadcast_->image()->size());
    broadcast_->setHidden(true);
    addSubview(broadcast_);
    // The cell owns this button, so a shared pointer to the cell in the action would be a cycle
    // that keeps both alive.
    auto button = std::make_shared<SendErrorButton>([this] { alertError(); });
    button->setImage(imageNamed("ChatMessageError"));
    // Drawn smaller than its picture: it stands just left of the time.
    button->setFrameSize({kErrorButtonSize, kErrorButtonSize});
    button->setHidden(true);
    errorButton_ = button;
    addSubview(errorButton_);
}

// Marks are drawn plainly until they first animate.
plat::Layer& MessageTableCellContainerView::animatedLayer(plat::View& view) {
    if (!view.layer()) view.setWantsLayer(true);
    return *view.layer();
}

// Shares ownership with the cell but points at its SenderListener part. Each call gives the same
// address, so the listener that is removed is the one that was added.
std::shared_ptr<SenderListener> MessageTableCellContainerView::asListener() {
    return std::shared_ptr<SenderListener>(shared_from_this(), static_cast<SenderListener*>(this));
}

// Null for a missing item, an item without a local message and an incoming message alike; callers
// need just the one test.
std::shared_ptr<TL_localMessage> MessageTableCellContainerView::ownMessage() const {
    if (!item_ || !item_->localMessage() || !item_->localMessage()->n_out) return nullptr;
    return item_->localMessage();
}

bool MessageTableCellContainerView::inBroadcastList() const {
    const auto message = item_ ? item_->localMessage() : nullptr;
    const auto conversation = message ? dialog(message) : nullptr;
    return conversation && type(*conversation) == dialog_type::kBroadcast;
}

bool MessageTableCellContainerView::screenInSelection() const {
    auto sending = sending_.lock();
    return sending && sending->inSelectionMode();
}

// No sender means nothing is under way, so the item can be edited. With a sender, only the sent
// state allows it: a failed or waiting message cannot be edited.
bool MessageTableCellContainerView::canEdit() const {
    if (!item_) return false;
    const auto& sender = item_->messageSender();
    return !sender || sender->state() == SenderItem::kSent;
}

// A new item: its sender hears this cell (a waiting one is told to send).
void MessageTableCellContainerView::followSender() {
    const auto sender = item_ ? item_->messageSender() : nullptr;
    if (!sender) {
        if (spinner_) spinner_->removeFromSuperview();
        spinner_.reset();
        return;
    }
    sender->addEventListener(asListener());
    if (sender->state() == SenderItem::kReady) sender->send();
    else checkState(*sender);
}

// Works out the one mark to show and hides the others. An own unread message without a sender is
// already delivered and gets the unread mark; with a sender it gets the error or the sending mark.
// Once it is read, none of these applies.
void MessageTableCellContainerView::checkActionState(bool) {
    ++actionChecks_;
    const auto message = ownMessage();
    const auto& sender = item_ ? item_->messageSender() : nullptr;
    int32_t next = kActionNone;
    if (message && message->unread) {
        if (!sender) next = kActionUnread;
        else if (sender->state() == SenderItem::kFailed) next = kActionError;
        else next = kActionSending;  // waiting or sending: the spinner's turn
    }
    // An own service message that failed offers the same alert.
    if (item_ && !message && item_->delivery() == MessageTableItem::Delivery::Failed) next = kActionError;
    // The old state is kept for one test below: only a step from sending to unread pops the
    // circle, so a row that was already unread when checked again stays still.
    const int32_t previous = std::exchange(actionState_, next);
    const bool broadcast = inBroadcastList();
    const plat::Rect b = bounds();
    const double W = b.width();
    const double H = item_ ? item_->viewSize().height : b.height();
    const bool header = item_ && item_->isHeaderMessage();
    const double dateWidth = item_ ? item_->dateSize().width : 0;
    // The screen is asked here, not editable_, so marks placed during selection mode already stand
    // shifted.
    const double s = screenInSelection() ? kOffsetEditable : 0;
    // In a broadcast list the broadcast picture takes the circle's place; the two are not shown
    // together.
    circle_->setHidden(!(next == kActionUnread && !broadcast));
    const double iconHeight = broadcast_->frame().height();
    broadcast_->setFrameOrigin({W - dateWidth - 53 - s, H - iconHeight - (header ? 29 : 5)});
    broadcast_->setHidden(!(next == kActionUnread && broadcast));
    if (previous == kActionSending && next == kActionUnread && !broadcast) popCircle();
    const double buttonHeight = errorButton_->frame().height();
    errorButton_->setFrameOrigin({W - dateWidth - 53 - s, H - buttonHeight - (header ? 28 : 4)});
    errorButton_->setHidden(next != kActionError);
    // Each check hides the spinner first. If the send is still going, the delayed block shows it
    // again, so a repeated check also starts the wait anew.
    if (spinner_) spinner_->setHidden(true);
    if (next == kActionSending) showSpinnerLater();
    setNeedsDisplay(true);
}

// The disc is 6 points wide, so it grows from 3 points to full size.
void MessageTableCellContainerView::popCircle() {
    auto pop = plat::BasicAnimation::make("transform.scale");
    pop->setFromValue(0.5);
    pop->setToValue(1.0);
    pop->setDuration(0.1);
    animatedLayer(*circle_).addAnimation(pop, "scale");
}

// Half a second on, a send still under way shows its spinner (one that ends
// sooner never does). The block holds the cell weakly: a cell that went
// meanwhile (or a queue emptied at exit) has no spinner to show.
void MessageTableCellContainerView::showSpinnerLater() {
    std::weak_ptr<MessageTableCellContainerView> weak =
        std::static_pointer_cast<MessageTableCellContainerView>(shared_from_this());
    plat::dispatchMainAfter(kSpinnerDelay, [weak] {
        auto self = weak.lock();
        // Everything is tested afresh after the wait: the send may have ended, or the cell may
        // have taken an item that is not sending.
        if (!self || self->actionState_ != kActionSending || !self->spinner_) return;
        const double W = self->bounds().width();
        const double H = self->item_ ? self->item_->viewSize().height : self->bounds().height();
        const bool header = self->item_ && self->item_->isHeaderMessage();
        const double dateWidth = self->item_ ? self->item_->dateSize().width : 0;
        // Stands in the broadcast mark's column: with a cell 500 wide, 60 high and a date 40 wide,
        // a plain row gives x = 407 and y = 60 - 14 - 5 = 41, a header row y = 17.
        self->spinner_->setFrameOrigin({W - dateWidth - 53, H - kSpinnerSize - (header ? 29 : 5)});
        self->spinner_->setHidden(false);
    });
}

// Brings the spinner and the marks in line with the sender's state. The spinner exists only while
// the state is sending; it is made hidden and left for showSpinnerLater to reveal.
void MessageTableCellContainerView::checkState(SenderItem& sender) {
    if (sender.state() == SenderItem::kSending) {
        if (!spinner_) {
            spinner_ = std::make_shared<plat::Spinner>(plat::Rect{0, 0, kSpinnerSize, kSpinnerSize});
            // Flexible left and bottom margins keep the spinner at its distance from the right
            // edge when the cell is resized.
            spinner_->setAutoresizingMask(plat::Autoresizing::MinXMargin | plat::Autoresizing::MinYMargin);
            spinner_->setColor(plat::Color::rgb255(128, 128, 128));
            spinner_->setHidden(true);
            spinner_->startAnimation();
            addSubview(spinner_);
        }
    } else {
        if (spinner_) spinner_->removeFromSuperview();
        spinner_.reset();
        if (sender.state() == SenderItem::kSent) {
            // A sent message has no more to report, so the cell stops listening and the item lets
            // its sender go. This must come before checkActionState, which reads an unread message
            // without a sender as delivered and turns the sending mark into the circle.
            sender.removeEventListener(asListener());
            if (item_ && item_->messageSender().get() == &sender) item_->setMessageSender(nullptr);
        }
    }
    checkActionState(true);
}

void MessageTableCellContainerView::onAddedListener(SenderItem& sender) {
    if (item_ && item_->messageSender().get() == &sender) setNeedsDisplay(true);
}

void MessageTableCellContainerView::onProgressChanged(SenderItem& sender) {
    if (item_ && item_->messageSender().get() == &sender) setNeedsDisplay(true);
}

// Cells are reused, so a report can come from an earlier item's sender. That sender is dropped
// here and the marks of the present item stay untouched.
void MessageTableCellContainerView::onStateChanged(SenderItem& sender) {
    if (!item_ || item_->messageSender().get() != &sender) {
        // The sender of an item this cell showed before.
        sender.removeEventListener(asListener());
        return;
    }
    checkState(sender);
    if (sender.state() == SenderItem::kCancelled) deleteAndCancel();
}

void MessageTableCellContainerView::alertError() {
    auto sending = sending_.lock();
    plat::Window* window = sending ? sending->alertWindow() : nullptr;
    // Without a window there is nothing to hang the sheet on, and without an item no message for
    // the answer to act on.
    if (!window || !item_) {
        LUM_LOG_WARN("the send-error alert has no window to show on");
        return;
    }
    alert_ = std::make_shared<plat::Alert>();
    alert_->setAlertStyle(plat::Alert::Style::Informational);
    alert_->setMessageText(LocalizedStringTable::lookup("Alert.MessagesSendError.Desc"));
    alert_->setInformativeText(LocalizedStringTable::lookup("Alert.MessagesSendError.Text"));
    alert_->addButtonWithTitle(LocalizedStringTable::lookup("Alert.Button.TryAgain"));
    alert_->addButtonWithTitle(LocalizedStringTable::lookup("Alert.Button.Delete"));
    // This answer has no branch in alertDidEnd, so the message stays as it is, still marked as
    // failed.
    alert_->addButtonWithTitle(LocalizedStringTable::lookup("Alert.Button.Ignore"));
    // The handler holds the cell, the alert and the item strongly, so all three last until the
    // sheet is answered. The item is captured by itself because the cell may show another one by
    // then.
    auto self = std::static_pointer_cast<MessageTableCellContainerView>(shared_from_this());
    auto alert = alert_;
    MessageTableItemPtr item = item_;
    LUM_LOG_INFO("the send-error alert is shown");
    alert_->beginSheetModalForWindow(*window, [self, alert, item](long code) {
        // The alert goes once its handler has run (it may not free itself inside its own call).
        plat::dispatchMain([alert] {});
        // A newer alert may have taken the member's place meanwhile; only the one that has just
        // ended is let go.
        if (self->alert_ == alert) self->alert_.reset();
        self->alertDidEnd(code, item);
    });
}

// Acts on the item the alert was raised for, not on item_. Trying again is left to the screen and
// does nothing if that is gone.
void MessageTableCellContainerView::alertDidEnd(long returnCode, const MessageTableItemPtr& item) {
    LUM_LOG_INFO("the send-error alert ended with %ld", returnCode);
    auto sending = sending_.lock();
    if (returnCode == kAlertTryAgain) {
        if (sending) sending->resendItem(item);
    } else if (returnCode == kAlertDelete) {
        deleteAndCancel(item);
    }
}

// The sender leaves the item and this cell before it is cancelled: its
// cancel reports state 16 at once, which must not delete a second time.
void MessageTableCellContainerView::deleteAndCancel(const MessageTableItemPtr& item) {
    if (!item) return;
    // Held by value: the item gives up its pointer on the next line, and the sender must live on
    // to be cancelled.
    const std::shared_ptr<SenderItem> sender = item->messageSender();
    item->setMessageSender(nullptr);
    if (sender) {
        sender->removeEventListener(asListener());
        // A failed or already cancelled send has nothing left to stop.
        if (sender->state() != SenderItem::kFailed && sender->state() != SenderItem::kCancelled) sender->cancel();
    }
    if (auto sending = sending_.lock()) sending->deleteMessageOfItem(item);
    if (item->message()) {
        auto info = std::make_shared<UserInfo>();
        info->set(KEY_MESSAGE, item->message());
        Notification::performData(DELETE_MESSAGE, info);
    }
    // The answer to an alert can come after the cell has moved on; the marks then belong to
    // another item and are left alone.
    if (item == item_) checkActionState(true);
}

}  // namespace lumoro
