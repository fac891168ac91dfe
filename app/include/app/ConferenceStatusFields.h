#pragma once
// The conference member rows' status lines: the chat screens' status field,
// asked for the group-information status, told apart from the rows' own
// delegate by a small holder.

#include "conference/links/ConferenceStatusField.h"

namespace lumoro {

ConferenceStatusFieldMaker chatStatusFieldsForConferences();

}  // namespace lumoro
