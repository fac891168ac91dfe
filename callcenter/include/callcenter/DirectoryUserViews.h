#pragma once
// The pieces the member pickers and member lists build from a directory
// user: the rounded picture (the one at hand or a placeholder at once, a
// downloaded one later) and the picker row with its check mark, picture,
// name and "<id> Ext:<extension>" line. The marks are the users' own.

#include <memory>
#include <vector>

#include "callcenter/CallCenterViews.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

namespace lumoro {

class lumDirectoryUser;

namespace callcenter {

std::shared_ptr<plat::ImageView> makeUserPicture(plat::Rect frame, lumDirectoryUser& user);
// A 300 by 60 row: mark at (5, 13), picture at (30, 0), name at (100, 20), id and extension at (100, 0).
plat::ViewPtr makePickerRow(lumDirectoryUser& user);
// The selection moved to another user's row: that user's mark turns over and
// the table reloads. False when the change was none.
bool toggleMarkOnSelection(const std::vector<std::shared_ptr<lumDirectoryUser>>& users, plat::TableView& table,
                           SelectionChange& selection);

}  // namespace callcenter
}  // namespace lumoro
