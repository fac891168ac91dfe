/*
 * Turns user and chat objects into avatar records. Photo locations are copied into picture
 * locations that also carry a local file path, and a missing or empty photo leaves both picture
 * pointers of the record null.
 */
#include "media/images/AvatarRecordOf.h"

#include <filesystem>

#include "foundation/FileUtils.h"
#include "schema/Schema.h"

namespace lumoro {

SVPictureLocationPtr pictureLocationOf(const std::shared_ptr<SVFileLocation>& location) {
    if (!location) return nullptr;
    auto picture = std::make_shared<SVPictureLocation>();
    picture->volume_id = location->volume_id;
    picture->local_id = location->local_id;
    picture->secret = location->secret;
    picture->dc_id = location->dc_id;
    // Comes last because the key is asked of the object that the lines above fill in.
    picture->path = std::filesystem::path(FileUtils::path()) / picture->cacheKey();
    return picture;
}

namespace {

// A location of zeros stands for no picture.
SVPictureLocationPtr photoLocationOf(const std::shared_ptr<SVFileLocation>& location) {
    // Both volume_id and secret must be 0 to mean no picture: volume 0 with secret 5 still yields
    // a location. local_id and dc_id play no part.
    if (!location || (location->volume_id == 0 && location->secret == 0)) return nullptr;
    return pictureLocationOf(location);
}

}  // namespace

AvatarRecordPtr avatarRecordOfUser(const SVUser& user) {
    auto record = std::make_shared<AvatarRecord>();
    record->n_id = user.n_id;
    record->first_name = user.first_name;
    record->last_name = user.last_name;
    // An empty photo is a type of its own, so a non-null pointer alone does not prove there is a
    // picture.
    if (user.photo && !std::dynamic_pointer_cast<TL_userProfilePhotoEmpty>(user.photo)) {
        record->photo_small = photoLocationOf(user.photo->photo_small);
        record->photo_big = photoLocationOf(user.photo->photo_big);
    }
    return record;
}

AvatarRecordPtr avatarRecordOfChat(const SVChat& chat) {
    auto record = std::make_shared<AvatarRecord>();
    record->n_id = chat.n_id;
    record->title = chat.title;
    if (chat.photo && !std::dynamic_pointer_cast<TL_chatPhotoEmpty>(chat.photo)) {
        record->photo_small = photoLocationOf(chat.photo->photo_small);
        record->photo_big = photoLocationOf(chat.photo->photo_big);
    }
    return record;
}

}  // namespace lumoro
