// Group-chat and conference messages, their unread counts and the group lists.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include "MessageTestLinks.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "StoreFixture.h"

namespace storetest {
namespace {

// groupUuidOf(9) yields this same uuid.
constexpr const char* kGroup = "99999999-aaaa-bbbb-cccc-000000000009";

// Bob's message to that group chat (`isGroupChat` 1) or conference (0).
lumoro::lumoroMessage groupMessageTo(const std::string& groupUuid, int type, int isGroupChat, int32_t timestamp) {
    // The sender id is a JSON number here but is read back from the store as the text "555". The
    // whole message travels as JSON text inside an outer object with the key "message".
    plat::Value message = {{"msg_type", type},  {"togroupuuid", groupUuid}, {"is_group_chat", isGroupChat},
                           {"fromuserid", 555}, {"displayname", "Bob"}};
    lumoro::lumoroMessage received;
    received.remoteContact = "sip:2002@example.org";
    received.localContact = "sip:1001@example.org;transport=tls";
    received.messageBody = plat::writeJson(plat::Value{{"message", message}});
    received.timestamp = timestamp;
    return received;
}

class GroupMessageRowsTest : public StoreTest {
protected:
    // The base set-up has to run first because it provides the store. User id 1 owns the rows that
    // the tests write, unless a test switches to user 2 to check that the rows stay apart.
    void SetUp() override {
        StoreTest::SetUp();
        store->setUserid(1);
        store->setMCallId("1001");
    }
    static lumoro::lumoroMessage groupMessage(int type, int isGroupChat, int32_t timestamp = 0) {
        return groupMessageTo(kGroup, type, isGroupChat, timestamp);
    }
    lumoro::ConferenceRow group(const std::string& name, const std::string& password = "") {
        lumoro::ConferenceRow conference;
        conference.confName = name;
        conference.groupUuid = kGroup;
        conference.password = password;
        conference.lumUserID = "555";
        return conference;
    }
};

// Follows one message of a known group through the message table, the unread summary and the order
// of the group list, then clears them again. The group must be in the table beforehand, otherwise
// the message would wait for a look-up and the call would return 0.
TEST_F(GroupMessageRowsTest, KnownGroupChatStoresCountsAndMovesTheGroupUp) {
    store->insertGroupChatTable("Team", kGroup, "", 1000, "555");
    // Despite its name this group carries the later time, 2000 against 1000, so it would lead the
    // list. Finding kGroup at the front afterwards shows that the new message moved it.
    store->insertGroupChatTable("Older", "other-group-uuid-0000000000000000000", "", 2000, "555");
    // Created before the message is saved so that the first post is counted.
    UnreadCounter unread;
    int32_t callbackRow = -1;
    int32_t rowId = store->saveReceivedGroupMessage(groupMessage(0, 1), [&](int row) { callbackRow = row; });
    ASSERT_GT(rowId, 0);
    EXPECT_EQ(callbackRow, rowId);
    auto stored = store->getGroupMessageByID(rowId);
    EXPECT_EQ(stored->msgState, 3);
    EXPECT_EQ(stored->senderUserId, "555");
    EXPECT_EQ(stored->displayName, "Bob");
    EXPECT_GE(stored->createTime, lumoro::sqlBase::getCurrentTime() - 5);  // timestamp 0: now

    // Written under the transport's contact, read by the dialog list without one.
    EXPECT_EQ(store->getConfSummery(std::nullopt, kGroup), 1);
    // A missing contact and an empty one must both find the row that was written under the
    // sender's transport contact.
    EXPECT_EQ(store->getConfSummery(std::string(), kGroup), 1);
    EXPECT_EQ(store->getTotalConfSummaryHasReadCount(), 1);
    EXPECT_EQ(store->getGroupChatInfos()->front().groupUuid, kGroup);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return unread.posts == 1; }));

    // A sent message gets a row of its own but leaves the unread count at 1.
    EXPECT_GT(store->saveSendGroupMessage(groupMessage(0, 1).messageBody.value()), 0);
    EXPECT_EQ(store->getConfSummery(std::nullopt, kGroup), 1);
    EXPECT_TRUE(store->resetConfMessageSummaryHasRead(std::nullopt, kGroup));
    EXPECT_EQ(store->getTotalConfSummaryHasReadCount(), 0);
    // Resetting the count is announced as well, so listeners learn that nothing is unread any
    // more.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return unread.posts == 2; }));

    // The unread summary of the group goes together with its messages.
    EXPECT_TRUE(store->deleteGroupMessagesTab(kGroup));
    EXPECT_EQ(count("SELECT COUNT(*) FROM GroupMessageTab"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ConfMessageSummaryTab"), 0);
}

// The message cannot be stored at once, so the call returns 0 and keeps it aside until the service
// has named the group. The answer then creates the group row, stores the message and raises the
// unread count.
TEST_F(GroupMessageRowsTest, UnknownGroupChatIsLookedUpOnceThenStoredOnce) {
    testsupport::TestService service;
    plat::Value conference = {{"conference", {{"conf_name", "New team"}, {"group_uuid", kGroup}, {"password", "s3cret"}}}};
    service.reply("GET", std::string("/conference/") + kGroup, testsupport::Reply::json(conference));
    auto link = std::make_shared<LoopbackServiceLink>(service);
    store->setMessageLinks(nullptr, link, nullptr);
    UnreadCounter unread;
    bool called = false;
    EXPECT_EQ(store->saveReceivedGroupMessage(groupMessage(0, 1, 1700000000), [&](int) { called = true; }), 0);

    ASSERT_TRUE(testsupport::pumpUntil([&] { return count("SELECT COUNT(*) FROM GroupMessageTab") == 1; }));
    // The row count was reached already; the extra 0.2 s gives a surplus request or a second copy
    // of the message time to appear before they are counted.
    testsupport::pumpFor(0.2);
    auto request = service.requestsTo("GET", std::string("/conference/") + kGroup);
    ASSERT_EQ(request.size(), 1u);
    // The group is asked for in the name of the message's sender, 555, not of the signed-in user
    // 1.
    EXPECT_EQ(request.front().rawQuery, "userid=555");
    EXPECT_EQ(count("SELECT COUNT(*) FROM GroupMessageTab"), 1);
    auto groups = store->getGroupChatInfos();
    ASSERT_EQ(groups->size(), 1u);
    EXPECT_EQ(groups->front().confName, "New team");
    // The reply names no owner, so this id comes from the sender of the message.
    EXPECT_EQ(groups->front().lumUserID, "555");
    EXPECT_EQ(groups->front().password, "s3cret");
    // The list returned the password while its column is blank, so it is kept outside this table.
    EXPECT_EQ(rawText("SELECT Password FROM GroupChatTab"), "");
    EXPECT_EQ(store->getConfSummery(std::nullopt, kGroup), 1);
    EXPECT_EQ(unread.posts, 1);
    // The caller's callback belongs to a message stored directly; one stored after a look-up does
    // not call it.
    EXPECT_FALSE(called);
}

// A look-up that fails, or answers something other than the group, keeps
// the message: the next sign-in asks again and stores it.
TEST_F(GroupMessageRowsTest, AFailedLookUpKeepsTheMessageForTheNextSignIn) {
    struct Case {
        const char* what;
        testsupport::Reply reply;
        const char* logLine;
    };
    // The answers go wrong in different ways: no JSON at all, JSON that is no object, a conference
    // that is a text, and a well-formed conference with a different group_uuid. The last has its
    // own log line, since storing it would file the message under the wrong group.
    const Case cases[] = {
        {"garbage", testsupport::Reply::text("<html>Bad gateway\xff", "text/html"), "answered no conference"},
        {"an array", testsupport::Reply::json(plat::Value::array({1, 2})), "answered no conference"},
        {"wrong shape", testsupport::Reply::json({{"conference", "none"}}), "answered no conference"},
        {"another group", testsupport::Reply::json({{"conference", {{"group_uuid", "other-group"}}}}),
         "answered another group"},
    };
    for (const auto& failing : cases) {
        SCOPED_TRACE(failing.what);
        // All cases share one database, and a finished case leaves the group known. Without this
        // clean-up the next message would be stored directly and no look-up would start.
        for (const char* table : {"GroupMessageTab", "WaitingGroupMessageTab", "GroupChatTab", "ConfMessageSummaryTab"})
            ASSERT_TRUE(store->execSql(std::string("DELETE FROM ") + table, {}));
        {
            testsupport::TestService service;
            service.reply("GET", std::string("/conference/") + kGroup, failing.reply);
            auto link = std::make_shared<LoopbackServiceLink>(service);
            store->setMessageLinks(nullptr, link, nullptr);
            plat::log::Capture log;
            EXPECT_EQ(store->saveReceivedGroupMessage(groupMessage(0, 1, 1700000000)), 0);
            // The answer arrives on the queue later, so the tables are compared only once the log
            // shows that it was handled.
            ASSERT_TRUE(testsupport::pumpUntil([&] { return log.contains(failing.logLine); }));
            EXPECT_EQ(count("SELECT COUNT(*) FROM GroupMessageTab"), 0);
            EXPECT_EQ(count("SELECT COUNT(*) FROM WaitingGroupMessageTab"), 1);
            // The link works on the service of this block, so the store lets go of it before the
            // service ends.
            store->setMessageLinks(nullptr, nullptr, nullptr);
        }

        // The next start: the service now knows the group.
        store = openStore();
        // The reopened store starts without a user, and the user must be set before the waiting
        // messages are looked up.
        store->setUserid(1);
        store->setMCallId("1001");
        testsupport::TestService service;
        service.reply("GET", std::string("/conference/") + kGroup,
                      testsupport::Reply::json({{"conference", {{"conf_name", "Team"}, {"group_uuid", kGroup}}}}));
        auto link = std::make_shared<LoopbackServiceLink>(service);
        store->setMessageLinks(nullptr, link, nullptr);
        // Setting the links is followed by an explicit call here; this is the step a sign-in
        // performs to ask again for the groups of waiting messages.
        store->lookUpWaitingGroups();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return count("SELECT COUNT(*) FROM GroupMessageTab") == 1; }));
        EXPECT_EQ(count("SELECT COUNT(*) FROM WaitingGroupMessageTab"), 0);
        // The original time survives the wait, the restart and the late storing.
        EXPECT_EQ(count("SELECT Create_Time FROM GroupMessageTab"), 1700000000);
        EXPECT_EQ(store->getConfSummery(std::nullopt, kGroup), 1);
        // The waiting row also remembers the sender, so the repeated request carries the same
        // userid as the first one would.
        EXPECT_EQ(service.requestsTo("GET", std::string("/conference/") + kGroup).front().rawQuery, "userid=555");
        store->setMessageLinks(nullptr, nullptr, nullptr);
    }
}

// Many messages of one unknown group arriving together wait for one look-up.
TEST_F(GroupMessageRowsTest, ManyMessagesOfAnUnknownGroupMakeOneLookUp) {
    testsupport::TestService service;
    testsupport::ReplyGate gate;
    auto named = testsupport::Reply::json({{"conference", {{"conf_name", "Team"}, {"group_uuid", kGroup}}}});
    // The reply is held back until all messages are in and counted, so the group stays unknown for
    // each of the 1000 calls.
    named.gate = gate.gate();
    service.reply("GET", std::string("/conference/") + kGroup, named);
    auto link = std::make_shared<LoopbackServiceLink>(service);
    store->setMessageLinks(nullptr, link, nullptr);
    // Listens for the notice that tells the lists to read again. It must exist before the gate
    // opens, or the post could be missed.
    UnreadCounter listsRead(lumoro::kGroupMessagesStored);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(store->saveReceivedGroupMessage(groupMessage(0, 1, 1700000000 + i)), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM WaitingGroupMessageTab"), 1000);
    gate.open();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return count("SELECT COUNT(*) FROM GroupMessageTab") == 1000; }));
    EXPECT_EQ(service.requestsTo("GET", std::string("/conference/") + kGroup).size(), 1u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM WaitingGroupMessageTab"), 0);
    // Each message counts as unread although they were stored together.
    EXPECT_EQ(store->getConfSummery(std::nullopt, kGroup), 1000);
    EXPECT_EQ(store->getGroupChatInfos()->size(), 1u);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return listsRead.posts == 1; })) << "the lists read the new group once";
    store->setMessageLinks(nullptr, nullptr, nullptr);
}

// What the test service saw of the group look-ups: how many were open at
// once at most, and when each group was asked.
struct LookUpTally {
    std::mutex mutex;
    int open = 0;
    int mostOpen = 0;
    std::map<std::string, std::vector<std::chrono::steady_clock::time_point>> askedAt;

    void began(const std::string& path) {
        std::lock_guard guard(mutex);
        // The count is raised and compared under one lock; two requests arriving together could
        // otherwise both miss the higher value.
        mostOpen = std::max(mostOpen, ++open);
        askedAt[path].push_back(std::chrono::steady_clock::now());
    }
    void ended() {
        std::lock_guard guard(mutex);
        --open;
    }
    int openNow() {
        std::lock_guard guard(mutex);
        return open;
    }
    // Gives the seconds between successive requests for one path, so n requests give n - 1 values.
    // Requests at 0, 1 and 3 s give 1 and 2; a path asked once, or not at all, gives an empty
    // list.
    std::vector<double> gaps(const std::string& path) {
        std::lock_guard guard(mutex);
        std::vector<double> seconds;
        const auto& times = askedAt[path];
        for (size_t i = 1; i < times.size(); ++i)
            seconds.push_back(std::chrono::duration<double>(times[i] - times[i - 1]).count());
        return seconds;
    }
};

// The number is padded to twelve digits, so each uuid has 36 characters and fits the buffer with
// its ending zero. groupUuidOf(0) ends in 000000000000.
std::string groupUuidOf(int i) {
    char text[40];
    std::snprintf(text, sizeof text, "99999999-aaaa-bbbb-cccc-%012d", i);
    return text;
}

// Answers with the group that was asked for, taken from behind the last slash of the path. The
// uuid must match the request, because the store refuses an answer about another group.
testsupport::Reply groupReply(const std::string& path) {
    const std::string groupUuid = path.substr(path.rfind('/') + 1);
    return testsupport::Reply::json({{"conference", {{"conf_name", "Team " + groupUuid}, {"group_uuid", groupUuid}}}});
}

// Twenty new groups at once: six look-ups open, the rest wait their turn; a
// look-up broken off by the transport is asked again a second later, and
// the other groups are stored meanwhile.
TEST_F(GroupMessageRowsTest, LookUpsRunAFewAtOnceAndABrokenOneIsAskedAgain) {
    constexpr int kGroups = 20;
    testsupport::TestService service;
    testsupport::ReplyGate firstSix;
    LookUpTally tally;
    const std::string broken = std::string("/conference/") + groupUuidOf(0);
    service.handleOthers([&](const testsupport::RecordedRequest& request) {
        // Recorded before the gate, so the test can see six requests open while all of them are
        // still held.
        tally.began(request.path);
        firstSix.gate().wait();
        // A busy service: each look-up takes a while, so look-ups started
        // beyond the pool's size would overlap here.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // This request is recorded already. On the first one the path has a single time and
        // therefore no gap, so the connection is broken; the repeat finds one gap and gets a
        // proper answer.
        const bool breakIt = request.path == broken && tally.gaps(broken).empty();
        // Called before the reply is returned. The store may start the next look-up as soon as it
        // has the answer, and a late count would then show seven open requests.
        tally.ended();
        return breakIt ? testsupport::Reply::closedConnection() : groupReply(request.path);
    });
    auto link = std::make_shared<LoopbackServiceLink>(service);
    store->setMessageLinks(nullptr, link, nullptr);
    plat::log::Capture log;
    for (int i = 0; i < kGroups; ++i) {
        EXPECT_EQ(store->saveReceivedGroupMessage(groupMessageTo(groupUuidOf(i), 0, 1, 1700000000 + i)), 0);
        // A second message for the same group must join the waiting one and not cause another
        // request, so 40 messages need only 20 look-ups.
        EXPECT_EQ(store->saveReceivedGroupMessage(groupMessageTo(groupUuidOf(i), 0, 1, 1700000100 + i)), 0);
    }
    // Waiting for the pool to fill before opening the gate makes sure that the limit is really
    // reached, not merely never exceeded.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return tally.openNow() == int(lumoro::sqlBase::kGroupLookUpsAtOnce); }));
    firstSix.open();
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] { return count("SELECT COUNT(*) FROM GroupMessageTab") == 2 * kGroups; }, 30)) << log.joined();
    EXPECT_EQ(tally.mostOpen, int(lumoro::sqlBase::kGroupLookUpsAtOnce));
    EXPECT_EQ(count("SELECT COUNT(*) FROM WaitingGroupMessageTab"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM GroupChatTab"), kGroups);
    // One request for each of the 20 groups plus the repeat of the broken one makes 21.
    EXPECT_EQ(service.requestCount(), size_t(kGroups + 1));
    const std::vector<double> gaps = tally.gaps(broken);
    ASSERT_EQ(gaps.size(), 1u);
    // The pause is 1 s; the small allowance covers the difference between when the store starts it
    // and when the service sees the two requests.
    EXPECT_GE(gaps[0], 0.95);
    EXPECT_TRUE(log.contains("it is asked again in 1 s")) << log.joined();
    EXPECT_EQ(store->getConfSummery(std::nullopt, groupUuidOf(0)), 2);
    store->setMessageLinks(nullptr, nullptr, nullptr);
}

// A service that keeps failing is asked four times more, 1, 2, 4 and 8 s
// apart; then the messages wait for the next sign-in.
TEST_F(GroupMessageRowsTest, AFailingServiceIsAskedAgainWithLongerPauses) {
    testsupport::TestService service;
    LookUpTally tally;
    service.handleOthers([&](const testsupport::RecordedRequest& request) {
        tally.began(request.path);
        tally.ended();
        return testsupport::Reply::text("Service Unavailable", "text/plain", 503);
    });
    auto link = std::make_shared<LoopbackServiceLink>(service);
    store->setMessageLinks(nullptr, link, nullptr);
    plat::log::Capture log;
    EXPECT_EQ(store->saveReceivedGroupMessage(groupMessage(0, 1, 1700000000)), 0);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return log.contains("wait for the next sign-in"); }, 40)) << log.joined();
    const std::vector<double> gaps = tally.gaps(std::string("/conference/") + kGroup);
    // Five requests, the first and four repeats, leave four gaps.
    ASSERT_EQ(gaps.size(), 4u);
    const double pauses[] = {1, 2, 4, 8};
    // Only a lower limit is checked, as a busy machine may stretch a pause but the store must not
    // cut it short.
    for (size_t i = 0; i < gaps.size(); ++i) EXPECT_GE(gaps[i], pauses[i] - 0.05) << "pause " << i;
    EXPECT_TRUE(log.contains("the service answered 503")) << log.joined();
    // Giving up does not lose the message; it stays in the waiting table, ready for
    // lookUpWaitingGroups.
    EXPECT_EQ(count("SELECT COUNT(*) FROM WaitingGroupMessageTab"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM GroupMessageTab"), 0);
    store->setMessageLinks(nullptr, nullptr, nullptr);
}

// A link that answers one look-up twice: the second answer stores nothing.
class TwiceAnsweringLink : public lumoro::MessageServiceLink {
public:
    void getInboxBizcard(const std::string&, lumoro::ServiceReply) override {}
    void webGetConferenceInfo(const std::string& groupUuid, const std::string&, const std::string&,
                              lumoro::ServiceReply callback) override {
        const plat::Value reply = {{"conference", {{"conf_name", "Team"}, {"group_uuid", groupUuid}}}};
        // Both answers are queued, not called, so they run after this method has returned and one
        // after the other. The first moves the waiting messages over and the second must find
        // nothing left to store.
        for (int i = 0; i < 2; ++i) plat::dispatchMain([callback, reply] { callback(reply, std::nullopt); });
    }
};

TEST_F(GroupMessageRowsTest, AGroupAnsweredTwiceStoresItsMessagesOnce) {
    store->setMessageLinks(nullptr, std::make_shared<TwiceAnsweringLink>(), nullptr);
    plat::log::Capture log;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(store->saveReceivedGroupMessage(groupMessage(0, 1, 1700000000 + i)), 0);
    // This line appears only when the second answer is handled; counting rows earlier would not
    // show whether it stored something twice.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return log.contains("A second answer for group"); })) << log.joined();
    EXPECT_EQ(count("SELECT COUNT(*) FROM GroupMessageTab"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM WaitingGroupMessageTab"), 0);
    EXPECT_EQ(store->getConfSummery(std::nullopt, kGroup), 3);
    // Three messages and two answers still belong to one look-up.
    EXPECT_EQ(log.count("get conf info..."), 1u);
    store->setMessageLinks(nullptr, nullptr, nullptr);
}

// At quit the look-ups under way are given up: their answers store nothing,
// the queued ones are not asked, and the next start stores every message once.
TEST_F(GroupMessageRowsTest, AQuitLeavesTheWaitingMessagesForTheNextStart) {
    constexpr int kGroups = 10;
    {
        testsupport::TestService service;
        testsupport::ReplyGate gate;
        LookUpTally tally;
        service.handleOthers([&](const testsupport::RecordedRequest& request) {
            tally.began(request.path);
            gate.gate().wait();
            tally.ended();
            return groupReply(request.path);
        });
        auto link = std::make_shared<LoopbackServiceLink>(service);
        store->setMessageLinks(nullptr, link, nullptr);
        plat::log::Capture log;
        for (int i = 0; i < kGroups; ++i)
            EXPECT_EQ(store->saveReceivedGroupMessage(groupMessageTo(groupUuidOf(i), 0, 1, 1700000000 + i)), 0);
        // Of the ten groups, six are now being asked and four are queued, so the stop below meets
        // both kinds.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return tally.openNow() == int(lumoro::sqlBase::kGroupLookUpsAtOnce); }));
        // Must come before the gate opens: the six answers are then released to a store that has
        // already given them up.
        store->stopGroupLookUps();
        gate.open();
        ASSERT_TRUE(testsupport::pumpUntil(
            [&] { return log.count("get conf info...") == lumoro::sqlBase::kGroupLookUpsAtOnce; }))
            << log.joined();
        // None of the four queued groups was asked after the stop.
        EXPECT_EQ(service.requestCount(), lumoro::sqlBase::kGroupLookUpsAtOnce);
        EXPECT_EQ(count("SELECT COUNT(*) FROM GroupMessageTab"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM GroupChatTab"), 0);
        // All ten messages are still waiting, those of the six answered groups included.
        EXPECT_EQ(count("SELECT COUNT(*) FROM WaitingGroupMessageTab"), kGroups);
        store->setMessageLinks(nullptr, nullptr, nullptr);
    }
    // Opening the store again stands for the next start; it works from the waiting rows left in
    // the database.
    store = openStore();
    store->setUserid(1);
    store->setMCallId("1001");
    testsupport::TestService service;
    service.handleOthers([](const testsupport::RecordedRequest& request) { return groupReply(request.path); });
    auto link = std::make_shared<LoopbackServiceLink>(service);
    store->setMessageLinks(nullptr, link, nullptr);
    store->lookUpWaitingGroups();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return count("SELECT COUNT(*) FROM WaitingGroupMessageTab") == 0; }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM GroupMessageTab"), kGroups);
    // Ten rows with ten different groups mean that no message was lost and none was stored twice.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT Group_UUID) FROM GroupMessageTab"), kGroups);
    store->setMessageLinks(nullptr, nullptr, nullptr);
}

// Only group chats are looked up. A message for an unknown conference, is_group_chat 0, is
// dropped: no row, no waiting look-up and no request.
TEST_F(GroupMessageRowsTest, UnknownConferenceStoresAndSendsNothing) {
    testsupport::TestService service;
    auto link = std::make_shared<LoopbackServiceLink>(service);
    store->setMessageLinks(nullptr, link, nullptr);
    EXPECT_EQ(store->saveReceivedGroupMessage(groupMessage(0, 0)), 0);
    // A request would leave asynchronously, so the queue runs for a while before the count of zero
    // means anything.
    testsupport::pumpFor(0.2);
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM GroupMessageTab"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ConfMessageSummaryTab"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ConferenceInfoTab"), 0);
}

TEST_F(GroupMessageRowsTest, PagesLeaveOutUncountedTypes) {
    // 45 messages, types 2 and 0 in turn, at the times 1000 to 1044.
    for (int i = 0; i < 45; ++i) store->insertGroupMessagesTab(0, i % 2 ? 0 : 2, 0, 3, 1000 + i, kGroup, "5", "B", "{}", std::nullopt);
    // Type 10 is left out of pages and counts. These rows are newer than the 45, so they would
    // fill the end of the first page if they were let through.
    for (int i = 0; i < 3; ++i) store->insertGroupMessagesTab(0, 10, 0, 3, 2000 + i, kGroup, "5", "B", "{}", std::nullopt);
    store->setUserid(2);
    // The newest row of all has the same group but another owner, so a query that forgot the user
    // would show it.
    store->insertGroupMessagesTab(0, 0, 0, 3, 3000, kGroup, "5", "B", "{}", std::nullopt);
    store->setUserid(1);

    // Page 0 holds the newest 30 messages, yet within a page they run from old to new: 1015 to
    // 1044. Page 1 holds the remaining 15, from 1000 on, and page 2 is empty.
    auto first = store->getGroupMessageBatch(kGroup, 0, 30);
    ASSERT_EQ(first.size(), 30u);
    EXPECT_EQ(first.front().createTime, 1015);
    EXPECT_EQ(first.back().createTime, 1044);
    auto second = store->getGroupMessageBatch(kGroup, 1, 30);
    ASSERT_EQ(second.size(), 15u);
    EXPECT_EQ(second.front().createTime, 1000);
    EXPECT_TRUE(store->getGroupMessageBatch(kGroup, 2, 30).empty());
    // A page of -1 turns paging off and returns all 45, despite the size of 30.
    EXPECT_EQ(store->getGroupMessageBatch(kGroup, -1, 30).size(), 45u);
    EXPECT_EQ(store->getGroupMessageCount(kGroup), 45);
}

TEST_F(GroupMessageRowsTest, SaveReplacesOwnRowsOnlyAndKeepsPasswordSecret) {
    store->setUserid(2);
    store->saveConferenceInfo(group("Theirs", "their-pw"));
    store->setUserid(1);
    // A plain insert does not replace, so user 1 now has two rows for the same group. Saving must
    // leave one row in place of both and not touch the row of user 2.
    store->insertConferenceInfoTable("Mine", kGroup, "old", 5, "555");
    store->insertConferenceInfoTable("Mine again", kGroup, "old", 6, "555");
    EXPECT_GT(store->saveConferenceInfo(group("Bob's room", "new-pw")), 0);

    auto mine = store->getConferenceInfos();
    ASSERT_EQ(mine->size(), 1u);
    // The apostrophe has to come back unchanged; placed directly in the SQL text it would end the
    // string there.
    EXPECT_EQ(mine->front().confName, "Bob's room");
    EXPECT_EQ(mine->front().password, "new-pw");
    EXPECT_GE(mine->front().createTime, lumoro::sqlBase::getCurrentTime() - 5);
    // The column stays blank in the rows of both users, while the list above still returns the
    // password.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ConferenceInfoTab WHERE Password <> ''"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ConferenceInfoTab WHERE UserId = 2"), 1);

    EXPECT_TRUE(store->deleteConferenceInfo(kGroup));
    EXPECT_TRUE(store->getConferenceInfos()->empty());
    // The secret is filed under the user id followed by the group uuid, and deleting the
    // conference removes it too.
    EXPECT_FALSE(store->secrets().find(lumoro::secret_kind::kGroupPassword, std::string("1") + kGroup));
    store->setUserid(2);
    // User 2 has the same group uuid, but the key starts with another user id, so this password
    // outlives the deletion.
    EXPECT_EQ(store->getConferenceInfos()->front().password, "their-pw");
}

}  // namespace
}  // namespace storetest
