#include "app/OwnPhotoLinks.h"

#include <memory>

#include "account/tab/AccountTabLinks.h"
#include "chat/engine/UsersManager.h"
#include "media/images/ChatAvatarImageView.h"
#include "media/images/FileStoreAvatarUpload.h"
#include "media/viewer/OVMediaUserPictureController.h"
#include "platform/core/Log.h"

namespace lumoro {

void addOwnPhotoLinks(AccountTabLinks& links, qorbUtils& fileStore) {
    AvatarPhotoUpload::setStarter(FileStoreAvatarUpload::starterFor(fileStore));
    // The account screen owns the avatar; the photo row reaches it here.
    auto shown = std::make_shared<std::weak_ptr<ChatAvatarImageView>>();
    links.makeAvatarView = [shown](plat::Rect frame) -> std::shared_ptr<BTRImageView> {
        auto avatar = ChatAvatarImageView::make(frame);
        avatar->setSourceType(ChatAvatarImageView::OwnProfile);
        avatar->setShowsOwnUser(true);
        auto own = std::make_shared<AvatarRecord>();
        if (auto user = UsersManager::currentUser()) {
            own->n_id = user->n_id;
            own->first_name = user->first_name;
            own->last_name = user->last_name;
        }
        avatar->setUser(own);
        avatar->rebuild();
        *shown = avatar;
        return avatar;
    };
    // The head image stays over the initials the avatar draws for the
    // record; a photo uploaded since stays over the head image.
    links.showOwnPicture = [shown](const plat::ImagePtr& picture) {
        if (auto avatar = shown->lock()) {
            avatar->setOwnPicture(picture);
            avatar->showOwnUploadedPicture();
        }
    };
    // The picture viewer holds the own pictures before the avatar is clicked.
    links.prepareOwnPictures = [] {
        auto user = UsersManager::currentUser();
        OVMediaUserPictureController::controller().prepare(
            user ? std::make_shared<const PreviewUser>(PreviewUser{user->n_id, {}}) : nullptr, nullptr);
    };
    links.showPhotoPicker = [shown] {
        if (auto avatar = shown->lock())
            avatar->showUpdateChatPhotoBox();
        else
            LUM_LOG_WARN("photo row: no avatar on screen");
    };
}

}  // namespace lumoro
