/*
 * Serves the conference code with plain copies of directory users and with their head images. A
 * copy holds no link to its record, so headImage finds the record again by lumUserId.
 */
#include "app/BizcardConferenceDirectory.h"

#include "bizcard/businessCardUtils.h"

namespace lumoro {

std::optional<ConferenceDirectoryUser> BizcardConferenceDirectory::userWithId(const std::string& id) {
    std::shared_ptr<lumDirectoryUser> found = cards_.getUserInfo(id);
    if (!found) return std::nullopt;
    // Absent optional fields become empty strings, so a caller cannot tell a missing name from an
    // empty one.
    ConferenceDirectoryUser user;
    user.ID = found->ID;
    user.lumUserId = found->lumUserId();
    user.firstName = found->firstname.value_or("");
    user.lastName = found->lastname.value_or("");
    user.displayName = found->displayname.value_or("");
    user.phone = found->getPhone().value_or("");
    return user;
}

void BizcardConferenceDirectory::headImage(const ConferenceDirectoryUser& user,
                                           std::function<void(plat::ImagePtr)> completion) {
    std::shared_ptr<lumDirectoryUser> found = cards_.getUserInfo(user.lumUserId);
    // An unknown user and a user without a picture both give an empty path, and the completion
    // then gets null at once.
    const std::string path = found ? found->getHeadImageFilename().value_or("") : "";
    if (path.empty()) {
        if (completion) completion(nullptr);
        return;
    }
    cards_.getDirectoryImageFromFileOrDownload(path, std::move(completion));
}

}  // namespace lumoro
