#pragma once
// The process's serial queue for durable file writes (temporary file,
// fsync, rename) that the caller need not wait for: the settings and the
// secrets after a sign-in, whose owners keep the new values in memory and
// answer from them meanwhile. Writes run one at a time, in the order queued,
// on a thread of their own. Everything queued is written before the process
// ends: the program drains the queue on its way out, and an exit handler
// drains it once more for any other way out.

#include "platform/core/Task.h"

namespace plat {

class WriteQueue {
public:
    // Queues `write` behind the writes queued before it.
    static void async(Task write);
    // Blocks until every write queued so far has run. From a write itself it
    // answers at once (that write's successors cannot run before it ends).
    static void drain();
    // True while the calling thread runs a queued write.
    static bool isCurrent();
};

}  // namespace plat
