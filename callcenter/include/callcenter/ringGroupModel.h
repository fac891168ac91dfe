#pragma once
// One ring group of the service's list, the member entry the ring-group
// windows carry, and the two strategies. Values are kept as the reply gave
// them, read as text (numbers in decimal, null as empty text). The list
// window, the detail it opens and the form opened there share one record.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace lumoro {

class ringGroupModel {
public:
    std::string ring_group_id, call_ring_number, call_ring_name, call_ring_timeout, call_ring_strategy;
    // Member values: extensions (a directory user id is understood as well), in order.
    std::vector<std::string> members;

    static std::shared_ptr<ringGroupModel> fromDictionary(const plat::Value& group);
    // Every object of the reply's "ring_groups", in reply order.
    static std::vector<std::shared_ptr<ringGroupModel>> listOf(const plat::Value& reply);
};

using ringGroupModelPtr = std::shared_ptr<ringGroupModel>;

// A member as the ring-group windows carry it; two entries are the same
// member when their "detail" (the extension) is the same.
struct RingGroupMember {
    std::string name, detail, userid;
    bool operator==(const RingGroupMember&) const = default;
};

namespace callcenter {

inline constexpr const char* kAllRing = "0";
inline constexpr const char* kOrderRing = "1";
// The detail window's label key: "Order Ring" for "1", "All Ring" for anything else.
std::string ringStrategyLabelKey(const std::string& value);

}  // namespace callcenter
}  // namespace lumoro
