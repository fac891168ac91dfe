/*
 * Paints one member of the new conference as a picture, a name and a second line with phone or id.
 * setItem chooses the picture and asks for a redraw, and drawRect paints everything directly from
 * the current row item, without subviews.
 */
#include "conference/compose/SelectedUserRowView1.h"

#include "conference/compose/ComposeAction.h"
#include "conference/lumConferenceMember.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {
namespace {

constexpr double kPictureSide = 40;
constexpr double kTextX = 72;

}  // namespace

void SelectedUserRowView1::setItem(const OVRowItemPtr& item, bool selected) {
    OVRowView::setItem(item, selected);
    auto user = std::dynamic_pointer_cast<SelectUserItem>(item);
    // Row views are reused for different items, so the picture is replaced on each call, with the
    // default one for an item that is not a user or carries no user record. Otherwise the previous
    // member's picture would remain.
    picture_ = user && user->lumUser() ? lumConferenceMember::getMemberHeadImage(user->lumUser()->lumUserId())
                                       : lumConferenceMember::defaultPicture();
    setNeedsDisplay(true);
}

void SelectedUserRowView1::drawRect(const plat::Rect& dirty) {
    OVRowView::drawRect(dirty);
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    auto item = std::dynamic_pointer_cast<SelectUserItem>(rowItem());
    // Without a user record only the base class's drawing appears.
    if (!context || !item || !item->lumUser()) return;
    const double height = frame().size.height;
    plat::Rect pictureRect(20, (height - kPictureSide) / 2, kPictureSide, kPictureSide);
    if (picture_) context->drawImage(*picture_, pictureRect);

    const DirectoryUserRecord& user = *item->lumUser();
    plat::TextAttributes name;
    name.font = plat::Font::named("HelveticaNeue", 14);
    name.color = plat::Color::rgb255(51, 51, 51);
    // Leaves 10 free on the right: a row 400 wide gives the text 318.
    double width = frame().size.width - kTextX - 10;
    // A member without a name is shown by id, so this line is not blank while an id exists.
    context->drawText(user.getName().empty() ? user.lumUserId() : user.getName(),
                      plat::Rect(kTextX, height / 2 + 1, width, 20), name);
    plat::TextAttributes line;
    line.font = plat::Font::named("HelveticaNeue", 12);
    line.color = plat::Color::rgb255(160, 160, 160);
    // In a row 50 high this line covers y 7 to 24 and the name 26 to 46, so they never overlap.
    // The id stands in when the record holds no phone value.
    context->drawText(user.getPhone().value_or(user.lumUserId()), plat::Rect(kTextX, height / 2 - 18, width, 17), line);
    // The separator starts at the text column and leaves the picture column free.
    context->fillRect(plat::Rect(kTextX, 0, frame().size.width - kTextX, 1), plat::Color::rgb255(238, 238, 238));
}

}  // namespace lumoro
