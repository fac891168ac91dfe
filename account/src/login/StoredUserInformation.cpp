#include "account/login/StoredUserInformation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <system_error>

#include "ReplyReading.h"
#include "account/login/AccountContext.h"
#include "account/login/AccountLinks.h"
#include "platform/core/Log.h"
#include "service/LocalFolderSet.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"

namespace fs = std::filesystem;

namespace lumoro {
namespace {

constexpr const char* kTurnUserKey = "turn_svrs_username";
constexpr const char* kTurnPasswordKey = "turn_svrs_password";
constexpr const char* kTurnSecretAccount = "last_successful_user_info";

// Writes to a private file beside the target and renames it over, so a
// reader sees the old file or the whole new one, and nobody else may read it.
bool writePrivateFileAtomically(const fs::path& target, const std::string& content) {
    fs::path partial = target;
    partial += ".partial";
    int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    size_t written = 0;
    while (written < content.size()) {
        ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    bool ok = written == content.size() && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    std::error_code error;
    if (ok) fs::rename(partial, target, error);
    if (!ok || error) {
        fs::remove(partial, error);
        return false;
    }
    return true;
}

std::optional<std::string> readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// An integer member, or its text when that reads as one.
std::optional<int32_t> integerValue(const plat::Value& user, const char* key) {
    if (!user.contains(key)) return std::nullopt;
    auto value = reply::integer(user, key);
    if (!value) LUM_LOG_WARN("the user information's \"%s\" is no integer; it is left out", key);
    return value ? std::optional<int32_t>(static_cast<int32_t>(*value)) : std::nullopt;
}

bool grantsWithText(const plat::Value& user, const char* key) {
    auto found = user.find(key);
    return found != user.end() && found->is_string() && found->get<std::string>() == "1";
}

void setSessionValues(sqlBase& store, const plat::Value& user) {
    store.setIsHaveCallCenter(grantsWithText(user, "call_center_auth"));
    store.setIsRingGroup(grantsWithText(user, "ring_group_auth"));
    store.setPermissionType(integerValue(user, "permission").value_or(2));
    store.setAudio_support_p2p(integerValue(user, "audio_support_p2p").value_or(0));
    const plat::Value& digitMap = reply::object(user, "org_digitmap");
    if (digitMap.is_object()) store.setOrg_digitmapDict(digitMap);
}

std::shared_ptr<const DirectoryUserRecord> setDirectoryUser(AccountContext& context, const plat::Value& user) {
    auto record = context.accountLinks().makeDirectoryUser(user);
    if (context.store) context.store->setMDirectoryUser(record);
    context.accountLinks().setSignedInDirectoryUser(record);
    return record;
}

}  // namespace

StoredUserInformation::StoredUserInformation(const LocalFolderSet* folders, SecretStore* secrets)
    : folders_(folders), secrets_(secrets) {}

StoredUserInformation::StoredUserInformation(const AccountContext& context)
    : StoredUserInformation(context.folders, context.store ? &context.store->secrets() : nullptr) {}

fs::path StoredUserInformation::path() const {
    if (!folders_) return {};
    fs::path folder = folders_->folderPathForFileType(kFolderKind);
    return folder.empty() ? fs::path() : folder / kFileName;
}

bool StoredUserInformation::write(const plat::Value& user) const {
    if (!user.is_object()) {
        LUM_LOG_ERROR("Error: the user information is not an object; %s is kept as it was", kFileName);
        return false;
    }
    fs::path target = path();
    if (target.empty()) {
        LUM_LOG_ERROR("no folder for %s", kFileName);
        return false;
    }
    plat::Value kept = user;
    plat::Value turn = plat::Value::object();
    for (const char* key : {kTurnUserKey, kTurnPasswordKey}) {
        if (!kept.contains(key)) continue;
        turn[key] = kept[key];
        kept.erase(key);
    }
    if (secrets_) {
        bool ok = turn.empty() ? secrets_->remove(kTurnSecretKind, kTurnSecretAccount)
                               : secrets_->store(kTurnSecretKind, kTurnSecretAccount, plat::writeJson(turn));
        if (!ok) LUM_LOG_ERROR("the TURN credentials of the user information could not be kept");
    }
    std::string text = plat::writeJson(kept);
    if (readWholeFile(target) == text) return true;  // already there: no durable write to wait for
    if (!writePrivateFileAtomically(target, text)) {
        LUM_LOG_ERROR("could not write %s", target.c_str());
        return false;
    }
    return true;
}

std::optional<plat::Value> StoredUserInformation::read() const {
    fs::path source = path();
    if (source.empty()) return std::nullopt;
    std::optional<std::string> text = readWholeFile(source);
    if (!text) return std::nullopt;
    std::string error;
    std::optional<plat::Value> read = plat::readJson(*text, &error);
    if (!read || !read->is_object()) {
        LUM_LOG_WARN("%s holds no JSON object (%s); it reads as nothing", kFileName,
                     read ? "another value" : error.c_str());
        return std::nullopt;
    }
    plat::Value user = std::move(*read);
    if (secrets_) {
        if (auto stored = secrets_->find(kTurnSecretKind, kTurnSecretAccount)) {
            std::optional<plat::Value> turn = plat::readJson(*stored);
            if (turn && turn->is_object()) user.update(*turn);
        }
    }
    return user;
}

namespace user_information {

bool applyReply(AccountContext& context, const plat::Value& reply, bool sessionValues) {
    if (!reply::responseIsOk(reply)) {
        LUM_LOG_WARN("the user information reply is not ok; the session keeps its values");
        return false;
    }
    const plat::Value& user = reply::object(reply::object(reply, "response"), "user");
    if (!user.is_object()) {
        LUM_LOG_WARN("the user information holds no user object; the session keeps its values");
        return false;
    }
    StoredUserInformation(context).write(user);
    if (context.telephony) {
        context.telephony->setUpWithUserInfo(user, context.store ? context.store->mMobileCodecArray()
                                                                 : std::vector<lumMobileCodec>{});
    }
    setDirectoryUser(context, user);
    if (sessionValues && context.store) setSessionValues(*context.store, user);
    return true;
}

bool restoreForOfflineSession(AccountContext& context) {
    std::optional<plat::Value> user = StoredUserInformation(context).read();
    if (!user) return false;
    LUM_LOG_INFO("the stored user information: %s", reply::forLog(*user).c_str());
    auto record = setDirectoryUser(context, *user);
    std::string userId = record ? record->lumUserId() : std::string();
    if (context.store && !userId.empty()) context.store->setMCallId(userId);
    context.accountLinks().loadCompanyDirectory();
    return true;
}

}  // namespace user_information

}  // namespace lumoro
