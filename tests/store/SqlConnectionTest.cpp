// The connection's open flags, SQL functions, transactions and save points.

#include <gtest/gtest.h>

#include <stdexcept>

#include "store/SqlConnection.h"
#include "testsupport/TestEnvironment.h"

namespace {

using lumoro::SqlConnection;
using lumoro::SqlRow;

// Gives each test its own database file with a table t. Its column has no declared type, so SQLite
// keeps every value in the type it was bound with.
class SqlConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.open(dir / "test.db"));
        ASSERT_TRUE(db.execSql("CREATE TABLE t (v)"));
    }
    int64_t rows() { return db.queryInteger("SELECT count(*) FROM t"); }

    // Members are destroyed in reverse order, so the connection closes before the folder object
    // that holds its file goes away.
    testsupport::TempDir dir;
    SqlConnection db;
};

TEST_F(SqlConnectionTest, OpenFlagsDecideWhetherTheFileIsMadeAndWritten) {
    SqlConnection missing;
    // Without the create flag a missing file is an error, and the failed attempt must not leave an
    // empty file behind.
    EXPECT_FALSE(missing.open(dir / "absent.db", lumoro::sql_open::kReadWrite));
    EXPECT_FALSE(std::filesystem::exists(dir / "absent.db"));

    ASSERT_TRUE(db.execSql("INSERT INTO t VALUES (1)"));
    SqlConnection reader;
    ASSERT_TRUE(reader.open(dir / "test.db", lumoro::sql_open::kReadOnly));
    EXPECT_EQ(reader.queryInteger("SELECT count(*) FROM t"), 1);
    // A read-only connection reads the row but refuses to write.
    EXPECT_FALSE(reader.execSql("INSERT INTO t VALUES (2)"));

    reader.close();
    EXPECT_FALSE(reader.isOpen());
    // On a closed connection the answer is 0 although the table has a row. A 0 from queryInteger()
    // can therefore mean a failure as well as a real count.
    EXPECT_EQ(reader.queryInteger("SELECT count(*) FROM t"), 0);
}

// A file made without syncs must not stay so: once it holds its first
// tables the caller starts syncing, and a file that held anything before is
// never written unsynced (0 is SQLite's OFF, 1 its NORMAL).
TEST_F(SqlConnectionTest, OnlyANewFileStartsUnsyncedAndSyncsOnceStarted) {
    const int flags = lumoro::sql_open::kReadWrite | lumoro::sql_open::kCreate;
    struct Case {
        const char* file;
        int flags;
        int64_t atOpen;
    };
    // test.db already has a table from SetUp(), so it syncs from the start despite the flag.
    // new.db is empty and starts at 0. plain.db is just as new but lacks the flag, so it starts at
    // 1.
    for (const Case& c : {Case{"test.db", flags | lumoro::sql_open::kUnsyncedWhileNew, 1},
                          Case{"new.db", flags | lumoro::sql_open::kUnsyncedWhileNew, 0}, Case{"plain.db", flags, 1}}) {
        SqlConnection connection;
        ASSERT_TRUE(connection.open(dir / c.file, c.flags)) << c.file;
        EXPECT_EQ(connection.queryInteger("PRAGMA synchronous"), c.atOpen) << c.file;
        // test.db has this table already, so the statement must accept both situations.
        EXPECT_TRUE(connection.execSql("CREATE TABLE IF NOT EXISTS t (v)")) << c.file;
        // Called for the files that were syncing all along too; for them it must change nothing.
        connection.startSyncing();
        EXPECT_EQ(connection.queryInteger("PRAGMA synchronous"), 1) << c.file;
    }
}

TEST_F(SqlConnectionTest, NullIsBoundAsNullAndAbsentTextAsItsMarker) {
    // Two rows from one statement, and each count below must find exactly one of them: absent text
    // is stored as a real string, which IS NULL does not match.
    ASSERT_TRUE(db.execSql("INSERT INTO t VALUES (?), (?)", {lumoro::SqlNull{}, lumoro::AbsentText{}}));
    EXPECT_EQ(db.queryInteger("SELECT count(*) FROM t WHERE v IS NULL"), 1);
    EXPECT_EQ(db.queryInteger("SELECT count(*) FROM t WHERE v = '(null)'"), 1);
}

TEST_F(SqlConnectionTest, RegisteredFunctionsSeeTheirArgumentsAndAnswerAnyValue) {
    // One branch for each kind of result: NULL for NULL, text for text, a doubled number (21 gives
    // 42), and an exception for a negative number.
    ASSERT_TRUE(db.createFunction("describe", 1, [](std::span<const lumoro::SqlArgument> args) -> lumoro::SqlValue {
        if (args[0].isNull()) return lumoro::SqlNull{};
        if (args[0].isText()) return "text:" + args[0].text();
        if (args[0].integer() < 0) throw std::runtime_error("negative");
        return args[0].integer() * 2;
    }));
    auto run = [&](const lumoro::SqlValue& value) {
        // This text survives only if no row arrives, so it tells a failed statement from one that
        // answered NULL. Returning false from the callback ends the query after the first row.
        std::string result = "<failed>";
        db.query("SELECT describe(?)", {value}, [&](const SqlRow& row) {
            result = row.isNull(0) ? "NULL" : row.text(0);
            return false;
        });
        return result;
    };
    EXPECT_EQ(run(std::string("héllo")), "text:héllo");
    EXPECT_EQ(run(int64_t{21}), "42");
    EXPECT_EQ(run(lumoro::SqlNull{}), "NULL");
    EXPECT_EQ(run(int64_t{-1}), "<failed>");  // the body's error fails the statement
    // The function is registered for one argument, so SQLite rejects a call with two before the
    // body runs.
    EXPECT_FALSE(db.query("SELECT describe(1, 2)", {}, [](const SqlRow&) { return true; }));
}

// Every argument reaches the body in order, however many a function takes.
TEST_F(SqlConnectionTest, AFunctionOfAnyArityReadsEachArgumentInOrder) {
    // An argument count of -1 lets SQLite accept any number of arguments for the function.
    ASSERT_TRUE(db.createFunction("joined", -1, [](std::span<const lumoro::SqlArgument> args) -> lumoro::SqlValue {
        std::string all = std::to_string(args.size()) + ":";
        // NULL is written as "-" without asking for its text. A number is read as text, so the 6
        // in the last case comes out as "6".
        for (const auto& arg : args) all += (arg.isNull() ? std::string("-") : std::string(arg.textView())) + ",";
        return all;
    }));
    const struct {
        const char* call;
        const char* joined;
    } cases[] = {
        {"SELECT joined()", "0:"},
        {"SELECT joined('a', NULL)", "2:a,-,"},
        {"SELECT joined('a', 'b', 'c', 'd')", "4:a,b,c,d,"},
        {"SELECT joined('a', 'b', 'c', 'd', 'é', 6)", "6:a,b,c,d,é,6,"},
    };
    for (const auto& c : cases) {
        std::string result = "<failed>";
        EXPECT_TRUE(db.query(c.call, {}, [&](const SqlRow& row) {
            result = row.text(0);
            return false;
        }));
        EXPECT_EQ(result, c.joined) << c.call;
    }
}

// A rollback has to undo both inserts, not just the last one. The second half shows that the
// connection can be used for a new transaction afterwards, and that a deferred one is kept by
// commit().
TEST_F(SqlConnectionTest, TransactionsCommitOrRollBackTogether) {
    ASSERT_TRUE(db.beginTransaction());
    EXPECT_TRUE(db.inTransaction());
    db.execSql("INSERT INTO t VALUES (1)");
    db.execSql("INSERT INTO t VALUES (2)");
    ASSERT_TRUE(db.rollback());
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(rows(), 0);

    ASSERT_TRUE(db.beginDeferredTransaction());
    db.execSql("INSERT INTO t VALUES (1)");
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(rows(), 1);
}

TEST_F(SqlConnectionTest, AnExclusiveTransactionKeepsOtherConnectionsOutUntilItEnds) {
    SqlConnection other;
    ASSERT_TRUE(other.open(dir / "test.db"));
    ASSERT_TRUE(db.beginTransaction());
    // db has not written anything yet, so it is the start of the transaction itself that keeps the
    // other connection out. The same statement succeeds once the transaction has ended.
    EXPECT_FALSE(other.execSql("INSERT INTO t VALUES (9)"));
    ASSERT_TRUE(db.commit());
    EXPECT_TRUE(other.execSql("INSERT INTO t VALUES (9)"));
}

TEST_F(SqlConnectionTest, RollingBackToASavePointUndoesOnlyWhatFollowedIt) {
    ASSERT_TRUE(db.beginTransaction());
    db.execSql("INSERT INTO t VALUES (1)");
    // The save point calls return an error on failure and nothing on success, so nullopt is the
    // good result here.
    EXPECT_EQ(db.startSavePoint("savePoint0"), std::nullopt);
    db.execSql("INSERT INTO t VALUES (2)");
    EXPECT_EQ(db.rollbackToSavePoint("savePoint0"), std::nullopt);
    // Rolling back to a save point undoes the later changes but leaves the save point in place;
    // releasing it takes it away. Row 1 came before it and is kept, row 2 is undone.
    EXPECT_EQ(db.releaseSavePoint("savePoint0"), std::nullopt);
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(rows(), 1);

    EXPECT_NE(db.releaseSavePoint("neverStarted"), std::nullopt);
    // A save point name is part of the SQL text and cannot be bound as a value. A name that
    // carries a second statement must be refused, and the table must still exist.
    EXPECT_NE(db.startSavePoint("x; DROP TABLE t"), std::nullopt);
    EXPECT_EQ(db.queryInteger("SELECT count(*) FROM sqlite_master WHERE name = 't'"), 1);
}

}  // namespace
