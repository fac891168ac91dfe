#pragma once
// Makes the chat's download queue the kit's shared one (DownloadQueue::setShared),
// for callers that do not see the kit's picture types.

namespace lumoro {

void installMediaDownloadQueue();

}  // namespace lumoro
