#pragma once
// The one-to-one messages a filter keeps, newest first, read a batch at a
// time: a reader that stops at its first hits reads no further than the
// batch holding them, and other threads' statements run between batches.

#include <cstdint>
#include <functional>

#include "store/SqlValue.h"
#include "store/lumMessageRecord.h"

namespace lumoro {

class sqlBase;

// The rows of MessagesTab that `filter` keeps (a WHERE clause and its bound
// values), in the order "ORDER BY Create_Time DESC, ID DESC" gives them,
// handed to `onRow` until it answers false. `batchSize` rows are read at a
// time, the connection held only while one is read; each batch starts
// where the one before it ended, so every row is read once.
void walkMessagesNewestFirst(sqlBase& store, const SqlQuery& filter, int32_t batchSize,
                             const std::function<bool(const lumMessageRecord&)>& onRow);

}  // namespace lumoro
