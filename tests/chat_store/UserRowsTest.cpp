// Stored users (kinds, texts, status from last-seen), contacts, imported
// contacts, full chats and sessions.
#include "ChatStoreFixture.h"
#include "chat/engine/UserCategory.h"

namespace chatstoretest {
namespace {

using Users = std::vector<std::shared_ptr<SVUser>>;

// Reads the stored lists back into forms that are easy to check. Writes given a null handler need
// no wait of their own before the reads below, which already see them.
class UserRowsTest : public ChatStoreTest {
protected:
    // Keyed by id, so tests do not depend on the order of the list. Indexing an id that was not
    // stored yields a null pointer, which the tests would then dereference.
    std::map<int32_t, std::shared_ptr<SVUser>> readUsers() {
        std::map<int32_t, std::shared_ptr<SVUser>> byId;
        for (auto& user : await<Users>([&](auto done) { store->users(done); })) byId[user->n_id] = user;
        return byId;
    }
    std::vector<int32_t> contactIds() {
        std::vector<int32_t> ids;
        for (auto& contact : await<std::vector<std::shared_ptr<SVContact>>>([&](auto done) { store->contacts(done); }))
            ids.push_back(contact->user_id);
        return ids;
    }
    static std::shared_ptr<SVContact> contact(int32_t id, bool mutual = true) {
        auto made = std::make_shared<SVContact>();
        made->user_id = id;
        made->mutual = mutual;
        return made;
    }
};

// The class of a status is worked out when the user is read, by comparing the stored time with the
// clock. At kNow, an expiry of kNow + 1 is online, while kNow itself is already offline and
// becomes the time last seen.
TEST_F(UserRowsTest, LastSeenReadsOnlineOnlyWhenLaterThanNow) {
    auto future = TL_userContact::create(1, "A", "B", 7, "1", nullptr, TL_userStatusOnline::create(kNow + 1));
    auto present = TL_userContact::create(2, "A", "B", 7, "1", nullptr, TL_userStatusOnline::create(kNow));
    auto empty = TL_userContact::create(3, "A", "B", 7, "1", nullptr, TL_userStatusEmpty::create());
    EXPECT_TRUE(await<bool>([&](auto done) { store->insertUsers({future, present, empty}, done); }));
    auto users = readUsers();
    EXPECT_STREQ(users[1]->status->className(), "TL_userStatusOnline");
    EXPECT_EQ(users[1]->status->expires, kNow + 1);
    EXPECT_STREQ(users[2]->status->className(), "TL_userStatusOffline");
    EXPECT_EQ(users[2]->status->was_online, kNow);
    // An empty status has no time and reads back as -1, which keeps it apart from any real time.
    EXPECT_EQ(users[3]->status->was_online, -1);

    // The time of the last-seen update is kept beside the status, so updateLastSeen has to write
    // both for the two checks below to hold.
    setLastSeenUpdate(present, kNow - 3);
    present->status = TL_userStatusOnline::create(kNow + 50);
    store->updateLastSeen(present);
    users = readUsers();
    EXPECT_EQ(users[2]->status->expires, kNow + 50);
    EXPECT_EQ(lastSeenUpdate(users[2]), kNow - 3);
}

// Five classes share one table, so a row has to record which class it came from as well as the
// fields.
TEST_F(UserRowsTest, EachKindReadsBackAsItsClassWithWhatItKeeps) {
    auto photo = TL_userProfilePhoto::create(9, TL_fileLocation::create(1, 2, 3, 4), TL_fileLocation::create(1, 2, 3, 5));
    auto self = TL_userSelf::create(4, "Me", "Self", "100", photo, nullptr, true);
    auto emptyUser = TL_userEmpty::create(1);
    auto foreign = TL_userForeign::create(3, "F", "G", 55, nullptr, nullptr);
    auto other = TL_userRequest::create(5, "R", "Q", 66, "200", nullptr, nullptr);
    store->insertUser(self, nullptr);
    store->insertUsers({emptyUser, foreign, other, TL_userDeleted::create(2, "D", "E")}, nullptr);
    auto users = readUsers();
    auto readSelf = std::dynamic_pointer_cast<TL_userSelf>(users[4]);
    ASSERT_NE(readSelf, nullptr);
    // The self user was created with true as its last argument, yet inactive reads back false.
    EXPECT_FALSE(readSelf->inactive);
    EXPECT_EQ(readSelf->phone, "100");
    EXPECT_TRUE(schemaEquals(readSelf->photo.get(), photo.get()));
    EXPECT_STREQ(users[1]->className(), "TL_userEmpty");
    EXPECT_STREQ(users[2]->className(), "TL_userDeleted");
    EXPECT_EQ(users[3]->access_hash, 55);
    EXPECT_EQ(users[3]->photo, nullptr);
    EXPECT_STREQ(users[5]->className(), "TL_userRequest");
    // Only the self user has a photo. The other four must hold a real SQL null, not empty bytes,
    // so that they read back as no photo.
    EXPECT_EQ(count("select count(*) from users where photo is null"), 4);
}

TEST_F(UserRowsTest, TextsThatLookLikeNumbersComeBackAsTheSameText) {
    // SQLite turns such texts into numbers in a column with numeric affinity: "007" would become 7
    // and "+4930" would become 4930, losing the zeros and the sign.
    store->insertUser(TL_userContact::create(1, "+4930", "007", 1, "0049301234", nullptr, nullptr), nullptr);
    auto user = readUsers()[1];
    EXPECT_EQ(user->first_name, "+4930");
    EXPECT_EQ(user->last_name, "007");
    EXPECT_EQ(user->phone, "0049301234");
    // A row an older file kept as a number reads as its text.
    exec("update users set phone = 49301234 where n_id = 1");
    EXPECT_EQ(readUsers()[1]->phone, "49301234");
}

TEST_F(UserRowsTest, ContactListsAddOrOverwriteAndOnlyDropEmptiesThem) {
    for (int32_t id : {1, 2, 3, 4, 5}) store->insertContact(contact(id), nullptr);
    // Despite its name, replaceContacts leaves contacts 1 to 5 in place and adds 6 and 7, which
    // makes seven.
    store->replaceContacts({contact(6), contact(7)}, nullptr);
    EXPECT_EQ(contactIds().size(), 7u);
    // Contact 1 exists already, so its row is overwritten. The count of 6 after one removal
    // confirms that no second row was added.
    store->insertContacst({contact(1, false)}, nullptr);
    EXPECT_EQ(count("select mutual from contacts where user_id = 1"), 0);
    store->removeContact(contact(2), nullptr);
    EXPECT_EQ(contactIds().size(), 6u);
    store->dropContacts(nullptr);
    EXPECT_TRUE(contactIds().empty());
}

TEST_F(UserRowsTest, ImportedContactsAreKeyedByClientIdTheLastRowWinning) {
    // Two users share one client id, and that id is above 4294967295, so it would be cut short if
    // it passed through 32 bits anywhere.
    store->insertImportedContacts({TL_importedContact::create(1, 5000000000LL), TL_importedContact::create(2, 5000000000LL),
                                   TL_importedContact::create(3, 7)},
                                  nullptr);
    auto imported = await<std::map<int64_t, std::shared_ptr<TL_importedContact>>>(
        [&](auto done) { store->importedContacts(done); });
    // Three contacts give two entries, and user 2 wins because it was stored after user 1.
    ASSERT_EQ(imported.size(), 2u);
    EXPECT_EQ(imported[5000000000LL]->user_id, 2);
}

TEST_F(UserRowsTest, AFullChatIsFoundByIdAndAMissingOneCallsNothing) {
    auto full = TL_chatFull::create(9, TL_chatParticipants::create(9, 1, {}, 1), TL_photoEmpty::create(0),
                                    TL_peerNotifySettingsEmpty::create());
    store->insertFullChat(full, nullptr);
    auto found = await<std::shared_ptr<SVChatFull>>([&](auto done) { store->chatFull(9, done); });
    // The chat is rebuilt from its row, so its contents are compared and not the pointers.
    EXPECT_TRUE(schemaEquals(found.get(), full.get()));
    EXPECT_EQ(count("select last_update_time from chats_full_new"), kNow);
    EXPECT_EQ(await<std::vector<std::shared_ptr<SVChatFull>>>([&](auto done) { store->fullChats(done); }).size(), 1u);

    bool called = false;
    // Nothing is called for an unknown chat, so await would not finish here. Draining the queue
    // shows that the call was handled, and keeps the flag alive until then.
    store->chatFull(10, [&](auto) { called = true; });
    waitForQueue();
    EXPECT_FALSE(called);
}

TEST_F(UserRowsTest, SessionsAreKeptAsTheirBytes) {
    store->insertSession({1, 2, 3}, nullptr);
    // The bytes are compared unparsed; the store gives them no meaning of its own.
    EXPECT_EQ(await<std::vector<Bytes>>([&](auto done) { store->sessions(done); }), (std::vector<Bytes>{{1, 2, 3}}));
    store->destroySessions();
    EXPECT_TRUE(await<std::vector<Bytes>>([&](auto done) { store->sessions(done); }).empty());
}

}  // namespace
}  // namespace chatstoretest
