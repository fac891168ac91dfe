#include "directory/model/PlainDirectoryHolder.h"

#include <cctype>
#include <fstream>

#include "directory/search/DDSearch.h"
#include "platform/core/Log.h"
#include "platform/core/StandardFolders.h"
#include "service/LocalFolderSet.h"
#include "service/lumRestfulAPI.h"

namespace lumoro {

namespace {
DirectoryHolder* gInstalled = nullptr;

bool isPlainFileName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\0') == std::string::npos &&
           name != "." && name != "..";
}
}  // namespace

DirectoryHolder* DirectoryHolder::installed() { return gInstalled; }
void DirectoryHolder::install(DirectoryHolder* holder) { gInstalled = holder; }

PlainDirectoryHolder::PlainDirectoryHolder(lumRestfulAPI& api, CallId callId, const LocalFolderSet* folders)
    : api_(api), callId_(std::move(callId)), folders_(folders) {}

void PlainDirectoryHolder::setCompanyDirectory(std::shared_ptr<lumCompanyDirectory> directory) {
    directory_ = std::move(directory);
    DDSearch::instance().directoryChanged(directory_);
    firstByExt_.clear();
    if (!directory_ || !directory_->users) return;
    for (const auto& user : *directory_->users)
        if (user->ext) firstByExt_.emplace(*user->ext, user);
}

std::shared_ptr<lumDirectoryUser> PlainDirectoryHolder::getUserInfo(const std::string& id) {
    if (directory_ && directory_->usersLumoroIdDictionary) {
        const auto found = directory_->usersLumoroIdDictionary->find(id);
        if (found != directory_->usersLumoroIdDictionary->end()) return found->second;
    }
    if (const auto found = firstByExt_.find(id); found != firstByExt_.end()) return found->second;
    const bool serviceNumber = id.rfind("788", 0) == 0 || id.rfind("799", 0) == 0;
    if (id.empty() || !(serviceNumber || id.size() <= 4)) return nullptr;
    auto placeholder = std::make_shared<lumDirectoryUser>();
    placeholder->lumUserId_ = id;
    placeholder->firstname = id;
    placeholder->phone = id;
    placeholder->lastname = "";
    placeholder->displayname = "";
    return placeholder;
}

bool DirectoryHolder::isAskableGroupId(const std::string& groupId) {
    if (groupId.empty()) return false;
    for (const char c : groupId)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return false;
    return true;
}

void PlainDirectoryHolder::getGroupInfo(const std::string& groupId, GroupAnswer answer) {
    if (!isAskableGroupId(groupId)) {
        LUM_LOG_WARN("group id of %zu characters is not asked for: not letters, digits and dashes", groupId.size());
        if (answer) answer(false, nullptr);
        return;
    }
    GroupName& known = groups_[groupId];
    if (known.answered) {
        if (answer) answer(known.found, known.reply);
        return;
    }
    const bool asked = !known.waiting.empty();
    known.waiting.push_back(std::move(answer));
    if (asked) return;
    const uint64_t session = session_;
    api_.getWebSocketGroupUuid(groupId, [this, alive = std::weak_ptr<int>(alive_), session, groupId](const plat::Value& reply,
                                                                const std::optional<RestError>& error) {
        if (alive.expired() || session != session_) return;
        const bool found = !error && !reply.is_null() && !(reply.is_object() && reply.empty());
        answerGroup(groupId, found, found ? reply : plat::Value());
    });
}

void PlainDirectoryHolder::answerGroup(const std::string& groupId, bool found, const plat::Value& reply) {
    GroupName& known = groups_[groupId];
    known.answered = true;
    known.found = found;
    known.reply = reply;
    auto waiting = std::move(known.waiting);
    known.waiting.clear();
    for (auto& answer : waiting)
        if (answer) answer(found, reply);
}

plat::ImagePtr PlainDirectoryHolder::getDirectoryImageFromFileOrDownload(const std::string& path, ImageAnswer answer) {
    (void)path;
    (void)answer;
    return nullptr;
}

std::optional<std::filesystem::path> PlainDirectoryHolder::directoryFile(const std::string& callId) const {
    if (!folders_) return std::nullopt;
    const std::filesystem::path folder = folders_->folderPathForFileType(1);
    if (folder.empty()) return std::nullopt;
    const std::string name = "company_directory_" + callId;
    if (!isPlainFileName(callId) || !isPlainFileName(name)) return std::nullopt;
    return folder / name;
}

void PlainDirectoryHolder::keepReply(const std::string& callId, const plat::Value& reply) const {
    const auto file = directoryFile(callId);
    if (!file) return;
    plat::folders::ensure(file->parent_path());
    const auto temporary = file->string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << plat::writeJson(reply);
        if (!out) {
            LUM_LOG_ERROR("the company directory could not be kept in %s", file->string().c_str());
            return;
        }
    }
    std::error_code failed;
    std::filesystem::rename(temporary, *file, failed);
    if (failed) LUM_LOG_ERROR("the company directory could not be kept: %s", failed.message().c_str());
}

void PlainDirectoryHolder::refreshCompanyDirectory(Done done) {
    const std::string callId = callId_ ? callId_().value_or("") : std::string();
    const uint64_t session = session_;
    api_.getPbxCompanyDirectory(callId, [this, alive = std::weak_ptr<int>(alive_), session, callId, done](const plat::Value& reply,
                                                                     const std::optional<RestError>& error) {
        if (alive.expired() || session != session_) return;
        if (error) {
            LUM_LOG_ERROR("Call getCompanyDirectory error, %s", error->message.c_str());
            return;
        }
        if (!reply.is_object() || !reply.contains("response")) {
            LUM_LOG_WARN("the company directory reply has no response");
            return;
        }
        keepReply(callId, reply);
        setCompanyDirectory(lumCompanyDirectory::decodeCompanyDirectoryFromDictionary(reply));
        LUM_LOG_INFO("company directory of %zu users loaded",
                     directory_->users ? directory_->users->size() : size_t(0));
        if (done) done(true);
    });
}

void PlainDirectoryHolder::getCompanyDirectory(Done done) {
    if (directory_) {
        if (done) done(true);
        return;
    }
    refreshCompanyDirectory(std::move(done));
}

void PlainDirectoryHolder::clear() {
    ++session_;
    setCompanyDirectory(nullptr);
    groups_.clear();
}

}  // namespace lumoro
