#pragma once
// The conversation screen's group look-up (`ConversationLinks::groupInfo`)
// over the REST client: the messaging service's record of a group by its id.
// The service answers the record itself or wraps it under "response"; the
// record is the object either way, and a failed request or an answer that
// is no object is no record.

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Value.h"
#include "service/RestError.h"

namespace lumoro {

class lumRestfulAPI;

class RestGroupInfo {
public:
    using Reply = std::function<void(bool ok, const plat::Value& group)>;

    explicit RestGroupInfo(lumRestfulAPI& api) : api_(api) {}

    void operator()(const std::string& groupId, Reply reply) const;

    // The group record an answer carries, and whether there is one.
    struct Record {
        bool ok = false;
        plat::Value group;
    };
    static Record read(const plat::Value& answer, const std::optional<RestError>& error);

private:
    lumRestfulAPI& api_;
};

}  // namespace lumoro
