#pragma once
// One cell of the shared-media grid: a photo message's picture (from the
// first size's inline bytes, else the memory cache; never downloaded here)
// and its cell size, the first size fitted into 60 x 60 with each scaling
// step rounded up. A photo without sizes gets no cell. The cell's view opens
// the media viewer on the photo when a click is released inside it.

#include <functional>
#include <memory>

#include "chat/engine/PreviewObject.h"
#include "platform/ui/Image.h"
#include "uikit/lists/CollectionMedia.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class MediaCollectionItem : public CollectionMediaItem {
public:
    static constexpr double kMostSide = 60;

    // None for an object whose photo has no sizes.
    static std::shared_ptr<MediaCollectionItem> initWithPreviewObject(const PreviewObject& object);
    // `size` fitted into `most` x `most`, each step rounded up.
    static plat::Size strongsize(plat::Size size, double most);

    const PreviewObject& previewObject() const { return object_; }
    const plat::ImagePtr& image() const { return image_; }
    plat::Size size() const { return size_; }

    void setCollectionView(OVCollectionView* grid) override { grid_ = grid; }
    plat::CollectionViewItemPtr item() const override { return item_; }
    void setItem(plat::CollectionViewItemPtr item) { item_ = std::move(item); }

private:
    PreviewObject object_;
    plat::ImagePtr image_;
    plat::Size size_;
    OVCollectionView* grid_ = nullptr;
    plat::CollectionViewItemPtr item_;
};

class MediaCollectionItemView : public OVView, public CollectionMediaItemView {
public:
    using OVView::OVView;
    void setItem(const CollectionMediaItemPtr& item) override;
    std::shared_ptr<MediaCollectionItem> item() const { return item_.lock(); }
    const std::shared_ptr<plat::ImageView>& imageView() const { return imageView_; }
    void mouseUp(const plat::Event& e) override;
    // What a click opens (none: the shared viewer's show).
    static void setOpener(std::function<void(const PreviewObject&)> opener);

private:
    // Weak: the item holds the collection item that holds this view.
    std::weak_ptr<MediaCollectionItem> item_;
    std::shared_ptr<plat::ImageView> imageView_;
};

}  // namespace lumoro
