// The database file, its tables and the failure conventions.

#include <fstream>
#include <vector>
#include <sstream>

#include "StoreFixture.h"
#include "platform/core/Log.h"

namespace storetest {
namespace {

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(StoreTest, FirstStartCreatesTheFileWithExactlyTheKnownSchema) {
    ASSERT_TRUE(std::filesystem::is_regular_file(folders.database()));
    EXPECT_EQ(store->databasePath(), folders.database());

    auto schema = testsupport::runCommand("sqlite3 '" + folders.database().string() + "' .schema");
    ASSERT_EQ(schema.status, 0) << schema.output;
    EXPECT_EQ(schema.output, readFile(std::filesystem::path(LUMORO_TEST_DATA_DIR) / "schema.golden"));
}

TEST_F(StoreTest, SecondStartKeepsTablesAndRows) {
    lumoro::lumUserInfo info;
    info.userName = "alice";
    ASSERT_GT(store->saveUserInfo(info), 0);
    store->setUserid(info.ID);
    ASSERT_TRUE(store->saveSetting("Video Resolution", "VGA(640x480)"));
    ASSERT_TRUE(store->execSql("INSERT INTO HistoryTab (UserId, History_Type) VALUES (?, ?)", {int64_t{1}, int64_t{2}}));
    store.reset();

    store = openStore();
    store->setUserid(info.ID);
    EXPECT_EQ(store->getUserInfoCount(), 1);
    EXPECT_EQ(store->getSetting("Video Resolution"), "VGA(640x480)");
    EXPECT_EQ(count("SELECT COUNT(*) FROM HistoryTab"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name != 'sqlite_sequence'"), 24);
}

TEST_F(StoreTest, AFolderInPlaceOfTheFileIsLoggedAndEveryOperationAnswersEmpty) {
    testsupport::TempDir broken;
    std::filesystem::create_directories(broken / "Lumoro Phone" / "lumoro_mac.db");
    plat::log::Capture log;
    lumoro::sqlBase unusable(broken.path(), lumoro::SecretStore::openFile(broken / "s.dat", broken / "s.key"));

    EXPECT_TRUE(log.contains("[SQLITE] Unable to open database!"));
    EXPECT_TRUE(log.contains("OpenMydabase Prepare failure '"));
    EXPECT_TRUE(log.contains("Create UserInfoTab failed."));
    EXPECT_TRUE(log.contains("Create LocalCameraInfoTable failed."));

    lumoro::lumUserInfo info;
    info.userName = "alice";
    info.userPassword = "pw";
    EXPECT_EQ(unusable.saveUserInfo(info), 0);
    EXPECT_EQ(unusable.insertUserInfoParamTab("t", "n", "v"), 0);
    unusable.setUserid(1);
    EXPECT_EQ(unusable.insertSipInfoTab({}), 0);
    // The user's choice is kept for the store (in the journal beside it) and read from the cache.
    EXPECT_TRUE(unusable.saveSetting("Video Resolution", "VGA(640x480)"));
    EXPECT_EQ(unusable.keptReceivedMessages(), 1u);
    EXPECT_FALSE(unusable.saveLastCallNumber("1002"));
    EXPECT_EQ(unusable.getUserInfoCount(), 0);
    EXPECT_EQ(unusable.getSipInfoCount(), 0);
    EXPECT_FALSE(unusable.getLastLoginUserInfo());
    EXPECT_FALSE(unusable.getSipInfo());
    EXPECT_EQ(unusable.getSetting("Video Resolution"), "VGA(640x480)");
    auto all = unusable.searchUserInfoTab(lumoro::SqlQuery{"SELECT * FROM UserInfoTab", {}});
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->empty());
    // Nothing was stored for the row that failed.
    EXPECT_FALSE(std::filesystem::exists(broken / "s.dat"));
}

// A file SQLite cannot read (garbage in its header, or a header that is
// damaged) holds nothing we could read back: it is kept aside and a new
// store starts, which keeps what the session stores.
TEST_F(StoreTest, AFileThatIsNoDatabaseIsKeptAsideAndANewStoreStarts) {
    std::string garbage;
    while (garbage.size() < 8192) garbage += "this is no database header ";
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"garbage", garbage},
        {"a header cut short", std::string("SQLite format 3\0\x10\x00", 18) + std::string(100, '\x7f')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir broken;
        const std::filesystem::path file = broken / "Lumoro Phone" / "lumoro_mac.db";
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << c.bytes;
        plat::log::Capture log;
        lumoro::sqlBase fresh(broken.path(), lumoro::SecretStore::openFile(broken / "s.dat", broken / "s.key"));

        EXPECT_TRUE(log.contains("could not be read; it was kept as")) << log.joined();
        std::vector<std::string> aside;
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
            if (entry.path().filename().string().find(".broken-") != std::string::npos)
                aside.push_back(entry.path().filename().string());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(aside[0].rfind("lumoro_mac.db.broken-", 0), 0u) << aside[0];
        EXPECT_EQ(readFile(file.parent_path() / aside[0]), c.bytes);

        lumoro::lumUserInfo info;
        info.userName = "alice";
        EXPECT_GT(fresh.saveUserInfo(info), 0) << "the new store keeps what the session stores";
        fresh.setUserid(info.ID);
        EXPECT_TRUE(fresh.saveSetting("Video Resolution", "VGA(640x480)"));
        EXPECT_EQ(fresh.getSetting("Video Resolution"), "VGA(640x480)");
    }
}

// The store and the files SQLite keeps beside it are the user's alone, in a
// folder of the user's alone; files an earlier version left readable are
// tightened at the next start.
TEST_F(StoreTest, TheStoreFilesAndTheirFolderAreTheUsersAlone) {
    namespace fs = std::filesystem;
    const auto modeOf = [](const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; };
    const fs::perms userFile = fs::perms::owner_read | fs::perms::owner_write;
    ASSERT_TRUE(store->execSql("INSERT INTO HistoryTab (UserId, History_Type) VALUES (?, ?)", {int64_t{1}, int64_t{2}}));
    EXPECT_EQ(modeOf(folders.appData()), fs::perms::owner_all);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const fs::path path = folders.database().string() + suffix;
        ASSERT_TRUE(fs::exists(path)) << path;
        EXPECT_EQ(modeOf(path), userFile) << path;
    }
    store.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const fs::path path = folders.database().string() + suffix;
        if (fs::exists(path)) fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    }
    fs::permissions(folders.appData(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    store = openStore();
    EXPECT_EQ(count("SELECT COUNT(*) FROM HistoryTab"), 1);
    EXPECT_EQ(modeOf(folders.appData()), fs::perms::owner_all);
    EXPECT_EQ(modeOf(folders.database()), userFile);
    EXPECT_EQ(modeOf(folders.database().string() + "-wal"), userFile);
}

TEST_F(StoreTest, SearchWithoutStatementIsLoggedAndAnswersNothing) {
    plat::log::Capture log;
    EXPECT_FALSE(store->searchUserInfoTab(std::nullopt));
    EXPECT_FALSE(store->searchSipInfoTab(std::nullopt));
    EXPECT_FALSE(store->searchUserInfoParamTab(std::nullopt));
    EXPECT_EQ(log.count("no search action"), 3u);
    store->deleteSql(std::nullopt);
    EXPECT_TRUE(log.contains("no deleteSql action"));
}

TEST_F(StoreTest, WritersLogFailuresWithTheDatabaseErrorText) {
    plat::log::Capture log;
    EXPECT_FALSE(store->execSql("INSERT INTO NoSuchTab (A) VALUES (?)", {int64_t{1}}));
    EXPECT_TRUE(log.contains("DB operation failure! Error message: no such table: NoSuchTab"));
    EXPECT_TRUE(store->execSql("DELETE FROM HistoryTab"));
    EXPECT_TRUE(log.contains("DB oparation successful, Affected row: 0."));
}

TEST_F(StoreTest, AnAbsentTextIsStoredAsTheNullMarker) {
    lumoro::lumSipInfo info;  // every text absent
    store->setUserid(3);
    int32_t rowId = store->insertSipInfoTab(info);
    ASSERT_GT(rowId, 0);
    EXPECT_EQ(rawText("SELECT Sip_Realm FROM SipInfoTab WHERE ID = ?", {int64_t{rowId}}), "(null)");
}

TEST(StoreClock, MillisecondsAreAThousandTimesTheSeconds) {
    int32_t seconds = lumoro::sqlBase::getCurrentTime();
    int64_t milliseconds = lumoro::sqlBase::getCurrentTimeMsg();
    EXPECT_GE(milliseconds / 1000, seconds);
    EXPECT_LE(milliseconds / 1000, int64_t{seconds} + 1);
}

}  // namespace
}  // namespace storetest
