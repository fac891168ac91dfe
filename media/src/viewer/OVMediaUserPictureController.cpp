/*
 * Supplies the picture viewer with one user's profile pictures and updates them when pictures
 * change. prepare() points items_ at that user's list, loading it from the chat store until it
 * counts as loaded, and the USER_UPDATE_PHOTO observer then adds or removes a picture at the
 * front. Both paths go through convert(), which drops records without a file location. items_ is
 * the very list that media() hands out for the id, not a copy.
 */
#include "media/viewer/OVMediaUserPictureController.h"

#include "chat/store/Storage.h"
#include "foundation/Notification.h"
#include "media/viewer/OVPreviewChatPicture.h"
#include "schema/Schema.h"

namespace lumoro {

namespace {

// A stored profile photo answers as the file location of its largest size.
PreviewObject asUserPicture(PreviewObject object, const std::shared_ptr<const PreviewUser>& user) {
    if (auto* photo = dynamic_cast<TL_photo*>(object.media.get()); photo && !photo->sizes.empty())
        if (auto last = std::dynamic_pointer_cast<SVPhotoSize>(photo->sizes.back())) object.media = last->location;
    // Needed because OVPreviewUserPicture::initWithItem refuses an object without a user; a record
    // that brings its own keeps it.
    if (!object.user) object.user = user;
    return object;
}

}  // namespace

OVMediaUserPictureController& OVMediaUserPictureController::controller() {
    static auto* shared = new OVMediaUserPictureController();
    return *shared;
}

OVMediaUserPictureController::OVMediaUserPictureController() {
    // The base registered for MEDIA_RECEIVE; pictures come with USER_UPDATE_PHOTO only.
    Notification::removeObserver(observerToken_.get());
    std::weak_ptr<int> alive = observerToken_;
    Notification::addObserver(observerToken_, USER_UPDATE_PHOTO, [this, alive](const NotificationEvent& event) {
        if (alive.expired() || !event.userInfo) return;
        const auto* object = event.userInfo->get<PreviewObject>(KEY_PREVIEW_OBJECT);
        if (!object) return;  // only a user: nothing to show
        const bool* previous = event.userInfo->get<bool>("previous");
        didChangeUserPicture(*object, previous && *previous);
    });
}

bool OVMediaUserPictureController::initialized(int64_t id) const {
    auto found = pictureListLoaded_.find(id);
    return found != pictureListLoaded_.end() && found->second;
}

OVPreviewItemPtr OVMediaUserPictureController::convert(const PreviewObject& object) const {
    if (!std::dynamic_pointer_cast<TL_fileLocation>(object.media)) return nullptr;
    return OVPreviewUserPicture::initWithItem(object);
}

void OVMediaUserPictureController::prepare(const std::shared_ptr<const PreviewUser>& user,
                                           std::function<void()> completion) {
    if (!user) items_ = std::make_shared<ItemList>();
    user_ = user;
    const int64_t id = user ? user->n_id : 0;
    // With no user the list under id 0 is shown, and the store is not asked.
    if (!user || initialized(id)) {
        items_ = media(id);
        if (completion) completion();
        return;
    }
    // The user's profile pictures from the chat store, newest first; then
    // the list counts as loaded and the caller hears of it.
    Storage& store = store_ ? *store_ : Storage::manager();
    std::weak_ptr<int> alive = observerToken_;
    store.pictures(user->n_id, [this, alive, id, user, completion](std::vector<PreviewObject> records) {
        if (alive.expired()) return;
        SharedList list = media(id);
        list->clear();
        for (auto& record : records)
            if (auto item = convert(asUserPicture(std::move(record), user))) list->push_back(item);
        pictureListLoaded_[id] = true;
        // The answer may come after prepare() was called for someone else. The list is still
        // filled and marked loaded, but the shown one stays.
        if (user_ == user) items_ = list;
        if (completion) completion();
    });
}

void OVMediaUserPictureController::didChangeUserPicture(const PreviewObject& object, bool previous) {
    auto item = convert(object);
    if (!item) return;
    // With [A, B], a new C gives [C, A, B]; a second notice of C equals the front and adds
    // nothing. A notice with `previous` takes the front away, leaving [A, B].
    auto apply = [&](ItemList& list) {
        if (previous) {
            if (!list.empty()) list.erase(list.begin());
        } else if (list.empty() || !list.front()->isEqualToItem(*item)) {
            list.insert(list.begin(), item);
        }
    };
    if (user_ && object.peerId == user_->n_id) {
        apply(*items_);
        if (isOpened()) reloadData(panel().currentPreviewItemIndex() + 1);
        return;
    }
    // If this user's list is not loaded yet, the later load clears it and fills it from the store.
    apply(*media(object.peerId));
}

}  // namespace lumoro
