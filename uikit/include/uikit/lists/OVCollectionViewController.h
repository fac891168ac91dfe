#pragma once
// The shared-media grid's controller: turns a conversation's photo previews
// into media items (one per message, kept while the account stays signed
// in), and feeds the grid a page of up to 101 of them each time the user
// scrolls past the end. A page of fewer than 70 is the last.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/ArrayController.h"
#include "uikit/lists/CollectionMedia.h"
#include "uikit/lists/CollectionScrollView.h"
#include "uikit/lists/OVCollectionView.h"

namespace lumoro {

class OVCollectionViewController : public std::enable_shared_from_this<OVCollectionViewController> {
public:
    static constexpr size_t kPageLimit = 101;
    static constexpr size_t kLastPageBelow = 70;

    // Makes the controller with its view (the grid in its scroll view) and
    // starts watching the scroll position.
    static std::shared_ptr<OVCollectionViewController> make(std::shared_ptr<CollectionMediaFactory> factory,
                                                            plat::Rect frame = {0, 0, 600, 400});
    OVCollectionViewController(std::shared_ptr<CollectionMediaFactory> factory, plat::Rect frame);
    ~OVCollectionViewController();

    const std::shared_ptr<CollectionScrollView>& view() const { return view_; }
    plat::ArrayController& arrayController() { return arrayController_; }
    OVCollectionView* collectionController() const { return collection_.get(); }

    // Replaces the grid's contents and shows the first page.
    void setItems(const std::vector<CollectionPreviewItemPtr>& items, std::weak_ptr<const void> conversation);
    void cacheLoad();
    // No older items are fetched: paging just stops.
    void remoteLoad() { locked_ = true; }
    void scrollViewDocumentOffsetChangingNotificationHandler();

    bool isLocked() const { return locked_; }
    void setLocked(bool locked) { locked_ = locked; }
    const std::vector<CollectionPreviewItemPtr>& cachedItems() const { return cachedItems_; }
    const std::weak_ptr<const void>& conversation() const { return conversation_; }

    // The media items kept for the process (emptied at logout).
    static size_t mediaItemCount();

private:
    void awakeFromNib();
    void startObservingScroll();

    std::shared_ptr<CollectionMediaFactory> factory_;
    std::shared_ptr<CollectionScrollView> view_;
    std::shared_ptr<OVCollectionView> collection_;
    plat::ArrayController arrayController_;
    bool locked_ = false;
    std::vector<CollectionPreviewItemPtr> cachedItems_;
    std::weak_ptr<const void> conversation_;
};

}  // namespace lumoro
