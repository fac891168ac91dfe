// The users' own records: "UpdateUserInfoBySelf" keeps what a user posts
// about themself, and the user information and the company directory answer
// it from then on.
#include "OrganisationProfiles.h"

namespace testsupport {

namespace {

// What the service keeps of one field, in bytes; a longer one is refused whole.
constexpr size_t kLongestField = 128;
// A post must bring all of these, and keepProfiles() takes over no others.
constexpr const char* kProfileFields[] = {"firstname", "lastname", "mobile", "email", "acfp_phone", "acfp_flag"};

// The posted fields over a directory entry or user information: the e-mail
// and the mobile phone also in "contactinfo", where clients read them
// ("Email" entries' "emailAddress", the "Phone" entry labelled "mobile").
void applyProfile(plat::Value& entry, const plat::Value& profile) {
    // Fields of the same name are overwritten and the entry's others stay. Applying the same
    // profile twice gives the same entry as once.
    entry.update(profile);
    plat::Value contact = entry.value("contactinfo", plat::Value::object());
    if (!contact.is_object()) contact = plat::Value::object();
    const std::string email = profile.value("email", "");
    plat::Value emails = plat::Value::array();
    // With an empty or absent address "Email" becomes an empty list, so clearing the e-mail also
    // removes the old address there.
    if (!email.empty()) emails.push_back({{"emailLabel", "work"}, {"emailAddress", email}});
    contact["Email"] = emails;
    // The list is rebuilt without its "mobile" entry and the new number goes last: work, mobile,
    // home becomes work, home, mobile. An empty number just drops the old entry.
    plat::Value phones = plat::Value::array();
    for (const plat::Value& phone : contact.value("Phone", plat::Value::array()))
        if (!phone.is_object() || phone.value("phoneLabel", "") != "mobile") phones.push_back(phone);
    if (const std::string mobile = profile.value("mobile", ""); !mobile.empty())
        phones.push_back({{"phoneLabel", "mobile"}, {"phoneNumber", mobile}});
    contact["Phone"] = phones;
    entry["contactinfo"] = contact;
}

}  // namespace

// Gives an object of profiles by phone, the form keepProfiles() takes back.
plat::Value OrganisationService::keptProfiles() const {
    std::lock_guard lock(profiles_->mutex);
    plat::Value kept = plat::Value::object();
    for (const auto& [phone, profile] : profiles_->byPhone) kept[phone] = profile;
    return kept;
}

// Each phone given has its record replaced whole; phones not mentioned keep theirs.
void OrganisationService::keepProfiles(const plat::Value& kept) {
    if (!kept.is_object()) return;
    std::lock_guard lock(profiles_->mutex);
    for (const auto& [phone, profile] : kept.items()) {
        if (!profile.is_object()) continue;
        plat::Value fields = plat::Value::object();
        // Only known fields holding strings are taken over, as applyProfile() reads the e-mail and
        // the mobile number as strings.
        for (const char* key : kProfileFields)
            if (profile.contains(key) && profile.at(key).is_string()) fields[key] = profile.at(key);
        profiles_->byPhone[phone] = std::move(fields);
    }
}

std::unique_ptr<OrganisationService::Profiles> OrganisationService::makeProfiles() { return std::make_unique<Profiles>(); }

// Works on its own copy of the directory and returns it unchanged when no profile is kept or when
// it has no "users" array under "response".
plat::Value OrganisationService::withProfiles(plat::Value directory) const {
    std::lock_guard lock(profiles_->mutex);
    if (profiles_->byPhone.empty() || !directory.is_object()) return directory;
    plat::Value* users = nullptr;
    if (auto response = directory.find("response"); response != directory.end() && response->is_object())
        if (auto found = response->find("users"); found != response->end() && found->is_array()) users = &*found;
    if (!users) return directory;
    for (plat::Value& entry : *users) {
        // A missing "userid" reads as null here and skips the entry, so the string read below
        // cannot fail.
        if (!entry.is_object() || !entry.value("userid", plat::Value()).is_string()) continue;
        const auto profile = profiles_->byPhone.find(entry.at("userid").get<std::string>());
        if (profile != profiles_->byPhone.end()) applyProfile(entry, profile->second);
    }
    return directory;
}

std::optional<Reply> OrganisationService::answerProfiles(const std::string& path, const RecordedRequest& request,
                                                         const OrganisationUser& user) const {
    if (path.rfind("/php/LumoroUserInfo/", 0) == 0) {
        // The record is built in layers, the later one winning: the account's phone and name, then
        // the user's directory entry, then the profile they posted.
        plat::Value info{{"userid", user.phone}, {"extension", user.phone}, {"firstname", user.name}, {"lastname", ""}};
        if (ringGroups_) {
            info["permission"] = 1;
            info["ring_group_auth"] = "1";
        }
        // The user's own entry of the directory, as edited, is the record.
        const plat::Value directory = companyDirectory();
        for (const plat::Value& entry : directory.value("response", plat::Value::object()).value("users", plat::Value::array()))
            if (entry.is_object() && entry.value("userid", plat::Value()) == user.phone)
                for (const char* key : {"firstname", "lastname", "mobile", "email", "acfp_phone", "acfp_flag", "headimage",
                                        "contactinfo"})
                    if (entry.contains(key)) info[key] = entry.at(key);
        // Locked only after companyDirectory() has returned: withProfiles() takes this same mutex,
        // and a thread must not lock a std::mutex it already holds.
        std::lock_guard lock(profiles_->mutex);
        if (auto profile = profiles_->byPhone.find(user.phone); profile != profiles_->byPhone.end())
            applyProfile(info, profile->second);
        return Reply::json({{"response", {{"status", "ok"}, {"user", info}}}});
    }
    if (path != "/php/UpdateUserInfoBySelf" || request.method != "POST") return std::nullopt;
    // A request without "lumoro_id" is refused here as well, since an absent field never equals
    // the phone.
    if (request.field("lumoro_id") != user.phone)
        return Reply::json({{"status", "failed"}, {"code", "508"}, {"message", "the access token is not this account's"}});
    plat::Value profile = plat::Value::object();
    // Every field must be sent, though it may be empty; 128 bytes pass and 129 do not. The values
    // gather in a local object, so a refusal at any field leaves the kept record as it was.
    for (const char* key : kProfileFields) {
        const auto value = request.field(key);
        if (!value) return Reply::json({{"status", "failed"}, {"code", "512"}, {"message", std::string(key) + " is required"}});
        if (value->size() > kLongestField)
            return Reply::json({{"status", "failed"}, {"code", "3"}, {"message", std::string(key) + " is too long"}});
        profile[key] = *value;
    }
    // An empty e-mail is allowed, being the way to clear it; any other needs an "@".
    if (const std::string email = profile["email"]; !email.empty() && email.find('@') == std::string::npos)
        return Reply::json({{"status", "failed"}, {"code", "3"}, {"message", "email is not an address"}});
    std::lock_guard lock(profiles_->mutex);
    // Replaces the earlier record whole, which loses nothing because the loop above made sure
    // every field is present.
    profiles_->byPhone[user.phone] = std::move(profile);
    return Reply::json({{"status", "ok"}});
}

}  // namespace testsupport
