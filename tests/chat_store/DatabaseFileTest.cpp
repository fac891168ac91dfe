// The database file: its folder per account, schema, "searchText", opening
// again, dropping, a file that is no database, and the small keyed values.
#include <sys/stat.h>

#include <fstream>
#include <future>
#include <numeric>
#include <sstream>
#include <thread>

#include "ChatStoreFixture.h"
#include "platform/core/Log.h"
#include "store/StoreNotices.h"

namespace chatstoretest {
namespace {

// Binary mode keeps the bytes unchanged, which the comparisons with the golden schema and the
// damaged file rely on. A file that cannot be opened reads as empty text.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

mode_t modeOf(const std::filesystem::path& path) {
    // Zeroed first, so a failed stat gives mode 0, which matches none of the expected modes.
    struct stat status {};
    ::stat(path.c_str(), &status);
    // Drops the file type bits: a regular file with 0100600 becomes 0600.
    return status.st_mode & 0777;
}

// SetUp has already opened the store once, so the first checks look at the result of that opening.
// The rest opens the same file again and expects its full dump to stay identical.
TEST_F(ChatStoreTest, FirstOpenMakesTheAccountsFileWithTheKnownSchemaAndDropsTheArchiveOnce) {
    ASSERT_TRUE(std::filesystem::is_regular_file(databaseFile()));
    auto schema = testsupport::runCommand("sqlite3 '" + databaseFile().string() + "' .schema");
    ASSERT_EQ(schema.status, 0) << schema.output;
    EXPECT_EQ(schema.output, readFile(std::filesystem::path(LUMORO_TEST_DATA_DIR) / "t70-schema.golden"));
    EXPECT_EQ(defaults.string("db_name"), "t70");
    EXPECT_EQ(archiveDrops, 1);

    ASSERT_NE(store->yapStore(), nullptr);
    // Only the owner may read or write the two files, and only the owner may enter or list the
    // folder.
    EXPECT_EQ(modeOf(databaseFile()), 0600u);
    EXPECT_EQ(modeOf(accountFolder() / "yap_store.db"), 0600u);
    EXPECT_EQ(modeOf(accountFolder()), 0700u);

    // One row through the store and one by raw SQL give the dumps below data to compare as well as
    // the schema. The wait matters because the dump is taken by another process, which sees only
    // what has been committed.
    store->insertMessage(textMessage(1, kNow, TL_peerUser::create(5)), nullptr);
    exec("insert into blocked_users (user_id, date) values (3, 4)");
    waitForQueue();
    auto before = testsupport::runCommand("sqlite3 '" + databaseFile().string() + "' .dump");
    // The new store is built before the assignment destroys the old one, so for a moment both have
    // the file open.
    store = openStore();
    waitForQueue();
    EXPECT_EQ(testsupport::runCommand("sqlite3 '" + databaseFile().string() + "' .dump").output, before.output);
    EXPECT_EQ(archiveDrops, 1);
}

// An expected nullopt stands for SQL NULL, the answer when either argument is not text; 1 and 0
// stand for found and not found.
TEST_F(ChatStoreTest, SearchTextFoldsCaseAndAnswersNullForWhatIsNoText) {
    struct Case {
        SqlValue text, pattern;
        std::optional<int64_t> expected;
    };
    // An empty pattern counts as not found, while a null pattern gives NULL. "Größe" matches
    // "GRÖSSE" only under full case folding, where ß becomes ss and one letter turns into two;
    // comparing lower-case letters one by one would miss it.
    const std::vector<Case> cases = {
        {std::string("Hello"), std::string("ell"), 1}, {std::string("Hello"), std::string("ELL"), 1},
        {std::string("Hello"), std::string("xyz"), 0}, {std::string("Hello"), std::string(""), 0},
        {SqlNull{}, std::string("a"), std::nullopt},   {int64_t{5}, std::string("a"), std::nullopt},
        {Blob{'a'}, std::string("a"), std::nullopt},   {std::string("Größe"), std::string("GRÖSSE"), 1},
        {std::string("ÉCOLE"), std::string("école"), 1}, {std::string("Hello"), SqlNull{}, std::nullopt},
        // Plain letters on one side only still fold as the other side does.
        {std::string("\xEF\xAC\x81le"), std::string("FILE"), 1}, {std::string("\xE2\x84\xAA" "elvin"), std::string("kelvin"), 1},
        {std::string("STRASSE"), std::string("ß"), 1},           {std::string("Hello, World"), std::string("o, w"), 1},
        {std::string("Hello"), std::string("hello!"), 0},
    };
    for (size_t at = 0; at < cases.size(); ++at) {
        // No case expects -1, so a query that delivers no row fails instead of passing for NULL.
        std::optional<int64_t> result = -1;
        store->queue()->inDatabaseWithDealocing([&](SqlConnection& db) {
            db.query("select searchText(?, ?)", {cases[at].text, cases[at].pattern}, [&](const SqlRow& row) {
                result = row.isNull(0) ? std::nullopt : std::optional<int64_t>(row.integer(0));
                return false;
            });
        });
        EXPECT_EQ(result, cases[at].expected) << "case " << at;
    }
}

// The counts are taken inside the completion, since the tables have to exist by the time it runs
// and not just some time later.
TEST_F(ChatStoreTest, DropLeavesAnEmptyFileWhoseTablesExistWhenItsCompletionRuns) {
    store->insertMessage(textMessage(1, kNow, TL_peerUser::create(5)), nullptr);
    waitForQueue();
    // A count is never negative, so -1 shows that a query did not deliver.
    int64_t tablesAtCompletion = -1, rowsAtCompletion = -1;
    bool done = false;
    store->drop([&] {
        tablesAtCompletion = count("select count(*) from sqlite_master where type = 'table'");
        rowsAtCompletion = count("select count(*) from messages");
        done = true;
    });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }));
    EXPECT_EQ(tablesAtCompletion, 19);  // 18 and SQLite's own sequence table
    EXPECT_EQ(rowsAtCompletion, 0);
    // Still the single drop from the first opening: emptying the database does not drop the
    // settings archive again.
    EXPECT_EQ(archiveDrops, 1);

    store->insertMessage(textMessage(2, kNow, TL_peerUser::create(5)), nullptr);
    waitForQueue();
    // Reading by path from another process shows that the store writes to the file now at that
    // path, and the single row shows that message 1 did not return.
    auto rows = testsupport::runCommand("sqlite3 '" + databaseFile().string() + "' 'select n_id from messages'");
    EXPECT_EQ(rows.output, "2\n");
}

// A file that is no database (or damaged) is set aside unchanged before the
// store opens, the user is told where it is kept, and a new file starts.
TEST_F(ChatStoreTest, AFileThatIsNoDatabaseIsSetAsideUnchangedAndANewOneStarts) {
    // The store has to let go of the file first; an open connection could otherwise still write to
    // it or to its companion files.
    store.reset();
    const std::string garbage(4096, 'x');
    std::ofstream(databaseFile(), std::ios::binary | std::ios::trunc) << garbage;
    // Companion files of the former database would otherwise lie beside the garbage. Removing a
    // file that does not exist is no error here.
    std::filesystem::remove(databaseFile().string() + "-wal");
    std::filesystem::remove(databaseFile().string() + "-shm");

    std::vector<lumoro::StoreNotice> notices;
    // Set before the store is opened, because the notice is posted during the opening. It is
    // removed right afterwards, as the lambda refers to a local vector.
    lumoro::StoreNotices::shared().setListener([&](const lumoro::StoreNotice& notice) { notices.push_back(notice); });
    plat::log::Capture log;
    store = openStore();
    lumoro::StoreNotices::shared().setListener(nullptr);
    EXPECT_TRUE(log.contains("it was kept as " + databaseFile().string() + ".broken-")) << log.joined();
    ASSERT_NE(store->queue(), nullptr);
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(databaseFile().parent_path()))
        if (entry.path().filename().string().rfind("t70.broken-", 0) == 0) aside.push_back(entry.path());
    // The names are matched by prefix because the rest of the name is not fixed. Exactly one match
    // means that the file was set aside once.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0]), garbage);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "The chat store was damaged");
    // The notice has to name the path where the file really is, not just say that it was kept.
    EXPECT_NE(notices[0].text.find(aside[0].string()), std::string::npos) << notices[0].text;

    // Writing and reading one message shows that the new file is usable and not merely present.
    bool stored = false;
    store->insertMessage(textMessage(1, kNow, TL_peerUser::create(5)), [&] { stored = true; });
    EXPECT_TRUE(testsupport::pumpUntil([&] { return stored; }));
    EXPECT_NE(store->messageById(1), nullptr);
}

TEST_F(ChatStoreTest, EachAccountKeepsItsOwnFilesAndNeverSeesAnothersMessages) {
    auto peer = TL_peerUser::create(5);
    store->insertMessage(textMessage(1, kNow, peer, "first account"), nullptr);
    waitForQueue();

    // The store asks for the account through a lambda that reads this member, so changing it has
    // an effect once accountChanged() is called.
    account = "2002";
    bool opened = false;
    store->accountChanged([&] { opened = true; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return opened; }));
    EXPECT_TRUE(std::filesystem::exists(accountFolder("2002") / "t70"));
    EXPECT_EQ(store->messageById(1), nullptr);
    store->insertMessage(textMessage(2, kNow, peer, "second account"), nullptr);
    waitForQueue();

    account = kAccount;
    // No completion is passed and nothing is pumped, so the read right after it must already see
    // the first account's file.
    store->accountChanged();
    ASSERT_NE(store->messageById(1), nullptr);
    EXPECT_EQ(store->messageById(1)->message, "first account");
    EXPECT_EQ(store->messageById(2), nullptr);

    // As folder names these would lead elsewhere: "" to the database folder itself, ".." to its
    // parent, "../1001" out of it and "a/b" to a nested folder. For each the store is expected to
    // have neither a queue nor a keyed store.
    for (const char* unsafe : {"../1001", "", "a/b", ".."}) {
        account = unsafe;
        store->accountChanged();
        EXPECT_EQ(store->queue(), nullptr) << unsafe;
        EXPECT_EQ(store->yapStore(), nullptr) << unsafe;
    }
    // Only the folders of 1001 and 2002 exist, so none of the refused ids created one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "database"), {}), 2);
    // Leaves the store open on a valid account for TearDown.
    account = kAccount;
    store->accountChanged();
}

TEST_F(ChatStoreTest, ASynchronousReadFromTheStoresOwnQueueRunsInline) {
    store->insertMessage(textMessage(1, kNow, TL_peerUser::create(5)), nullptr);
    std::promise<bool> found;
    // The read is called from a block that occupies the queue. If it were queued and waited for,
    // it would wait for the very block it is called from and never return.
    store->queue()->inDatabase([&](SqlConnection&) { found.set_value(store->messageById(1) != nullptr); });
    auto result = found.get_future();
    // The time limit turns such a deadlock into a failure of this assertion.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(result.get());
}

// Blocks queued from here and waiting reads from other threads never overlap,
// queued blocks keep their order, and a waiting read comes after what the
// same thread queued before it.
TEST_F(ChatStoreTest, BlocksRunOneAtATimeInOrderAndAWaitingReadFollowsWhatWasQueued) {
    auto queue = store->queue();
    // exchange returns the previous value, so true means that another block is between enter and
    // leave. The overlapped flag is never reset, which lets one overlap at any time fail the test.
    std::atomic<bool> inside{false}, overlapped{false};
    auto enter = [&] {
        if (inside.exchange(true)) overlapped = true;
    };
    auto leave = [&] { inside = false; };
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    // Three threads keep issuing waiting reads, so the 300 queued blocks have to compete for the
    // queue.
    for (int reader = 0; reader < 3; ++reader)
        readers.emplace_back([&] {
            while (!stop)
                queue->inDatabaseWithDealocing([&](SqlConnection& db) {
                    enter();
                    db.execSql("select count(*) from messages");
                    leave();
                });
        });
    std::vector<int> order;
    for (int i = 0; i < 300; ++i)
        queue->inDatabase([&, i](SqlConnection&) {
            enter();
            // The vector has no lock of its own; it relies on the queue running one block at a
            // time.
            order.push_back(i);
            leave();
        });
    size_t seen = 0;
    // Returns only after its block has run, and that block comes after the 300 queued above. This
    // also keeps the locals they captured by reference alive for long enough.
    queue->inDatabaseWithDealocing([&](SqlConnection&) { seen = order.size(); });
    stop = true;
    // The readers use stop, inside and the lambdas by reference, so they must end before the test
    // returns.
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(seen, 300u);
    std::vector<int> expected(300);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(overlapped);
}

// Three users are inserted in three kinds of scope. The first and the third block set rollback,
// the second leaves it alone, so only user 2 is meant to stay.
TEST_F(ChatStoreTest, TransactionsAndSavePointsOfTheQueueRollBackWhatTheBlockAsks) {
    auto queue = store->queue();
    queue->inTransaction([](SqlConnection& db, bool& rollback) {
        db.execSql("insert into blocked_users (user_id, date) values (1, 1)");
        rollback = true;
    });
    queue->inDeferredTransaction(
        [](SqlConnection& db, bool&) { db.execSql("insert into blocked_users (user_id, date) values (2, 2)"); });
    auto error = queue->inSavePoint([](SqlConnection& db, bool& rollback) {
        db.execSql("insert into blocked_users (user_id, date) values (3, 3)");
        rollback = true;
    });
    // A rollback that the block asked for is not reported as an error.
    EXPECT_EQ(error, std::nullopt);
    EXPECT_EQ(count("select group_concat(user_id) from blocked_users"), 2);
}

TEST_F(ChatStoreTest, KeyedValuesUpdateStateAndFileRecordsReadBackAsSaved) {
    // Before anything is saved, the readers give an empty array and an empty object instead of
    // null.
    EXPECT_EQ(store->emoji(), plat::Value::array());
    EXPECT_EQ(store->inputTextForPeers(), plat::Value::object());
    store->saveEmoji(plat::Value::array({"😀"}));
    // Saving null leaves the earlier list in place, as the check below shows.
    store->saveEmoji(nullptr);
    store->saveInputTextForPeers({{"5", "draft"}});
    EXPECT_EQ(store->emoji(), plat::Value::array({"😀"}));
    EXPECT_EQ(store->inputTextForPeers()["5"], "draft");

    EXPECT_FALSE(store->updateState());
    store->saveUpdateState(SVUpdateState(1, 2, 3, 4));
    // The second save replaces the first: 5, 6, 7, 8 are read back, and the table still has one
    // row.
    store->saveUpdateState(SVUpdateState(5, 6, 7, 8));
    auto state = store->updateState();
    ASSERT_TRUE(state);
    EXPECT_EQ((std::vector{state->pts(), state->qts(), state->date(), state->seq()}), (std::vector{5, 6, 7, 8}));
    EXPECT_EQ(count("select count(*) from update_state"), 1);

    auto missing = await<std::pair<bool, std::shared_ptr<TLObject>>>([&](auto done) {
        // The completion has two arguments while await takes one result, so they are packed into a
        // pair.
        store->findFileInfoByPathHash("nothing", [done](bool found, auto object) { done({found, object}); });
    });
    EXPECT_FALSE(missing.first);
    store->setFileInfo(TL_peerUser::create(8), "0123abc");
    // Nothing waits for the write above; the read follows it on the same queue. The cast checks
    // that the object comes back as its own class, since the store returns it as a base pointer.
    auto found = std::dynamic_pointer_cast<TL_peerUser>(store->fileInfoByPathHash("0123abc"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->user_id, 8);
}

}  // namespace
}  // namespace chatstoretest
