// A quit while the messages of many new groups are being stored: alice's
// store holds 1,000 texts for 1,000 groups it does not know (messages that
// came while the service could not name their groups); at the next start
// the service names each group after a while (a busy service), and SIGTERM
// comes once the first groups are stored. The program ends at once with
// status 0 and un-registers; the texts not stored yet still wait, and the
// start after stores each of them once.

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ProcessFixture.h"

namespace apptest {
namespace {

using Clock = std::chrono::steady_clock;
using testsupport::waitFor;

constexpr int kGroups = 1000;
constexpr const char* kAlice = "7881000001";

std::string groupUuid(int i) {
    char text[40];
    std::snprintf(text, sizeof text, "6d1c6a44-5a0e-4b1e-9a43-%012d", i);
    return text;
}

// The waiting texts, one per group, as the store keeps them for `owner`.
void seedWaitingTexts(const Home& home, const std::string& owner) {
    const fs::path script = home.dir / "waiting.sql";
    {
        std::ofstream sql(script);
        sql << "BEGIN;\n";
        for (int i = 0; i < kGroups; ++i) {
            const plat::Value message = {{"msg_type", 0},         {"msg_content", "text " + std::to_string(i)},
                                         {"togroupuuid", groupUuid(i)}, {"is_group_chat", 1},
                                         {"fromuserid", "7881000002"},  {"displayname", "Bob"}};
            std::string body = plat::writeJson(plat::Value{{"message", message}});
            sql << "INSERT INTO WaitingGroupMessageTab (UserId, Group_UUID, Remote_Contact, Local_Contact, "
                   "Message_Body, Time_Stamp) VALUES ("
                << owner << ", '" << groupUuid(i) << "', 'sip:7881000002@lumoro.test', 'sip:7881000001@lumoro.test', '"
                << body << "', " << 1765000000 + i << ");\n";
        }
        sql << "COMMIT;\n";
    }
    const auto ran = testsupport::runCommand("sqlite3 '" + storeFile(home).string() + "' < '" + script.string() + "'");
    ASSERT_EQ(ran.status, 0) << ran.output;
}

TEST_F(ProcessTest, SigtermWhileWaitingGroupsAreStoredEndsAtOnceAndTheRestIsStoredNextStart) {
    if (!testsupport::Kamailio::available() || !hasTool("sqlite3"))
        GTEST_SKIP() << "kamailio or sqlite3 is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    useOrganisation(home, *org.organisation);
    auto sql = [&](const std::string& statement) { return storeQuery(home, statement); };
    {
        AppRun first(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_NO_FATAL_FAILURE(signInThrough(org, first));
        ASSERT_EQ(quitWithCtrlQ(first), 0) << first.log();
    }
    const std::string owner = sql("select max(ID) from UserInfoTab");
    ASSERT_FALSE(owner.empty());
    ASSERT_NO_FATAL_FAILURE(seedWaitingTexts(home, owner));
    ASSERT_EQ(sql("select count(*) from WaitingGroupMessageTab"), std::to_string(kGroups));

    // A busy service: each group is named 40 ms after it is asked for.
    for (int i = 0; i < kGroups; ++i) {
        const std::string uuid = groupUuid(i);
        org.service.handle("GET", "/php/Conference/" + uuid + "/0", [uuid](const testsupport::RecordedRequest&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            return testsupport::Reply::json({{"conference", {{"conf_name", "Team " + uuid}, {"group_uuid", uuid}}}});
        });
    }
    {
        AppRun app(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_TRUE(app.waitForLog("group rows changed", 60)) << app.log();
        ASSERT_TRUE(waitFor([&] { return !org.kamailio.bindings(kAlice).empty(); }, 30)) << org.kamailio.log();
        const auto asked = Clock::now();
        app.signal(SIGTERM);
        EXPECT_EQ(app.wait(5), 0) << app.log();
        EXPECT_LT(Clock::now() - asked, std::chrono::seconds(5));
        EXPECT_TRUE(org.kamailio.bindings(kAlice).empty()) << "no un-REGISTER\n" << org.kamailio.log();
        EXPECT_NE(app.log().find("group look-ups are given up"), std::string::npos) << app.log();
    }
    const int stored = std::stoi(sql("select count(*) from GroupMessageTab"));
    const int waiting = std::stoi(sql("select count(*) from WaitingGroupMessageTab"));
    EXPECT_GT(stored, 0);
    EXPECT_GT(waiting, 0) << "the quit came after every group was stored";
    EXPECT_EQ(stored + waiting, kGroups);

    AppRun next(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_TRUE(waitFor([&] { return sql("select count(*) from WaitingGroupMessageTab") == "0"; }, 90)) << next.log();
    EXPECT_EQ(sql("select count(*) from GroupMessageTab"), std::to_string(kGroups));
    EXPECT_EQ(sql("select count(distinct Group_UUID) from GroupMessageTab"), std::to_string(kGroups));
    EXPECT_EQ(sql("select count(*) from GroupChatTab"), std::to_string(kGroups));
    EXPECT_EQ(sql("select count(*) from ConfMessageSummaryTab where Has_Read <> 1"), "0");
    EXPECT_EQ(quitWithCtrlQ(next), 0) << next.log();
}

}  // namespace
}  // namespace apptest
