#include "uikit/lists/OVCollectionViewController.h"

#include <map>
#include <utility>

#include "foundation/Notification.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Application.h"

namespace lumoro {

namespace {

// One media item per message for the process. Message ids repeat across
// peers, so the peer is part of the key; the map empties at logout so the
// next account never sees the previous one's pictures, and as the
// application ends.
using MediaKey = std::pair<int64_t, int32_t>;

std::map<MediaKey, CollectionMediaItemPtr>& mediaItems() {
    static std::map<MediaKey, CollectionMediaItemPtr> items;
    return items;
}

void emptyAtLogoutAndEndOnce() {
    static std::shared_ptr<int> observer;
    if (observer) return;
    observer = std::make_shared<int>(0);
    Notification::addObserver(std::static_pointer_cast<const void>(observer), LOGOUT_EVENT,
                              [](const NotificationEvent&) { mediaItems().clear(); });
    // Each media item keeps its grid item's views, which must go before the toolkit.
    plat::Application::whenEnding([] { mediaItems().clear(); });
}

}  // namespace

std::shared_ptr<OVCollectionViewController> OVCollectionViewController::make(
    std::shared_ptr<CollectionMediaFactory> factory, plat::Rect frame) {
    auto controller = std::make_shared<OVCollectionViewController>(std::move(factory), frame);
    controller->awakeFromNib();
    controller->startObservingScroll();
    return controller;
}

OVCollectionViewController::OVCollectionViewController(std::shared_ptr<CollectionMediaFactory> factory, plat::Rect frame)
    : factory_(std::move(factory)) {
    view_ = CollectionScrollView::make(frame);
    view_->setHasVerticalScroller(true);
    collection_ = std::make_shared<OVCollectionView>(plat::Rect(0, 0, frame.width(), 0));
    collection_->setItemSize({100, 100});
    collection_->setSpacing(4);
    view_->setDocumentView(collection_);
    collection_->bindContent(arrayController_);
}

OVCollectionViewController::~OVCollectionViewController() = default;

void OVCollectionViewController::awakeFromNib() { emptyAtLogoutAndEndOnce(); }

void OVCollectionViewController::startObservingScroll() {
    std::weak_ptr<OVCollectionViewController> weak = shared_from_this();
    view_->contentView()->addBoundsObserver([weak] {
        if (auto self = weak.lock()) self->scrollViewDocumentOffsetChangingNotificationHandler();
    });
}

size_t OVCollectionViewController::mediaItemCount() { return mediaItems().size(); }

void OVCollectionViewController::scrollViewDocumentOffsetChangingNotificationHandler() {
    if (locked_) return;
    double offset = view_->documentOffset().y;
    double visible = view_->contentView()->frame().height();
    if (offset + visible > view_->documentSize().height) cacheLoad();
}

void OVCollectionViewController::setItems(const std::vector<CollectionPreviewItemPtr>& items,
                                          std::weak_ptr<const void> conversation) {
    conversation_ = std::move(conversation);
    arrayController_.removeAllObjects();
    cachedItems_ = items;
    locked_ = false;
    cacheLoad();
}

void OVCollectionViewController::cacheLoad() {
    locked_ = true;
    std::vector<std::any> batch;
    size_t count = 0;
    std::vector<CollectionPreviewItemPtr> remaining;
    const auto snapshot = cachedItems_;
    size_t i = 0;
    for (; i < snapshot.size(); ++i) {
        const auto& entry = snapshot[i];
        auto preview = entry ? entry->photoPreviewObject() : nullptr;
        if (!preview) {
            remaining.push_back(entry);  // not a photo: stays, does not count
            continue;
        }
        MediaKey key{preview->peer_id(), preview->msg_id()};
        CollectionMediaItemPtr& media = mediaItems()[key];
        if (!media && factory_) media = factory_->makeMediaItem(preview);
        if (!media) {
            mediaItems().erase(key);
            remaining.push_back(entry);
            continue;
        }
        media->setCollectionView(collection_.get());
        batch.emplace_back(media);
        bool full = count == kPageLimit - 1;
        ++count;
        if (full) {
            ++i;
            break;
        }
    }
    remaining.insert(remaining.end(), snapshot.begin() + long(i), snapshot.end());
    cachedItems_ = std::move(remaining);
    arrayController_.addObjects(batch);
    locked_ = false;
    if (count < kLastPageBelow) remoteLoad();
}

}  // namespace lumoro
