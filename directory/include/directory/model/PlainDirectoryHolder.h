#pragma once
// The session's directory on the REST client alone, until the business-card
// helper holds it: the company directory fetched for the session's call id
// (the reply kept as "company_directory_<call id>" in the card folder),
// users by account id and by first extension, group names asked once per
// group id and session, and no pictures (none are cached here).
// Main thread only.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "directory/model/DirectoryHolder.h"
#include "directory/model/lumCompanyDirectory.h"

namespace lumoro {

class lumRestfulAPI;
class LocalFolderSet;

class PlainDirectoryHolder : public DirectoryHolder {
public:
    using CallId = std::function<std::optional<std::string>()>;

    // `folders` may be none: the reply is then not kept on disk.
    PlainDirectoryHolder(lumRestfulAPI& api, CallId callId, const LocalFolderSet* folders);

    std::shared_ptr<lumCompanyDirectory> companyDirectory() const override { return directory_; }
    void setCompanyDirectory(std::shared_ptr<lumCompanyDirectory> directory) override;
    std::shared_ptr<lumDirectoryUser> getUserInfo(const std::string& id) override;
    void getGroupInfo(const std::string& groupId, GroupAnswer answer) override;
    plat::ImagePtr getDirectoryImageFromFileOrDownload(const std::string& path, ImageAnswer answer) override;
    void refreshCompanyDirectory(Done done) override;
    void getCompanyDirectory(Done done) override;
    void clear() override;

    // The file the directory reply is kept in; none without a card folder.
    std::optional<std::filesystem::path> directoryFile(const std::string& callId) const;

private:
    struct GroupName {
        bool answered = false;
        bool found = false;
        plat::Value reply;
        std::vector<GroupAnswer> waiting;
    };
    void keepReply(const std::string& callId, const plat::Value& reply) const;
    void answerGroup(const std::string& groupId, bool found, const plat::Value& reply);

    lumRestfulAPI& api_;
    CallId callId_;
    const LocalFolderSet* folders_;
    std::shared_ptr<lumCompanyDirectory> directory_;
    std::unordered_map<std::string, lumDirectoryUserPtr> firstByExt_;
    std::map<std::string, GroupName> groups_;
    // Bumped by clear(): replies of an earlier session change nothing.
    uint64_t session_ = 0;
    // Replies that arrive after the holder is gone find this expired.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lumoro
