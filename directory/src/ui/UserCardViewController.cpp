/*
 * Shows a popover page from which the user copies a link to their own card. The page opens with
 * its button disabled and the card text hidden; setExportCard() fills in the text and enables the
 * button, and a tap then puts the link on the clipboard and closes the popover.
 */
#include "directory/ui/UserCardViewController.h"

#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Pasteboard.h"
#include "uikit/menus/OVPopover.h"

namespace lumoro {

namespace {

const plat::Color kCardBlue = plat::Color::rgb255(0x1D, 0x80, 0xCC);
const plat::Color kCardGrey = plat::Color::rgb255(0xA0, 0xA0, 0xA0);

std::shared_ptr<OVButton> exportButton(double width, double lineWidth) {
    auto button = OVView::make<OVButton>(plat::Rect(0, 0, width, 47));
    button->setAutoresizingMask(plat::Autoresizing::MinXMargin);
    button->setText(LocalizedStringTable::lookup("UserCard.Export"));
    button->setTextFont(plat::Font::named("HelveticaNeue", 12));
    button->setBackgroundColor(plat::Color::rgb255(0xFD, 0xFD, 0xFD));
    button->setTextOffset({0, 0});
    button->setTextColor(kCardBlue, 0);
    button->setTextColor(plat::Color::rgb255(0x46, 0x7F, 0xB0), 1);
    button->setTextColor(plat::Color::rgb255(0x2E, 0x61, 0x8C), 2);
    button->setTextColor(kCardGrey, 4);
    // Draws a line along the last point of the 47-point button. lineWidth is copied here, so the
    // line keeps this length if the button is resized later.
    button->setDrawBlock([lineWidth] {
        if (plat::GraphicsContext* context = plat::GraphicsContext::current())
            context->fillRect(plat::Rect(0, 46, lineWidth, 1), plat::Color::rgb255(0xE4, 0xE4, 0xE4));
    });
    return button;
}

}  // namespace

void UserCardViewController::loadView() {
    OVViewController::loadView();
    const plat::Rect bounds = view()->bounds();
    const double W = bounds.width();

    importView_ = OVView::make(bounds);
    inputField_ = OVBlueInputTextField::make(plat::Rect(18, 80, W - 40, 35));
    inputField_->setFont(plat::Font::named("HelveticaNeue", 13));
    inputField_->setPlaceholderTitle(LocalizedStringTable::lookup("UserCard.exportPlaceholder"));
    inputField_->setPlaceholderTextColor(plat::Color::rgb255(0xC8, 0xC8, 0xC8));
    inputField_->setAlignment(plat::TextAlignment::Center);
    inputField_->setDrawsFocusRing(false);
    inputField_->setOutlineColors(kCardBlue, plat::Color::rgb255(0xDE, 0xDE, 0xDE));
    importView_->addSubview(inputField_);

    exportView_ = OVView::make(bounds);
    button_ = exportButton(W, W);
    // There is nothing to copy yet; setExportCard() enables the button together with showing the
    // text.
    button_->setDisabled(true);
    // One token serves all the cards and lives as long as the program, so it says nothing about
    // this controller. The weak pointer below is what stops a tap from reaching one that is gone.
    static const auto token = std::make_shared<int>(0);
    std::weak_ptr<OVViewController> weakSelf = weak_from_this();
    button_->setTarget(token, [weakSelf] {
        if (auto self = std::static_pointer_cast<UserCardViewController>(weakSelf.lock())) self->actionExportCard();
    });
    exportView_->addSubview(button_);

    textField_ = OVTextField::defaultTextField();
    textField_->setFont(plat::Font::named("HelveticaNeue", 13));
    textField_->setDrawsBackground(true);
    textField_->setHidden(true);
    exportView_->addSubview(textField_);

    descTextField_ = OVTextField::defaultTextField();
    descTextField_->setStringValue(LocalizedStringTable::lookup("UserCard.ExportDesc"));
    descTextField_->setFrame(plat::Rect(10, 55, W - 20, 65));
    descTextField_->setAlignment(plat::TextAlignment::Center);
    descTextField_->setTextColor(kCardGrey);
    descTextField_->setDrawsBackground(true);
    exportView_->addSubview(descTextField_);

    view()->addSubview(exportView_);
}

// The popover is made at the first showing and used again afterwards; the type and the anchor are
// taken anew each time.
void UserCardViewController::showWithType(int type, plat::Rect rect, plat::View& view, plat::RectEdge edge) {
    type_ = type;
    if (!shownPopover_) shownPopover_ = OVPopover::make(shared_from_this());
    shownPopover_->showRelativeToRect(rect, view, edge);
}

void UserCardViewController::setExportCard(const std::string& card) {
    (void)view();
    exportCard_ = card;
    textField_->setStringValue(card);
    // The size must fit the new text before it is read for centring.
    textField_->sizeToFit();
    const plat::Rect page = exportView_->bounds();
    const plat::Size size = textField_->frame().size;
    // Centres the text and lifts it 57 points. On a page of 300 by 200, a text of 120 by 20 lands
    // at 90, 147, clear of the description, which ends at 120. Rounding keeps the origin on whole
    // points.
    textField_->setFrameOrigin({std::round((page.width() - size.width) / 2),
                                std::round((page.height() - size.height) / 2) + 57});
    textField_->setHidden(false);
    button_->setDisabled(false);
}

void UserCardViewController::actionExportCard() {
    // The link is built from the text on show, which setExportCard() keeps equal to the card.
    const std::string link = std::string(kImportLink) + (textField_ ? textField_->stringValue() : std::string());
    plat::Pasteboard& board = plat::Pasteboard::general();
    board.clearContents();
    board.setString(link);
    LUM_LOG_INFO("the own card's import link is on the clipboard");
    // The popover that holds this controller is closed if there is one; otherwise the one made by
    // showWithType() is.
    if (auto shown = popover()) shown->close();
    else if (shownPopover_) shownPopover_->close();
}

}  // namespace lumoro
