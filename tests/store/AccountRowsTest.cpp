// Account rows and the secrets kept beside them.

#include <sys/stat.h>

#include "StoreFixture.h"
#include "platform/core/UserDefaults.h"

namespace storetest {
namespace {

lumoro::lumUserInfo account(const std::string& name, const std::string& phone, int32_t loginTime) {
    lumoro::lumUserInfo info;
    info.userName = name;
    info.phoneNumber = phone;
    info.email = name + "@example.test";
    info.userLoginTime = loginTime;
    info.loginType = 9;
    return info;
}

// The three secret columns hold empty text in the row itself, while getUserInfo still returns the
// values, so the read has to join the row with secrets kept elsewhere.
TEST_F(StoreTest, SavedPasswordAndTokensNeverReachAFileInTheClear) {
    auto info = account("alice", "1001", 100);
    info.userPassword = "s3cr3t";
    // All three secrets contain s3cr3t, which lets the single grep below look for every one of
    // them.
    info.accessToken = "s3cr3t-access";
    info.refreshToken = "s3cr3t-refresh";
    int32_t rowId = store->saveUserInfo(info);
    ASSERT_GT(rowId, 0);

    EXPECT_EQ(rawText("SELECT User_Password FROM UserInfoTab WHERE ID = ?", {int64_t{rowId}}), "");
    EXPECT_EQ(rawText("SELECT Access_Token FROM UserInfoTab WHERE ID = ?", {int64_t{rowId}}), "");
    EXPECT_EQ(rawText("SELECT Refresh_Token FROM UserInfoTab WHERE ID = ?", {int64_t{rowId}}), "");

    auto readBack = store->getUserInfo(rowId);
    ASSERT_TRUE(readBack);
    EXPECT_EQ(readBack->userPassword, "s3cr3t");
    EXPECT_EQ(readBack->accessToken, "s3cr3t-access");
    EXPECT_EQ(readBack->refreshToken, "s3cr3t-refresh");

    // Write the defaults held in memory to their file first, or the grep could miss a secret that
    // had not reached the disk yet.
    plat::UserDefaults::standard().synchronize();
    std::string files = "'" + folders.database().string() + "' '" + folders.secretsFile().string() + "' '" +
                        folders.keyFile().string() + "' '" + plat::UserDefaults::standard().file().string() + "'";
    auto grep = testsupport::runCommand("grep -a -l s3cr3t " + files);
    // grep answers 2 when it cannot read a file, so exactly 1 also shows that all four files
    // exist.
    EXPECT_EQ(grep.status, 1) << grep.output;  // 1: no file matched

    struct stat info0{};
    ASSERT_EQ(::stat(folders.secretsFile().c_str(), &info0), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(info0.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folders.keyFile().c_str(), &info0), 0);
    EXPECT_EQ(info0.st_mode & 0777, 0600u);
}

TEST_F(StoreTest, ANewProcessReadsThePasswordBack) {
    auto info = account("alice", "1001", 100);
    info.userPassword = "s3cr3t";
    ASSERT_GT(store->saveUserInfo(info), 0);
    // Let go of this process's store before the child starts, so the password it prints can come
    // only from what was saved, not from this object's memory.
    store.reset();

    auto child = testsupport::runCommand(folders.environment() + "'" STORE_SECRET_PROBE "' read");
    ASSERT_EQ(child.status, 0) << child.output;
    EXPECT_EQ(child.output, "s3cr3t\n");
}

TEST_F(StoreTest, RemovingStoredPasswordsEmptiesThemForEveryRow) {
    auto first = account("alice", "1001", 100);
    first.userPassword = "one";
    first.accessToken = "token-one";
    auto second = account("bob", "1002", 200);
    second.userPassword = "two";
    ASSERT_GT(store->saveUserInfo(first), 0);
    ASSERT_GT(store->saveUserInfo(second), 0);

    EXPECT_TRUE(store->removeUserPassword());

    // saveUserInfo wrote the new row numbers into first and second, which is why their ID fields
    // can be used here.
    for (int32_t rowId : {first.ID, second.ID}) {
        auto info = store->getUserInfo(rowId);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->userPassword, "");
    }
    EXPECT_EQ(store->getUserInfo(first.ID)->accessToken, "token-one");  // only passwords go
    EXPECT_EQ(store->getUserInfoCount(), 2);                            // rows stay
}

// The record's ID decides between the two paths. A new record has none, so the save inserts a row
// and stores its number in info.ID; the next save of the same object finds that number and
// updates, which keeps the count at 1.
TEST_F(StoreTest, SaveUserInfoInsertsThenUpdatesTheSameRow) {
    auto info = account("alice", "1001", 100);
    int32_t rowId = store->saveUserInfo(info);
    ASSERT_GT(rowId, 0);
    EXPECT_EQ(info.ID, rowId);
    // A save also makes the record available through mUserInfo, without a separate read.
    ASSERT_TRUE(store->mUserInfo());
    EXPECT_EQ(store->mUserInfo()->ID, rowId);

    info.firstname = "Alice";
    info.userPassword = "new";
    EXPECT_EQ(store->saveUserInfo(info), rowId);
    EXPECT_EQ(store->getUserInfoCount(), 1);
    EXPECT_EQ(store->getUserInfo(rowId)->firstname, "Alice");
    EXPECT_EQ(store->getUserInfo(rowId)->userPassword, "new");

    // An empty password removes the stored one.
    info.userPassword.clear();
    store->saveUserInfo(info);
    EXPECT_EQ(store->getUserInfo(rowId)->userPassword, "");
}

TEST_F(StoreTest, SaveUserInfoForAVanishedRowInsertsNothing) {
    auto info = account("alice", "1001", 100);
    // A preset ID makes the save an update, and an update of a row that does not exist changes
    // nothing. The 42 returned is the record's own ID, so a positive result does not prove that a
    // row was written.
    info.ID = 42;
    EXPECT_EQ(store->saveUserInfo(info), 42);
    EXPECT_EQ(store->getUserInfoCount(), 0);
}

// The save order matters: the account with the newest login goes in first and gets the lowest ID.
// Picking the last row saved would give login time 50, where getLastLoginUserInfo must find 500.
TEST_F(StoreTest, LookupsFindTheLowestIdAndTheNewestLogin) {
    auto newer = account("alice", "1001", 500);
    auto older = account("bob", "1002", 100);
    auto sameName = account("alice", "1003", 50);
    ASSERT_GT(store->saveUserInfo(newer), 0);
    ASSERT_GT(store->saveUserInfo(older), 0);
    ASSERT_GT(store->saveUserInfo(sameName), 0);

    EXPECT_EQ(store->getLastLoginUserInfo()->ID, newer.ID);
    // Two rows are named alice, the first and the third saved; the one with the lower ID wins.
    EXPECT_EQ(store->getUserInfoByName("alice")->ID, newer.ID);
    EXPECT_EQ(store->getUserInfoByPhone("1002")->ID, older.ID);
    EXPECT_EQ(store->getUserInfoByEmail("bob@example.test")->ID, older.ID);
    // A lookup without a match returns an empty result, not a blank record.
    EXPECT_FALSE(store->getUserInfoByThirdPartyID("x"));
    EXPECT_FALSE(store->getUserInfo(999));
    auto all = store->searchUserInfoTab(lumoro::SqlQuery{"SELECT * FROM UserInfoTab ORDER BY ID", {}});
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 3u);
}

TEST_F(StoreTest, TheNullMarkerReadsBackAsEmptyText) {
    // The row is inserted with plain SQL because the marker has to be in the column itself,
    // whatever saveUserInfo would write for an empty name.
    ASSERT_TRUE(store->execSql("INSERT INTO UserInfoTab (User_Name, Email) VALUES (?, ?)",
                               {lumoro::AbsentText{}, std::string("a@example.test")}));
    auto info = store->getUserInfoByEmail("a@example.test");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->userName, "");
}

// Some fields do not survive a save and a read. The banner "other.jpg" comes back as
// kDefaultBanner, the lifetime 3600 as 0, and the literal text "(null)" as empty. A record that
// was never read has an empty banner, so the default is put in by the read.
TEST_F(StoreTest, ARecordReadFromTheTableHasTheBannerNoLifetimeAndNoDomain) {
    lumoro::lumUserInfo fresh;
    EXPECT_EQ(fresh.defaultBanner, "");
    auto info = account("alice", "1001", 100);
    info.expiredin = 3600;
    info.defaultBanner = "other.jpg";
    ASSERT_GT(store->saveUserInfo(info), 0);
    ASSERT_TRUE(store->execSql("UPDATE UserInfoTab SET Domain = ?, Firstname = ? WHERE ID = ?",
                               {std::string("dc1.example.test"), std::string("(null)"), int64_t(info.ID)}));
    auto read = store->getUserInfo(info.ID);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->defaultBanner, lumoro::lumUserInfo::kDefaultBanner);
    EXPECT_EQ(read->expiredin, 0);
    EXPECT_EQ(read->firstname, "");
    for (const std::string& text : {read->userName, read->email, read->phoneNumber, read->firstname})
        EXPECT_EQ(text.find("dc1.example.test"), std::string::npos) << "the Domain column reaches no field";
}

TEST_F(StoreTest, RecordLogLinesHoldNoSecret) {
    auto info = account("alice", "1001", 100);
    info.userPassword = "Row-Pa55";
    info.accessToken = "Row-Access";
    info.refreshToken = "Row-Refresh";
    const std::string line = info.contentText();
    // rfind with position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(line.rfind("lumUserInfoContent:", 0), 0u);
    // Finding the name here, and the phone number below, keeps the searches for secrets from
    // passing merely because a line is empty.
    EXPECT_NE(line.find("userName=alice"), std::string::npos);
    lumoro::lumSipInfo sip;
    sip.sipPhone = "1001";
    sip.sipPassword = "Sip-Pa55";
    const std::string sipLine = sip.contentText();
    EXPECT_NE(sipLine.find("sipPhone=1001"), std::string::npos);
    for (const char* secret : {"Row-Pa55", "Row-Access", "Row-Refresh", "Sip-Pa55"}) {
        EXPECT_EQ(line.find(secret), std::string::npos) << secret;
        EXPECT_EQ(sipLine.find(secret), std::string::npos) << secret;
    }
}

TEST_F(StoreTest, LastCallNumberBelongsToTheCurrentAccount) {
    auto info = account("alice", "1001", 100);
    ASSERT_GT(store->saveUserInfo(info), 0);
    // The last call number functions take no account argument; they work on the account chosen
    // here, so this call has to come first.
    store->setUserId(info.ID);
    EXPECT_TRUE(store->saveLastCallNumber("5551234"));
    EXPECT_EQ(store->getLastCallNumber(), "5551234");
    // A later save of the whole row writes back what the record holds.
    auto record = *store->getUserInfo(info.ID);
    store->saveUserInfo(record);
    EXPECT_EQ(store->getLastCallNumber(), "5551234");
}

TEST_F(StoreTest, DeletingAnAccountRemovesItsSecrets) {
    auto info = account("alice", "1001", 100);
    info.userPassword = "pw";
    ASSERT_GT(store->saveUserInfo(info), 0);
    EXPECT_TRUE(store->deleteUserInfo(info.ID));
    EXPECT_EQ(store->getUserInfoCount(), 0);
    // Ask the secret store directly, under the row number as text: with the row gone, getUserInfo
    // could no longer show a password left behind.
    EXPECT_FALSE(store->secrets().find(lumoro::secret_kind::kAccountPassword, std::to_string(info.ID)));
}

// Both accounts use the ID "42", so only the type keeps their passwords apart. Saving again under
// the same pair replaces the old password. The save takes type, password, ID, while the others
// take type, ID; as all are texts, swapped arguments would still compile.
TEST_F(StoreTest, OutsideAccountPasswordsAreKeyedByTypeAndId) {
    store->saveThirdPartyPassword("linkedin", "pw1", "42");
    store->saveThirdPartyPassword("facebook", "pw2", "42");
    EXPECT_EQ(store->getThirdPartyPassword("linkedin", "42"), "pw1");
    EXPECT_EQ(store->getThirdPartyPassword("facebook", "42"), "pw2");
    store->saveThirdPartyPassword("linkedin", "pw3", "42");
    EXPECT_EQ(store->getThirdPartyPassword("linkedin", "42"), "pw3");
    store->deleteThirdPartyPassword("linkedin", "42");
    EXPECT_FALSE(store->getThirdPartyPassword("linkedin", "42"));
}

}  // namespace
}  // namespace storetest
