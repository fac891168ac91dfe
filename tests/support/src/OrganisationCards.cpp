// The card boxes of the account API: every user's own card ("mybox"), made
// from their directory entry, and the colleagues' cards they hold ("inbox");
// nothing has been sent from the boxes ("outbox" is empty).
#include "testsupport/OrganisationService.h"

namespace testsupport {

namespace {

constexpr const char* kCardRoot = "/restapi/mobrik/";

std::string textIn(const plat::Value& entry, const char* key) {
    const plat::Value value = entry.value(key, plat::Value());
    return value.is_string() ? value.get<std::string>() : std::string();
}

plat::Value listed(plat::Value items) { return {{"status", "ok"}, {"response", {{"data", {{"items", std::move(items)}}}}}}; }
plat::Value one(plat::Value item) { return {{"status", "ok"}, {"response", {{"data", {{"item", std::move(item)}}}}}}; }

}  // namespace

std::string OrganisationService::cardUuidOf(const std::string& phone) {
    std::string digits = phone.substr(0, 12);
    digits.insert(0, 12 - digits.size(), '0');
    return "0000ca4d-0000-4000-8000-" + digits;
}

// A v1.4 card of a directory entry: its names as the display name, its picture as the avatar.
plat::Value OrganisationService::cardOf(const plat::Value& entry) {
    const std::string phone = textIn(entry, "userid");
    std::string name = textIn(entry, "firstname");
    if (const std::string last = textIn(entry, "lastname"); !last.empty()) name += (name.empty() ? "" : " ") + last;
    plat::Value card{{"uuid", cardUuidOf(phone)}, {"userid", phone},     {"displayname", name},
                     {"version", 1},              {"cardtype", "0"},      {"templateid", ""},
                     {"contactinfo", entry.value("contactinfo", plat::Value::object())}};
    if (const std::string picture = textIn(entry, "headimage"); !picture.empty()) card["avatar"] = picture;
    return card;
}

std::optional<Reply> OrganisationService::answerCards(const std::string& path, const RecordedRequest& request,
                                                      const OrganisationUser& user) const {
    if (path.rfind(kCardRoot, 0) != 0 || request.method != "GET") return std::nullopt;
    const std::string box = path.substr(std::string(kCardRoot).size());
    plat::Value own, others = plat::Value::array();
    const plat::Value directory = companyDirectory();
    for (const plat::Value& entry : directory.value("response", plat::Value::object()).value("users", plat::Value::array())) {
        if (!entry.is_object()) continue;
        if (textIn(entry, "userid") == user.phone) own = cardOf(entry);
        else others.push_back(cardOf(entry));
    }
    const auto missing = [] { return Reply::json({{"status", "error"}, {"message", "No card has this id"}}); };
    if (box == "mybox/") return Reply::json(listed(own.is_null() ? plat::Value::array() : plat::Value::array({own})));
    if (box == "inbox/") return Reply::json(listed(others));
    if (box == "outbox/" || box == "outbox/holder/") return Reply::json(listed(plat::Value::array()));
    if (box == "mybox/" + cardUuidOf(user.phone) + "/") return own.is_null() ? missing() : Reply::json(one(own));
    for (const plat::Value& card : others)
        if (box == "inbox/" + textIn(card, "uuid") + "/") return Reply::json(one(card));
    if (box.rfind("mybox/", 0) == 0 || box.rfind("inbox/", 0) == 0) return missing();
    return std::nullopt;
}

}  // namespace testsupport
