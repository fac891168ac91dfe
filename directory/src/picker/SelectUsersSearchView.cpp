/*
 * Lays out the picker's search field once, then on each redraw makes the row's
 * SelectUsersTableView the field's delegate, since the table is reached only through the row item.
 */
#include "directory/picker/SelectUsersSearchView.h"

#include "directory/picker/SelectUsersTableView.h"
#include "uikit/text/OVSearchTextField.h"

namespace lumoro {

void SelectUsersSearchView::initialize() {
    OVRowView::initialize();
    const plat::Rect all = bounds();
    // A row 200 wide gives a field of 180; a row narrower than 20 gives width 0, not a negative
    // one.
    searchField_ = OVSearchTextField::make({10, 10, std::max(0.0, all.width() - 20), 30});
    searchField_->setAutoresizingMask(plat::Autoresizing::WidthSizable);
    addSubview(searchField_);
}

void SelectUsersSearchView::redrawRow() {
    OVRowView::redrawRow();
    if (!rowItem()) return;
    if (auto* picker = dynamic_cast<SelectUsersTableView*>(rowItem()->table())) searchField_->setDelegate(picker);
}

}  // namespace lumoro
