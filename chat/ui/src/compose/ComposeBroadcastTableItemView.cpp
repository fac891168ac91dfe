#include "chat/ui/compose/ComposeBroadcastTableItemView.h"

#include <cmath>

#include "chat/engine/BroadcastRules.h"
#include "chat/ui/compose/ComposeBroadcastTableItem.h"
#include "media/images/OVAvatarImageView.h"
#include "platform/ui/GraphicsContext.h"
#include "uikit/text/OVNameTextField.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

namespace {

// The list under its dialog-row title (rebuilt from its members while it has no title).
class BroadcastRowTitle : public OVNameBroadcast {
public:
    explicit BroadcastRowTitle(std::shared_ptr<TL_broadcast> broadcast) : broadcast_(std::move(broadcast)) {}
    int32_t n_id() const override { return broadcast_->n_id; }
    std::shared_ptr<plat::AttributedString> title(OVTitleSelector) const override { return dialogTitle(broadcast_); }

private:
    std::shared_ptr<TL_broadcast> broadcast_;
};

void makeLabel(OVTextField& field) {
    field.setEditable(false);
    field.setSelectable(false);
    field.setBordered(false);
    field.setBezeled(false);
    field.setDrawsBackground(false);
}

// A field sized to its attributed text (runs of their own fonts and pictures).
void sizeToText(OVTextField& field) {
    const plat::Size text = field.attributedStringValue().size();
    field.setFrameSize({std::ceil(text.width) + 2 * plat::TextField::kTextInsetX,
                        std::ceil(text.height) + 2 * plat::TextField::kTextInsetY});
}

AvatarRecordPtr avatarOf(const std::shared_ptr<TL_broadcast>& broadcast) {
    auto record = std::make_shared<AvatarRecord>();
    record->n_id = broadcast->n_id;
    if (auto title = dialogTitle(broadcast)) record->title = title->utf8();
    return record;
}

}  // namespace

void ComposeBroadcastTableItemView::initialize() {
    OVRowView::initialize();
    selectedBackgroundColor = plat::Color::rgb255(0xF5, 0xF5, 0xF5);
    normalBackgroundColor = plat::Color::white(1);

    avatarImageView_ = OVAvatarImageView::standartTableAvatar();
    const plat::Size avatar = avatarImageView_->frame().size;
    avatarImageView_->setFrameOrigin({10, std::round((kRowHeight - avatar.height) / 2)});

    titleTextField_ = OVNameTextField::make(plat::Rect{kTextsLeft, 33, 10, 20});
    makeLabel(*titleTextField_);
    titleTextField_->setSelector(OVTitleSelector::dialogTitle);
    titleTextField_->setEncryptedSelector(OVTitleSelector::dialogTitleEncrypted);

    descField_ = std::make_shared<OVTextField>(plat::Rect{kTextsLeft, 15, 10, 18});
    makeLabel(*descField_);
    descField_->setFont(plat::Font::named("HelveticaNeue", 12.5));
    descField_->setAlignment(plat::TextAlignment::Left);

    dateTextField_ = std::make_shared<OVTextField>(plat::Rect{0, 34, 10, 16});
    makeLabel(*dateTextField_);
    dateTextField_->setFont(plat::Font::named("Helvetica-Light", 11));
    dateTextField_->setAutoresizingMask(plat::Autoresizing::MinXMargin);

    for (const plat::ViewPtr& view :
         std::initializer_list<plat::ViewPtr>{avatarImageView_, titleTextField_, descField_, dateTextField_})
        addSubview(view);
}

std::shared_ptr<ComposeBroadcastTableItem> ComposeBroadcastTableItemView::broadcastItem() const {
    return std::dynamic_pointer_cast<ComposeBroadcastTableItem>(rowItem());
}

void ComposeBroadcastTableItemView::setItem(const OVRowItemPtr& item, bool selected) {
    OVRowView::setItem(item, selected);
    redrawRow();
}

void ComposeBroadcastTableItemView::redrawRow() {
    OVRowView::redrawRow();
    auto item = broadcastItem();
    if (!item || !item->broadcast()) return;
    const std::shared_ptr<TL_broadcast>& broadcast = item->broadcast();
    avatarImageView_->setChat(avatarOf(broadcast));
    titleTextField_->setBroadcast(std::make_shared<BroadcastRowTitle>(broadcast));
    if (auto status = statusForMessagesHeaderView(*broadcast)) descField_->setAttributedStringValue(*status);
    else descField_->setStringValue(std::string());
    descField_->setAlignment(plat::TextAlignment::Left);
    dateTextField_->setAttributedStringValue(item->date());
    sizeToText(*dateTextField_);
    const double width = bounds().width();
    dateTextField_->setFrameOrigin({width - dateTextField_->frame().width() - kDateRightMargin, 34});
    descField_->setFrameOrigin({kTextsLeft, 15});
    titleTextField_->setFrameOrigin({kTextsLeft, 33});
    fitTexts();
    setNeedsDisplay(true);
}

void ComposeBroadcastTableItemView::setFrame(const plat::Rect& frame) {
    OVRowView::setFrame(frame);
    if (titleTextField_) fitTexts();
}

// Title and names fit their texts, never wider than the row minus 88.
void ComposeBroadcastTableItemView::fitTexts() {
    const double widest = std::floor(bounds().width() - kTextsMargin);
    for (OVTextField* field : {static_cast<OVTextField*>(titleTextField_.get()), descField_.get()}) {
        sizeToText(*field);
        if (field->frame().width() > widest) field->setFrameSize({std::max(0.0, widest), field->frame().height()});
    }
}

void ComposeBroadcastTableItemView::drawRect(const plat::Rect& dirty) {
    OVRowView::drawRect(dirty);
    if (auto* context = plat::GraphicsContext::current())
        context->fillRect(plat::Rect{kTextsLeft, 0, bounds().width() - kTextsMargin, 1}, plat::Color::rgb255(0xE4, 0xE4, 0xE4));
}

}  // namespace lumoro
