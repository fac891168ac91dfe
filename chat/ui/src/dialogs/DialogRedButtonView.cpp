/*
 * Paints a red strip with a centred "Delete" label and turns a single click on it into a call to
 * the table's deleteDialog. The label is measured once in initialize, which sets the button's
 * width from it, and drawRect centres the text with the same measurement. The dialog is looked up
 * through the item view at the moment of release.
 */
#include "chat/ui/dialogs/DialogRedButtonView.h"

#include <cmath>

#include "chat/ui/dialogs/DialogTableItem.h"
#include "chat/ui/dialogs/DialogTableItemView.h"
#include "chat/ui/dialogs/DialogTableView.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

namespace {
const plat::Font& labelFont() {
    static const plat::Font font = plat::Font::named("HelveticaNeue", 13);
    return font;
}
}  // namespace

void DialogRedButtonView::initialize() {
    label_ = LocalizedStringTable::lookup("Delete");
    const plat::Size measured = labelFont().sizeOfText(label_);
    size_ = {std::ceil(measured.width), std::ceil(measured.height)};
    // 36 points of padding, 18 on each side once centred: a label 38 wide gives a button 74 wide.
    setFrameSize({36 + size_.width, frame().size.height});
}

void DialogRedButtonView::drawRect(const plat::Rect& dirty) {
    OVView::drawRect(dirty);
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    const plat::Rect all = bounds();
    context->fillRect(all, plat::Color::rgb255(0xEC, 0x6F, 0x6F));
    plat::TextAttributes text;
    text.font = labelFont();
    text.color = plat::Color::rgb(1, 1, 1);
    const double x = std::round((all.width() - size_.width) / 2);
    const double y = std::round((all.height() - size_.height) / 2);
    context->drawText(label_, {x, y, size_.width + 2, size_.height}, text);
}

// The press belongs to the button: the swipe panel under it is not told.
void DialogRedButtonView::mouseDown(const plat::Event&) {}

void DialogRedButtonView::mouseUp(const plat::Event& e) {
    // The second release of a double click has a count of 2 and is dropped, so it asks for no
    // second deletion.
    if (e.clickCount != 1 || disable_ || !itemView_) return;
    auto item = std::dynamic_pointer_cast<DialogTableItem>(itemView_->rowItem());
    DialogTableView* table = itemView_->tableView();
    if (!item || !table) return;
    table->deleteDialog(item->dialog());
}

}  // namespace lumoro
