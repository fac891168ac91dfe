// The base of the caches: replacement order, one key per call, reads after
// writes from any thread and from the stage queue, and the class-wide drop.
#include <gtest/gtest.h>

#include <string>

#include "ChatFakes.h"
#include "chat/engine/SharedManager.h"

namespace chattest {
namespace {

struct Item {
    int32_t n_id = 0;
    std::string name;
};
using ItemPtr = std::shared_ptr<Item>;

// The id is the key under which the manager holds the item; the name tells apart objects that
// share a key.
ItemPtr item(int32_t id, std::string name) { return std::make_shared<Item>(Item{id, std::move(name)}); }

std::vector<std::string> names(const std::vector<ItemPtr>& items) {
    std::vector<std::string> result;
    for (const auto& each : items) result.push_back(each->name);
    return result;
}

class Items : public SharedManager<Item> {
public:
    // Runs in the derived destructor, while the object is still whole, before the base part is
    // destroyed.
    ~Items() override { settle(); }
};

TEST(SharedManagerTest, AReplacementGoesToTheEndAndTheLaterOfTwoKeysInOneCallStays) {
    Items items;
    EXPECT_TRUE(items.all().empty());
    items.add({item(1, "a"), item(2, "b"), item(3, "c")});
    // Taken before the replacement, to show that later changes do not reach a list already handed
    // out.
    auto before = items.all();
    items.add({item(1, "a2")});
    EXPECT_EQ(names(items.all()), (std::vector<std::string>{"b", "c", "a2"}));
    EXPECT_EQ(items.find(1)->name, "a2");
    EXPECT_EQ(names(before), (std::vector<std::string>{"a", "b", "c"})) << "a list handed out stays as it was";

    items.add({item(7, "first"), item(7, "second")});
    EXPECT_EQ(items.find(7)->name, "second");
    // Two items under key 7 add one entry: b, c, a2 and second make 4.
    EXPECT_EQ(items.all().size(), 4u);

    // Removal goes by key, so a different object with id 2 takes out "b". The unknown key 99
    // changes nothing.
    items.remove({item(2, "another object under the key")});
    items.remove({item(99, "not held")});
    EXPECT_EQ(items.find(2), nullptr);
    EXPECT_EQ(names(items.all()), (std::vector<std::string>{"c", "a2", "second"}));
}

TEST(SharedManagerTest, AFindRightAfterAnAddSeesItFromAnyThreadAndInlineOnTheStageQueue) {
    Items items;
    items.add({item(5, "five")});
    EXPECT_EQ(items.find(5)->name, "five");

    std::atomic<bool> sawInline{false};
    ASQueue::dispatchOnStageQueue(
        [&] {
            items.add({item(6, "six")});
            // Looks the item up by a 32-bit and a 64-bit id; both must lead to the same object.
            sawInline = items.find(6) != nullptr && items.find(int64_t{6}) == items.find(6);
        },
        true);
    EXPECT_TRUE(sawInline);

    std::thread other([&] {
        // Each round reads straight after its own write with no waiting in between, so a single
        // late add among the 100 would fail.
        for (int32_t id = 100; id < 200; ++id) {
            items.add({item(id, "x")});
            ASSERT_NE(items.find(id), nullptr);
        }
    });
    other.join();
}

TEST(SharedManagerTest, TheClassWideDropEmptiesEveryManagerWhichThenKeepsWorking) {
    Items first;
    Items second;
    first.add({item(1, "a")});
    second.add({item(2, "b")});
    // Called on the class and not on a manager, yet both instances lose their items.
    DroppableManager::dropAll();
    EXPECT_EQ(first.find(1), nullptr);
    EXPECT_TRUE(second.all().empty());
    second.add({item(3, "c")});
    EXPECT_EQ(second.find(3)->name, "c");
}

}  // namespace
}  // namespace chattest
