#pragma once
// The call-center records as the service sends them (dictionaries read as
// texts) and the rules the windows share: the reply test, the flags, the
// queue strategies and agent status values, the transfer request's failure
// texts, the queue form's defaults, and the flat queue list of the user's
// projects.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace lumoro::callcenter {

// The value under `key` as text: texts as they are, numbers in decimal,
// true/false as "1"/"0"; missing, null and containers read as "".
std::string text(const plat::Value& record, const std::string& key);
// The decimal value of a text or number; 0 when there is none.
long long integer(const plat::Value& record, const std::string& key);
// "status" is "ok", and where `withCode` also "code" is "1".
bool isOk(const plat::Value& reply, bool withCode = false);
// "status" is "failed" and "code" one of `codes`.
bool isRefusal(const plat::Value& reply, const std::vector<std::string>& codes);
// The reply's array under `key`, objects only; nothing for anything else.
std::vector<plat::Value> objects(const plat::Value& reply, const std::string& key);

bool isRecorded(const plat::Value& queue);     // "record" is exactly "1"
bool forcesTransfer(const plat::Value& queue);  // "force_acfp" read as a number is not 0

// The user's queues: every project entry's "call_queue" records, in reply order.
std::vector<plat::Value> queuesOfProjects(const std::vector<plat::Value>& projects);

// Queue strategies in the form's order; "ring-all" is preselected.
const std::vector<std::string>& queueStrategies();
// Agent status values in the order of the status buttons.
const std::vector<std::string>& agentStatuses();
// The localised label of an agent status value; none for any other text.
std::optional<std::string> agentStatusLabel(const std::string& status);
// The message key of a failed transfer request's code; none for other codes.
std::optional<std::string> transferFailureMessage(const std::string& code);

// A new queue's settings in the form.
struct QueueFormDefaults {
    static constexpr const char* strategy = "ring-all";
    static constexpr const char* ringTimeout = "30";
    static constexpr const char* maxWaitUsers = "30";
    static constexpr const char* maxWaitTime = "600";
    static constexpr const char* reAnswer = "5";
};

// The texts shown in square brackets and their colours, for presence notes.
struct ActivityLook {
    std::string text;
    int red = 0, green = 0, blue = 0;
};
ActivityLook activityLookOf(const std::string& userStatus);

}  // namespace lumoro::callcenter
