/*
 * Forms the common frame of a message row: avatar, author's name, time, delivery mark, forwarded
 * part and mouse handling, around a content area that subclasses fill through drawContent().
 * setItem() passes each new message through the same steps, so a reused cell keeps nothing of the
 * last one. A press is claimed by the author zones first, then by row picking, then by the base
 * view, and mouseUp() follows the same order to finish what the press began. Heights are counted
 * from the bottom, so header pieces are placed by subtracting from the row's height.
 */
#include "chat/ui/messagecells/MessageTableCellContainerView.h"

#include "chat/ui/messagecells/MessageAuthorPage.h"
#include "chat/ui/messagecells/MessageForwardedView.h"
#include "foundation/LocalizedStringTable.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"
#include "directory/model/lumDirectoryUser.h"
#include "foundation/images/BundleImage.h"
#include "media/images/OwnPicture.h"
#include "platform/core/MainQueue.h"
#include "store/DirectoryUserRecord.h"
#include "uikit/images/OVImageUtils.h"

namespace lumoro {

void MessageAvatarView::setImage(plat::ImagePtr image) {
    image_ = std::move(image);
    setNeedsDisplay(true);
}

void MessageAvatarView::drawRect(const plat::Rect&) {
    auto* context = plat::GraphicsContext::current();
    if (context && image_) context->drawImage(*image_, bounds());
}

MessageTableCellContainerView::MessageTableCellContainerView(plat::Rect frame) : OVView(frame) {
    avatar_ = OVView::make<MessageAvatarView>(plat::Rect{{29, 0}, {MessageAvatarView::kSize, MessageAvatarView::kSize}});
    avatar_->setHidden(true);
    addSubview(avatar_);
    fwd_ = OVView::make<MessageForwardedView>(plat::Rect{});
    fwd_->setHidden(true);
    addSubview(fwd_);
    buildSendMarks();
}

MessageTableCellContainerView::~MessageTableCellContainerView() = default;

// The width holds the date, the unread mark's offset and 32 more points; the height is the larger
// of the date's height and the check's width.
plat::Size MessageTableCellContainerView::rightAreaSize(plat::Size dateSize, plat::Size checkSize) {
    return {dateSize.width + kOffsetUnreadMark + 32, std::max(checkSize.width, dateSize.height)};
}

double MessageTableCellContainerView::checkMarkX(double rightAreaWidth, double checkWidth) {
    return rightAreaWidth - checkWidth - 6;
}

plat::ImagePtr MessageTableCellContainerView::avatarPlaceholder() {
    // Rounded once, on the first call, and shared by the cells afterwards. If the icon cannot be
    // loaded the placeholder is null, and the avatar view then draws nothing.
    static const plat::ImagePtr placeholder = [] {
        plat::ImagePtr contacts = imageNamed("TabIconContacts");
        const plat::Size size{MessageAvatarView::kSize, MessageAvatarView::kSize};
        return contacts ? OVImageUtils::roundedImageNew(contacts, size) : contacts;
    }();
    return placeholder;
}

void MessageTableCellContainerView::setItem(const MessageTableItemPtr& item) {
    // Stored first, because the steps below read item_ and not the argument.
    item_ = item;
    const double height = item ? item->viewSize().height : bounds().height();
    avatar_->setFrameOrigin({29, height - 43});
    // Only a message that heads its group shows the avatar, matching authorNameFrame(), which is
    // empty for the others.
    avatar_->setHidden(!item || !item->isHeaderMessage());
    loadAvatar();
    layoutForwarded();
    layoutRightView();
    setRightLayerToEditablePosition(editable_);
    followSender();
    checkActionState(true);
    setSelected(item && item->isSelected(), false);
    setNeedsDisplay(true);
}

// A reused cell shows the placeholder until the picture of its own author
// comes; a late picture of the author of an earlier item is dropped.
void MessageTableCellContainerView::loadAvatar() {
    avatar_->setImage(avatarPlaceholder());
    auto user = item_ ? std::dynamic_pointer_cast<const lumDirectoryUser>(item_->lumUser()) : nullptr;
    if (!user) return;
    const std::string author = user->lumUserId();
    // The own photo uploaded in this session: the directory still names the one before.
    if (const plat::ImagePtr own = OwnPicture::of(author))
        return avatar_->setImage(OVImageUtils::roundedImageNew(own, avatar_->bounds().size));
    std::weak_ptr<MessageTableCellContainerView> weak =
        std::static_pointer_cast<MessageTableCellContainerView>(shared_from_this());
    auto answer = [weak, author](plat::ImagePtr image) {
        plat::dispatchMain([weak, author, image] {
            auto self = weak.lock();
            // The check goes by author and not by item: if the cell has moved on to another
            // message of the same author, the picture still fits and is used.
            if (!self || !self->item_ || self->item_->authorId() != author) return;
            const plat::Size size = self->avatar_->bounds().size;
            self->avatar_->setImage(image ? OVImageUtils::roundedImageNew(image, size) : avatarPlaceholder());
        });
    };
    std::const_pointer_cast<lumDirectoryUser>(user)->getHeadImage(answer);
}

void MessageTableCellContainerView::searchSelection() {
    searchSelected_ = true;
    setNeedsDisplay(true);
}

void MessageTableCellContainerView::stopSearchSelection() {
    searchSelected_ = false;
    setNeedsDisplay(true);
}

plat::Rect MessageTableCellContainerView::deliveryMarkRect() const {
    const plat::Rect b = bounds();
    const double top = b.height() - MessageTableItem::kContentPadding;
    return {{b.width() - 20, top - 15}, {14, 14}};
}

// An own service message on its way: a grey ring (a failed one shows the
// error button instead).
void MessageTableCellContainerView::drawDeliveryMark(plat::GraphicsContext& context) const {
    // A corner radius of 7 on a 14 by 14 square makes the outline a full circle.
    if (item_->delivery() == MessageTableItem::Delivery::Sending)
        context.strokeRoundedRect(deliveryMarkRect(), 7, plat::Color::rgb255(190, 190, 190));
}

void MessageTableCellContainerView::mouseDown(const plat::Event& e) {
    const plat::Point at = convertPointFromWindow(e.locationInWindow);
    // In selection mode the author zones are off, so a click on a name or an avatar picks the row
    // like a click elsewhere.
    authorPressed_ = !editable_ ? authorZoneAt(at) : AuthorZone::None;
    // The press stops here and is finished in mouseUp(), where the page opens only if the pointer
    // is still on the same zone.
    if (authorPressed_ != AuthorZone::None) return;
    // A message being sent (or failed) can be neither picked nor open the selection mode.
    if (item_ && item_->messageSender()) return;
    auto picking = picking_.lock();
    // In selection mode the whole row picks; otherwise only the strip at the right edge does.
    if (picking && item_ && (editable_ || checkZoneRect().contains(at))) {
        // Remembered so that the drag and the release that follow go to the picker and not to the
        // base view.
        pickPressed_ = true;
        picking->pickPressed(*this);
        return;
    }
    OVView::mouseDown(e);
}

namespace {
// The author's name and the forwarded run's header text: HelveticaNeue 13.
plat::TextAttributes rowTextAttributes(plat::Color colour) {
    plat::TextAttributes attributes;
    attributes.font = plat::Font::named("HelveticaNeue", 13);
    attributes.color = colour;
    return attributes;
}
plat::TextAttributes authorNameAttributes() { return rowTextAttributes(plat::Color::rgb255(29, 128, 204)); }
plat::TextAttributes forwardHeaderAttributes() { return rowTextAttributes(plat::Color::rgb255(155, 155, 155)); }
}  // namespace

std::string MessageTableCellContainerView::authorName() const {
    if (!item_) return {};
    // The directory's name comes first, then the author's id, and the sender's id when both are
    // empty.
    std::string author = item_->lumUser() ? item_->lumUser()->getName() : std::string();
    if (author.empty()) author = item_->authorId().empty() ? item_->senderId() : item_->authorId();
    return author;
}

plat::Rect MessageTableCellContainerView::authorNameFrame() const {
    if (!item_ || !item_->isHeaderMessage()) return {};
    const plat::Rect b = bounds();
    // The name starts at 77 and leaves 80 free on the right for the time: a row 500 wide gives it
    // at most 343. A name measured at 90.2 takes 91, so the clickable frame ends with the text and
    // not with the free room.
    const double room = std::max(0.0, b.width() - 77 - 80);
    const double width = std::min(room, std::ceil(authorNameAttributes().font.sizeOfText(authorName()).width));
    return {{77, b.height() - 24}, {width, 18}};
}

MessageTableCellContainerView::AuthorZone MessageTableCellContainerView::authorZoneAt(plat::Point at) const {
    if (!item_) return AuthorZone::None;
    if (!avatar_->isHidden() && avatar_->frame().contains(at)) return AuthorZone::Author;
    if (authorNameFrame().contains(at)) return AuthorZone::Author;
    if (fwd_->isHidden()) return AuthorZone::None;
    // The forwarded view's frames are in its own coordinates, so the point is moved by that view's
    // origin before they are compared.
    const plat::Point inForwarded{at.x - fwd_->frame().minX(), at.y - fwd_->frame().minY()};
    if (fwd_->avatar()->frame().contains(inForwarded) || fwd_->nameFrame().contains(inForwarded))
        return AuthorZone::ForwardedAuthor;
    return AuthorZone::None;
}

// A click on the avatar or the name opens the author's page (a forwarded
// message's own author's from its part), unless the pointer left them.
void MessageTableCellContainerView::openAuthorPageAt(plat::Point at) {
    const AuthorZone pressed = authorPressed_;
    // Cleared before any return, so that a release outside the zone does not leave the press
    // pending for the next click.
    authorPressed_ = AuthorZone::None;
    if (pressed == AuthorZone::None || authorZoneAt(at) != pressed || !item_) return;
    openUserPage(pressed == AuthorZone::Author ? authorPageUserId(*item_) : forwardedAuthorPageUserId(*item_));
}

plat::Rect MessageTableCellContainerView::checkZoneRect() const {
    const plat::Rect b = bounds();
    // The rightmost 80 points: in a row 500 wide, 420 to 500. A row only 60 wide is covered
    // entirely, without a negative origin.
    return {{std::max(0.0, b.width() - 80), 0}, {std::min(80.0, b.width()), b.height()}};
}

void MessageTableCellContainerView::mouseDragged(const plat::Event& e) {
    auto picking = picking_.lock();
    if (pickPressed_ && picking) {
        picking->pickDragged(e.locationInWindow);
        return;
    }
    OVView::mouseDragged(e);
}

void MessageTableCellContainerView::mouseUp(const plat::Event& e) {
    if (authorPressed_ != AuthorZone::None) {
        openAuthorPageAt(convertPointFromWindow(e.locationInWindow));
        return;
    }
    auto picking = picking_.lock();
    if (pickPressed_) {
        // Cleared even when the picker is gone by now, otherwise the next drag would still count
        // as picking.
        pickPressed_ = false;
        if (picking) picking->pickReleased();
        return;
    }
    OVView::mouseUp(e);
}

void MessageTableCellContainerView::layoutForwarded() {
    const bool forwarded = item_ && item_->isForwadedMessage();
    fwd_->setHidden(!forwarded);
    if (!forwarded) return;
    const double H = item_->viewSize().height;
    // The view spans the item's full height, so the positions computed in layoutFor() are measured
    // from the row's own bottom.
    fwd_->setFrame({{MessageForwardedView::kX, 0}, {std::max(0.0, bounds().width() - 160), H}});
    fwd_->layoutFor(H, item_->isHeaderMessage(), item_->isHeaderForwardedMessage(),
                    item_->forwardMessageAttributedString());
}

plat::Rect MessageTableCellContainerView::forwardHeaderTextFrame() const {
    // Only the first message of a forwarded run carries the header text. The empty rectangle for
    // the others is what drawRect() tests before drawing it.
    if (!item_ || !item_->isForwadedMessage() || !item_->isHeaderForwardedMessage()) return {};
    const plat::Size size = forwardHeaderAttributes().font.sizeOfText(LocalizedStringTable::lookup("Messages.ForwardedMessages"));
    const double H = item_->viewSize().height;
    const double h = std::ceil(size.height);
    // Under an author's name the text moves down: 30 from the top instead of 12. In a row 100 high
    // with text 16 high its y is 54 instead of 72.
    return {{80, H - h - (item_->isHeaderMessage() ? 30 : 12)}, {std::ceil(size.width), h}};
}

plat::Rect MessageTableCellContainerView::contentRect() const {
    // Forwarded content starts 50 points further right, leaving room for the bar and the second
    // avatar.
    const double kContentX = item_ && item_->isForwadedMessage() ? 129 : 79;
    const plat::Rect b = bounds();
    const bool header = item_ && item_->isHeaderMessage();
    const double height = item_ ? item_->contentSize().height : 0;
    const double width = item_ ? item_->contentSize().width : 0;
    // The content is cut to what the row has left: 600 points of forwarded content in a row 500
    // wide get 500 - 129 = 371, and a very narrow row gets 0.
    return {{kContentX, header ? 8.0 : 6.0}, {std::max(0.0, std::min(width, b.width() - kContentX)), height}};
}

void MessageTableCellContainerView::drawRect(const plat::Rect& dirty) {
    auto* context = plat::GraphicsContext::current();
    if (!context || !item_) return;
    const plat::Rect b = bounds();
    // The search highlight wins over the selection, and a row with neither is white.
    const int ground = searchSelected_ ? 244 : selected_ ? 250 : 255;
    context->fillRect(b, plat::Color::rgb255(ground, ground, ground));
    if (item_->isHeaderMessage())
        context->drawText(authorName(), {{77, b.height() - 24}, {std::max(0.0, b.width() - 77 - 80), 18}},
                          authorNameAttributes());
    plat::TextAttributes time;
    time.font = plat::Font::named("HelveticaNeue", 11);
    time.color = plat::Color::rgb255(160, 160, 160);
    time.alignment = plat::TextAlignment::Right;
    const plat::Rect right = rightView_->frame();
    const double timeWidth = std::max(item_->dateSize().width, 50.0);
    // The text is right-aligned in a box at least 50 wide, and widening the box moves its left
    // edge only. With a date 30 wide the box starts 20 points earlier and ends at the same place.
    const double timeX = right.minX() + kOffsetUnreadMark + item_->dateSize().width - timeWidth;
    context->drawText(item_->timeText(), {{timeX, right.maxY() - 16}, {timeWidth, 14}}, time);
    drawDeliveryMark(*context);
    if (const plat::Rect header = forwardHeaderTextFrame(); !header.isEmpty())
        context->drawText(LocalizedStringTable::lookup("Messages.ForwardedMessages"), header, forwardHeaderAttributes());
    // Comes after the ground has been filled, which would otherwise paint over the subclass's
    // content.
    drawContent(contentRect());
    (void)dirty;
}

}  // namespace lumoro
