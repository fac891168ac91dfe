/*
 * Asks the REST interface for a group and reduces the answer to a success flag and the group's
 * value.
 */
#include "app/RestGroupInfo.h"

#include "service/lumRestfulAPI.h"

namespace lumoro {

void RestGroupInfo::operator()(const std::string& groupId, Reply reply) const {
    // The block captures reply and not this object, which may be gone when the answer comes.
    api_.getWebSocketGroupUuid(groupId, [reply = std::move(reply)](const plat::Value& answer,
                                                                    const std::optional<RestError>& error) {
        const Record record = read(answer, error);
        reply(record.ok, record.group);
    });
}

RestGroupInfo::Record RestGroupInfo::read(const plat::Value& answer, const std::optional<RestError>& error) {
    // Both {"response": {...}} and the bare group object are accepted; an error or a non-object
    // makes ok false.
    const bool wrapped = answer.is_object() && answer.contains("response") && answer.at("response").is_object();
    const plat::Value& group = wrapped ? answer.at("response") : answer;
    return {!error && group.is_object(), group};
}

}  // namespace lumoro
