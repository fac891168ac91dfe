// The loopback organisation keeps state for the run: a post to a user
// without an open push socket waits for that user's offline list, which
// hands it over once; a group made at the chat service is named on request
// and its posts reach every other member; requests without a token the
// organisation handed out are refused 401.

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Value.h"
#include "testsupport/ChatService.h"
#include "testsupport/OrganisationService.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"

namespace {

// {"message":{"msg_type":0,"msg_content":"aGk="}} in Base64.
constexpr const char* kWire = "eyJtZXNzYWdlIjp7Im1zZ190eXBlIjowLCJtc2dfY29udGVudCI6ImFHaz0ifX0=";

struct CurlReply {
    int status = 0;
    std::string body;
};

class OrganisationStateTest : public ::testing::Test {
protected:
    testsupport::TestService service{testsupport::TestService::Scheme::Https};
    testsupport::OrganisationService organisation{
        service, {{"alice", "a-pw", "7881000001"}, {"bob", "b-pw", "7881000002"}, {"carol", "c-pw", "7881000003"}}, {}};

    std::string token(size_t user) const { return organisation.tokenOf(organisation.users()[user]); }
    std::string chatUrl(const std::string& path) { return "https://" + organisation.chat().hostAndPort() + path; }

    // One request by curl: its status and body.
    static CurlReply curl(const std::string& arguments) {
        const auto run = testsupport::runCommand("curl -k -s -w '\\n%{http_code}' " + arguments);
        CurlReply reply;
        const size_t last = run.output.rfind('\n');
        if (last == std::string::npos) return reply;
        reply.body = run.output.substr(0, last);
        reply.status = std::atoi(run.output.c_str() + last + 1);
        return reply;
    }
    static std::string bearer(const std::string& token) { return "-H 'Authorization: Bearer " + token + "' "; }
    CurlReply post(const std::string& from, const std::string& to, const std::string& withToken) {
        const std::string body = plat::writeJson(plat::Value{{"lumoro_id", from}, {"group_uuid", to}, {"message", kWire}});
        return curl(bearer(withToken) + "-X POST -d '" + body + "' " + chatUrl("/v1.4/instant/messaging"));
    }
    CurlReply offlineList(const std::string& withToken) {
        return curl(bearer(withToken) + service.url("/restapi/messaging/"));
    }
};

TEST_F(OrganisationStateTest, APostForAnAbsentUserIsHandedOverOnceInOrder) {
    if (testsupport::runCommand("command -v curl").status != 0) GTEST_SKIP() << "curl is not installed";
    ASSERT_EQ(post("7881000001", "7881000002", token(0)).status, 200);
    ASSERT_EQ(post("7881000003", "7881000002", token(2)).status, 200);
    EXPECT_EQ(organisation.chat().keptMessages("7881000002"), 2u);

    const CurlReply first = offlineList(token(1));
    ASSERT_EQ(first.status, 200) << first.body;
    const auto list = plat::readJson(first.body);
    ASSERT_TRUE(list && list->is_object()) << first.body;
    const plat::Value messages = list->value("messages", plat::Value());
    ASSERT_TRUE(messages.is_array() && messages.size() == 2) << first.body;
    const std::string senders[] = {"7881000001", "7881000003"};
    for (size_t i = 0; i < 2; ++i) {
        const plat::Value& entry = messages[i];
        EXPECT_EQ(entry.value("from", ""), senders[i]);
        EXPECT_EQ(entry.value("to", ""), "7881000002");
        EXPECT_TRUE(entry.value("timestamp", plat::Value()).is_number_integer());
        const auto content = plat::readJson(entry.value("content", ""));
        ASSERT_TRUE(content && content->is_object()) << entry;
        EXPECT_EQ(content->at("message").value("fromuserid", ""), senders[i]);
        EXPECT_EQ(content->at("message").value("msg_content", ""), "aGk=");
    }
    EXPECT_EQ(plat::readJson(offlineList(token(1)).body)->value("messages", plat::Value()).size(), 0u) << "once";
}

TEST_F(OrganisationStateTest, RequestsWithoutAHandedOutTokenAreRefused) {
    if (testsupport::runCommand("command -v curl").status != 0) GTEST_SKIP() << "curl is not installed";
    EXPECT_EQ(post("7881000001", "7881000002", "token-of-nobody").status, 401);
    EXPECT_EQ(organisation.chat().keptMessages("7881000002"), 0u);
    EXPECT_EQ(offlineList("token-of-nobody").status, 401);
    EXPECT_EQ(curl(bearer("token-of-nobody") + "-X POST -d '{\"name\":\"x\",\"todo\":[]}' " +
                   chatUrl("/v1.4/instant/messaging/group/add"))
                  .status,
              401);
    // The group post carries the token in its body too: another user's is refused.
    const CurlReply group = curl(bearer(token(0)) + "-X POST --data-urlencode lumoro_id=7881000001 --data-urlencode "
                                 "group_uuid=0123456789abcdef0123456789abcdef --data-urlencode token=" + token(1) +
                                 " --data-urlencode message=" + kWire + " " + service.url("/php/ConferenceMessage"));
    EXPECT_EQ(group.status, 401) << group.body;
}

TEST_F(OrganisationStateTest, AGroupIsNamedAndItsPostsReachEveryOtherMember) {
    if (testsupport::runCommand("command -v curl").status != 0) GTEST_SKIP() << "curl is not installed";
    const CurlReply made = curl(bearer(token(0)) + "-X POST -d '{\"name\":\"Walk Group\",\"todo\":[\"+7881000002\",\"+7881000003\"]}' " +
                                chatUrl("/v1.4/instant/messaging/group/add"));
    ASSERT_EQ(made.status, 200) << made.body;
    const std::string group = plat::readJson(made.body)->value("group_id", "");
    ASSERT_EQ(group.size(), 32u);
    const CurlReply named = curl(bearer(token(1)) + chatUrl("/v1.4/instant/messaging/group/" + group));
    EXPECT_EQ(named.status, 200);
    EXPECT_EQ(plat::readJson(named.body).value_or(plat::Value()), plat::Value({{"name", "Walk Group"}}));
    EXPECT_EQ(curl(bearer(token(1)) + chatUrl("/v1.4/instant/messaging/group/0123456789abcdef0123456789abcdef")).status,
              404);
    // Its record as a conference, for a member's store that has not seen it yet.
    const auto record = plat::readJson(curl(bearer(token(1)) + service.url("/php/Conference/" + group + "/0")).body);
    ASSERT_TRUE(record && record->is_object());
    EXPECT_EQ(record->value("conference", plat::Value()),
              plat::Value({{"conf_name", "Walk Group"}, {"group_uuid", group}, {"password", ""}}));
    EXPECT_FALSE(plat::readJson(curl(bearer(token(1)) + service.url("/php/Conference/0123456789abcdef0123456789abcdef/0")).body)
                     ->contains("conference"));

    // One post on the chat road, one on the group form post: both reach bob and carol, not alice.
    ASSERT_EQ(post("7881000001", group, token(0)).status, 200);
    const CurlReply form = curl(bearer(token(1)) + "-X POST --data-urlencode lumoro_id=7881000002 --data-urlencode group_uuid=" +
                                group + " --data-urlencode token=" + token(1) + " --data-urlencode message=" + kWire +
                                " " + service.url("/php/ConferenceMessage"));
    EXPECT_EQ(form.status, 200) << form.body;
    EXPECT_EQ(plat::readJson(form.body)->value("status", ""), "ok") << form.body;
    EXPECT_EQ(organisation.chat().keptMessages("7881000001"), 1u);  // bob's
    EXPECT_EQ(organisation.chat().keptMessages("7881000002"), 1u);  // alice's
    EXPECT_EQ(organisation.chat().keptMessages("7881000003"), 2u);

    const CurlReply unknown = curl(bearer(token(1)) + "-X POST --data-urlencode lumoro_id=7881000002 --data-urlencode "
                                   "group_uuid=0123456789abcdef0123456789abcdef --data-urlencode token=" + token(1) +
                                   " --data-urlencode message=" + kWire + " " + service.url("/php/ConferenceMessage"));
    const auto refused = plat::readJson(unknown.body);
    ASSERT_TRUE(refused) << unknown.body;
    EXPECT_EQ(refused->value("status", ""), "error");
    EXPECT_TRUE(refused->value("message", plat::Value()).is_string());
}

}  // namespace

// The call centre, the own profiles and the monitoring boxes keep what is
// posted for the run, per user, and refuse what the service would; the
// card boxes follow the directory.
class OrganisationRecordsTest : public OrganisationStateTest {
protected:
    plat::Value form(size_t user, const std::string& path, const std::string& fields) {
        std::string arguments = bearer(token(user)) + "-X POST";
        std::istringstream pairs(fields);
        for (std::string pair; std::getline(pairs, pair, '&');) arguments += " --data-urlencode '" + pair + "'";
        return plat::readJson(curl(arguments + " " + service.url(path)).body).value_or(plat::Value());
    }
    plat::Value get(size_t user, const std::string& path) {
        return plat::readJson(curl(bearer(token(user)) + service.url(path)).body).value_or(plat::Value());
    }
    std::string returnsStatusOf(size_t user, const std::string& phone) {
        plat::Value reply = get(user, "/php/CallQueueList/" + phone + "/0");
        for (const auto& queue : reply["call_queue_lists"][0]["call_queue"])
            if (queue.value("queue_id", "") == "12") return queue.value("status", "");
        return {};
    }
};

TEST_F(OrganisationRecordsTest, ChangesAreKeptPerUserAndBadOnesRefused) {
    if (testsupport::runCommand("command -v curl").status != 0) GTEST_SKIP() << "curl is not installed";
    // A queue status: alice's alone.
    EXPECT_EQ(form(0, "/php/UpdateCallQueueStatus", "lumoro_id=7881000001&status=Available&queue_id=12").value("code", ""),
              "1");
    EXPECT_EQ(returnsStatusOf(0, "7881000001"), "Available");
    EXPECT_EQ(returnsStatusOf(1, "7881000002"), "Logged Out");

    // Her names: in the directory and her user information from then on.
    EXPECT_EQ(form(0, "/php/UpdateUserInfoBySelf",
                   "lumoro_id=7881000001&firstname=Alicia&lastname=Able&mobile=&email=&acfp_phone=&acfp_flag=0")
                  .value("status", ""),
              "ok");
    EXPECT_EQ(get(1, "/php/CompanyDirectoryByLumoroId/7881000002/0")["response"]["users"][0].value("firstname", ""),
              "Alicia");
    EXPECT_EQ(get(0, "/php/LumoroUserInfo/7881000001/0")["response"]["user"].value("firstname", ""), "Alicia");

    // Ring groups: a new one beside the first, then the first deleted.
    EXPECT_EQ(form(0, "/php/CreateRingGroup",
                   "lumoro_id=7881000001&call_ring_name=Night line&call_ring_strategy=1&member_list=7881000002,7881000003")
                  .value("code", ""),
              "1");
    EXPECT_EQ(form(0, "/php/DeleteRingGroup", "lumoro_id=7881000001&ring_group_id=31").value("code", ""), "1");
    const plat::Value groups = get(1, "/php/RingGroupList/7881000002/0")["ring_groups"];
    ASSERT_EQ(groups.size(), 1u) << groups;
    EXPECT_EQ(groups[0].value("call_ring_name", ""), "Night line");
    EXPECT_EQ(groups[0].value("call_ring_number", ""), "6002");
    EXPECT_EQ(groups[0]["members"], plat::Value::array({"7881000002", "7881000003"}));

    // Monitoring boxes: a restart of a listed one is kept.
    organisation.setMonitoringAccounts({"7885000001"});
    const std::string monitor = "/new/rest/app/token/monitor/";
    EXPECT_EQ(form(0, monitor + "getRemoteControlAccount", "")["results"]["lumoro_ids"], plat::Value::array({"7885000001"}));
    EXPECT_EQ(form(0, monitor + "remoteControlOmbrix", "lumoro_id=7885000001&type=restart_app").value("code", ""), "1");
    ASSERT_EQ(organisation.remoteControlCommands().size(), 1u);
    EXPECT_EQ(organisation.remoteControlCommands()[0].type, "restart_app");

    // Cards: her own made from her directory entry as edited, her colleagues' in her inbox.
    const std::string cards = "/restapi/mobrik/";
    const std::string mine = testsupport::OrganisationService::cardUuidOf("7881000001");
    EXPECT_EQ(get(0, cards + "mybox/" + mine + "/")["response"]["data"]["item"].value("displayname", ""), "Alicia Able");
    plat::Value inbox = get(0, cards + "inbox/");
    EXPECT_EQ(inbox["response"]["data"]["items"].size(), 2u) << inbox;
    EXPECT_EQ(get(1, cards + "mybox/" + mine + "/").value("status", ""), "error") << "bob does not own alice's card";

    struct Refused {
        std::string path, fields, code;
    };
    const std::vector<Refused> refusals = {
        {"/php/UpdateCallQueueStatus", "lumoro_id=7881000002&status=Available&queue_id=12", "508"},
        {"/php/UpdateCallQueueStatus", "lumoro_id=7881000001&status=Available&queue_id=99", "3"},
        {"/php/UpdateCallQueueStatus", "lumoro_id=7881000001&status=Asleep&queue_id=12", "3"},
        {"/php/ChangeQueueAcfpStatus", "lumoro_id=7881000001&queue_id=12&force_acfp=7", "3"},
        {"/php/DeleteRingGroup", "lumoro_id=7881000001&ring_group_id=31", "3"},
        {"/php/CreateRingGroup", "lumoro_id=7881000001&call_ring_name=&call_ring_strategy=0&member_list=", "512"},
        {"/php/UpdateUserInfoBySelf", "lumoro_id=7881000001&firstname=A", "512"},
        {"/php/UpdateUserInfoBySelf", "lumoro_id=7881000002&firstname=A&lastname=&mobile=&email=&acfp_phone=&acfp_flag=0",
         "508"},
        {monitor + "remoteControlOmbrix", "lumoro_id=7885000001&type=reformat", "3"},
        {monitor + "remoteControlOmbrix", "lumoro_id=7885000009&type=restart_app", "4"},
    };
    for (const auto& refused : refusals)
        EXPECT_EQ(form(0, refused.path, refused.fields).value("code", ""), refused.code) << refused.path << " " << refused.fields;
    EXPECT_EQ(returnsStatusOf(0, "7881000001"), "Available");
    EXPECT_EQ(organisation.remoteControlCommands().size(), 1u);
    EXPECT_EQ(curl(bearer("token-of-nobody") + service.url("/php/CallQueueList/7881000001/0")).status, 401);
}
