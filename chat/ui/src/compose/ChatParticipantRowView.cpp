#include "chat/ui/compose/ChatParticipantRowView.h"

#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"
#include "chat/ui/compose/ChatParticipantItem.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/images/NamedImages.h"
#include "platform/ui/GraphicsContext.h"
#include "uikit/controls/OVButton.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

namespace {

constexpr double kAvatarSide = 44;

std::shared_ptr<OVTextField> rowLabel(plat::Point origin) {
    auto field = std::make_shared<OVTextField>(plat::Rect{origin.x, origin.y, 10, 18});
    field->setEditable(false);
    field->setSelectable(false);
    field->setBordered(false);
    field->setBezeled(false);
    field->setDrawsBackground(false);
    return field;
}

plat::Size kickSize() {
    auto image = image_kick();
    return image ? image->size() : plat::Size{16, 16};
}

}  // namespace

void ChatParticipantRowView::initialize() {
    OVRowView::initialize();
    avatar_ = OVView::make(plat::Rect{180, 3, kAvatarSide, kAvatarSide});
    avatar_->setDrawBlock([view = avatar_.get()] {
        if (auto* context = plat::GraphicsContext::current())
            context->fillEllipse(view->bounds(), plat::Color::rgb255(0xC8, 0xD6, 0xE5));
    });
    name_ = rowLabel({236, 26});
    name_->setFont(plat::Font::named("HelveticaNeue", 14));
    name_->setTextColor(plat::Color::rgb255(0x33, 0x33, 0x33));
    status_ = rowLabel({236, 7});
    status_->setFont(plat::Font::named("HelveticaNeue", 12.5));
    kick_ = std::make_shared<OVButton>(plat::Rect{{0, 10}, kickSize()});
    kick_->setImage(image_kick(), 0);
    kick_->setImage(image_kick(), 2);
    std::weak_ptr<ChatParticipantRowView> weak = std::static_pointer_cast<ChatParticipantRowView>(shared_from_this());
    kick_->setTarget(std::make_shared<int>(0), [weak] {
        if (auto self = weak.lock()) self->kickPressed();
    });
    kick_->setHidden(true);
    for (const plat::ViewPtr& view : std::initializer_list<plat::ViewPtr>{avatar_, name_, status_, kick_}) addSubview(view);
    layout();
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
    const double textWidth = std::max(10.0, bounds().width() - 236 - size.width - 44);
    for (const auto& field : {name_, status_}) field->setFrameSize({textWidth, 18});
}

std::shared_ptr<ChatParticipantItem> ChatParticipantRowView::participant() const {
    return std::dynamic_pointer_cast<ChatParticipantItem>(rowItem());
}

// The base's setItem refills the row through redrawRow.
void ChatParticipantRowView::setItem(const OVRowItemPtr& item, bool selected) { OVRowView::setItem(item, selected); }

void ChatParticipantRowView::redrawRow() {
    auto item = participant();
    if (!item) return;
    setBlocked(item->isBlocking());
    kick_->setHidden(!item->isCanKicked());
    const auto& user = item->user();
    name_->setStringValue(user ? fullName(user) : std::string());
    const int32_t self = !user ? 0 : item->selfId() ? *item->selfId() : UsersManager::currentUserId();
    if (!user) {
        status_->setStringValue(std::string());
    } else if (isOnline(user, self)) {
        status_->setStringValue(LocalizedStringTable::lookup("Account.Online"));
        status_->setTextColor(plat::Color::rgb255(0x1D, 0x80, 0xCC));
    } else {
        status_->setStringValue(lastSeen(user, self));
        status_->setTextColor(plat::Color::rgb255(0xAE, 0xAE, 0xAE));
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
    blocked_ = blocked;
    avatar_->setAlphaValue(blocked ? 0.5 : 1);
    kick_->setAlphaValue(blocked ? 0.5 : 1);
    kick_->setDisabled(blocked);
    const plat::Color grey = plat::Color::rgb255(0xAE, 0xAE, 0xAE);
    name_->setTextColor(blocked ? grey : plat::Color::rgb255(0x33, 0x33, 0x33));
}

bool ChatParticipantRowView::drawsCounts() const {
    auto item = participant();
    return item && row() == 1 && (item->membersCount() || item->onlineCount());
}

void ChatParticipantRowView::drawRect(const plat::Rect& dirty) {
    OVRowView::drawRect(dirty);
    if (!drawsCounts()) return;
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    auto item = participant();
    auto draw = [&](const std::optional<OVMutableAttributedString>& text, double y) {
        if (!text) return;
        const plat::Size size = text->size();
        context->drawAttributedString(*text, plat::Rect{kCountsRight - size.width, y, size.width, size.height});
    };
    draw(item->membersCount(), 28);
    draw(item->onlineCount(), 10);
}

}  // namespace lumoro
