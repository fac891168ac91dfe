// The history filters: masks and titles, store pages under a mask, and the
// class-wide caches with their removals and drop.
#include "ChatStoreFixture.h"
#include "chat/engine/ASQueue.h"
#include "chat/store/HistoryFilters.h"
#include "foundation/LocalizedStringTable.h"

namespace chatstoretest {
namespace {

// Exercises the filter kinds, where a HistoryFilterClass stands for a kind and its make() builds a
// filter bound to a controller. Filters of one kind share that kind's item list and its map by id,
// so the caches outlive single filters and must be emptied between tests. They are filled and
// measured on the stage queue. Item and Loader supply just enough of a message item and a
// controller for the filters to work on.
class Item : public HistoryItem {
public:
    explicit Item(std::shared_ptr<SVMessage> message) : message_(std::move(message)) {}
    std::shared_ptr<SVMessage> message() const override { return message_; }

private:
    std::shared_ptr<SVMessage> message_;
};

// A controller with fixed bounds: peer 5, at most 50 rows and minDate kNow - 100, so messages a
// few seconds old count as newer. The zero maxDate does not shut anything out, as the forward
// pages below still find rows. The store is held by reference and must outlive the loader.
class Loader : public HistoryFilterController {
public:
    explicit Loader(Storage& store) : store_(store) {}
    int32_t max_id() const override { return 0; }
    int32_t min_id() const override { return 0; }
    int32_t maxDate() const override { return 0; }
    int32_t minDate() const override { return kNow - 100; }
    int32_t server_max_id() const override { return 0; }
    int32_t server_min_id() const override { return 0; }
    int32_t selectLimit() const override { return 50; }
    int32_t peerId() const override { return 5; }
    Storage& storage() const override { return store_; }

private:
    Storage& store_;
};

class HistoryFilterTest : public ChatStoreTest {
protected:
    // The caches belong to the kinds and not to the fixture, so leftovers would reach the next
    // test. The plain history's drop() clears six kinds but not the search, which is cleared by
    // id; 7 is the one id these tests file there.
    void TearDown() override {
        HistoryFilter::filterClass().drop();
        SearchHistoryFilter::filterClass().removeItems({7});
        ChatStoreTest::TearDown();
    }
    // Files an item into the kind's caches on the stage queue, as the loader does.
    static HistoryItemPtr file(const HistoryFilterClass& kind, int32_t id, int32_t peerUser) {
        auto item = std::make_shared<Item>(textMessage(id, kNow, TL_peerUser::create(peerUser)));
        item->message()->n_id = id;
        // The final true makes the call wait for the block, which is what allows capturing the
        // locals by reference.
        ASQueue::globalQueue().dispatchOnQueue([&] {
            kind.messageItems().push_back(item);
            // An item with id 0 goes into the list but not into the map, so it cannot be found by
            // id later.
            if (id != 0) kind.messageKeys()[id] = item;
        }, true);
        return item;
    }
    // Adds list and map entries together: an item with an id counts 2, an item with id 0 counts 1.
    static size_t sizeOf(const HistoryFilterClass& kind) {
        size_t size = 0;
        ASQueue::globalQueue().dispatchOnQueue([&] { size = kind.messageItems().size() + kind.messageKeys().size(); }, true);
        return size;
    }
};

TEST_F(HistoryFilterTest, EachKindHasItsMaskItsTitleAndItsOwnCaches) {
    struct Kind {
        const HistoryFilterClass& kind;
        int32_t mask;
        const char* title;
    };
    // Masks are bits, so the combined kind is the sum of its parts: photo 8 and video 16 give 24.
    const std::vector<Kind> kinds = {
        {HistoryFilter::filterClass(), 2, "HistoryFilter"},
        {PhotoHistoryFilter::filterClass(), 8, "Photos"},
        {VideoHistoryFilter::filterClass(), 16, "Video"},
        {PhotoVideoHistoryFilter::filterClass(), 24, ""},
        {AudioHistoryFilter::filterClass(), 32, "Audio"},
        {DocumentHistoryFilter::filterClass(), 64, "Files"},
        {SearchHistoryFilter::filterClass(), 512, "SearchHistoryFilter"},
    };
    // Answers with the part of the key after its last dot, so a key "a.b" gives "b" and the title
    // reveals which key was asked for. A key without a dot comes back whole, because npos + 1
    // wraps to 0.
    struct Table : LocalizedStringTable {
        std::optional<std::string> text(const std::string& key) const override {
            auto at = key.rfind('.');
            // A key the table lacks must yield an empty title, which is the "" expected for the
            // combined kind.
            if (key == "Conversation.Filter.PhotoVideo") return std::nullopt;
            return key.substr(at + 1);
        }
    };
    LocalizedStringTable::install(std::make_shared<Table>());
    auto loader = std::make_shared<Loader>(*store);
    for (const auto& [kind, mask, title] : kinds) {
        auto filter = kind.make(loader);
        EXPECT_EQ(filter->type(), mask) << kind.name();
        // Compares addresses: `kind` is a reference, so this checks that the filter points back to
        // the very same kind object and not to an equal copy.
        EXPECT_EQ(&filter->kind(), &kind);
        EXPECT_EQ(&filter->messageItems(), &kind.messageItems());
        EXPECT_EQ(filter->description(), title) << kind.name();
        EXPECT_EQ(filter->controller(), loader);
    }
    // The installed table is shared state, so it is taken out again before other tests run.
    LocalizedStringTable::install(nullptr);
    EXPECT_NE(&HistoryFilter::filterClass().messageItems(), &PhotoHistoryFilter::filterClass().messageItems());
    // The search kind has its own caches but is not in the filing list, which explains why
    // clearing by that list leaves it untouched.
    EXPECT_EQ(HistoryFilterClass::filingList().size(), 6u);
    EXPECT_EQ(HistoryFilterClass::filingList().front(), &HistoryFilter::filterClass());
}

TEST_F(HistoryFilterTest, StorePagesSelectByTheFiltersMask) {
    auto peer = TL_peerUser::create(5);
    auto photo = textMessage(2, kNow - 5, peer);
    // The photo matches mask 8 and also 24, which includes that bit, but not the video's 16. It is
    // the newer message, so it leads the page when `next` is true and ends it when false.
    photo->media = photoMedia();
    store->insertMessages({textMessage(1, kNow - 10, peer), photo}, nullptr);
    auto loader = std::make_shared<Loader>(*store);
    auto page = [&](const HistoryFilterClass& kind, bool next) {
        MessageList rows;
        bool called = false;
        kind.make(loader)->storageRequest(next, [&](MessageList list) {
            rows = std::move(list);
            called = true;
        });
        // Checked straight after the request, without waiting: the page has to be delivered before
        // storageRequest returns.
        EXPECT_TRUE(called);
        return idsOf(rows);
    };
    EXPECT_EQ(page(HistoryFilter::filterClass(), true), (std::vector{2, 1}));
    EXPECT_EQ(page(HistoryFilter::filterClass(), false), (std::vector{1, 2}));  // newer than minDate
    EXPECT_EQ(page(PhotoHistoryFilter::filterClass(), true), (std::vector{2}));
    EXPECT_EQ(page(PhotoVideoHistoryFilter::filterClass(), true), (std::vector{2}));
    EXPECT_TRUE(page(VideoHistoryFilter::filterClass(), true).empty());
    EXPECT_TRUE(page(SearchHistoryFilter::filterClass(), true).empty());

    // A filter without a controller has no store to read, yet must still call back, with an empty
    // list.
    auto orphan = PhotoHistoryFilter::filterClass().make({});
    bool called = false;
    orphan->storageRequest(true, [&](MessageList list) { called = list.empty(); });
    EXPECT_TRUE(called);
}

TEST_F(HistoryFilterTest, NoKindEverAnswersARemoteRequest) {
    auto loader = std::make_shared<Loader>(*store);
    bool answered = false;
    for (const HistoryFilterClass* kind : HistoryFilterClass::filingList())
        kind->make(loader)->remoteRequest(true, [&](auto) { answered = true; });
    SearchHistoryFilter::filterClass().make(loader)->remoteRequest(false, [&](auto) { answered = true; });
    // Leaves time for an answer that might arrive late through the main queue; checking at once
    // would miss it.
    testsupport::pumpFor(0.1);
    EXPECT_FALSE(answered);
}

TEST_F(HistoryFilterTest, RemovalsTouchOnlyTheReceivingKindAndKeepItemsWithoutAnId) {
    const auto& history = HistoryFilter::filterClass();
    const auto& photos = PhotoHistoryFilter::filterClass();
    file(history, 1, 5);
    file(history, 2, 5);
    file(history, 0, 5);
    file(history, 3, 6);
    file(photos, 1, 5);

    // Before this the history holds 4 list and 3 map entries. Id 1 leaves both, giving 3 + 2, and
    // the unknown 42 is ignored. The photo kind's own item 1 still counts 2.
    history.removeItems({1, 42});
    EXPECT_EQ(sizeOf(history), 3u + 2u);
    EXPECT_EQ(sizeOf(photos), 2u);
    // Of peer 5's remaining items only message 2 goes. The one with id 0 stays although it has the
    // same peer, and message 3 belongs to peer 6.
    history.removeAllItems(5);
    ASQueue::globalQueue().dispatchOnQueue([&] {
        ASSERT_EQ(history.messageItems().size(), 2u);
        EXPECT_EQ(history.messageItems()[0]->message()->n_id, 0);
        EXPECT_EQ(history.messageItems()[1]->message()->n_id, 3);
        EXPECT_EQ(history.messageKeys().count(3), 1u);
    }, true);
}

// drop() behaves differently by receiver: on the plain history it empties every kind in the filing
// list, on the photo kind it empties that kind alone.
TEST_F(HistoryFilterTest, ThePlainHistorysDropEmptiesTheSixKindsButNotTheSearch) {
    for (const HistoryFilterClass* kind : HistoryFilterClass::filingList()) file(*kind, 7, 5);
    // The same id is filed under every kind, so only the choice of kind can decide what is
    // removed. The search item must remain in both list and map, hence the 2.
    file(SearchHistoryFilter::filterClass(), 7, 5);
    HistoryFilter::filterClass().drop();
    for (const HistoryFilterClass* kind : HistoryFilterClass::filingList()) EXPECT_EQ(sizeOf(*kind), 0u) << kind->name();
    EXPECT_EQ(sizeOf(SearchHistoryFilter::filterClass()), 2u);

    file(PhotoHistoryFilter::filterClass(), 8, 5);
    file(VideoHistoryFilter::filterClass(), 8, 5);
    PhotoHistoryFilter::filterClass().drop();
    EXPECT_EQ(sizeOf(PhotoHistoryFilter::filterClass()), 0u);
    EXPECT_EQ(sizeOf(VideoHistoryFilter::filterClass()), 2u);
}

}  // namespace
}  // namespace chatstoretest
