// A store found damaged, a write-ahead log of another database beside it, a
// store of a newer schema: checked before the store is opened for writing,
// the user told where what was set aside is kept, and nothing of it changed.

#include <gtest/gtest.h>

#include <cstdio>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "StoreFixture.h"
#include "platform/core/Log.h"
#include "store/StoreNotices.h"
#include "testsupport/ChildProcess.h"

namespace storetest {
namespace {

using lumoro::StoreNotice;

std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The files set aside whose names begin with `name` ("lumoro_mac.db.broken-", say).
std::vector<std::filesystem::path> setAside(const std::filesystem::path& folder, const std::string& name = "") {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string file = entry.path().filename().string();
        if (file.find(".broken-") != std::string::npos && file.rfind(name, 0) == 0) found.push_back(entry.path());
    }
    return found;
}

// The notices the store posts from now on (those held from before, an
// earlier test's, are dropped).
struct NoticeRecorder {
    NoticeRecorder() {
        lumoro::StoreNotices::shared().setListener([this](const StoreNotice& notice) { notices.push_back(notice); });
        notices.clear();
    }
    ~NoticeRecorder() { lumoro::StoreNotices::shared().setListener(nullptr); }
    std::vector<StoreNotice> notices;
};

class DamagedStoreTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        store->setUserid(1);
    }
    void receiveTexts(lumoro::sqlBase& into, int count, const std::string& prefix) {
        for (int n = 0; n < count; ++n) {
            lumoro::lumoroMessage message;
            message.remoteContact = "sip:2002@example.org";
            message.localContact = "sip:1001@example.org";
            message.messageBody = lumoro::lumMessage::initTextMessageWithContent(prefix + std::to_string(n) +
                                                                                 std::string(300, '.'))
                                      .encodeToString();
            ASSERT_GT(into.saveReceivedMessage(message), 0);
        }
    }
    // A store under another HOME, signed in, with `count` texts of its own.
    std::unique_ptr<lumoro::sqlBase> storeElsewhere(const testsupport::TempDir& otherHome, int count) {
        std::filesystem::create_directories(otherHome / "data");
        auto other = std::make_unique<lumoro::sqlBase>(
            otherHome / "data", lumoro::SecretStore::openFile(otherHome / "s.dat", otherHome / "s.key"));
        other->setUserid(1);
        receiveTexts(*other, count, "foreign ");
        return other;
    }
    // The store ends as a crash ends it: the file and its log as they are while it is open.
    void crashLeavingTheLog() {
        const std::string log = bytesOf(folders.database().string() + "-wal");
        const std::string file = bytesOf(folders.database());
        store.reset();
        writeBytes(folders.database(), file);
        writeBytes(folders.database().string() + "-wal", log);
    }
    int64_t textsIn(lumoro::sqlBase& of) { return of.connection().queryInteger("SELECT COUNT(*) FROM MessagesTab"); }
    std::string sqliteOutput(const std::string& sql) {
        auto result = testsupport::runCommand("sqlite3 '" + folders.database().string() + "' \"" + sql + "\"");
        return result.output;
    }
};

TEST_F(DamagedStoreTest, AStoreWithAZeroedMessagePageIsSetAsideUnchangedAndANewOneStarts) {
    receiveTexts(*store, 60, "text ");
    store.reset();
    const int page = std::atoi(
        sqliteOutput("SELECT pageno FROM dbstat WHERE name = 'MessagesTab' AND pagetype = 'leaf' LIMIT 1").c_str());
    ASSERT_GT(page, 1);
    std::string damaged = bytesOf(folders.database());
    damaged.replace(static_cast<size_t>(page - 1) * 4096, 4096, std::string(4096, '\0'));
    writeBytes(folders.database(), damaged);

    NoticeRecorder notices;
    store = openStore();
    const auto aside = setAside(folders.appData(), "lumoro_mac.db.broken-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(bytesOf(aside[0]) == damaged) << "the kept file is the damaged one, unchanged";
    ASSERT_EQ(notices.notices.size(), 1u);
    EXPECT_EQ(notices.notices[0].kind, StoreNotice::Kind::StoreSetAside);
    EXPECT_NE(notices.notices[0].text.find(aside[0].string()), std::string::npos) << notices.notices[0].text;
    // The new store takes messages; the kept one still reads what it can.
    store->setUserid(1);
    receiveTexts(*store, 1, "new ");
    EXPECT_EQ(textsIn(*store), 1);
    EXPECT_TRUE(bytesOf(aside[0]) == damaged);
}

TEST_F(DamagedStoreTest, ALogOfAnotherStoreIsMovedAsideAndNeverReplayedIntoThisOne) {
    receiveTexts(*store, 40, "own ");
    store.reset();
    const std::string ownFile = bytesOf(folders.database());

    // Another store, open and written (its log not yet checkpointed): its log
    // is copied beside this one, as a restored backup or a copied folder leaves it.
    testsupport::TempDir otherHome;
    auto other = storeElsewhere(otherHome, 5);
    const std::filesystem::path otherLog = other->databasePath().string() + "-wal";
    ASSERT_GT(std::filesystem::file_size(otherLog), 0u);
    const std::string foreignLog = bytesOf(otherLog);
    writeBytes(folders.database().string() + "-wal", foreignLog);

    NoticeRecorder notices;
    store = openStore();
    EXPECT_EQ(textsIn(*store), 40) << "this store's history stays as it was";
    const auto aside = setAside(folders.appData(), "lumoro_mac.db-wal.broken-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(bytesOf(aside[0]) == foreignLog);
    EXPECT_TRUE(setAside(folders.appData(), "lumoro_mac.db.broken-").empty()) << "the store itself stays";
    ASSERT_EQ(notices.notices.size(), 1u);
    EXPECT_NE(notices.notices[0].text.find(aside[0].string()), std::string::npos) << notices.notices[0].text;
    store.reset();
    EXPECT_EQ(bytesOf(folders.database()).size(), ownFile.size());
}

// The pages a log holds, in frame order.
std::vector<uint32_t> pagesInLog(const std::string& log, uint32_t pageSize) {
    std::vector<uint32_t> pages;
    for (size_t at = 32; at + 24 + pageSize <= log.size(); at += 24 + pageSize) {
        const auto* head = reinterpret_cast<const unsigned char*>(log.data() + at);
        pages.push_back(uint32_t{head[0]} << 24 | uint32_t{head[1]} << 16 | uint32_t{head[2]} << 8 | head[3]);
    }
    return pages;
}

TEST_F(DamagedStoreTest, ALogFoundAfterACleanCloseIsMovedAsideAlsoWithoutAFirstPageToTellItBy) {
    receiveTexts(*store, 40, "own ");
    const std::string rowsSql = "SELECT group_concat(ID || ':' || Has_Read || ':' || Message_Content, '|') FROM MessagesTab";
    const std::string rowsBefore = rawText(rowsSql);
    store->closeCleanly();
    store.reset();
    EXPECT_FALSE(std::filesystem::exists(folders.database().string() + "-wal"));

    // Another HOME's store, its log holding a change of message pages only.
    testsupport::TempDir otherHome;
    auto other = storeElsewhere(otherHome, 40);
    other->connection().queryInteger("PRAGMA wal_checkpoint(TRUNCATE)");
    ASSERT_TRUE(other->execSql("UPDATE MessagesTab SET Has_Read = 7"));
    const std::string foreignLog = bytesOf(other->databasePath().string() + "-wal");
    const std::vector<uint32_t> pages = pagesInLog(foreignLog, 4096);
    ASSERT_FALSE(pages.empty());
    ASSERT_EQ(std::count(pages.begin(), pages.end(), 1u), 0) << "no first page in the log";
    writeBytes(folders.database().string() + "-wal", foreignLog);

    NoticeRecorder notices;
    store = openStore();
    EXPECT_TRUE(rawText(rowsSql) == rowsBefore) << "this store's history stays as it was";
    const auto aside = setAside(folders.appData(), "lumoro_mac.db-wal.broken-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(bytesOf(aside[0]) == foreignLog);
    ASSERT_EQ(notices.notices.size(), 1u);
    EXPECT_NE(notices.notices[0].text.find(aside[0].string()), std::string::npos) << notices.notices[0].text;

    // That open took the record of the clean close: a crash now leaves the
    // store's own log, which the next open replays.
    store->setUserid(1);
    receiveTexts(*store, 5, "later ");
    crashLeavingTheLog();
    store = openStore();
    EXPECT_EQ(textsIn(*store), 45);
    EXPECT_EQ(setAside(folders.appData(), "lumoro_mac.db-wal.broken-").size(), 1u);
}

TEST_F(DamagedStoreTest, AfterACleanCloseTheLogOfAnotherProgramThatHasTheStoreOpenIsKept) {
    receiveTexts(*store, 3, "own ");
    store->closeCleanly();
    store.reset();
    // The sqlite3 tool opens the store and writes; it keeps it open while
    // the program starts.
    FILE* tool = ::popen(("sqlite3 '" + folders.database().string() + "' > /dev/null").c_str(), "w");
    ASSERT_NE(tool, nullptr);
    std::fputs("INSERT INTO MessagesTab (UserId, Message_Content) VALUES (1, 'by the tool');\n", tool);
    std::fflush(tool);
    const std::filesystem::path log = folders.database().string() + "-wal";
    ASSERT_TRUE(testsupport::waitFor([&] {
        std::error_code error;
        return std::filesystem::file_size(log, error) > 0 && !error;
    }, 20));

    NoticeRecorder notices;
    store = openStore();
    EXPECT_TRUE(notices.notices.empty());
    EXPECT_TRUE(setAside(folders.appData()).empty());
    EXPECT_EQ(textsIn(*store), 4) << "the tool's row is there";
    EXPECT_EQ(::pclose(tool), 0);
}

TEST_F(DamagedStoreTest, ItsOwnLogAfterACrashIsReplayedAsAlways) {
    receiveTexts(*store, 10, "own ");
    crashLeavingTheLog();
    NoticeRecorder notices;
    store = openStore();
    EXPECT_TRUE(notices.notices.empty());
    EXPECT_TRUE(setAside(folders.appData()).empty());
    EXPECT_EQ(textsIn(*store), 10);
}

TEST_F(DamagedStoreTest, AStoreOfANewerSchemaIsOpenedReadOnlyAndNothingIsWrittenIntoIt) {
    receiveTexts(*store, 3, "text ");
    store->execSql("PRAGMA user_version = 7");
    store.reset();
    const std::string before = bytesOf(folders.database());

    NoticeRecorder notices;
    store = openStore();
    EXPECT_TRUE(store->isReadOnly());
    ASSERT_EQ(notices.notices.size(), 1u);
    EXPECT_EQ(notices.notices[0].kind, StoreNotice::Kind::StoreReadOnly);
    store->setUserid(1);
    EXPECT_EQ(textsIn(*store), 3) << "what it holds is read";
    lumoro::lumoroMessage message;
    message.remoteContact = "sip:2002@example.org";
    message.localContact = "sip:1001@example.org";
    message.messageBody = lumoro::lumMessage::initTextMessageWithContent("later").encodeToString();
    store->saveReceivedMessage(message);
    EXPECT_EQ(store->keptReceivedMessages(), 1u) << "a received message is kept, not lost";
    store.reset();
    EXPECT_TRUE(bytesOf(folders.database()) == before);
    EXPECT_EQ(sqliteOutput("PRAGMA user_version"), "7\n");
}

}  // namespace
}  // namespace storetest
