// Call-center operations: call queues, queue members, projects, ring groups,
// auto-call phone books, the agent's own details and the vcast choice.

#include <cstdint>
#include <string>

#include "RestBodies.h"
#include "service/lumRestfulAPI.h"

namespace lumoro {

using detail::formBodyOf;
using detail::seg;

namespace {

// A reading operation's address: "<web root><name>/<account id>/0".
std::string readingUrl(const std::string& webRoot, const char* name, const std::string& accountId) {
    return webRoot + name + "/" + seg(accountId) + "/0";
}

}  // namespace

void lumRestfulAPI::getUserQueueList(const std::string& accountId, RestCallback callback) {
    callGetApi(readingUrl(mWebRoot(), "CallQueueList", accountId), {}, "GET", true, std::move(callback));
}

void lumRestfulAPI::getAllCallQueueProject(const std::string& accountId, RestCallback callback) {
    callGetApi(readingUrl(mWebRoot(), "AllCallQueueProject", accountId), {}, "GET", true, std::move(callback));
}

void lumRestfulAPI::getQueueListWithLumoroIDAndProjectID(const std::string& accountId, const std::string& projectId,
                                                          RestCallback callback) {
    callGetApi(mWebRoot() + "QueueListWithLumoroIDAndProjectID/" + seg(accountId) + "/" + seg(projectId), {}, "GET",
               true, std::move(callback));
}

void lumRestfulAPI::ringGroupList(const std::string& accountId, RestCallback callback) {
    callGetApi(readingUrl(mWebRoot(), "RingGroupList", accountId), {}, "GET", true, std::move(callback));
}

void lumRestfulAPI::getAutoCallPhonesList(const std::string& accountId, RestCallback callback) {
    callGetApi(readingUrl(mWebRoot(), "GetAutoCallPhonesList", accountId), {}, "GET", true, std::move(callback));
}

void lumRestfulAPI::updateCallCenterStatus(const std::string& accountId, const std::string& status,
                                           const std::string& queueId, RestCallback callback) {
    callPostApi(mWebRoot() + "UpdateCallQueueStatus",
                formBodyOf({{"lumoro_id", accountId}, {"status", status}, {"queue_id", queueId}}), true,
                std::move(callback));
}

void lumRestfulAPI::changeQueueAcfpStatus(const std::string& accountId, int32_t queueId, int32_t forceAcfp,
                                          RestCallback callback) {
    callPostApi(mWebRoot() + "ChangeQueueAcfpStatus",
                formBodyOf({{"lumoro_id", accountId},
                            {"queue_id", std::to_string(queueId)},
                            {"force_acfp", std::to_string(forceAcfp)}}),
                true, std::move(callback));
}

void lumRestfulAPI::addCallQueueProject(const std::string& accountId, const std::string& name,
                                        const std::string& desc, RestCallback callback) {
    callPostApi(mWebRoot() + "AddCallQueueProject",
                formBodyOf({{"lumoro_id", accountId}, {"name", name}, {"desc", desc}}), true, std::move(callback));
}

void lumRestfulAPI::updateCallQueueProject(const std::string& accountId, const std::string& name,
                                           const std::string& desc, const std::string& projectId,
                                           RestCallback callback) {
    callPostApi(mWebRoot() + "UpdateCallQueueProject",
                formBodyOf({{"lumoro_id", accountId}, {"name", name}, {"desc", desc}, {"project_id", projectId}}),
                true, std::move(callback));
}

void lumRestfulAPI::removeCallQueueProject(const std::string& accountId, const std::string& projectId,
                                           RestCallback callback) {
    callPostApi(mWebRoot() + "RemoveCallQueueProject",
                formBodyOf({{"lumoro_id", accountId}, {"project_id", projectId}}), true, std::move(callback));
}

namespace {

// Create and update send the same queue settings after the key of the project
// or queue they apply to.
RestParams callQueueBody(const std::string& accountId, const char* ownerKey, const std::string& ownerId,
                         const std::string& queueName, const std::string& strategy,
                         const std::string& ringTimeout, const std::string& maxWaitUsers,
                         const std::string& maxWaitTime, const std::string& reAnswer, const std::string& record) {
    return formBodyOf({{"lumoro_id", accountId},
                       {ownerKey, ownerId},
                       {"queue_name", queueName},
                       {"queue_strategy", strategy},
                       {"call_ring_timeout", ringTimeout},
                       {"max_wait_users", maxWaitUsers},
                       {"max_wait_time", maxWaitTime},
                       {"re_answer_response_time", reAnswer},
                       {"record", record}});
}

}  // namespace

void lumRestfulAPI::createCallQueue(const std::string& accountId, const std::string& projectId,
                                    const std::string& queueName, const std::string& strategy,
                                    const std::string& ringTimeout, const std::string& maxWaitUsers,
                                    const std::string& maxWaitTime, const std::string& reAnswer,
                                    const std::string& record, RestCallback callback) {
    callPostApi(mWebRoot() + "CreateCallQueue",
                callQueueBody(accountId, "project_id", projectId, queueName, strategy, ringTimeout, maxWaitUsers,
                              maxWaitTime, reAnswer, record),
                true, std::move(callback));
}

void lumRestfulAPI::updateCallQueue(const std::string& accountId, const std::string& queueId,
                                    const std::string& queueName, const std::string& strategy,
                                    const std::string& ringTimeout, const std::string& maxWaitUsers,
                                    const std::string& maxWaitTime, const std::string& reAnswer,
                                    const std::string& record, RestCallback callback) {
    callPostApi(mWebRoot() + "UpdateCallQueue",
                callQueueBody(accountId, "queue_id", queueId, queueName, strategy, ringTimeout, maxWaitUsers,
                              maxWaitTime, reAnswer, record),
                true, std::move(callback));
}

void lumRestfulAPI::deleteCallQueue(const std::string& accountId, const std::string& queueId,
                                    RestCallback callback) {
    callPostApi(mWebRoot() + "DeleteCallQueue", formBodyOf({{"lumoro_id", accountId}, {"queue_id", queueId}}), true,
                std::move(callback));
}

void lumRestfulAPI::getQueueMembers(const std::string& accountId, const std::string& queueId,
                                    RestCallback callback) {
    callPostApi(mWebRoot() + "GetQueueMembers", formBodyOf({{"lumoro_id", accountId}, {"queue_id", queueId}}), true,
                std::move(callback));
}

void lumRestfulAPI::addMembersToCallQueue(const std::string& accountId, const std::string& queueId,
                                          const std::string& lumoroIds, RestCallback callback) {
    callPostApi(mWebRoot() + "AddMembersToCallQueue",
                formBodyOf({{"lumoro_id", accountId}, {"queue_id", queueId}, {"add_lumoro_ids", lumoroIds}}), true,
                std::move(callback));
}

// The service reads the members to remove under the same key as adding.
void lumRestfulAPI::deleteMembersToCallQueue(const std::string& accountId, const std::string& queueId,
                                             const std::string& lumoroIds, RestCallback callback) {
    callPostApi(mWebRoot() + "DeleteMembersToCallQueue",
                formBodyOf({{"lumoro_id", accountId}, {"queue_id", queueId}, {"add_lumoro_ids", lumoroIds}}), true,
                std::move(callback));
}

void lumRestfulAPI::createRingGroup(const std::string& accountId, const std::string& ringName,
                                    const std::string& ringStrategy, const std::string& memberList,
                                    RestCallback callback) {
    callPostApi(mWebRoot() + "CreateRingGroup",
                formBodyOf({{"lumoro_id", accountId},
                            {"call_ring_name", ringName},
                            {"call_ring_strategy", ringStrategy},
                            {"member_list", memberList}}),
                true, std::move(callback));
}

void lumRestfulAPI::updateRingGroup(const std::string& accountId, const std::string& ringGroupId,
                                    const std::string& ringName, const std::string& ringStrategy,
                                    const std::string& memberList, RestCallback callback) {
    callPostApi(mWebRoot() + "UpdateRingGroup",
                formBodyOf({{"lumoro_id", accountId},
                            {"ring_group_id", ringGroupId},
                            {"call_ring_name", ringName},
                            {"call_ring_strategy", ringStrategy},
                            {"member_list", memberList}}),
                true, std::move(callback));
}

void lumRestfulAPI::deleteRingGroup(const std::string& accountId, const std::string& ringGroupId,
                                    RestCallback callback) {
    callPostApi(mWebRoot() + "DeleteRingGroup",
                formBodyOf({{"lumoro_id", accountId}, {"ring_group_id", ringGroupId}}), true, std::move(callback));
}

// Reading the state ("select") passes no phone book; the service expects the
// placeholder text the client has always sent in its place.
void lumRestfulAPI::processAutoCallStatus(const std::string& accountId, const std::string& type,
                                          const std::optional<std::string>& phoneBookId, RestCallback callback) {
    callPostApi(mWebRoot() + "processAutoCallStatus",
                formBodyOf({{"lumoro_id", accountId}, {"type", type}, {"phoneBookId", phoneBookId.value_or("(null)")}}),
                true, std::move(callback));
}

void lumRestfulAPI::updateUserInfoBySelf(const std::string& accountId, const std::string& firstName,
                                         const std::string& lastName, const std::string& phoneNumber,
                                         const std::string& eMail, const std::string& acfpPhone, int32_t acfpFlag,
                                         RestCallback callback) {
    callPostApi(mWebRoot() + "UpdateUserInfoBySelf",
                formBodyOf({{"lumoro_id", accountId},
                            {"firstname", firstName},
                            {"lastname", lastName},
                            {"mobile", phoneNumber},
                            {"email", eMail},
                            {"acfp_phone", acfpPhone},
                            {"acfp_flag", std::to_string(acfpFlag)}}),
                true, std::move(callback));
}

void lumRestfulAPI::setVcastConferenceAttendee(const std::string& conference, const std::string& attendee,
                                               RestCallback callback) {
    callPostApi(mUrlRoot() + "conference/" + seg(conference) + "/member/" + seg(attendee) + "/",
                detail::literalBody("action=vcast"), true, std::move(callback));
}

}  // namespace lumoro
