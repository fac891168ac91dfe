/*
 * Saves organisation groups with their members through the store, then checks the rows through the
 * store's own readers and through direct SQL counts. Each test starts with account 1 set, and a
 * static builder makes unsaved groups whose member names derive from their ids. The first test
 * takes one group through insert, update and replacement. The second changes the account to show
 * which calls depend on it.
 */
#include "StoreFixture.h"

namespace {

using lumoro::lumGroupMember;
using lumoro::lumOrgGroup;

class OrgGroupRowsTest : public storetest::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        store->setUserid(1);
    }
    static lumOrgGroup group(const std::string& uuid, std::vector<std::string> members) {
        lumOrgGroup made;
        made.UUID = uuid;
        made.name = "Sales";
        made.isOwner = 1;
        for (const std::string& member : members) {
            lumGroupMember item;
            item.lumUserId = member;
            item.displayName = member + " name";
            made.groupMembers.push_back(item);
        }
        return made;
    }
    int64_t members(const std::string& uuid) {
        return count("SELECT COUNT(*) FROM GroupMemberTab WHERE Group_UUID = ?", {uuid});
    }
};

TEST_F(OrgGroupRowsTest, SaveInsertsThenUpdatesInPlaceWithMembersReplaced) {
    lumOrgGroup sales = group("g-1", {"u1", "u2"});
    int32_t rowId = store->saveOrgGroup(sales);
    EXPECT_GT(rowId, 0);
    // The save writes the new row id back into the caller's object; carrying it is what makes the
    // next save an update.
    EXPECT_EQ(sales.ID, rowId);
    EXPECT_EQ(members("g-1"), 2);

    sales.name = "Sales EU";
    sales.groupMembers = group("g-1", {"u3"}).groupMembers;
    // An update answers 1 where an insert answers the row id, so the id is read back below to show
    // that the row stayed.
    EXPECT_EQ(store->saveOrgGroup(sales), 1);
    auto stored = store->getOrgGroupByUUID("g-1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->ID, rowId);
    EXPECT_EQ(stored->name, "Sales EU");
    EXPECT_EQ(stored->parentUUID, "");  // an absent text reads back empty
    auto rows = store->searchGroupMemberTab(lumoro::SqlQuery{"SELECT * FROM GroupMemberTab", {}});
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->at(0).lumUserId, "u3");

    // This object has no ID from an earlier save, and its empty member list leaves g-1 without u3
    // too.
    lumOrgGroup again = group("g-1", {});
    EXPECT_GT(store->saveOrgGroup(again), rowId);  // same UUID: replaced under a new row id
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrgGroupTab WHERE UUID = 'g-1'"), 1);
    EXPECT_EQ(members("g-1"), 0);
}

TEST_F(OrgGroupRowsTest, ReadersKeepToTheAccountDeletesDoNot) {
    lumOrgGroup mine = group("g-2", {"u1", "u2"});
    store->saveOrgGroup(mine);
    // The rows belong to account 1, so account 2's readers miss them, while the status change and
    // the deletes below still reach them.
    store->setUserid(2);
    EXPECT_TRUE(store->getAllGroups().empty());
    EXPECT_FALSE(store->getOrgGroupByUUID("g-2"));

    EXPECT_TRUE(store->updateGroupMemberStatus("g-2", "u1", 5));
    EXPECT_EQ(count("SELECT Status FROM GroupMemberTab WHERE User_ID = 'u1'"), 5);
    EXPECT_EQ(count("SELECT Status FROM GroupMemberTab WHERE User_ID = 'u2'"), 0);
    EXPECT_TRUE(store->deleteGroupMember("g-2", "u2"));
    EXPECT_EQ(members("g-2"), 1);
    EXPECT_TRUE(store->deleteOrgGroup("g-2"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM OrgGroupTab"), 0);
    // u1's row outlived the member delete, so it is the group delete that removes it.
    EXPECT_EQ(members("g-2"), 0);
    EXPECT_FALSE(store->searchOrgGroupTab(std::nullopt));
}

}  // namespace
