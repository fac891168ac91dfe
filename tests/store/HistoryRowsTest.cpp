// Call history.

#include <gtest/gtest.h>

#include "MessageTestLinks.h"
#include "StoreFixture.h"

namespace storetest {
namespace {

using namespace lumoro::history_type;

// Writes call history rows through the store's insert, save and update methods, then checks what
// its page, single-row and count readers give back. Rows belong to the account set with setUserid,
// so SetUp signs in account 1, after the base SetUp because store is used right away. A save
// returns the row's ID, which the later updates and reads take. The last test swaps the database
// file for one of an older layout, so it closes the store first and signs in again after opening
// it.
class HistoryRowsTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        store->setUserid(1);
    }
};

TEST_F(HistoryRowsTest, PagesNewestFirstAndHidesOtherAccounts) {
    // Create times run from 1000 to 1044, so a row's place in a page can be told from its time.
    // The last two arguments are left unset, which the uuid checks below rely on.
    for (int i = 0; i < 45; ++i) ASSERT_GT(store->insertHistoryTab(kOutgoing, 1000 + i, 1000 + i, 0, "2002", "", "1001", std::nullopt, std::nullopt), 0);
    store->setUserid(2);
    for (int i = 0; i < 3; ++i) store->insertHistoryTab(kOutgoing, 5000 + i, 5000, 0, "2002", "", "1002", "", "");
    store->setUserid(1);

    // Page 0 holds the 30 newest rows, 1044 down to 1044 - 29 = 1015. Page 1 holds the other 15,
    // page 2 is empty, and batch -1 gives all 45 rows despite the size of 30.
    auto first = store->getHistoryByBatch(0, 30);
    ASSERT_EQ(first.size(), 30u);
    EXPECT_EQ(first.front().createTime, 1044);
    EXPECT_EQ(first.back().createTime, 1015);
    EXPECT_EQ(store->getHistoryByBatch(1, 30).size(), 15u);
    EXPECT_TRUE(store->getHistoryByBatch(2, 30).empty());
    EXPECT_EQ(store->getHistoryByBatch(-1, 30).size(), 45u);
    EXPECT_EQ(store->getHistoryCount(), 45);
    EXPECT_EQ(store->getHistoryCursorInDetail("2002").size(), 45u);
    EXPECT_EQ(store->getLastConferenceHistory("2002")->startTime, 1044);
    // A uuid left unset reads back in two ways: the remote one as empty text, the local one as the
    // literal text (null). Code that tests localuuid for emptiness has to allow for that.
    EXPECT_EQ(first.front().remoteuuid, "");
    EXPECT_EQ(first.front().localuuid, "(null)");

    // Clearing takes account 1's rows alone: the last-call reader then gives an empty result,
    // while account 2 still counts its three rows.
    EXPECT_TRUE(store->clearHistory());
    EXPECT_EQ(store->getHistoryCount(), 0);
    EXPECT_FALSE(store->getLastConferenceHistory("2002"));
    store->setUserid(2);
    EXPECT_EQ(store->getHistoryCount(), 3);
}

TEST_F(HistoryRowsTest, CallsGiveTheirHistoryTypes) {
    // Missed: rings, never answered, then disconnected.
    int32_t missed = store->saveHistory(kIncomingMissed, std::string("2002"), 100, 0, std::string("1001"), std::nullopt, std::nullopt, std::nullopt);
    EXPECT_TRUE(store->updateHistoryEndTime(missed, 130));
    // Answered: rings, answered with 200, disconnected.
    int32_t answered = store->saveHistory(kIncomingMissed, std::string("2003"), 200, 0, std::string("1001"), std::string("Eve"), std::nullopt, std::nullopt);
    // The call was saved as missed while it rang. The answer changes the type of that same row,
    // and setting the end time afterwards leaves the new type alone.
    EXPECT_TRUE(store->updatehistoryCallType(answered, kIncomingAnswered));
    EXPECT_TRUE(store->updateHistoryEndTime(answered, 260));
    // Outgoing: the end time passed at the save is not stored.
    int32_t outgoing = store->saveHistory(kOutgoing, std::string("2004"), 300, 999, std::string("1001"), std::nullopt, std::string("r"), std::string("l"));

    auto row = store->querySingleHistoryById(missed);
    EXPECT_EQ(row->historyType, kIncomingMissed);
    EXPECT_EQ(row->endTime, 130);
    EXPECT_EQ(row->name, "");
    row = store->querySingleHistoryById(answered);
    EXPECT_EQ(row->historyType, kIncomingAnswered);
    EXPECT_EQ(row->endTime, 260);
    EXPECT_EQ(row->name, "Eve");
    row = store->querySingleHistoryById(outgoing);
    EXPECT_EQ(row->historyType, kOutgoing);
    EXPECT_EQ(row->endTime, 0);
    EXPECT_EQ(row->callId, "1001");
    // The three saves above made the only rows, so this ID matches none, and the reader gives an
    // empty result rather than a blank row.
    EXPECT_FALSE(store->querySingleHistoryById(outgoing + 100));
    EXPECT_TRUE(store->deleteSingleHistory(outgoing));
    EXPECT_EQ(store->getHistoryCount(), 2);
}

TEST_F(HistoryRowsTest, LongContactTakesTheCardName) {
    auto cards = std::make_shared<MemoryCards>();
    const std::string cardUuid = "44444444-aaaa-bbbb-cccc-000000000004";
    // This key has 36 characters; the next one has 20 and a card too, yet that card is not used.
    // The length from which a contact is looked up therefore lies above 20 and no higher than 36.
    cards->cards[cardUuid] = {"Card Name", ""};
    cards->cards["12345678901234567890"] = {"Never", ""};
    store->setMessageLinks(cards, nullptr, nullptr);
    auto known = store->saveHistory(kOutgoing, cardUuid, 1, 0, std::string("1001"), std::string("Given"), std::nullopt, std::nullopt);
    auto unknown = store->saveHistory(kOutgoing, std::string("55555555-aaaa-bbbb-cccc-000000000005"), 1, 0, std::string("1001"), std::string("Given"), std::nullopt, std::nullopt);
    auto twenty = store->saveHistory(kOutgoing, std::string("12345678901234567890"), 1, 0, std::string("1001"), std::nullopt, std::nullopt, std::nullopt);
    // A card that is found wins over the name passed in. Without a card the passed name is kept,
    // and with neither the name is empty text.
    EXPECT_EQ(store->querySingleHistoryById(known)->name, "Card Name");
    EXPECT_EQ(store->querySingleHistoryById(unknown)->name, "Given");
    EXPECT_EQ(store->querySingleHistoryById(twenty)->name, "");
}

TEST_F(HistoryRowsTest, AVideoCallsRowSaysSoAndAVoiceCallsRowDoesNot) {
    const int32_t voice = store->saveHistory(kOutgoing, std::string("2002"), 1, 0, std::string("1001"), std::nullopt, std::nullopt, std::nullopt);
    const int32_t video = store->saveHistory(kIncomingMissed, std::string("2003"), 2, 0, std::string("1001"), std::nullopt, std::nullopt, std::nullopt);
    // The save passes nothing about video, so a row starts as a voice call and is marked by this
    // second call on its ID.
    EXPECT_TRUE(store->updateHistoryVideo(video, true));
    EXPECT_FALSE(store->querySingleHistoryById(voice)->isVideoCall);
    EXPECT_TRUE(store->querySingleHistoryById(video)->isVideoCall);
    EXPECT_TRUE(store->getHistoryByBatch(0, 30).front().isVideoCall) << "the newest, the video call";
    // A call's video that ended as a voice call is marked back.
    EXPECT_TRUE(store->updateHistoryVideo(video, false));
    EXPECT_FALSE(store->querySingleHistoryById(video)->isVideoCall);
    // A reader of the first eleven columns alone still gets its rows, as voice calls.
    const auto eleven = store->searchHistoryTab(lumoro::SqlQuery{
        "SELECT ID, UserId, History_Type, Create_Time, Start_Time, End_Time, Partner_Contact, Partner_Name, Call_ID, "
        "Remote_UUID, Local_UUID FROM HistoryTab ORDER BY ID",
        {}});
    ASSERT_TRUE(eleven);
    ASSERT_EQ(eleven->size(), 2u);
    EXPECT_EQ(eleven->back().contact, "2003");
    EXPECT_FALSE(eleven->back().isVideoCall);
}

// A file written before the video column: opened, its rows read as before
// (as voice calls), the column is added, and new rows can say they were video.
TEST_F(HistoryRowsTest, AFileFromBeforeTheVideoColumnIsReadAndGainsIt) {
    // The store has to let go of the file before it is removed and rebuilt; an open connection
    // would hold on to the old one.
    store.reset();
    std::filesystem::remove(folders.database());
    const auto fixture = std::filesystem::path(LUMORO_TEST_DATA_DIR) / "history-before-video.sql";
    // The sqlite3 command-line tool has to be installed for this step. The quotes keep folder
    // names with spaces whole.
    const auto made = testsupport::runCommand("sqlite3 '" + folders.database().string() + "' < '" + fixture.string() + "'");
    ASSERT_EQ(made.status, 0) << made.output;
    store = openStore();
    store->setUserid(1);

    auto rows = store->getHistoryByBatch(0, 30);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.front().contact, "2003");
    EXPECT_EQ(rows.front().name, "Eve");
    EXPECT_EQ(rows.front().remoteuuid, "r");
    EXPECT_EQ(rows.back().endTime, 160);
    EXPECT_EQ(rows.back().localuuid, "");
    for (const auto& row : rows) EXPECT_FALSE(row.isVideoCall) << row.contact;
    EXPECT_EQ(count("SELECT COUNT(*) FROM pragma_table_info('HistoryTab') WHERE name = 'Is_Video'"), 1);
    // Adding the column fills nothing in: old rows hold NULL there, which the reader takes as a
    // voice call.
    EXPECT_EQ(count("SELECT COUNT(*) FROM HistoryTab WHERE Is_Video IS NULL"), 2) << "old rows are left as they were";

    const int32_t video = store->saveHistory(kOutgoing, std::string("2004"), 300, 0, std::string("1001"), std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(store->updateHistoryVideo(video, true));
    EXPECT_TRUE(store->querySingleHistoryById(video)->isVideoCall);

    // Opened again, the file keeps its one added column and its rows.
    store.reset();
    store = openStore();
    store->setUserid(1);
    // Twelve is the eleven old columns plus Is_Video, so a second opening must not add it again.
    // The three rows are two from the script and one saved above.
    EXPECT_EQ(count("SELECT COUNT(*) FROM pragma_table_info('HistoryTab')"), 12);
    EXPECT_EQ(store->getHistoryCount(), 3);
    EXPECT_TRUE(store->querySingleHistoryById(video)->isVideoCall);
}

}  // namespace
}  // namespace storetest
