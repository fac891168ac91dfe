// The contacts manager over a real chat store: full reloads (only the
// newest answer counts), inserts and removals in memory or also in the
// store, the posted list, and the address book (empty on this desktop).

#include <gtest/gtest.h>

#include <vector>

#include "ChatStoreFixture.h"
#include "chat/engine/UsersManager.h"
#include "directory/model/NewContactsManager.h"
#include "foundation/Notification.h"
#include "testsupport/TestEnvironment.h"

namespace {

using namespace lumoro;

// Runs a contacts manager of its own on the fixture's store and a local users manager, and records
// every list it posts. Rows in the contacts table hold ids, while the names to sort by come from
// the three users added in set-up. Reloads, inserts and removals finish later, so a test calls
// settleAll() before it looks at the list, the posts or the table. The manager holds a plain
// pointer to the store and is therefore destroyed before the base fixture is taken down.
class ContactsManagerTest : public chatstoretest::ChatStoreTest {
protected:
    void SetUp() override {
        ChatStoreTest::SetUp();
        manager = std::make_unique<NewContactsManager>(store.get(), &users);
        users.addFromDB({TL_userContact::create(11, "Zoe", "Z", 0, "1", nullptr, nullptr),
                         TL_userContact::create(12, "Ann", "A", 0, "2", nullptr, nullptr),
                         TL_userContact::create(13, "\xEF\xBC\xA2" "en", "B", 0, "3", nullptr, nullptr)});
        Notification::addObserver(std::static_pointer_cast<const void>(token), CONTACTS_MODIFIED,
                                  [this](const NotificationEvent& event) {
                                      const auto* list = event.userInfo ? event.userInfo->get<NewContactsManager::List>(KEY_CONTACTS)
                                                                        : nullptr;
                                      // A post without a list is recorded as an empty one, so the
                                      // size of posts still counts every announcement.
                                      posts.push_back(list ? *list : NewContactsManager::List{});
                                  });
    }
    void TearDown() override {
        Notification::removeObserver(token.get());
        manager.reset();
        ChatStoreTest::TearDown();
    }
    void storeContacts(std::vector<int32_t> ids) {
        for (int32_t id : ids) exec("insert into contacts (user_id, mutual) values (?, 0)", {int64_t{id}});
    }
    static std::vector<int32_t> idsOf(const NewContactsManager::List& list) {
        std::vector<int32_t> ids;
        for (const auto& contact : list) ids.push_back(contact->user_id);
        return ids;
    }
    void settleAll() {
        // Work can pass from the manager to the queue and back, so one round might stop with a
        // follow-up still waiting; three rounds leave room for such hand-overs.
        for (int round = 0; round < 3; ++round) {
            manager->settle();
            waitForQueue();
        }
    }

    // Declared before the manager, which keeps its address, so it is destroyed after it.
    UsersManager users;
    std::unique_ptr<NewContactsManager> manager;
    std::shared_ptr<int> token = std::make_shared<int>(0);
    std::vector<NewContactsManager::List> posts;
};

TEST_F(ContactsManagerTest, TwoReloadsFillTheListOnceFromTheSecondAnswerSortedByFirstName) {
    storeContacts({11, 12, 13});
    manager->fullReload();
    // Started before the first reload has settled: the earlier answer is outdated when it arrives
    // and must not post, hence the single post below.
    manager->fullReload();
    settleAll();
    ASSERT_EQ(posts.size(), 1u);
    // "Ｂen" (full-width B) sorts as "Ben".
    EXPECT_EQ(idsOf(posts[0]), (std::vector<int32_t>{12, 13, 11}));
    EXPECT_EQ(idsOf(manager->list()), (std::vector<int32_t>{12, 13, 11}));
    EXPECT_NE(manager->contactsHash(), 0u);
}

TEST_F(ContactsManagerTest, InsertAndRemoveChangeTheStoreOnlyWhenAsked) {
    storeContacts({11});
    manager->fullReload();
    settleAll();
    // Inside the lambda the name count means the lambda itself, so the fixture's method has to be
    // called through this.
    auto count = [&](int32_t id) { return this->count("select count(*) from contacts where user_id = ?", {int64_t{id}}); };
    struct Case {
        // Whether the store is to be changed, and the rows of user 12 expected after each step:
        // one then none with the store, none at all without it.
        bool toStore;
        int64_t storedAfterInsert, storedAfterRemove;
    };
    for (const Case& c : {Case{true, 1, 0}, Case{false, 0, 0}}) {
        auto contact = TL_contact::create(12, false);
        manager->insertContact(contact, c.toStore);
        settleAll();
        EXPECT_TRUE(manager->hasKey(12));
        // The inserted contact is known by its key at once but joins no list: the list still holds
        // only 11.
        EXPECT_EQ(idsOf(manager->list()), (std::vector<int32_t>{11})) << "an insert leaves the list";
        EXPECT_EQ(count(12), c.storedAfterInsert);
        manager->removeContact(contact, c.toStore);
        settleAll();
        EXPECT_FALSE(manager->hasKey(12));
        EXPECT_EQ(count(12), c.storedAfterRemove);
    }
    // Removing a listed contact from memory only keeps its row.
    manager->removeContact(TL_contact::create(11, false), false);
    settleAll();
    EXPECT_TRUE(manager->list().empty());
    EXPECT_EQ(count(11), 1);
}

TEST_F(ContactsManagerTest, ADropPostsTheEmptyListAndKeepsTheKeys) {
    storeContacts({11, 12});
    manager->fullReload();
    settleAll();
    // The reload has posted already; clearing leaves only what the drop posts to be counted.
    posts.clear();
    manager->drop();
    settleAll();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_TRUE(posts[0].empty());
    // A drop empties the list but not the key set, so the two may disagree until the next reload.
    EXPECT_TRUE(manager->hasKey(11));
}

TEST_F(ContactsManagerTest, TheAddressBookOfThisDesktopIsEmptySoTheSyncCompletes) {
    bool completed = false;
    manager->syncContacts([&] { completed = true; });
    EXPECT_TRUE(testsupport::pumpUntil([&] { return completed; }));

    class OnePerson : public AddressBookProvider {
    public:
        // One person under the id 77, which the import calls below use as the key.
        std::vector<AddressBookPerson> people() override { return {{77, "+100", "New", std::nullopt}}; }
    };
    manager->setAddressBook(std::make_shared<OnePerson>());
    bool again = false;
    // Person 77 is matched by the map, so nothing is left to import and the completion runs.
    manager->importCloudContacts({{77, TL_importedContact::create(1, 77)}}, [&] { again = true; });
    EXPECT_TRUE(testsupport::pumpUntil([&] { return again; }));
    bool newOne = false;
    // With an empty map person 77 counts as new. The completion has not run after settling, but
    // the person is found among those collected.
    manager->importCloudContacts({}, [&] { newOne = true; });
    settleAll();
    EXPECT_FALSE(newOne);
    ASSERT_EQ(manager->lastCollected().size(), 1u);
    EXPECT_EQ(manager->lastCollected().at(77)->phone, "+100");
}

// The service has no contact requests: an import answers once that it
// failed, a deletion removes the contact and answers once.
TEST_F(ContactsManagerTest, ImportAndDeleteAnswerOnce) {
    int imports = 0, deletes = 0;
    // Both start with the opposite of the expected result, so a callback that never ran cannot
    // pass.
    bool imported = true, deleted = false;
    manager->importContact(TL_inputPhoneContact::create(0, "+1", "A", "B"), [&](bool ok, auto, auto) {
        ++imports;
        imported = ok;
    });
    storeContacts({12});
    manager->fullReload();
    settleAll();
    manager->deleteContact(TL_userContact::create(12, "Ann", "A", 0, "2", nullptr, nullptr), [&](bool ok) {
        ++deletes;
        deleted = ok;
    });
    settleAll();
    EXPECT_EQ(imports, 1);
    EXPECT_FALSE(imported);
    EXPECT_EQ(deletes, 1);
    EXPECT_TRUE(deleted);
    // The row of contact 12 is gone as well, so the deletion reaches the store and not just the
    // list.
    EXPECT_EQ(count("select count(*) from contacts"), 0);
}

}  // namespace
