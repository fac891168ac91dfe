#include "callcenter/ringGroupModel.h"

#include "callcenter/CallCenterRecords.h"

namespace lumoro {

namespace {

std::string memberValueText(const plat::Value& value) {
    if (value.is_string()) return value.get<std::string>();
    return callcenter::text(plat::Value{{"v", value}}, "v");
}

}  // namespace

std::shared_ptr<ringGroupModel> ringGroupModel::fromDictionary(const plat::Value& group) {
    using callcenter::text;
    auto record = std::make_shared<ringGroupModel>();
    record->ring_group_id = text(group, "ring_group_id");
    record->call_ring_number = text(group, "call_ring_number");
    record->call_ring_name = text(group, "call_ring_name");
    record->call_ring_timeout = text(group, "call_ring_timeout");
    record->call_ring_strategy = text(group, "call_ring_strategy");
    const auto found = group.is_object() ? group.find("members") : group.end();
    if (group.is_object() && found != group.end() && found->is_array()) {
        record->members.reserve(found->size());
        for (const auto& value : *found) record->members.push_back(memberValueText(value));
    }
    return record;
}

std::vector<std::shared_ptr<ringGroupModel>> ringGroupModel::listOf(const plat::Value& reply) {
    std::vector<std::shared_ptr<ringGroupModel>> records;
    for (const auto& group : callcenter::objects(reply, "ring_groups")) records.push_back(fromDictionary(group));
    return records;
}

namespace callcenter {

std::string ringStrategyLabelKey(const std::string& value) { return value == kOrderRing ? "Order Ring" : "All Ring"; }

}  // namespace callcenter
}  // namespace lumoro
