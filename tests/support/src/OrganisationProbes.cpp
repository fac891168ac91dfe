// The probe mode: the reply to one of the client's operations is made as
// usual, then sent in a wrong shape, to show how the client reads a reply
// it cannot rely on.
//   wrong-types      every string a truth value, every number and truth value a string
//   missing-field    the field the client reads the reply by left out
//   array-for-object every object inside the reply an array of its values
//                    (a reply holding no object inside is itself made one)
//   not-json         an HTML error page, as a proxy in front of the service sends
//   oversized        the usual reply followed by blanks up to 50 MB (still JSON)
#include "OrganisationProbes.h"

#include <algorithm>

namespace testsupport {

namespace {

struct ProbedOperation {
    const char* name;
    const char* method;    // empty: any
    const char* path;      // the operation's path, or its start when it ends in '/'
    const char* readKey;   // the field the client reads the reply by
};

constexpr ProbedOperation kOperations[] = {
    {"domain", "", "/api/RetreiveUserDomainInfo/", "domains"},
    {"token", "", "/restapi/oauth/token/pbx/", "access_token"},
    {"provisioning", "", "/restapi/provisioning/pbx/", "sip_proxies"},
    {"user-info", "", "/php/LumoroUserInfo/", "user"},
    {"directory", "", "/php/CompanyDirectoryByLumoroId/", "users"},
    {"offline-messages", "GET", "/restapi/messaging/", "messages"},
    {"queues", "", "/php/CallQueueList/", "call_queue_lists"},
    {"meeting-keys", "", "/new/rest/app/token/meeting/getMeetingKeys", "results"},
    {"conference", "GET", "/php/Conference/", "conference"},
};

struct ShapeName {
    OrganisationService::ReplyShape shape;
    const char* name;
};

constexpr ShapeName kShapes[] = {
    {OrganisationService::ReplyShape::WrongTypes, "wrong-types"},
    {OrganisationService::ReplyShape::MissingField, "missing-field"},
    {OrganisationService::ReplyShape::ArrayForObject, "array-for-object"},
    {OrganisationService::ReplyShape::NotJson, "not-json"},
    {OrganisationService::ReplyShape::Oversized, "oversized"},
};

constexpr size_t kOversizedReply = 50 * 1000 * 1000;

const ProbedOperation* operationNamed(const std::string& name) {
    for (const ProbedOperation& operation : kOperations)
        if (name == operation.name) return &operation;
    return nullptr;
}

bool isRequestOf(const ProbedOperation& operation, const std::string& path, const RecordedRequest& request) {
    if (*operation.method && request.method != operation.method) return false;
    const std::string wanted = operation.path;
    return wanted.back() == '/' ? path.rfind(wanted, 0) == 0 : path == wanted;
}

plat::Value withWrongTypes(const plat::Value& value) {
    if (value.is_string()) return true;
    if (value.is_number()) return "seven";
    if (value.is_boolean()) return "yes";
    plat::Value changed = value;
    if (value.is_object())
        for (auto& [key, member] : changed.items()) member = withWrongTypes(member);
    if (value.is_array())
        for (plat::Value& member : changed) member = withWrongTypes(member);
    return changed;
}

plat::Value without(const plat::Value& value, const std::string& key) {
    plat::Value changed = value;
    if (changed.is_object()) {
        changed.erase(key);
        for (auto& [name, member] : changed.items()) member = without(member, key);
    }
    if (changed.is_array())
        for (plat::Value& member : changed) member = without(member, key);
    return changed;
}

bool holdsObject(const plat::Value& value) {
    for (const plat::Value& member : value)
        if (member.is_object() || (member.is_array() && holdsObject(member))) return true;
    return false;
}

plat::Value withArraysForObjects(const plat::Value& value, bool top) {
    if (value.is_array()) {
        plat::Value changed = plat::Value::array();
        for (const plat::Value& member : value) changed.push_back(withArraysForObjects(member, false));
        return changed;
    }
    if (!value.is_object()) return value;
    plat::Value changed = top ? plat::Value::object() : plat::Value::array();
    for (const auto& [key, member] : value.items()) {
        if (top) changed[key] = withArraysForObjects(member, false);
        else changed.push_back(withArraysForObjects(member, false));
    }
    return changed;
}

thread_local bool tMakingProbedReply = false;

}  // namespace

std::optional<OrganisationService::ReplyProbe> OrganisationService::ReplyProbe::parse(const std::string& text) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos || !operationNamed(text.substr(0, slash))) return std::nullopt;
    for (const ShapeName& shape : kShapes)
        if (text.substr(slash + 1) == shape.name) return ReplyProbe{text.substr(0, slash), shape.shape};
    return std::nullopt;
}

std::string OrganisationService::ReplyProbe::text() const {
    for (const ShapeName& named : kShapes)
        if (named.shape == shape) return operation + "/" + named.name;
    return operation;
}

std::vector<std::string> OrganisationService::probedOperations() {
    std::vector<std::string> names;
    for (const ProbedOperation& operation : kOperations) names.push_back(operation.name);
    return names;
}

std::unique_ptr<OrganisationService::Probes> OrganisationService::makeProbes() { return std::make_unique<Probes>(); }

void OrganisationService::probeReplies(std::optional<ReplyProbe> probe) {
    std::lock_guard lock(probes_->mutex);
    probes_->probe = std::move(probe);
}

void OrganisationService::refuseTokenOf(const std::string& phone) {
    std::lock_guard lock(probes_->mutex);
    probes_->refusedTokens.insert(phone);
}

bool OrganisationService::tokenRefused(const std::string& phone) const {
    std::lock_guard lock(probes_->mutex);
    return probes_->refusedTokens.count(phone) != 0;
}

std::optional<Reply> OrganisationService::answerProbed(const std::string& path, const RecordedRequest& request) const {
    if (tMakingProbedReply) return std::nullopt;
    std::optional<ReplyProbe> probe;
    {
        std::lock_guard lock(probes_->mutex);
        probe = probes_->probe;
    }
    const ProbedOperation* operation = probe ? operationNamed(probe->operation) : nullptr;
    if (!operation || !isRequestOf(*operation, path, request)) return std::nullopt;
    if (probe->shape == ReplyShape::NotJson)
        return Reply::text("<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html");
    tMakingProbedReply = true;
    Reply reply = answer(request);
    tMakingProbedReply = false;
    const plat::Value value = plat::readJson(reply.body).value_or(plat::Value::object());
    switch (probe->shape) {
    case ReplyShape::WrongTypes: return Reply::json(withWrongTypes(value), reply.status);
    case ReplyShape::MissingField: return Reply::json(without(value, operation->readKey), reply.status);
    case ReplyShape::ArrayForObject:
        return Reply::json(withArraysForObjects(value, holdsObject(value)), reply.status);
    case ReplyShape::Oversized:
        reply.body.resize(std::max(reply.body.size(), kOversizedReply), ' ');
        return reply;
    case ReplyShape::NotJson: break;
    }
    return reply;
}

}  // namespace testsupport
