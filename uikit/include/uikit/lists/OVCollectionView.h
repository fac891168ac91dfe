#pragma once
// The media grid: reuses a media item's own grid item when it has one and
// hands the media item to the item's view. Such an item represents the
// media item weakly (a std::weak_ptr<CollectionMediaItem>), as the media item
// holds it.
#include "platform/ui/CollectionView.h"

namespace lumoro {

class OVCollectionView : public plat::CollectionView {
public:
    using plat::CollectionView::CollectionView;
    // `object` holds a CollectionMediaItemPtr.
    plat::CollectionViewItemPtr newItemForRepresentedObject(const std::any& object) override;
};

}  // namespace lumoro
