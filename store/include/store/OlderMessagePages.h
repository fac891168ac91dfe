#pragma once
// Pages of a conversation's stored messages older than a given row: a
// message that arrives between two pages is newer and does not shift the
// next page (as the page number of getMessageGroup would). Oldest first,
// as getMessageGroup and getGroupMessageBatch answer.

#include <cstdint>
#include <string>
#include <vector>

#include "store/lumGroupMessageRecord.h"
#include "store/lumMessageRecord.h"

namespace lumoro {

class sqlBase;

// Up to `groupSize` one-to-one messages older than the row (time, type, id).
std::vector<lumMessageRecord> getMessageGroupBefore(sqlBase& store, const std::string& localUuid,
                                                    const std::string& remoteUuid, int64_t createTime,
                                                    int32_t messageType, int32_t rowId, int32_t groupSize);
// Up to `groupSize` of the group's messages older than the row (time, id).
std::vector<lumGroupMessageRecord> getGroupMessageBatchBefore(sqlBase& store, const std::string& groupUuid,
                                                              int64_t createTime, int32_t rowId, int32_t groupSize);

}  // namespace lumoro
