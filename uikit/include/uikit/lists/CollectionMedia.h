#pragma once
// What the media grid needs of the media subsystem: the preview items of a
// conversation (only photo previews are shown), the media item made once per
// message, and the view that shows one. The media subsystem implements these.
#include <cstdint>
#include <memory>

#include "platform/ui/CollectionView.h"

namespace lumoro {

class OVCollectionView;

// What a media preview shows: the message it comes from, in which peer.
class CollectionPreviewObject {
public:
    virtual ~CollectionPreviewObject() = default;
    virtual int32_t msg_id() const = 0;
    // The conversation's peer: message ids are unique only within it.
    virtual int64_t peer_id() const = 0;
};

// One preview item of a conversation.
class CollectionPreviewItem {
public:
    virtual ~CollectionPreviewItem() = default;
    // The preview object when this is a photo preview item, else none.
    virtual std::shared_ptr<CollectionPreviewObject> photoPreviewObject() const = 0;
};
using CollectionPreviewItemPtr = std::shared_ptr<CollectionPreviewItem>;

// The grid's item for one message: its picture and download live in it.
class CollectionMediaItem {
public:
    virtual ~CollectionMediaItem() = default;
    virtual void setCollectionView(OVCollectionView* grid) = 0;
    // The grid item the media item keeps for itself, or none.
    virtual plat::CollectionViewItemPtr item() const = 0;
};
using CollectionMediaItemPtr = std::shared_ptr<CollectionMediaItem>;

// The view of one grid item; it is given the media item it shows.
class CollectionMediaItemView {
public:
    virtual ~CollectionMediaItemView() = default;
    virtual void setItem(const CollectionMediaItemPtr& item) = 0;
};

// Makes the media item of a preview object.
class CollectionMediaFactory {
public:
    virtual ~CollectionMediaFactory() = default;
    virtual CollectionMediaItemPtr makeMediaItem(const std::shared_ptr<CollectionPreviewObject>& preview) = 0;
};

}  // namespace lumoro
