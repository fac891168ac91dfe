// The media grid: pages of up to 101 photos as the user scrolls past the
// end, only photos shown, one media item per message kept until logout.

#include <gtest/gtest.h>

#include "foundation/Notification.h"
#include "platform/ui/Event.h"
#include "uikit/lists/OVCollectionViewController.h"

using namespace lumoro;

namespace {

// Feeds the media grid controller made-up messages and reads back what its array controller, its
// collection view and its leftover cache hold. The test types nest: an Entry may carry a Preview,
// the controller passes Previews to the Factory, and the Factory returns a Media that already owns
// a grid item with a ShownView inside. Media items outlive the controller that asked for them, so
// the fixture logs out before it makes a grid.
struct Preview : CollectionPreviewObject {
    Preview(int64_t peer, int32_t msg) : peer(peer), msg(msg) {}
    int32_t msg_id() const override { return msg; }
    int64_t peer_id() const override { return peer; }
    int64_t peer;
    int32_t msg;
};

struct Entry : CollectionPreviewItem {
    std::shared_ptr<CollectionPreviewObject> preview;  // none: a file or voice preview
    std::shared_ptr<CollectionPreviewObject> photoPreviewObject() const override { return preview; }
};

struct ShownView : plat::View, CollectionMediaItemView {
    using plat::View::View;
    void setItem(const CollectionMediaItemPtr& item) override { shown = item; }
    // Weak, because the media item owns the grid item and that holds this view: a strong pointer
    // back would close a ring, and the expiry check after logout would fail.
    std::weak_ptr<CollectionMediaItem> shown;  // as the media grid's own cell view
};

struct Media : CollectionMediaItem {
    void setCollectionView(OVCollectionView* g) override { grid = g; }
    plat::CollectionViewItemPtr item() const override { return own; }
    OVCollectionView* grid = nullptr;
    plat::CollectionViewItemPtr own;
};

struct Factory : CollectionMediaFactory {
    CollectionMediaItemPtr makeMediaItem(const std::shared_ptr<CollectionPreviewObject>&) override {
        // Counts real creations, so a test can tell reuse from building anew.
        ++made;
        auto media = std::make_shared<Media>();
        media->own = std::make_shared<plat::CollectionViewItem>();
        media->own->setView(std::make_shared<ShownView>(plat::Rect(0, 0, 100, 100)));
        return media;
    }
    int made = 0;
};

// Ids run upward from firstId: photos(3) gives messages 1, 2 and 3 of peer 7. Two calls with the
// same arguments make different objects for the same messages, so reuse across calls must go by
// peer and message id, not by object.
std::vector<CollectionPreviewItemPtr> photos(int count, int64_t peer = 7, int firstId = 1) {
    std::vector<CollectionPreviewItemPtr> items;
    for (int i = 0; i < count; ++i) {
        auto entry = std::make_shared<Entry>();
        entry->preview = std::make_shared<Preview>(peer, firstId + i);
        items.push_back(entry);
    }
    return items;
}

class MediaGrid : public ::testing::Test {
protected:
    void SetUp() override {
        // The media item cache is static, shared by all controllers. Without this, items of an
        // earlier test would be found again and factory->made would come out too low.
        Notification::performObject(LOGOUT_EVENT);
        grid = OVCollectionViewController::make(factory);
    }
    size_t shown() const { return grid->arrayController().count(); }
    void scrollToEnd() {
        auto* clip = grid->view()->contentView();
        // The furthest offset is the document height less the visible height, so a 1000-point
        // document in a 400-point clip view scrolls to 600.
        clip->scrollToPoint({0, clip->documentRect().height() - clip->frame().height()});
    }
    void wheelPastEnd() {
        scrollToEnd();
        plat::Event wheel;
        wheel.type = plat::EventType::ScrollWheel;
        wheel.scrollDeltaY = -40;
        grid->view()->scrollWheel(wheel);
    }
    std::shared_ptr<Factory> factory = std::make_shared<Factory>();
    std::shared_ptr<OVCollectionViewController> grid;
};

TEST_F(MediaGrid, PagesTwoHundredFiftyPhotosThenStops) {
    grid->setItems(photos(250), {});
    EXPECT_EQ(shown(), 101u);
    EXPECT_EQ(grid->collectionController()->itemCount(), 101u);
    EXPECT_FALSE(grid->isLocked());

    scrollToEnd();  // reaching the end exactly loads nothing
    EXPECT_EQ(shown(), 101u);

    // The wheel event asks for the next page, not the position: 101 + 101 = 202, which leaves 48
    // of the 250.
    wheelPastEnd();
    EXPECT_EQ(shown(), 202u);
    EXPECT_FALSE(grid->isLocked());
    wheelPastEnd();
    EXPECT_EQ(shown(), 250u);
    EXPECT_TRUE(grid->isLocked());  // 48 is below 70: the last page
    EXPECT_TRUE(grid->cachedItems().empty());
    wheelPastEnd();
    EXPECT_EQ(shown(), 250u);
}

TEST_F(MediaGrid, ShortListsShowAtOnce) {
    grid->setItems(photos(80), {});
    EXPECT_EQ(shown(), 80u);
    // 80 fits in one page but is not below 70, so paging stays open although nothing is left. It
    // takes the empty page below to lock it, while the list of 50 locks at once.
    EXPECT_FALSE(grid->isLocked());
    wheelPastEnd();  // a page of none, and paging stops
    EXPECT_EQ(shown(), 80u);
    EXPECT_TRUE(grid->isLocked());

    grid->setItems(photos(50), {});
    EXPECT_EQ(shown(), 50u);
    EXPECT_TRUE(grid->isLocked());

    grid->setItems({}, {});
    EXPECT_EQ(shown(), 0u);
    EXPECT_TRUE(grid->isLocked());
}

TEST_F(MediaGrid, OnlyPhotosReachTheGridAndOthersStayCached) {
    auto items = photos(3);
    // One entry without a photo sits between photos and one at the end, so the filter has to pass
    // over both places without losing the photos behind them.
    items.insert(items.begin() + 1, std::make_shared<Entry>());
    items.push_back(std::make_shared<Entry>());
    grid->setItems(items, {});
    EXPECT_EQ(shown(), 3u);
    EXPECT_EQ(grid->cachedItems().size(), 2u);
    for (const auto& left : grid->cachedItems()) EXPECT_EQ(left->photoPreviewObject(), nullptr);
}

TEST_F(MediaGrid, ReusesEachMessagesMediaItemAndItsGridItem) {
    auto items = photos(5);
    grid->setItems(items, {});
    auto first = std::any_cast<CollectionMediaItemPtr>(grid->arrayController().arrangedObjects()[0]);
    auto* media = static_cast<Media*>(first.get());
    EXPECT_EQ(media->grid, grid->collectionController());
    auto gridItem = grid->collectionController()->itemAtIndex(0);
    EXPECT_EQ(gridItem, media->own);
    // Showing the grid item must also have handed the media item to its view through setItem.
    EXPECT_EQ(static_cast<ShownView*>(gridItem->view().get())->shown.lock(), first);

    auto other = OVCollectionViewController::make(factory);
    other->setItems(photos(5), {});
    // The second controller got new Preview objects for the same five messages, yet nothing more
    // was made.
    EXPECT_EQ(factory->made, 5);
    EXPECT_EQ(std::any_cast<CollectionMediaItemPtr>(other->arrayController().arrangedObjects()[0]), first);
}

TEST_F(MediaGrid, SameMessageIdInAnotherPeerIsAnotherItem) {
    grid->setItems(photos(5, 7), {});
    grid->setItems(photos(5, 8), {});
    // Both peers use ids 1 to 5, so a cache keyed by message id alone would stop at 5.
    EXPECT_EQ(factory->made, 10);
    EXPECT_EQ(OVCollectionViewController::mediaItemCount(), 10u);
}

TEST_F(MediaGrid, LogoutForgetsThePreviousAccountsMedia) {
    grid->setItems(photos(5), {});
    auto before = std::any_cast<CollectionMediaItemPtr>(grid->arrayController().arrangedObjects()[0]);
    Notification::performObject(LOGOUT_EVENT);
    EXPECT_EQ(OVCollectionViewController::mediaItemCount(), 0u);
    grid->setItems(photos(5), {});
    EXPECT_EQ(factory->made, 10);
    // The old item is still held by before, so the new one cannot have been given its address by
    // chance.
    EXPECT_NE(std::any_cast<CollectionMediaItemPtr>(grid->arrayController().arrangedObjects()[0]), before);
    // Its grid item was shown and is gone with it: neither keeps the other.
    std::weak_ptr<CollectionMediaItem> forgotten = before;
    before.reset();
    EXPECT_TRUE(forgotten.expired());
}

}  // namespace
