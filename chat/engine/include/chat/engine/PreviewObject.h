#pragma once
// One item of the media viewer: a message id (or a profile photo's row id),
// its media object (the whole message, or the photo) and the peer id.

#include <cstdint>
#include <memory>

#include "schema/TLObject.h"

namespace lumoro {

struct PreviewObject {
    int32_t msgId = 0;
    std::shared_ptr<TLObject> media;
    int32_t peerId = 0;

    static PreviewObject initWithMsdId(int32_t msgId, std::shared_ptr<TLObject> media, int32_t peerId) {
        return {msgId, std::move(media), peerId};
    }
};

}  // namespace lumoro
