/*
 * Draws one row of the user list: check box, avatar, name and last-seen line. redrawRow copies the
 * state of the row's item into the subviews, and mouseDown changes that item when several users
 * can be chosen and then tells the table's delegate. The item's isChecked is the state that
 * counts; showsSelected_ only decides which background drawRect fills.
 */
#include "chat/ui/compose/NewConversationRowView.h"

#include <algorithm>

#include "chat/ui/compose/NewConversationRowItem.h"
#include "media/images/AvatarRecordOf.h"
#include "media/images/OVAvatarImageView.h"
#include "platform/ui/GraphicsContext.h"
#include "uikit/controls/OVCheckBox.h"
#include "uikit/lists/OVTableView.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

namespace {

const plat::Color kSelectedBackground = plat::Color::rgb255(0x68, 0x96, 0xBA);

std::shared_ptr<OVTextField> clearField(const char* font) {
    auto field = OVTextField::defaultTextField();
    field->setFont(plat::Font::named(font, 12));
    return field;
}

}  // namespace

void NewConversationRowView::initialize() {
    OVRowView::initialize();
    normalBackgroundColor = plat::Color::rgb(1, 1, 1);
    selectedBackgroundColor = kSelectedBackground;
    checkBox_ = OVCheckBox::make(plat::Rect{10, 20, 20, 20});
    addSubview(checkBox_);
    avatarImageView_ = OVAvatarImageView::standartNewConversationTableAvatar();
    addSubview(avatarImageView_);
    titleTextField_ = clearField("HelveticaNeue-Medium");
    addSubview(titleTextField_);
    lastSeenTextField_ = clearField("HelveticaNeue");
    addSubview(lastSeenTextField_);
}

std::shared_ptr<NewConversationRowItem> NewConversationRowView::item() const {
    // Null when the row has no item or one of another type; redrawRow, checkSelected and mouseDown
    // test for that.
    return std::dynamic_pointer_cast<NewConversationRowItem>(rowItem());
}

void NewConversationRowView::setSelected(bool selected, bool /*animation*/) {
    // An unchanged state asks for no redraw.
    if (showsSelected_ == selected) return;
    showsSelected_ = selected;
    setNeedsDisplay(true);
}

void NewConversationRowView::checkSelected(bool selected) {
    auto shown = item();
    if (!shown) return;
    shown->title.setSelected(selected);
    shown->lastSeen.setSelected(selected);
}

// Needs an item: both callers have checked for one before they get here.
void NewConversationRowView::showTexts() {
    auto shown = item();
    titleTextField_->setAttributedStringValue(shown->title);
    lastSeenTextField_->setAttributedStringValue(shown->lastSeen);
}

void NewConversationRowView::redrawRow() {
    auto shown = item();
    if (!shown) return;
    setSelected(shown->isChecked, false);
    OVRowView::redrawRow();
    checkBox_->setSelected(shown->isChecked);
    checkBox_->setChecked(shown->isChecked);
    checkBox_->setHidden(!shown->choosesSeveral());

    titleTextField_->setFrameOrigin(shown->titlePoint);
    lastSeenTextField_->setFrameOrigin(shown->lastSeenPoint);
    avatarImageView_->setFrameOrigin(shown->avatarPoint);
    const bool narrow = !shown->choosesSeveral();
    // The points depend on whether the check box is shown. Without it the avatar starts at 10 and
    // the texts at 67; with it they move 30 to the right, to 40 and 97.
    shown->avatarPoint = {narrow ? 10.0 : 40.0, shown->avatarPoint.y};
    shown->titlePoint = {narrow ? 67.0 : 97.0, 31};
    shown->lastSeenPoint = {narrow ? 67.0 : 97.0, 2};

    showTexts();
    // The title is measured once and its size kept in the item, at most kLongestTitle wide; later
    // redraws reuse it. The text has to be set before this, as sizeToFit measures what the field
    // holds.
    if (shown->titleSize == plat::Size{}) {
        titleTextField_->sizeToFit();
        plat::Size size = titleTextField_->frame().size;
        size.width = std::min(size.width, NewConversationRowItem::kLongestTitle);
        shown->titleSize = size;
    }
    titleTextField_->setFrameSize(shown->titleSize);
    lastSeenTextField_->setFrameSize(shown->lastSeenSize);

    titleTextField_->setFrameOrigin(shown->titlePoint);
    lastSeenTextField_->setFrameOrigin(shown->lastSeenPoint);
    avatarImageView_->setFrameOrigin(shown->avatarPoint);

    if (shown->user()) avatarImageView_->setUser(avatarRecordOfUser(*shown->user()));
    setNeedsDisplay(true);
}

void NewConversationRowView::mouseDown(const plat::Event& e) {
    auto shown = item();
    if (shown && shown->choosesSeveral() && shown->canSelect()) {
        shown->isChecked = !shown->isChecked;
        // The item's texts switch state first, because showTexts then copies them into the fields.
        checkSelected(shown->isChecked);
        checkBox_->setSelected(shown->isChecked);
        showTexts();
        checkBox_->setChecked(shown->isChecked);
        setSelected(shown->isChecked, false);
        // The delegate hears of the change last, when isChecked already has its new value.
        if (OVTableView* list = shown->table()) {
            if (OVTableViewDelegate* delegate = list->ovDelegate())
                delegate->selectionDidChange(int64_t(list->positionOfItem(shown.get())), shown);
        }
    }
    // The base class gets the click in either case, also when the row cannot be toggled.
    OVRowView::mouseDown(e);
}

void NewConversationRowView::drawRect(const plat::Rect& dirty) {
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    context->fillRect(bounds(), showsSelected_ ? selectedBackgroundColor : normalBackgroundColor);
}

}  // namespace lumoro
