/*
 * Reads the service's replies leniently and maps their values to labels, messages and colours.
 * text() turns a field into a string, and the number, flag and outcome checks build on it, so 1
 * and "1" count as the same code. Unknown values give an empty result or a generic look instead of
 * an error.
 */
#include "callcenter/CallCenterRecords.h"

#include <cstdlib>

#include "foundation/LocalizedStringTable.h"

namespace lumoro::callcenter {

// A missing key, null, an array or an object gives "", the same as an empty string; true gives "1"
// and false "0".
std::string text(const plat::Value& record, const std::string& key) {
    if (!record.is_object()) return "";
    auto found = record.find(key);
    if (found == record.end()) return "";
    const plat::Value& value = *found;
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
    if (value.is_number_integer()) return std::to_string(value.get<long long>());
    if (value.is_number_unsigned()) return std::to_string(value.get<unsigned long long>());
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // A whole float loses its fraction so that it compares like an integer: 30.0 becomes "30",
        // while 2.5 is written as JSON.
        if (number == double(static_cast<long long>(number))) return std::to_string(static_cast<long long>(number));
        return plat::writeJson(value);
    }
    return "";
}

long long integer(const plat::Value& record, const std::string& key) {
    const std::string digits = text(record, key);
    // strtoll reads the leading digits: "12abc" gives 12, and text without a leading number gives
    // 0.
    return digits.empty() ? 0 : std::strtoll(digits.c_str(), nullptr, 10);
}

bool isOk(const plat::Value& reply, bool withCode) {
    if (text(reply, "status") != "ok") return false;
    // With withCode, "ok" alone is not enough: the code must also read "1".
    return !withCode || text(reply, "code") == "1";
}

// True only for "failed" with one of the listed codes, so a caller can tell expected refusals from
// other failures; an empty list matches nothing.
bool isRefusal(const plat::Value& reply, const std::vector<std::string>& codes) {
    if (text(reply, "status") != "failed") return false;
    const std::string code = text(reply, "code");
    for (const auto& c : codes)
        if (c == code) return true;
    return false;
}

// Keeps the reply's order and skips entries that are not objects; a missing or non-array field
// gives an empty list.
std::vector<plat::Value> objects(const plat::Value& reply, const std::string& key) {
    std::vector<plat::Value> out;
    if (!reply.is_object()) return out;
    auto found = reply.find(key);
    if (found == reply.end() || !found->is_array()) return out;
    for (const auto& entry : *found)
        if (entry.is_object()) out.push_back(entry);
    return out;
}

bool isRecorded(const plat::Value& queue) { return text(queue, "record") == "1"; }

// Any non-zero number counts, whereas isRecorded() accepts only a value that reads "1".
bool forcesTransfer(const plat::Value& queue) { return integer(queue, "force_acfp") != 0; }

// Flattens in project order: projects holding [A, B] and [C] give A, B, C. Repeated queues are not
// merged.
std::vector<plat::Value> queuesOfProjects(const std::vector<plat::Value>& projects) {
    std::vector<plat::Value> queues;
    for (const auto& project : projects)
        for (auto& queue : objects(project, "call_queue")) queues.push_back(std::move(queue));
    return queues;
}

const std::vector<std::string>& queueStrategies() {
    static const std::vector<std::string> values{"ring-all",
                                                 "longest-idle-agent",
                                                 "round-robin",
                                                 "top-down",
                                                 "agent-with-least-talk-time",
                                                 "agent-with-fewest-calls",
                                                 "sequentially-by-agent-order",
                                                 "random"};
    return values;
}

const std::vector<std::string>& agentStatuses() {
    // Same order as the four status buttons of callQueueStatus.
    static const std::vector<std::string> values{"Logged Out", "Available", "On Break", "Available (On Demand)"};
    return values;
}

// The match is exact, including case; nullopt tells an unknown status apart from a label.
std::optional<std::string> agentStatusLabel(const std::string& status) {
    for (const auto& value : agentStatuses())
        if (value == status) return LocalizedStringTable::lookup(value);
    return std::nullopt;
}

// Expects the code as text() gives it; a code not listed gives nullopt, leaving the wording to the
// caller.
std::optional<std::string> transferFailureMessage(const std::string& code) {
    if (code == "512") return "The required parameter failed";
    if (code == "508") return "Access_token error";
    if (code == "2") return "update failed";
    if (code == "3") return "The parameter value failed";
    if (code == "4") return "No Transfer Number";
    return std::nullopt;
}

// Exact names are tested first, then prefixes, then the bracketed fallback, so the order decides
// the look.
ActivityLook activityLookOf(const std::string& status) {
    auto look = [](const std::string& key, int r, int g, int b) {
        return ActivityLook{key.empty() ? "" : LocalizedStringTable::lookup(key), r, g, b};
    };
    if (status == "lumoro_status_available" || status == "Available") return look("[Available]", 99, 195, 42);
    if (status == "lumoro_status_dnd") return look("[Do Not Disturb]", 202, 48, 40);
    // Offline has no text: the empty key skips the lookup and leaves the line blank.
    if (status == "lumoro_status_offline") return look("", 202, 48, 40);
    if (status == "Online") return look("[Online]", 99, 195, 42);
    for (const char* prefix : {"Ring", "Call", "Talk"})
        if (status.rfind(prefix, 0) == 0) return look("[On the Phone]", 247, 131, 38);
    // A status not known above is shown as it came, for example "Busy" as "[Busy]" when the format
    // is "[%@]"; a translation without the placeholder falls back to plain brackets.
    std::string format = LocalizedStringTable::lookup("[%@]");
    const auto at = format.find("%@");
    if (at == std::string::npos) format = "[" + status + "]";
    else format.replace(at, 2, status);
    return ActivityLook{format, 247, 131, 38};
}

}  // namespace lumoro::callcenter
