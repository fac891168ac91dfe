#pragma once
// The other party of a one-to-one service conversation: a directory user
// attached to the conversation record beside it (not in its blob), kept as
// long as the record lives. Whoever builds the conversation from a summary
// attaches it; the openings read it. Any thread.

#include <memory>

#include "schema/Schema.h"
#include "store/DirectoryUserRecord.h"

namespace lumoro {

void attachLumUser(const std::shared_ptr<TL_conversation>& conversation,
                   std::shared_ptr<const DirectoryUserRecord> user);
// None when nothing is attached.
std::shared_ptr<const DirectoryUserRecord> lumUserOf(const TL_conversation& conversation);

}  // namespace lumoro
