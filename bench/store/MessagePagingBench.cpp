// Paging a conversation of 100,000 messages and the duplicate check on
// receipt against 100,000 stored ones, without and with the store's indexes;
// with them, each beside SQLite's own indexed look-up of the same rows on a
// connection of its own (prepared once, every column read as text).

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "benchsupport/Report.h"
#include "platform/core/Value.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"

namespace {

// Fills a temporary database with one conversation, times the store on it with its indexes
// dropped, then opens it again and times it with them. The second set of figures goes on to
// reportAgainstSqlite, which repeats the same look-ups through RawLookups on the same file and
// reports the pairs. Both sides use microsecondsPer and the same ids, so the figures can be
// compared. The user id, the two UUIDs, the page size of 30 and the creation times are shared
// assumptions: change one in the filling code and the look-ups have to follow.
constexpr int kMessages = 100000;
constexpr const char* kLocal = "11111111-aaaa-bbbb-cccc-000000000001";
constexpr const char* kRemote = "22222222-aaaa-bbbb-cccc-000000000002";

// SQLite's own look-ups on the same database file, the reference.
class RawLookups {
public:
    explicit RawLookups(const std::filesystem::path& file) {
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
        // Shared by both page statements, so they differ only in where they start. The rows
        // written by main have type 0 and so pass the type filter.
        const std::string conversation =
            "SELECT * FROM MessagesTab WHERE UserId = 1 AND Local_UUID = ?1 AND Remote_UUID = ?2 "
            "AND Message_Type IN (0, 1, 2, 3, 17) ";
        // ID comes last to settle rows with equal time and type, so that pages neither overlap nor
        // skip rows.
        const std::string order = "ORDER BY Create_Time DESC, Message_Type DESC, ID DESC LIMIT 30";
        sqlite3_prepare_v2(db_, (conversation + order).c_str(), -1, &first_, nullptr);
        // SQLite compares row values from left to right, which matches the sort order, so the page
        // starts just after the given row without counting the newer ones. The 0 is the
        // Message_Type that main gives every row.
        sqlite3_prepare_v2(db_, (conversation + "AND (Create_Time, Message_Type, ID) < (?3, 0, ?4) " + order).c_str(), -1,
                           &after_, nullptr);
        // SQLite uses an index on an expression only if the query contains the same expression, so
        // don't reword this one alone. json_valid keeps json_extract away from text that isn't
        // JSON, and the cast lets a stored number 42 match the bound text "42".
        sqlite3_prepare_v2(db_,
                           "SELECT 1 FROM MessagesTab WHERE (CASE WHEN json_valid(Message_Content) THEN "
                           "CAST(json_extract(Message_Content, '$.message.local_msg_id') AS TEXT) END) = ?1 LIMIT 1",
                           -1, &duplicate_, nullptr);
    }
    ~RawLookups() {
        // Statements go before the connection, because sqlite3_close refuses to close while any
        // are left. Finalizing a null statement does nothing.
        for (auto* statement : {first_, after_, duplicate_}) sqlite3_finalize(statement);
        sqlite3_close(db_);
    }
    // The newest page, or the page after the row of that creation time and id.
    size_t page(int64_t beforeTime = 0, int64_t beforeId = 0) {
        // A time of 0 means the newest page, so 0 can't serve as a real starting point.
        sqlite3_stmt* statement = beforeTime ? after_ : first_;
        // SQLITE_STATIC makes no copy, which is fine for constants that live as long as the
        // program.
        sqlite3_bind_text(statement, 1, kLocal, -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, kRemote, -1, SQLITE_STATIC);
        if (beforeTime) {
            sqlite3_bind_int64(statement, 3, beforeTime);
            sqlite3_bind_int64(statement, 4, beforeId);
        }
        return readAll(statement);
    }
    bool has(const std::string& localMsgId) {
        // Copied, since a binding survives sqlite3_reset while the caller's string is a temporary.
        sqlite3_bind_text(duplicate_, 1, localMsgId.c_str(), -1, SQLITE_TRANSIENT);
        return readAll(duplicate_) > 0;
    }

private:
    size_t readAll(sqlite3_stmt* statement) {
        size_t rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++rows;
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                const unsigned char* text = sqlite3_column_text(statement, column);
                bytesRead_ += text ? std::strlen(reinterpret_cast<const char*>(text)) : 0;
            }
        }
        // Makes the statement ready for the next bind and ends its read; binding to one still in
        // progress would fail.
        sqlite3_reset(statement);
        return rows;
    }

    size_t bytesRead_ = 0;  // every column is read, as the store's row readers do
    sqlite3* db_ = nullptr;
    sqlite3_stmt* first_ = nullptr;
    sqlite3_stmt* after_ = nullptr;
    sqlite3_stmt* duplicate_ = nullptr;
};

// Times the whole loop and divides, so the clock's own cost is spread over all rounds. The round
// number is passed on to let each round ask for something else. rounds must be above 0.
template <class Work>
double microsecondsPer(int rounds, Work work) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) work(i);
    std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / rounds;
}

// Mean microseconds per call. scrolled stays 0 when measure was told not to scroll.
struct Figures {
    double firstPage = 0, scrolled = 0, duplicate = 0, found = 0;
};

// `scroll`: also read every page in turn (without the indexes that alone
// would take minutes, each page walking the table).
Figures measure(lumoro::sqlBase& store, const char* label, bool scroll) {
    // 100000 / 30 = 3333, the last page counted from 0. It starts at row 99990 and holds 10 rows,
    // so a full scroll reads 3334 pages.
    constexpr int kLastBatch = kMessages / 30;
    auto page = [&](int batch) { store.getMessageGroup(kLocal, kRemote, batch, 30); };
    Figures figures;
    figures.firstPage = microsecondsPer(50, [&](int) { page(0); });
    // A page asked for out of turn: it has to count past every newer row.
    double jumpDeep = microsecondsPer(20, [&](int) { page(100); });
    double jumpLast = microsecondsPer(10, [&](int) { page(kLastBatch); });
    // The conversation screen's way: pages 0, 1, 2 ... in turn, each
    // starting where the one before ended.
    figures.scrolled = scroll ? microsecondsPer(kLastBatch + 1, [&](int batch) { page(batch); }) : 0;
    double againLast = scroll ? microsecondsPer(10, [&](int) { page(kLastBatch); }) : 0;
    // Ids 100000 to 100049, just past the stored ones, so each look-up comes back without a match.
    figures.duplicate = microsecondsPer(50, [&](int i) { store.hasMessageWithLocalMsgId(std::to_string(kMessages + i)); });
    // The step of 997 spreads the look-ups over the table; the highest id, 49 x 997 = 48853, is
    // still a stored one.
    figures.found = microsecondsPer(50, [&](int i) { store.hasMessageWithLocalMsgId(std::to_string(i * 997)); });
    std::printf("%s\n  first page %9.1f us\n"
                "  asked out of turn: page 100 (offset 3,000) %9.1f us, last page (offset 99,990) %9.1f us\n",
                label, figures.firstPage, jumpDeep, jumpLast);
    if (scroll) {
        std::printf("  scrolled in turn: %9.1f us per page over all %d pages, last page read again %9.1f us\n",
                    figures.scrolled, kLastBatch + 1, againLast);
    }
    std::printf("  duplicate check: new id %9.1f us, stored id %9.1f us\n", figures.duplicate, figures.found);
    return figures;
}

void reportAgainstSqlite(const Figures& ours, const std::filesystem::path& database) {
    RawLookups raw(database);
    Figures sqlite;
    sqlite.firstPage = microsecondsPer(50, [&](int) { raw.page(); });
    // Each page in turn starts after the last row of the one before (messages i have time 1700000000000 + i).
    sqlite.scrolled = microsecondsPer(kMessages / 30, [&](int batch) {
        // Round 0 gives 100000, one past the newest message, so the page holds messages 99999 to
        // 99970. Round 1 gives 99970 and goes on with 99969. The 3333 rounds read full pages only,
        // the last one messages 39 to 10.
        const int64_t last = kMessages - 30 * batch;
        raw.page(1700000000000 + last, last + 1);
    });
    sqlite.duplicate = microsecondsPer(50, [&](int i) { raw.has(std::to_string(kMessages + i)); });
    sqlite.found = microsecondsPer(50, [&](int i) { raw.has(std::to_string(i * 997)); });
    using benchsupport::report;
    // The figures are in microseconds, so 1000 is one millisecond.
    const auto underOneMs = benchsupport::valueBelow(1000);
    report({"store.message_first_page", ours.firstPage, "us", sqlite.firstPage, "SQLite's own indexed page", underOneMs});
    report({"store.message_page_in_turn", ours.scrolled, "us", sqlite.scrolled, "SQLite's own page after a row",
            underOneMs});
    report({"store.duplicate_check_new_id", ours.duplicate, "us", sqlite.duplicate, "SQLite's own indexed look-up",
            underOneMs});
    report({"store.duplicate_check_stored_id", ours.found, "us", sqlite.found, "SQLite's own indexed look-up",
            underOneMs});
}

}  // namespace

int main() {
    // The process id keeps runs at the same time out of each other's folder.
    auto folder = std::filesystem::temp_directory_path() / ("store-messages-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        lumoro::sqlBase store(folder, lumoro::SecretStore::openFile(folder / "secrets.dat", folder / "secrets.key"));
        // Has to match the UserId 1 in the INSERT below and in the statements of RawLookups.
        store.setUserid(1);
        auto& connection = store.connection();
        {
            auto guard = connection.lock();
            // One transaction for all rows; otherwise SQLite would commit each insert on its own,
            // which takes far longer.
            connection.execSql("BEGIN");
            for (int i = 0; i < kMessages; ++i) {
                // local_msg_id is the number the duplicate check looks for inside the JSON. The
                // creation times are 1 ms apart, so no two messages share one.
                plat::Value message = {{"message",
                                        {{"msg_type", 0}, {"local_msg_id", i}, {"create_time", 1700000000000 + i},
                                         {"content", "hello number " + std::to_string(i)}}}};
                connection.insert(
                    "INSERT INTO MessagesTab (UserId, Local_UUID, Remote_UUID, Message_Id, Message_Type, Has_Read, "
                    "Message_State, Create_Time, Partner_Contact, Current_Call_ID, Message_Content, Attachment_Name, "
                    "Sip_Result_Code, Sip_Result_Text) VALUES (1, ?, ?, 0, 0, 1, 3, ?, '2002', '1001', ?, '', 1, '')",
                    {std::string(kLocal), std::string(kRemote), int64_t{1700000000000 + i}, plat::writeJson(message)});
            }
            connection.execSql("COMMIT");
        }
        std::printf("%d messages in one conversation\n", kMessages);
        connection.execSql("DROP INDEX MessagesTab_Conversation");
        connection.execSql("DROP INDEX MessagesTab_LocalMsgId");
        // Refreshes the planner's statistics after the indexes changed; the same is done below
        // once they are back.
        connection.execSql("ANALYZE");
        measure(store, "without indexes", false);
    }
    {
        // Opening the store again creates the indexes.
        lumoro::sqlBase store(folder, lumoro::SecretStore::openFile(folder / "secrets.dat", folder / "secrets.key"));
        store.setUserid(1);
        store.connection().execSql("ANALYZE");
        // measure finishes before the raw connection is opened, so the two sides never run at the
        // same time.
        reportAgainstSqlite(measure(store, "with indexes", true), store.databasePath());
    }
    // Runs after both blocks have ended, so each store is destroyed before its files go.
    std::filesystem::remove_all(folder);
    return 0;
}
