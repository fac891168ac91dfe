#pragma once
// The status line of a user as four screens draw it: the last-seen text
// (see `lastSeen`), "online" in blue, anything else in the screen's grey,
// each in the screen's font, with the colours a selected row swaps in. A
// new text on every call, from the user's status at that moment.

#include <memory>

#include "schema/Schema.h"
#include "uikit/text/OVMutableAttributedString.h"

namespace lumoro {

using StatusText = std::shared_ptr<OVMutableAttributedString>;

// The conversation's title bar: centred, HelveticaNeue 12.
StatusText statusForMessagesHeaderView(const std::shared_ptr<SVUser>& user);
// The user's profile page: Helvetica-Light 13.
StatusText statusForUserInfoView(const std::shared_ptr<SVUser>& user);
// A search result row: HelveticaNeue 13, white (and near-white) when selected.
StatusText statusForSearchTableView(const std::shared_ptr<SVUser>& user);
// A group member row: HelveticaNeue 12.5, half-transparent when selected.
StatusText statusForGroupInfo(const std::shared_ptr<SVUser>& user);

}  // namespace lumoro
