#include <algorithm>
#include <chrono>
#include <fstream>

#include "ControlTestSupport.h"
#include "service/control/LumoroConnection.h"

using namespace controltest;
using lumoro::ResponseAgentStatus;
using testsupport::Reply;

namespace {

const std::string kSuccess = R"({"header":300,"value":"","code":0})";
const std::string kLoginFailed = R"({"header":301,"value":"","code":201})";

plat::Value sipAccount(const std::string& phone = "1001") {
    return {{"phone", phone}, {"username", "alice"}, {"sip_authid", phone}, {"sip_passwd", "sip-secret"},
            {"sip_realm", "pbx.test"},
            {"sip_proxies", plat::Value::array({{{"host", "pbx.test"}, {"transport", "udp"}, {"port", 5060}}})}};
}

// The reply held back on the service's side, well past the guest-join delay.
Reply heldBack(Reply reply, std::chrono::milliseconds delay = std::chrono::milliseconds(1200)) {
    reply.delay = delay;
    return reply;
}

}  // namespace

class LoginChainTest : public ControlTest {
protected:
    void SetUp() override {
        service.reply("POST", "/api/RetreiveUserDomainInfo/",
                      Reply::json({{"response", {{"status", "ok"}, {"domains", plat::Value::array({domainRecord()})}}}}));
        service.reply("POST", "/restapi/oauth/token/pbx/",
                      Reply::json({{"access_token", "tok-1"}, {"token_type", "Bearer"}, {"refresh_token", "ref-1"},
                                   {"expires_in", 3600}}));
        service.reply("GET", "/restapi/provisioning/pbx/", Reply::json(sipAccount()));
        service.reply("GET", "/php/GetMobileCodec/1001/0",
                      Reply::json({{"response", {{"status", "ok"},
                                                 {"codecs", plat::Value::array({{{"codec", "PCMU"}, {"priority", 1}},
                                                                                {{"codec", "G722"}, {"priority", 2}}})}}}}));
        service.reply("GET", "/php/LumoroUserInfo/1001/0",
                      Reply::json({{"response", {{"status", "ok"},
                                                 {"user", {{"user_id", "u-1001"}, {"call_center_auth", "1"},
                                                           {"ring_group_auth", "0"}}}}}}));
    }

    void scriptGuestJoin() {
        service.reply("POST", "/pbx/rest/app/basic/user/getTemporaryUser",
                      Reply::json({{"status", "ok"}, {"results", {{"lumoro_id", "guest-7"}, {"password", "gpw"}}}}));
        service.reply("POST", "/new/rest/app/token/meeting/getJoinMeetingInfo",
                      Reply::json({{"status", "ok"},
                                   {"results", {{"join_host", "8888"}, {"origin_host", "9999"}, {"resolution", "VGA"}}}}));
    }

    size_t indexOfRequest(const std::string& path) const {
        auto paths = requestPaths();
        return std::find(paths.begin(), paths.end(), path) - paths.begin();
    }

    std::vector<std::string> requestPaths() const {
        std::vector<std::string> paths;
        for (const auto& request : service.requests()) paths.push_back(request.path);
        return paths;
    }
};

TEST_F(LoginChainTest, LoginRunsTheChainInOrderAndAnswersSuccess) {
    startServer();
    HttpReply reply = get("/login?userid=5551234567&password=secret");
    EXPECT_EQ(reply.body, utf16(kSuccess));
    ASSERT_TRUE(service.waitForRequestCount(5));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !telephony.sentMessages.empty(); }, 5));

    EXPECT_EQ(requestPaths(), (std::vector<std::string>{"/api/RetreiveUserDomainInfo/", "/restapi/oauth/token/pbx/",
                                                        "/restapi/provisioning/pbx/", "/php/GetMobileCodec/1001/0",
                                                        "/php/LumoroUserInfo/1001/0"}));
    auto token = service.requestsTo("POST", "/restapi/oauth/token/pbx/").at(0);
    EXPECT_EQ(token.field("username"), "+15551234567");
    EXPECT_EQ(service.requestsTo("GET", "/restapi/provisioning/pbx/").at(0).header("Authorization"), "Bearer tok-1");

    EXPECT_EQ(ResponseAgentStatus::shareInstance().getCurrentStatus(), "None");
    EXPECT_EQ(store.getCallId(), "1001");
    auto row = store.getUserInfoByPhone("1001");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->userName, "alice") << "the provisioned name replaces the typed one";
    EXPECT_EQ(row->loginType, 9);
    EXPECT_EQ(store.userid(), row->ID);
    EXPECT_EQ(defaults.integer("lastlogintype"), 9);
    EXPECT_EQ(defaults.string("myPhone"), "1001");
    EXPECT_EQ(screens.mainWindows, 1);
    ASSERT_EQ(telephony.setUps.size(), 1u);
    EXPECT_EQ(telephony.setUps[0]["phone"], "1001");
    ASSERT_EQ(telephony.codecs.size(), 2u);
    EXPECT_EQ(telephony.codecs[1].codec, "G722");
    EXPECT_EQ(telephony.offlineRequests, 1);
    EXPECT_EQ(links.bizcardToken, "tok-1");
    EXPECT_EQ(links.activeNumber, "1001");
    EXPECT_EQ(api.mToken(), "tok-1");

    ASSERT_TRUE(testsupport::pumpUntil([&] { return links.directoryUser != nullptr; }, 5));
    EXPECT_TRUE(store.IsHaveCallCenter());
    EXPECT_FALSE(store.IsRingGroup());
    EXPECT_EQ(store.permissionType(), 2) << "no permission key gives 2";
    std::ifstream saved(temp / "mobrik" / "last_successful_user_info.json");
    EXPECT_EQ(plat::readJson(std::string(std::istreambuf_iterator<char>(saved), {})).value()["user_id"], "u-1001");

    ASSERT_EQ(telephony.sentMessages.size(), 1u);
    EXPECT_EQ(telephony.sentMessages[0].number, "1001");
    EXPECT_EQ(telephony.sentMessages[0].type, 160);

    // Signed in as that number: no second login.
    size_t before = service.requestCount();
    EXPECT_EQ(get("/login?userid=1001&password=x").body, utf16(R"({"header":300,"value":"None","code":0})"));
    EXPECT_EQ(service.requestCount(), before);
}

TEST_F(LoginChainTest, RefusalsAnswerTheFailureAndSaveNothing) {
    struct Case {
        const char* name;
        const char* target;
        std::optional<Reply> token;
        std::optional<Reply> provisioning;
        const char* lastPath;
    };
    const Case cases[] = {
        {"empty password", "/login?userid=1001&password=", std::nullopt, std::nullopt, nullptr},
        {"token refused", "/login?userid=alice&password=bad", Reply::json({{"errcode", 1}, {"errmsg", "bad"}}),
         std::nullopt, "/restapi/oauth/token/pbx/"},
        {"provisioning error body", "/login?userid=alice&password=pw", std::nullopt,
         Reply::json({{"error", "invalid_token"}}, 401), "/restapi/provisioning/pbx/"},
        {"provisioning without SIP account", "/login?userid=alice&password=pw", std::nullopt,
         Reply::json({{"phone", "1001"}, {"username", "alice"}}), "/restapi/provisioning/pbx/"},
    };
    startServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        if (c.token) service.reply("POST", "/restapi/oauth/token/pbx/", *c.token);
        if (c.provisioning) service.reply("GET", "/restapi/provisioning/pbx/", *c.provisioning);
        EXPECT_EQ(get(c.target).body, utf16(kLoginFailed));
        auto paths = requestPaths();
        if (c.lastPath) {
            ASSERT_FALSE(paths.empty());
            EXPECT_EQ(paths.back(), c.lastPath);
        } else {
            EXPECT_TRUE(paths.empty());
        }
        EXPECT_EQ(store.getUserInfoCount(), 0);
        EXPECT_EQ(screens.mainWindows, 0);
        EXPECT_TRUE(telephony.setUps.empty());
        EXPECT_EQ(ResponseAgentStatus::shareInstance().getCurrentStatus(), "Logout");
        SetUp();
    }
}

TEST_F(LoginChainTest, LoginKindDecidesTheNameSent) {
    struct Case {
        const char* name;
        const char* sent;
        int kind;
    };
    for (const Case& c : {Case{"5551234567", "+15551234567", 9}, Case{"788300", "788300", 8},
                          Case{"799001", "799001", 8}, Case{"a.b@example.com", "a.b@example.com", 7},
                          Case{"alice", "alice", 9}, Case{"-42", "+1-42", 9}}) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        telephony.setUps.clear();
        auto connection = std::make_shared<lumoro::LumoroConnection>(context, nullptr);
        connection->fetchDomainAndLogin(std::string(" ") + c.name + "\n", "pw");
        ASSERT_TRUE(testsupport::pumpUntil([&] { return !telephony.setUps.empty(); }, 5));
        EXPECT_EQ(service.requestsTo("POST", "/restapi/oauth/token/pbx/").at(0).field("username"), c.sent);
        EXPECT_EQ(connection->mLoginType(), c.kind);
        EXPECT_EQ(defaults.integer("lastlogintype"), c.kind);
        EXPECT_EQ(connection->responseJson(), kSuccess);
    }
}

TEST_F(LoginChainTest, TokenTransportFailureRetriesOnceThenStopsWithoutReply) {
    service.reply("POST", "/api/RetreiveUserDomainInfo/",
                  Reply::json({{"response", {{"status", "ok"},
                                             {"domains", plat::Value::array({[&] {
                                                  plat::Value record = domainRecord();
                                                  record["restapi"] = "http://127.0.0.1:1/restapi/";
                                                  return record;
                                              }()})}}}}));
    auto connection = std::make_shared<lumoro::LumoroConnection>(context, nullptr);
    plat::log::Capture log;
    connection->fetchDomainAndLogin("alice", "pw");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return log.count("log failed,") >= 2; }, 10));
    testsupport::pumpFor(0.2);
    EXPECT_EQ(log.count("log failed,"), 2u) << "one retry, then stop";
    EXPECT_EQ(connection->responseJson(), "");
    EXPECT_FALSE(connection->mLoginingIn());
}

TEST_F(LoginChainTest, GuestJoinIsNotSavedAsAnAccountAndDialsTheMeeting) {
    service.reply("POST", "/pbx/rest/app/basic/user/getTemporaryUser",
                  Reply::json({{"status", "ok"}, {"results", {{"lumoro_id", "guest-7"}, {"password", "gpw"}}}}));
    service.reply("POST", "/new/rest/app/token/meeting/getJoinMeetingInfo",
                  Reply::json({{"status", "ok"},
                               {"results", {{"join_host", "8888"}, {"origin_host", "9999"}, {"resolution", "VGA"}}}}));
    startServer();
    // The join answers success; the guest login it started may already have
    // replaced that text with its own success by the time the wait ends.
    std::string body = get("/conference?cid=123456789").body;
    EXPECT_TRUE(body == utf16(R"({"header":300,"value":"Success","code":0})") || body == utf16(kSuccess));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !screens.windows.empty(); }, 5));
    ASSERT_EQ(telephony.calls.size(), 1u);
    EXPECT_EQ(telephony.calls[0].number, "8888");
    EXPECT_TRUE(telephony.calls[0].video);
    EXPECT_EQ(telephony.calls[0].conference, "123456789");
    EXPECT_EQ(screens.windows[0].meetingKey, "123456789");
    EXPECT_TRUE(screens.windows[0].hasVideo);
    EXPECT_EQ(service.requestsTo("POST", "/restapi/oauth/token/pbx/").at(0).field("username"), "guest-7");

    EXPECT_EQ(store.getCallId(), "1001") << "the guest number is the session's while the meeting runs";
    EXPECT_EQ(store.getUserInfoCount(), 0) << "the guest is no account of this machine";
    EXPECT_EQ(screens.mainWindows, 0);
    EXPECT_EQ(telephony.setUps.size(), 1u) << "the SIP engine still starts for the meeting call";

    // A later login through the interface is a real account again.
    ResponseAgentStatus::shareInstance().updateCurrentStatus("Logout");
    EXPECT_EQ(get("/login?userid=alice&password=pw").body, utf16(kSuccess));
    EXPECT_FALSE(store.IsTemporaryLogin());
    EXPECT_EQ(store.getUserInfoCount(), 1);
    EXPECT_EQ(screens.mainWindows, 1);
}

TEST_F(LoginChainTest, GuestJoinDialsOnlyOnceTheSlowLoginHasSetUpTheSipEngine) {
    scriptGuestJoin();
    service.reply("GET", "/restapi/provisioning/pbx/", heldBack(Reply::json(sipAccount())));
    startServer();
    get("/conference?cid=123456789");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !screens.windows.empty(); }, 10));
    // The window opens right after the meeting call; by then the guest's
    // SIP engine must already run with the guest number.
    EXPECT_EQ(telephony.setUps.size(), 1u);
    EXPECT_EQ(store.getCallId(), "1001");
    ASSERT_EQ(telephony.calls.size(), 1u);
    EXPECT_EQ(telephony.calls[0].conference, "123456789");
    EXPECT_GT(indexOfRequest("/new/rest/app/token/meeting/getJoinMeetingInfo"),
              indexOfRequest("/php/GetMobileCodec/1001/0"))
        << "the meeting information is asked after the login reached its codecs";
    EXPECT_EQ(service.requestsTo("POST", "/new/rest/app/token/meeting/getJoinMeetingInfo").size(), 1u);
}

TEST_F(LoginChainTest, GuestJoinWhoseLoginFailsIsDroppedWithoutDialling) {
    struct Case {
        const char* name;
        const char* method;
        const char* path;
        Reply reply;
    };
    const Case cases[] = {
        {"token refused", "POST", "/restapi/oauth/token/pbx/",
         heldBack(Reply::json({{"errcode", 1}, {"errmsg", "bad"}}), std::chrono::milliseconds(600))},
        {"provisioning refused", "GET", "/restapi/provisioning/pbx/",
         heldBack(Reply::json({{"error", "invalid_token"}}, 401), std::chrono::milliseconds(600))},
    };
    startServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        scriptGuestJoin();
        service.clearRequests();
        service.reply(c.method, c.path, c.reply);
        plat::log::Capture log;
        get("/conference?cid=123456789");
        ASSERT_TRUE(testsupport::pumpUntil(
            [&] { return log.contains("the guest join of meeting 123456789 is dropped"); }, 10));
        EXPECT_TRUE(service.requestsTo("POST", "/new/rest/app/token/meeting/getJoinMeetingInfo").empty());
        EXPECT_TRUE(telephony.calls.empty());
        EXPECT_TRUE(screens.windows.empty());
        EXPECT_TRUE(telephony.setUps.empty());
    }
}
