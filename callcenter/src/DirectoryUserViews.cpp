/*
 * Builds the picture and picker row of a directory user, and turns a table selection into a mark
 * on that user. The mark is kept in the user's isSelect: rows draw it, and the picker screens read
 * it when they are confirmed.
 */
#include "callcenter/DirectoryUserViews.h"

#include "directory/model/lumDirectoryUser.h"
#include "foundation/images/BundleImage.h"

namespace lumoro::callcenter {

namespace {

void roundCorners(plat::View& view, double radius) {
    view.setWantsLayer(true);
    // The radius is set on the layer, so the layer is requested first; a view that has none stays
    // square.
    if (auto* layer = view.layer()) {
        layer->setCornerRadius(radius);
        layer->setMasksToBounds(true);
    }
}

}  // namespace

std::shared_ptr<plat::ImageView> makeUserPicture(plat::Rect frame, lumDirectoryUser& user) {
    auto picture = std::make_shared<plat::ImageView>(frame);
    roundCorners(*picture, 5);
    std::weak_ptr<plat::ImageView> weakPicture = picture;
    // The image returned now is shown at once and the callback may replace it later. The weak
    // pointer lets a row dropped by a reload go, and a null image leaves the current one in place.
    picture->setImage(user.getHeadImage([weakPicture](plat::ImagePtr image) {
        if (auto shown = weakPicture.lock(); shown && image) shown->setImage(image);
    }));
    return picture;
}

plat::ViewPtr makePickerRow(lumDirectoryUser& user) {
    auto view = std::make_shared<plat::View>(plat::Rect{0, 0, 300, 60});
    view->setIdentifier("member");
    view->addSubview(makeLabel({100, 20, 150, 20}, user.getName()));
    view->addSubview(makeLabel({100, 0, 150, 20}, user.lumUserId() + " Ext:" + user.ext.value_or(""), grey()));
    view->addSubview(makeUserPicture({30, 0, 40, 40}, user));
    auto mark = std::make_shared<plat::ImageView>(plat::Rect{5, 13, 20, 20});
    roundCorners(*mark, 5);
    mark->setImage(imageNamed(user.isSelect ? "ComposeCheckActive" : "ComposeCheck"));
    view->addSubview(mark);
    return view;
}

bool toggleMarkOnSelection(const std::vector<std::shared_ptr<lumDirectoryUser>>& users, plat::TableView& table,
                           SelectionChange& selection) {
    const long row = table.selectedRow();
    // A row of -1 becomes a huge size_t and fails the range test, so an empty selection toggles
    // nothing.
    if (!selection.to(row) || size_t(row) >= users.size()) return false;
    users[size_t(row)]->isSelect = !users[size_t(row)]->isSelect;
    table.reloadData();
    return true;
}

}  // namespace lumoro::callcenter
