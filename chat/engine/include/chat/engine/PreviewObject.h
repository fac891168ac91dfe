#pragma once
// One item of the media viewer: a message id (or a profile photo's row id),
// its media object (the whole message, or the photo) and the peer id; or the
// instant message of a message cell; or the user whose picture is shown.
// `reservedObject` holds whatever view on screen the item was opened from.

#include <cstdint>
#include <memory>
#include <string>

#include "schema/TLObject.h"
#include "store/lumMessage.h"

namespace lumoro {

// The user of a profile picture, as far as the viewer needs to know him.
struct PreviewUser {
    int32_t n_id = 0;
    std::string headImageFilename;  // the head image's file name in the card folder's naming
};

struct PreviewObject {
    int32_t msgId = 0;
    std::shared_ptr<TLObject> media;
    int32_t peerId = 0;
    std::shared_ptr<const lumMessage> message;
    std::shared_ptr<const PreviewUser> user;
    std::shared_ptr<void> reservedObject;

    static PreviewObject initWithMsdId(int32_t msgId, std::shared_ptr<TLObject> media, int32_t peerId) {
        return {msgId, std::move(media), peerId, nullptr, nullptr, nullptr};
    }
    static PreviewObject initWithMessage(lumMessage message) {
        PreviewObject object;
        object.message = std::make_shared<const lumMessage>(std::move(message));
        return object;
    }
    static PreviewObject initWithUser(PreviewUser user) {
        PreviewObject object;
        object.user = std::make_shared<const PreviewUser>(std::move(user));
        return object;
    }
};

}  // namespace lumoro
