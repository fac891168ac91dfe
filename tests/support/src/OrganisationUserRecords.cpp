#include "OrganisationUserRecords.h"

#include <algorithm>
#include <ctime>

namespace testsupport {

namespace {

// The refusal's text in readAccount repeats this number, so the two have to change together.
constexpr size_t kLongestHost = 255;
constexpr const char* kRoot = "/new/rest/app/token/user/";
constexpr const char* kDocumentList = "/php/GetAllDocuments/";
constexpr const char* kDocumentRoot = "/web/";

plat::Value refused(const std::string& message) { return {{"status", "error"}, {"message", message}}; }

// The request's account fields; the refusal's message when the host is unusable.
std::string readAccount(const RecordedRequest& request, plat::Value& entry) {
    // A missing field is stored as an empty string, so an accepted entry has all seven keys. The
    // entry is filled before the host is checked; after a refusal the caller must drop it.
    for (const char* key : {"phone", "sip_authid", "sip_passwd", "sip_realm", "host", "transport", "port"})
        entry[key] = request.field(key).value_or("");
    const std::string host = entry["host"].get<std::string>();
    if (host.empty()) return "host is required";
    // A host of 255 characters still passes; 256 is refused.
    if (host.size() > kLongestHost) return "host is longer than 255 characters";
    return {};
}

// "yyyy-MM-dd HH:mm:ss", as the service writes its times.
std::string uploadTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // The format gives 19 characters and a closing zero, which 32 bytes hold with room to spare.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace

std::unique_ptr<OrganisationService::UserRecords> OrganisationService::makeUserRecords() {
    return std::make_unique<OrganisationService::UserRecords>();
}

// The flag is atomic, so a test may switch it while requests run, without taking the mutex.
void OrganisationService::refusePersonalUploads(bool refuse) { records_->refuseUploads = refuse; }

std::optional<UploadedFile> OrganisationService::personalFile(const std::string& phone, const std::string& name) const {
    std::lock_guard lock(records_->mutex);
    auto found = records_->personalFiles.find(phone + "/" + name);
    if (found == records_->personalFiles.end()) return std::nullopt;
    return found->second;
}

std::vector<plat::Value> OrganisationService::secondaryAccounts() const {
    std::lock_guard lock(records_->mutex);
    return records_->secondaries;
}

// What follows "/web/user/" is the key itself: "/web/user/100/a.txt" looks up "100/a.txt". A file
// whose content was too large to keep is listed by documentList but answers 404 here.
std::optional<Reply> OrganisationService::personalDocument(const std::string& path, const RecordedRequest& request) const {
    const std::string prefix = std::string(kDocumentRoot) + "user/";
    if (request.method != "GET" || path.rfind(prefix, 0) != 0) return std::nullopt;
    std::lock_guard lock(records_->mutex);
    auto found = records_->personalFiles.find(path.substr(prefix.size()));
    if (found == records_->personalFiles.end() || !found->second.contentKept())
        return Reply::json({{"error", "not found"}}, 404);
    return Reply::text(found->second.content, "application/octet-stream");
}

// The documents of the user's own store; the organisation and its groups keep none.
Reply OrganisationService::documentList(const OrganisationUser& user) const {
    plat::Value own = plat::Value::array();
    std::lock_guard lock(records_->mutex);
    // The slash belongs to the prefix: without it user "10" would also be shown the documents of
    // user "100".
    const std::string prefix = user.phone + "/";
    for (const auto& [key, file] : records_->personalFiles)
        if (key.rfind(prefix, 0) == 0)
            own.push_back({{"filename", "user/" + key},
                           {"update_time", records_->uploadTimes[key]},
                           {"filesize", double(file.size) / 1024}});
    plat::Value documents{{"orgDocuments", plat::Value::array()},
                          {"userDocuments", own},
                          {"groupsDocuments", plat::Value::array()}};
    return Reply::json({{"response", {{"status", "ok"}, {"documents", documents}}}});
}

std::optional<Reply> OrganisationService::answerUserRecords(const std::string& path, const RecordedRequest& request,
                                                            const OrganisationUser& user) const {
    if (path.rfind(kDocumentList, 0) == 0 && request.method == "GET") return documentList(user);
    if (path.rfind(kRoot, 0) != 0) return std::nullopt;
    const std::string operation = path.substr(std::string(kRoot).size());
    // Handled before the common lock below, because this branch takes the mutex itself and a
    // std::mutex cannot be locked twice by one thread.
    if (operation == "uploadFiles") {
        if (records_->refuseUploads) return Reply::json(refused("the document store refuses the file"));
        auto part = request.files.find("file");
        if (part == request.files.end()) return Reply::json(refused("no file part"));
        std::lock_guard lock(records_->mutex);
        // The file name completes the key, so a second upload of the same name replaces the first
        // and its time.
        const std::string key = user.phone + "/" + part->second.filename;
        records_->personalFiles[key] = part->second;
        records_->uploadTimes[key] = uploadTime();
        return Reply::json({{"status", "ok"}, {"message", "uploaded"}});
    }
    std::lock_guard lock(records_->mutex);
    auto& accounts = records_->secondaries;
    if (operation == "getUserSecondaryList") {
        plat::Value results = plat::Value::array();
        for (const auto& entry : accounts)
            if (entry.value("primary_lumoro_id", "") == user.phone) results.push_back(entry);
        return Reply::json({{"status", "ok"}, {"results", results}});
    }
    if (operation == "addUserSecondary") {
        // The number is used up only after readAccount accepts the entry, so a refused request
        // leaves no gap. Numbers of deleted accounts are not given out again.
        plat::Value entry{{"account_id", std::to_string(records_->nextAccountId)}, {"primary_lumoro_id", user.phone}};
        if (std::string why = readAccount(request, entry); !why.empty()) return Reply::json(refused(why));
        ++records_->nextAccountId;
        accounts.push_back(std::move(entry));
        return Reply::json({{"status", "ok"}, {"message", "added"}});
    }
    const std::string phone = request.field("phone").value_or("");
    // Both the owner and the phone must match, so a user cannot reach another's account. If one
    // user added the same phone twice, the first entry is taken.
    auto found = std::find_if(accounts.begin(), accounts.end(), [&](const plat::Value& entry) {
        return entry.value("primary_lumoro_id", "") == user.phone && entry.value("phone", "") == phone;
    });
    if (operation == "updateUserSecondary") {
        if (found == accounts.end()) return Reply::json(refused("no such secondary account"));
        // A new entry is built beside the old one, so a refusal leaves the account as it was. The
        // account id is carried over and the other fields are replaced as a whole. The phone is
        // what found the entry, so an update cannot change it.
        plat::Value entry{{"account_id", found->value("account_id", "")}, {"primary_lumoro_id", user.phone}};
        if (std::string why = readAccount(request, entry); !why.empty()) return Reply::json(refused(why));
        *found = std::move(entry);
        return Reply::json({{"status", "ok"}, {"message", "updated"}});
    }
    if (operation == "deleteUserSecondary") {
        if (found == accounts.end()) return Reply::json(refused("no such secondary account"));
        accounts.erase(found);
        return Reply::json({{"status", "ok"}, {"message", "deleted"}});
    }
    // An unknown operation is left to the later steps of answer.
    return std::nullopt;
}

}  // namespace testsupport
