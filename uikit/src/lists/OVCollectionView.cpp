#include "uikit/lists/OVCollectionView.h"

#include "uikit/lists/CollectionMedia.h"

namespace lumoro {

plat::CollectionViewItemPtr OVCollectionView::newItemForRepresentedObject(const std::any& object) {
    const auto* media = std::any_cast<CollectionMediaItemPtr>(&object);
    plat::CollectionViewItemPtr item = media && *media ? (*media)->item() : nullptr;
    // The media item keeps its own grid item, so that item names it weakly.
    if (item) item->setRepresentedObject(std::weak_ptr<CollectionMediaItem>(*media));
    else item = plat::CollectionView::newItemForRepresentedObject(object);
    if (media && item->view())
        if (auto* shown = dynamic_cast<CollectionMediaItemView*>(item->view().get())) shown->setItem(*media);
    return item;
}

}  // namespace lumoro
