#include "chat/ui/compose/ChatParticipantRowView.h"

#include <algorithm>
#include <map>

#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"
#include "chat/ui/compose/ChatParticipantItem.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "foundation/images/NamedImages.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextField.h"
#include "uikit/controls/OVButton.h"

namespace lumoro {

namespace {

constexpr double kTextX = 236, kNameY = 26, kStatusY = 7, kTextHeight = 18;
const plat::Color kAvatarColor = plat::Color::rgb255(0xC8, 0xD6, 0xE5);
const plat::Color kNameColor = plat::Color::rgb255(0x33, 0x33, 0x33);
const plat::Color kGrey = plat::Color::rgb255(0xAE, 0xAE, 0xAE);
const plat::Color kOnlineColor = plat::Color::rgb255(0x1D, 0x80, 0xCC);

const plat::Font& nameFont() {
    static const plat::Font font = plat::Font::named("HelveticaNeue", 14);
    return font;
}

const plat::Font& statusFont() {
    static const plat::Font font = plat::Font::named("HelveticaNeue", 12.5);
    return font;
}

plat::Size kickSize() {
    auto image = image_kick();
    return image ? image->size() : plat::Size{16, 16};
}

// The avatar placeholder, filled once per pixel scale: a list redraws a
// row at every rebuild, and copying the circle's pixels costs far less than
// filling the circle's path each time. Main thread only, as drawing is.
plat::Image& avatarPicture(double scale) {
    static std::map<double, plat::ImagePtr> pictures;
    plat::ImagePtr& picture = pictures[scale];
    if (!picture) {
        const plat::Rect frame = ChatParticipantRowView::avatarFrame();
        picture = plat::Image::make(frame.size, scale);
        plat::GraphicsContext context(*picture);
        context.fillEllipse({{0, 0}, frame.size}, kAvatarColor);
    }
    return *picture;
}

// One line as a borderless label would draw it: inset inside its frame and
// cut at the frame's edge.
void drawLine(plat::GraphicsContext& context, const std::string& text, const plat::Rect& frame, const plat::Font& font,
              const plat::Color& color) {
    if (text.empty()) return;
    context.saveState();
    context.clipToRect(frame);
    context.drawText(text, frame.insetBy(plat::TextField::kTextInsetX, plat::TextField::kTextInsetY),
                     {font, color, plat::TextAlignment::Left});
    context.restoreState();
}

// A count text ending at `right`. A text of one style is drawn right-aligned,
// so the line it draws gives its width; measuring it first would shape it
// a second time at every redraw.
void drawCountText(plat::GraphicsContext& context, const OVMutableAttributedString& text, double right, double y) {
    const auto& runs = text.runs();
    if (runs.size() == 1 && !runs.front().style.attachment) {
        plat::TextStyle style = runs.front().style;
        style.alignment = int(plat::TextAlignment::Right);
        const double height = style.font.value_or(plat::Font::systemFont(12)).lineHeight();
        context.drawAttributedString(plat::AttributedString(text.text(), style), plat::Rect{0, y, right, height});
        return;
    }
    const plat::Size size = text.size();
    context.drawAttributedString(text, plat::Rect{right - size.width, y, size.width, size.height});
}

}  // namespace

ChatParticipantRowView::~ChatParticipantRowView() { Notification::removeObserver(busToken_.get()); }

void ChatParticipantRowView::initialize() {
    OVRowView::initialize();
    std::weak_ptr<ChatParticipantRowView> weak = std::static_pointer_cast<ChatParticipantRowView>(shared_from_this());
    Notification::addObserver(std::static_pointer_cast<const void>(busToken_), USER_STATUS,
                              [weak](const NotificationEvent& event) {
                                  const int32_t* id = event.userInfo ? event.userInfo->get<int32_t>(KEY_USER_ID) : nullptr;
                                  if (auto self = weak.lock(); self && id) self->userStatusChanged(*id);
                              });
}

void ChatParticipantRowView::userStatusChanged(int32_t userId) {
    auto item = participant();
    if (!item || !item->user() || item->user()->n_id != userId) return;
    const std::string before = status_;
    redrawRow();
    if (status_ != before) LUM_LOG_INFO("the member row of user %d reads \"%s\"", userId, status_.c_str());
}

void ChatParticipantRowView::setFrame(const plat::Rect& frame) {
    OVRowView::setFrame(frame);
    layout();
}

// The remove button keeps 34 points to the right edge.
void ChatParticipantRowView::layout() {
    if (!kick_) return;
    const plat::Size size = kick_->frame().size;
    kick_->setFrameOrigin({bounds().width() - size.width - 34, 10});
}

double ChatParticipantRowView::textWidth() const {
    const double kick = kick_ ? kick_->frame().width() : kickSize().width;
    return std::max(10.0, bounds().width() - kTextX - kick - 44);
}

plat::Rect ChatParticipantRowView::nameFrame() const { return {kTextX, kNameY, textWidth(), kTextHeight}; }
plat::Rect ChatParticipantRowView::statusFrame() const { return {kTextX, kStatusY, textWidth(), kTextHeight}; }
plat::Rect ChatParticipantRowView::avatarFrame() { return {180, 3, 44, 44}; }
plat::Color ChatParticipantRowView::nameColor() const { return blocked_ ? kGrey : kNameColor; }

bool ChatParticipantRowView::showsKickButton() const { return kick_ && !kick_->isHidden() && kick_->superview() == this; }

void ChatParticipantRowView::makeKickButton() {
    kick_ = std::make_shared<OVButton>(plat::Rect{{0, 10}, kickSize()});
    kick_->setImage(image_kick(), 0);
    kick_->setImage(image_kick(), 2);
    std::weak_ptr<ChatParticipantRowView> weak = std::static_pointer_cast<ChatParticipantRowView>(shared_from_this());
    kick_->setTarget(std::make_shared<int>(0), [weak] {
        if (auto self = weak.lock()) self->kickPressed();
    });
    addSubview(kick_);
    layout();
    applyBlockedToKick();
}

void ChatParticipantRowView::showKickButton(bool shown) {
    if (!kick_) {
        if (!shown) return;
        makeKickButton();
    }
    if (kick_->isHidden() == !shown) return;
    kick_->setHidden(!shown);
}

std::shared_ptr<ChatParticipantItem> ChatParticipantRowView::participant() const {
    return std::dynamic_pointer_cast<ChatParticipantItem>(rowItem());
}

void ChatParticipantRowView::redrawRow() {
    auto item = participant();
    if (!item) return;
    setBlocked(item->isBlocking());
    showKickButton(item->isCanKicked());
    const auto& user = item->user();
    name_ = user ? fullName(user) : std::string();
    const int32_t self = !user ? 0 : item->selfId() ? *item->selfId() : UsersManager::currentUserId();
    if (!user) {
        status_.clear();
    } else if (isOnline(user, self)) {
        status_ = LocalizedStringTable::lookup("Account.Online");
        statusColor_ = kOnlineColor;
    } else {
        status_ = lastSeen(user, self);
        statusColor_ = kGrey;
    }
    setNeedsDisplay(true);
}

void ChatParticipantRowView::kickPressed() {
    auto item = participant();
    if (!item || blocked_) return;
    setBlocked(true);
    if (ChatParticipantOwner* owner = item->viewController()) owner->kickParticipantByItem(item);
}

void ChatParticipantRowView::setBlocked(bool blocked) {
    if (blocked == blocked_) return;
    blocked_ = blocked;
    applyBlockedToKick();
    setNeedsDisplay(true);
}

void ChatParticipantRowView::applyBlockedToKick() {
    if (!kick_) return;
    kick_->setAlphaValue(blocked_ ? 0.5 : 1);
    kick_->setDisabled(blocked_);
}

bool ChatParticipantRowView::drawsCounts() const {
    auto item = participant();
    return item && row() == 1 && (item->membersCount() || item->onlineCount());
}

void ChatParticipantRowView::drawRect(const plat::Rect& dirty) {
    OVRowView::drawRect(dirty);
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    context->drawImage(avatarPicture(context->pixelScale()), avatarFrame(), {}, plat::CompositeOp::SourceOver,
                       avatarAlpha());
    drawLine(*context, name_, nameFrame(), nameFont(), nameColor());
    drawLine(*context, status_, statusFrame(), statusFont(), statusColor_);
    if (!drawsCounts()) return;
    auto item = participant();
    if (item->membersCount()) drawCountText(*context, *item->membersCount(), kCountsRight, 28);
    if (item->onlineCount()) drawCountText(*context, *item->onlineCount(), kCountsRight, 10);
}

}  // namespace lumoro
