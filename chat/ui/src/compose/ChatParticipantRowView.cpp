#include "chat/ui/compose/ChatParticipantRowView.h"

#include <algorithm>
#include <map>

#include "chat/engine/UserDisplayTexts.h"
#include "chat/ui/compose/ChatParticipantItem.h"
#include "platform/core/Log.h"
#include "foundation/images/NamedImages.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextField.h"
#include "uikit/controls/OVButton.h"
#include "uikit/views/ViewAdditions.h"

namespace lumoro {

namespace {

constexpr double kTextX = 236, kNameY = 26, kStatusY = 7, kTextHeight = 18;
const plat::Color kAvatarColor = plat::Color::rgb255(0xC8, 0xD6, 0xE5);
const plat::Color kGrey = plat::Color::rgb255(0xAE, 0xAE, 0xAE);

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

ChatParticipantRowView::~ChatParticipantRowView() {
    if (statusField_) statusField_->setStatusDelegate(nullptr);
}

void ChatParticipantRowView::initialize() {
    OVRowView::initialize();
    statusField_ = OVStatusTextField::make(statusFrame());
    statusField_->setSelector(OVStatusTextField::Selector::statusForGroupInfo);
    statusField_->setStatusDelegate(this);
}

void ChatParticipantRowView::OVStatusTextFieldDidChanged(OVStatusTextField& field) {
    placeStatusField();
    setNeedsDisplay(true);
    // A status event's new line is logged; binding the row's user is not.
    if (!binding_ && field.user())
        LUM_LOG_INFO("the member row of user %d reads \"%s\"", field.user()->n_id, statusText().c_str());
}

// Fitted to its text, and cut at the line's frame.
void ChatParticipantRowView::placeStatusField() {
    if (!statusField_) return;
    const plat::Rect line = statusFrame();
    statusField_->sizeToFit();
    statusField_->setFrame({line.origin, {std::min(line.width(), statusField_->frame().width()), line.height()}});
}

std::string ChatParticipantRowView::statusText() const { return statusField_ ? statusField_->stringValue() : std::string(); }

plat::Color ChatParticipantRowView::statusColor() const {
    const auto& text = statusField_ ? statusField_->currentAttributedString() : nullptr;
    if (!text || text->runs().empty() || !text->runs().front().style.foregroundColor) return kGrey;
    return *text->runs().front().style.foregroundColor;
}

void ChatParticipantRowView::setFrame(const plat::Rect& frame) {
    OVRowView::setFrame(frame);
    layout();
    placeStatusField();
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
// The name's look is the user's chat-information title: its colour, or the
// colour it takes in a selected row while the row is busy, and its font.
const plat::TextStyle& ChatParticipantRowView::nameStyle() const {
    static const plat::TextStyle none;
    return nameTitle_ && !nameTitle_->runs().empty() ? nameTitle_->runs().back().style : none;
}

plat::Color ChatParticipantRowView::nameColor() const {
    const plat::Color normal = nameStyle().foregroundColor.value_or(plat::Color::rgb255(34, 34, 34));
    if (!blocked_ || !nameTitle_) return normal;
    const auto& colors = nameTitle_->normalColors();
    const auto selected = colors.find(normal);
    return selected == colors.end() ? kGrey : selected->second;
}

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
    nameTitle_ = user ? chatInfoTitle(user) : nullptr;
    name_ = nameTitle_ ? nameTitle_->utf8() : user ? fullName(user) : std::string();
    binding_ = true;
    statusField_->setUser(user);
    binding_ = false;
    // Unbinding keeps the text shown: a row without a user has no line.
    if (!user) statusField_->setStringValue(std::string());
    placeStatusField();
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
    if (statusField_) statusField_->setSelected(blocked);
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
    drawLine(*context, name_, nameFrame(), nameStyle().font.value_or(plat::Font::named("Helvetica", 12.5)), nameColor());
    drawHeldView(*context, *statusField_);
    if (!drawsCounts()) return;
    auto item = participant();
    if (item->membersCount()) drawCountText(*context, *item->membersCount(), kCountsRight, 28);
    if (item->onlineCount()) drawCountText(*context, *item->onlineCount(), kCountsRight, 10);
}

}  // namespace lumoro
