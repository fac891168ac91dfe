#pragma once
// The one-to-one service conversation with a directory user, as the search
// opens it: the local and remote ids of that user's stored summary, or,
// before any message, the signed-in account's number and the user's id, so
// a text written there is stored under both numbers and reaches the user.
// The user is attached to the conversation. Main thread.

#include <memory>
#include <string>

#include "schema/Schema.h"

namespace lumoro {

class sqlBase;
class lumDirectoryUser;

std::shared_ptr<TL_conversation> oneToOneDialogFor(sqlBase& store, const std::shared_ptr<lumDirectoryUser>& user);
// The same for a number no directory user has (a caller from outside): the
// conversation names the number and has no user attached.
std::shared_ptr<TL_conversation> oneToOneDialogWithNumber(sqlBase& store, const std::string& number);

}  // namespace lumoro
