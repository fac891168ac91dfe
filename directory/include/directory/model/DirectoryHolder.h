#pragma once
// The session's directory as the dialog list, search and the rows ask it:
// the company directory held for the session, users looked up by id or
// extension, group-chat names from the instant-messaging service and the
// pictures of directory paths. The business-card helper is the full
// holder; `PlainDirectoryHolder` serves on the REST client alone.
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Value.h"
#include "platform/ui/Image.h"

namespace lumoro {

class lumCompanyDirectory;
class lumDirectoryUser;

class DirectoryHolder {
public:
    using Done = std::function<void(bool success)>;
    using GroupAnswer = std::function<void(bool found, const plat::Value& reply)>;
    using ImageAnswer = std::function<void(plat::ImagePtr image)>;

    virtual ~DirectoryHolder() = default;

    // Group ids the service may be asked for: letters, digits and "-".
    static bool isAskableGroupId(const std::string& groupId);

    // The directory held for the session; none before it is loaded.
    virtual std::shared_ptr<lumCompanyDirectory> companyDirectory() const = 0;
    virtual void setCompanyDirectory(std::shared_ptr<lumCompanyDirectory> directory) = 0;
    // The user whose account id is `id`, else the first whose extension is
    // `id`; else a placeholder for service numbers ("788", "799") and short
    // extensions (at most 4 characters); else none.
    virtual std::shared_ptr<lumDirectoryUser> getUserInfo(const std::string& id) = 0;
    // The group of the instant-messaging service; `answer` runs on the main
    // thread with (true, reply) or (false, null).
    virtual void getGroupInfo(const std::string& groupId, GroupAnswer answer) = 0;
    // The picture of a directory path: the cached one at once (also handed
    // to `answer` first), or none now and the download through `answer`.
    virtual plat::ImagePtr getDirectoryImageFromFileOrDownload(const std::string& path, ImageAnswer answer) = 0;
    // Fetches the directory again; `done` runs only on success.
    virtual void refreshCompanyDirectory(Done done) = 0;
    // `done` at once while a directory is held, else as a refresh.
    virtual void getCompanyDirectory(Done done) = 0;
    // Forgets the directory and every answer kept for the session (logout).
    virtual void clear() = 0;

    // The holder the records and rows use (none: no directory).
    static DirectoryHolder* installed();
    static void install(DirectoryHolder* holder);
};

}  // namespace lumoro
