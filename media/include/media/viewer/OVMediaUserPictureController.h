#pragma once
// The picture viewer: the media viewer for profile and chat pictures, with
// its own shared instance and one list per user (or id 0 for chat pictures).
// `prepare` reads the user's profile pictures from the chat store the first
// time, marks the list loaded and calls back; with no user it makes the list
// of id 0 current at once. It offers no Forward or Delete.

#include "media/viewer/OVMediaController.h"

namespace lumoro {

class OVMediaUserPictureController : public OVMediaController {
public:
    static OVMediaUserPictureController& controller();

    OVMediaUserPictureController();

    void prepare(const std::shared_ptr<const PreviewUser>& user, std::function<void()> completion);
    const std::shared_ptr<const PreviewUser>& user() const { return user_; }

    OVPreviewItemPtr convert(const PreviewObject& object) const override;
    bool initialized(int64_t id) const override;
    void saveItem(const OVPreviewItemPtr&) override {}
    bool offersMessageActions() const override { return false; }
    // The USER_UPDATE_PHOTO observer ("preview_object", "previous").
    void didChangeUserPicture(const PreviewObject& object, bool previous);

private:
    std::shared_ptr<const PreviewUser> user_;
    std::map<int64_t, bool> pictureListLoaded_;
};

}  // namespace lumoro
