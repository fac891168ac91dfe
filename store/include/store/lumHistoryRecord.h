#pragma once
// One call-history row. historyType: 0 incoming answered, 1 incoming not
// answered, 2 outgoing. Times are whole seconds since 1970.

#include <cstdint>
#include <string>

namespace lumoro {

namespace history_type {
inline constexpr int32_t kIncomingAnswered = 0;
inline constexpr int32_t kIncomingMissed = 1;
inline constexpr int32_t kOutgoing = 2;
}  // namespace history_type

struct lumHistoryRecord {
    int32_t ID = 0;
    int32_t userid = 0;
    int32_t historyType = 0;
    int32_t createTime = 0;
    int32_t startTime = 0;
    int32_t endTime = 0;
    bool isVideoCall = false;  // the row's `Is_Video` is 1 (rows written before the column read false)
    std::string contact;
    std::string name;
    std::string callId;  // the own number of the account that carried the call
    std::string remoteuuid;
    std::string localuuid;
};

}  // namespace lumoro
