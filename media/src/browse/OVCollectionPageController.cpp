/*
 * Fills a photo grid with the media of one conversation. The shared media viewer prepares the
 * conversation's list, and each entry is wrapped for the grid, whose factory turns the photos into
 * sized cells. The grid and the viewer therefore work from the same list, and entries that are not
 * photos yield no preview object.
 */
#include "media/browse/OVCollectionPageController.h"

#include "chat/engine/PeerExtensions.h"
#include "media/browse/MediaCollectionItem.h"
#include "media/viewer/OVMediaController.h"
#include "schema/Schema.h"

namespace lumoro {

namespace {

// A viewer item as the grid sees it: photos carry their preview object.
class GridPreviewObject : public CollectionPreviewObject {
public:
    explicit GridPreviewObject(PreviewObject object) : object_(std::move(object)) {}
    int32_t msg_id() const override { return object_.msgId; }
    int64_t peer_id() const override { return object_.peerId; }
    const PreviewObject& object() const { return object_; }

private:
    PreviewObject object_;
};

class GridPreviewItem : public CollectionPreviewItem {
public:
    explicit GridPreviewItem(const OVPreviewItemPtr& item) : item_(item) {}
    // Null for kinds other than the two photo kinds. Each call makes a new wrapper, so two results
    // for one item differ as pointers and must be compared by their ids.
    std::shared_ptr<CollectionPreviewObject> photoPreviewObject() const override {
        const auto kind = item_->kind();
        if (kind != OVPreviewItem::Kind::Photo && kind != OVPreviewItem::Kind::CollectionPhoto) return nullptr;
        return std::make_shared<GridPreviewObject>(item_->previewObject());
    }

private:
    OVPreviewItemPtr item_;
};

class GridMediaFactory : public CollectionMediaFactory {
public:
    CollectionMediaItemPtr makeMediaItem(const std::shared_ptr<CollectionPreviewObject>& preview) override {
        // A null preview, or one that is not a GridPreviewObject, ends as null here, as does a
        // photo that initWithPreviewObject refuses.
        auto* grid = dynamic_cast<GridPreviewObject*>(preview.get());
        auto media = grid ? MediaCollectionItem::initWithPreviewObject(grid->object()) : nullptr;
        if (!media) return nullptr;
        auto item = std::make_shared<plat::CollectionViewItem>();
        const plat::Size size = media->size();
        item->setView(std::make_shared<MediaCollectionItemView>(plat::Rect{0, 0, size.width, size.height}));
        media->setItem(item);
        return media;
    }
};

}  // namespace

OVCollectionPageController::OVCollectionPageController(plat::Rect frame) : OVViewController(frame) {}

void OVCollectionPageController::loadView() {
    OVViewController::loadView();
    mediaCollection_ = OVCollectionViewController::make(std::make_shared<GridMediaFactory>(), view()->bounds());
    mediaCollection_->view()->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    view()->addSubview(mediaCollection_->view());
}

void OVCollectionPageController::setConversation(const std::shared_ptr<TL_conversation>& conversation) {
    // Called for its effect: `mediaCollection_` is made in loadView, and the completion below
    // needs it.
    view();
    conversation_ = conversation;
    OVMediaController& viewer = OVMediaController::controller();
    std::weak_ptr<int> alive = alive_;
    viewer.prepare(conversation, [this, alive, conversation, &viewer] {
        // The liveness test must come first, since `conversation_` is a member of the controller.
        // The second test drops a late completion: if A is set and then B, A's list arriving last
        // does not replace B's.
        if (alive.expired() || conversation != conversation_) return;
        std::vector<CollectionPreviewItemPtr> items;
        for (const auto& item : viewer.items()) items.push_back(std::make_shared<GridPreviewItem>(item));
        mediaCollection_->setItems(items, conversation);
        ++fills_;
    });
}

}  // namespace lumoro
