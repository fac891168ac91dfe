/*
 * Shows one person in the user picker: avatar, presence icon, two lines of text and, when picking
 * is allowed, a check button in its own layer. redrawRow takes the state from the row's item
 * without animation, while needUpdateSelectType and clicks animate the change. Whether the row is
 * editable comes from the table's selection limit and decides which set of layout points is used.
 * Text frames, status icon and avatar are kept in fields that drawRect then reads.
 */
#include "directory/picker/SelectUserRowView.h"

#include <cmath>

#include "directory/model/lumDirectoryUser.h"
#include "directory/picker/SelectUserItem.h"
#include "directory/picker/SelectUsersTableView.h"
#include "directory/records/PresenceIcon.h"
#include "foundation/images/BundleImage.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/GraphicsContext.h"
#include "uikit/animation/OVAnimations.h"
#include "uikit/images/OVImageUtils.h"
#include "platform/ui/TextField.h"

namespace lumoro {

namespace {

constexpr double kLineHeight = 17;
const plat::Color kTitleColour = plat::Color::rgb(0.2, 0.2, 0.2);
const plat::Color kLastSeenColour = plat::Color::rgb255(174, 174, 174);

// One line of text as a borderless, transparent label of that frame draws it.
void drawLine(plat::GraphicsContext& context, const std::string& text, const plat::Rect& frame, const plat::Font& font,
              plat::Color colour) {
    if (text.empty() || frame.width() <= 0) return;
    using plat::TextField;
    // The clip must not outlive this line of text, so the context's state is saved and restored
    // around it.
    context.saveState();
    context.clipToRect(frame);
    context.drawText(text,
                     {frame.minX() + TextField::kTextInsetX, frame.minY() + TextField::kTextInsetY,
                      frame.width() - 2 * TextField::kTextInsetX, frame.height() - 2 * TextField::kTextInsetY},
                     {font, colour, plat::TextAlignment::Left});
    context.restoreState();
}

// Every row without a picture of its own shows the same rounded contacts
// icon, made once (kept to the end of the process, past the statics that draw).
const plat::ImagePtr& defaultAvatar() {
    static const plat::ImagePtr* rounded = new plat::ImagePtr(
        OVImageUtils::roundedImageNew(imageNamed("TabIconContacts"), {SelectUserRowView::kAvatarSide, SelectUserRowView::kAvatarSide}));
    return *rounded;
}

}  // namespace

void SelectUserRowView::initialize() {
    OVRowView::initialize();
    selectedBackgroundColor = plat::Color::rgb255(250, 250, 250);
    normalBackgroundColor = plat::Color::rgb(1, 1, 1);
    setWantsLayer(true);
    selectButton_ = SelectCheckLayer::make();
    selectButton_->setFrame(checkFrame());
    // Stays hidden until setEditable shows it.
    selectButton_->setHidden(true);
    layer()->addSublayer(selectButton_);
}

std::shared_ptr<picker::SelectUserItem> SelectUserRowView::item() const {
    return std::dynamic_pointer_cast<picker::SelectUserItem>(rowItem());
}

// Null while the row has no item or sits in another kind of table; isEditable then reports false.
SelectUsersTableView* SelectUserRowView::picker() const {
    auto shown = item();
    return shown ? dynamic_cast<SelectUsersTableView*>(shown->table()) : nullptr;
}

// A limit of 0 turns the picker into a plain list without check buttons.
bool SelectUserRowView::isEditable() const {
    const SelectUsersTableView* table = picker();
    return table && table->selectLimit() > 0;
}

plat::Rect SelectUserRowView::avatarFrame() const {
    auto shown = item();
    if (!shown) return {};
    const plat::Point at = isEditable() ? shown->avatarPoint : shown->noSelectAvatarPoint;
    return {at.x, at.y, kAvatarSide, kAvatarSide};
}

plat::Rect SelectUserRowView::checkFrame() const {
    const plat::Size size = SelectCheckLayer::pictureSize();
    // Rounded to whole units: in a row 51 high, a picture 20 high would sit at 15.5 and goes to
    // 16.
    return {kCheckX, std::round((bounds().height() - size.height) / 2), size.width, size.height};
}

// Only x depends on the editable state; y is kept from the button, so a slide runs level.
plat::Point SelectUserRowView::selectOrigin() const {
    return {isEditable() ? kCheckX : 0, selectButton_ ? selectButton_->position().y : checkFrame().minY()};
}

// Some part of the row lies inside its window and every view around it.
bool SelectUserRowView::isPartlyVisible() const {
    if (!window()) return false;
    plat::Rect shown = bounds();
    const plat::View* child = this;
    for (const plat::View* parent = superview(); parent; child = parent, parent = parent->superview()) {
        // Clips the row's rectangle by each parent in turn, in that parent's coordinates; once
        // nothing is left, the row is scrolled out or covered by a parent's edge.
        shown = parent->convertRect(shown, child).intersection(parent->bounds());
        if (shown.isEmpty()) return false;
    }
    return true;
}

// Shows or hides the check button. Without animation, or when the row cannot be seen, the end
// state is set at once; otherwise the button slides and fades, and the completions settle its
// final position, opacity and visibility.
void SelectUserRowView::setEditable(bool editable, bool animation) {
    if (!selectButton_) return;
    const std::shared_ptr<SelectCheckLayer> button = selectButton_;
    if (!animation || !isPartlyVisible()) {
        // Running animations go first, or they would still show over the values set below.
        button->removeAnimation("slide");
        button->removeAnimation("opacity");
        // An earlier fade-out may have left the opacity at 0, which would keep the button
        // invisible even when not hidden.
        if (editable) button->setOpacity(1);
        button->setHidden(!editable);
        button->setPosition(selectOrigin());
        return;
    }
    // The cast drops the fraction, so only full opacity counts as showing: 0.6 becomes 0.
    const bool wasShowing = int(button->opacity()) != 0;
    const double start = editable ? 0 : 1, end = editable ? 1 : 0;
    button->setOpacity(start);
    // A button that was showing must stay visible while it fades out; the fade's completion hides
    // it.
    button->setHidden(wasShowing ? false : !editable);

    auto slide = plat::BasicAnimation::make("position");
    // Starts from where the button is seen now, so a slide that interrupts another does not jump.
    slide->setFromValue(button->presentationPosition());
    slide->setToValue(plat::Point{editable ? kCheckX : 0, button->position().y});
    slide->setDuration(kSlideSeconds);
    slide->setTimingFunction(plat::TimingFunction::EaseOut);
    auto slid = std::make_shared<SVAnimationBlockDelegate>(button);
    std::weak_ptr<SelectUserRowView> weak = std::static_pointer_cast<SelectUserRowView>(shared_from_this());
    slid->setCompletion([weak](bool) {
        // The origin is worked out again at the end, so it follows the row's state at that moment,
        // not the one the slide began with. The weak reference keeps the animation from holding
        // the row.
        if (auto row = weak.lock()) row->selectButton_->setPosition(row->selectOrigin());
    });
    slide->setDelegate(slid);
    button->addAnimation(slide, "slide");

    auto fade = plat::BasicAnimation::make("opacity");
    fade->setFromValue(start);
    fade->setToValue(end);
    fade->setDuration(kSlideSeconds);
    fade->setTimingFunction(plat::TimingFunction::EaseOut);
    auto faded = std::make_shared<SVAnimationBlockDelegate>(button);
    faded->setCompletion([button, editable, end](bool finished) {
        // An interrupted fade changes nothing, so it cannot overwrite what a newer call has set.
        if (!finished) return;
        button->setOpacity(end);  // the fade's end stays, as the animation library leaves it
        button->setHidden(!editable);
    });
    fade->setDelegate(faded);
    button->addAnimation(fade, "opacity");
}

void SelectUserRowView::setSelected(bool selected, bool animation) {
    if (!selectButton_) return;
    // The picture is scaled about its centre as it is drawn, so the pulse
    // needs no move of the layer's anchor.
    selectButton_->setChecked(selected);
    // The check mark has already changed by now; only the pulse is left out.
    if (!animation) return;
    auto pulse = [](double from, double to) {
        auto step = plat::BasicAnimation::make(SelectCheckLayer::kScaleKey);
        step->setFromValue(from);
        step->setToValue(to);
        step->setDuration(kPulseStepSeconds);
        return step;
    };
    const std::shared_ptr<SelectCheckLayer> button = selectButton_;
    auto down = pulse(1, kPulseScale);
    auto downDone = std::make_shared<SVAnimationBlockDelegate>(button);
    // The way back to full size starts once the first step has finished, under the same key. If
    // that step is cut off, the second is not started.
    downDone->setCompletion([button, pulse](bool finished) {
        if (finished) button->addAnimation(pulse(kPulseScale, 1), "scale");
    });
    down->setDelegate(downDone);
    button->addAnimation(down, "scale");
}

double SelectUserRowView::separatorStartX() const {
    auto shown = item();
    if (!shown) return 0;
    // Picks between the two title points by the same test as layOutTexts, so the line moves
    // together with the text.
    return (isEditable() ? shown->titlePoint.x : shown->noSelectTitlePoint.x) + 2;
}

void SelectUserRowView::needUpdateSelectType() {
    layOutTexts();
    auto shown = item();
    setEditable(isEditable(), true);
    setSelected(shown && shown->isSelected, true);
    setNeedsDisplay(true);
}

// Brings the whole row in line with its item, without animation, so that a row given another item
// does not play the change from the old one.
void SelectUserRowView::redrawRow() {
    OVRowView::redrawRow();
    auto shown = item();
    if (!shown) return;
    setSelected(shown->isSelected);
    setEditable(isEditable(), false);
    layOutTexts();
    statusImage_ = presenceIconName(shown->lumUser ? shown->lumUser->endpoint.get() : nullptr);
    requestPicture();
    setNeedsDisplay(true);
}

void SelectUserRowView::layOutTexts() {
    auto shown = item();
    if (!shown) return;
    const bool editable = isEditable();
    const double width = bounds().width();
    const plat::Point titleAt = editable ? shown->titlePoint : shown->noSelectTitlePoint;
    const plat::Point lineAt = editable ? shown->lastSeenPoint : shown->noSelectLastSeenPoint;
    // Both lines get the width left beside the title: in a row 300 wide, with the title at 50 and
    // a margin of 10, that is 240. A row too narrow gives 0, which drawLine skips.
    const double textWidth = std::max(0.0, width - titleAt.x - shown->rightBorderMargin);
    titleFrame_ = {titleAt.x, titleAt.y, textWidth, kLineHeight};
    lastSeenFrame_ = {lineAt.x, lineAt.y, textWidth, kLineHeight};
}

// A user without a picture gets the shared default at once. For the others the avatar is replaced
// when the picture arrives, and both row and item are held weakly meanwhile.
void SelectUserRowView::requestPicture() {
    auto shown = item();
    if (!shown || !shown->lumUser) return;
    if (!shown->lumUser->headimage() || shown->lumUser->headimage()->empty()) {
        avatar_ = defaultAvatar();
        return;
    }
    std::weak_ptr<SelectUserRowView> weakRow = std::static_pointer_cast<SelectUserRowView>(shared_from_this());
    std::weak_ptr<picker::SelectUserItem> weakItem = shown;
    shown->lumUser->getHeadImage([weakRow, weakItem](plat::ImagePtr image) {
        if (!image) return;
        // The row's fields and its redraw are touched on the main queue, whichever thread brings
        // the picture.
        plat::dispatchMain([weakRow, weakItem, image] {
            auto row = weakRow.lock();
            // A reused row takes only its own user's picture.
            if (!row || !weakItem.lock() || row->item() != weakItem.lock()) return;
            row->avatar_ = OVImageUtils::roundedImageNew(image, {kAvatarSide, kAvatarSide});
            row->setNeedsDisplay(true);
        });
    });
}

void SelectUserRowView::drawSeparator(double startX, double rightMargin) {
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    // The 2 added here cancels the 2 in separatorStartX, so the line is as wide as the texts: in a
    // row 300 wide, a title at 50 starts it at 52, and with a margin of 10 it is 300 - 52 + 2 - 10
    // = 240 wide.
    context->fillRect({startX, 0, std::max(0.0, bounds().width() - startX + 2 - rightMargin), 1},
                      plat::Color::rgb255(237, 237, 237));
}

void SelectUserRowView::drawPerson() {
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    const plat::Rect avatar = avatarFrame();
    if (avatar_) context->drawImage(*avatar_, avatar);
    // Drawn after the avatar, so the presence icon lies over its corner.
    if (auto icon = imageNamed(statusImage_)) context->drawImage(*icon, {avatar.minX(), avatar.minY(), 12, 12});
}

void SelectUserRowView::drawTexts() {
    auto* context = plat::GraphicsContext::current();
    auto shown = item();
    if (!context || !shown) return;
    static const plat::Font titleFont = plat::Font::named("HelveticaNeue-Medium", 12);
    static const plat::Font lineFont = plat::Font::named("HelveticaNeue", 12);
    drawLine(*context, shown->title, titleFrame_, titleFont, kTitleColour);
    drawLine(*context, shown->lastSeen, lastSeenFrame_, lineFont, kLastSeenColour);
}

void SelectUserRowView::drawRect(const plat::Rect&) {
    auto* context = plat::GraphicsContext::current();
    auto shown = item();
    if (!context || !shown) return;
    // The background fills the whole row and so has to come first.
    context->fillRect(bounds(), isSelected() ? selectedBackgroundColor : normalBackgroundColor);
    drawPerson();  // the check button is its own layer, drawn over the row
    drawSeparator(separatorStartX(), shown->rightBorderMargin);
    drawTexts();
}

// Returns whether the click was used up; false lets mouseDown pass it on to the base row.
bool SelectUserRowView::toggleByClick() {
    auto shown = item();
    SelectUsersTableView* table = picker();
    if (!shown || !table || !isEditable()) return false;
    // The limit holds back only new selections, so a selected row can still be cleared when the
    // table is full.
    if (!shown->isSelected && !table->canSelectItem()) return true;  // at the limit: nothing happens
    shown->isSelected = !shown->isSelected;
    setSelected(shown->isSelected, true);
    setNeedsDisplay(true);
    // Told last, so the table finds the item's flag already switched.
    table->itemToggled(shown);
    return true;
}

void SelectUserRowView::mouseDown(const plat::Event& e) {
    if (toggleByClick()) return;
    OVRowView::mouseDown(e);
}

}  // namespace lumoro
