#pragma once
// The chat engine's stage queue, as far as the kit needs it: the serial
// queue its background ticks run on. The engine installs its queue; until
// then the kit's ticks run on the main queue.
#include "platform/core/DispatchQueue.h"

namespace lumoro {

void setStageQueue(plat::DispatchQueuePtr queue);
plat::DispatchQueuePtr stageQueue();

}  // namespace lumoro
