// The loopback organisation keeps state for the run: a post to a user
// without an open push socket waits for that user's offline list, which
// hands it over once; a group made at the chat service is named on request
// and its posts reach every other member; a conference keeps its record,
// members and room from its creation to its deletion; requests without a
// token the organisation handed out are refused 401.

#include <fstream>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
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

// What one curl run gave. The status stays 0 when the output has no status line, so a run that
// failed outright cannot pass for an HTTP answer.
struct CurlReply {
    int status = 0;
    std::string body;
};

// Each test gets its own service and organisation, so nothing kept by one test reaches the next.
// The service is declared first because the organisation is built on it and must be destroyed
// before it. Tests name users by index: 0 is alice, 1 is bob, 2 is carol.
class OrganisationStateTest : public ::testing::Test {
protected:
    testsupport::TestService service{testsupport::TestService::Scheme::Https};
    testsupport::OrganisationService organisation{
        service, {{"alice", "a-pw", "7881000001"}, {"bob", "b-pw", "7881000002"}, {"carol", "c-pw", "7881000003"}}, {}};

    // The index refers to the order of the user list above; the token is the organisation's own,
    // so requests carrying it pass the token check.
    std::string token(size_t user) const { return organisation.tokenOf(organisation.users()[user]); }
    // The chat service has a host and port of its own, so its paths cannot be built with
    // service.url().
    std::string chatUrl(const std::string& path) { return "https://" + organisation.chat().hostAndPort() + path; }

    // One request by curl: its status and body.
    static CurlReply curl(const std::string& arguments) {
        // -k accepts the test service's certificate without verifying it, and -w makes curl print
        // a newline and the status code after the body. A body {"a":1} answered with 200 arrives
        // as {"a":1}, a newline and 200.
        const auto run = testsupport::runCommand("curl -k -s -w '\\n%{http_code}' " + arguments);
        CurlReply reply;
        // The last newline is the one -w added, so newlines inside the body stay part of the body.
        const size_t last = run.output.rfind('\n');
        if (last == std::string::npos) return reply;
        reply.body = run.output.substr(0, last);
        reply.status = std::atoi(run.output.c_str() + last + 1);
        return reply;
    }
    // The trailing space lets callers append further curl arguments directly. The header is quoted
    // for the shell with single quotes, so a token must not contain one.
    static std::string bearer(const std::string& token) { return "-H 'Authorization: Bearer " + token + "' "; }
    // Sender and token are separate parameters so that a test can send a post with a token that
    // does not belong to the organisation. The receiver may be a user's phone or a group's id;
    // both go into group_uuid.
    CurlReply post(const std::string& from, const std::string& to, const std::string& withToken) {
        const std::string body = plat::writeJson(plat::Value{{"lumoro_id", from}, {"group_uuid", to}, {"message", kWire}});
        return curl(bearer(withToken) + "-X POST -d '" + body + "' " + chatUrl("/v1.4/instant/messaging"));
    }
    // A form post to the PHP root, each field URL-encoded.
    CurlReply form(size_t user, const std::string& operation,
                   const std::vector<std::pair<std::string, std::string>>& fields) {
        // Each field becomes an argument of its own, and curl encodes what follows the first
        // equals sign, so a value may hold spaces, ampersands or Base64 padding. A single quote in
        // a value would end the shell's quoting.
        std::string arguments = bearer(token(user)) + "-X POST ";
        for (const auto& [key, value] : fields) arguments += "--data-urlencode '" + key + "=" + value + "' ";
        return curl(arguments + service.url("/php/" + operation));
    }
    // A body that is not JSON becomes a default Value instead of an empty optional, which keeps
    // the checks on replies short.
    static plat::Value json(const CurlReply& reply) { return plat::readJson(reply.body).value_or(plat::Value()); }
    // Reading the list has an effect: the organisation hands the messages over and forgets them,
    // so call it once per check and keep the reply.
    CurlReply offlineList(const std::string& withToken) {
        return curl(bearer(withToken) + service.url("/restapi/messaging/"));
    }
};

TEST_F(OrganisationStateTest, APostForAnAbsentUserIsHandedOverOnceInOrder) {
    if (testsupport::runCommand("command -v curl").status != 0) GTEST_SKIP() << "curl is not installed";
    ASSERT_EQ(post("7881000001", "7881000002", token(0)).status, 200);
    ASSERT_EQ(post("7881000003", "7881000002", token(2)).status, 200);
    // Both posts wait for bob, as nobody has opened a push socket for him. This count is taken
    // before the list is fetched, because fetching empties it.
    EXPECT_EQ(organisation.chat().keptMessages("7881000002"), 2u);

    const CurlReply first = offlineList(token(1));
    ASSERT_EQ(first.status, 200) << first.body;
    const auto list = plat::readJson(first.body);
    ASSERT_TRUE(list && list->is_object()) << first.body;
    const plat::Value messages = list->value("messages", plat::Value());
    ASSERT_TRUE(messages.is_array() && messages.size() == 2) << first.body;
    // The order in which the posts were made, alice and then carol; the list must keep it.
    const std::string senders[] = {"7881000001", "7881000003"};
    for (size_t i = 0; i < 2; ++i) {
        const plat::Value& entry = messages[i];
        EXPECT_EQ(entry.value("from", ""), senders[i]);
        EXPECT_EQ(entry.value("to", ""), "7881000002");
        EXPECT_TRUE(entry.value("timestamp", plat::Value()).is_number_integer());
        // "content" is a string that itself holds JSON, so it has to be parsed a second time.
        const auto content = plat::readJson(entry.value("content", ""));
        ASSERT_TRUE(content && content->is_object()) << entry;
        // The posted message had just a type and a content. The sender's id inside it was
        // therefore added by the service, while msg_content must come through unchanged.
        EXPECT_EQ(content->at("message").value("fromuserid", ""), senders[i]);
        EXPECT_EQ(content->at("message").value("msg_content", ""), "aGk=");
    }
    EXPECT_EQ(plat::readJson(offlineList(token(1)).body)->value("messages", plat::Value()).size(), 0u) << "once";
}

TEST_F(OrganisationStateTest, RequestsWithoutAHandedOutTokenAreRefused) {
    if (testsupport::runCommand("command -v curl").status != 0) GTEST_SKIP() << "curl is not installed";
    EXPECT_EQ(post("7881000001", "7881000002", "token-of-nobody").status, 401);
    // The refusal has to come before the message is stored; a 401 that still left a message for
    // bob would fail here.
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
    // The header's token is alice's and valid, so this 401 can only come from the token field in
    // the body, which is bob's.
    EXPECT_EQ(group.status, 401) << group.body;
}

TEST_F(OrganisationStateTest, AGroupIsNamedItsPostsReachEveryOtherMemberAndAPostToOneUserReachesHerAlone) {
    if (testsupport::runCommand("command -v curl").status != 0) GTEST_SKIP() << "curl is not installed";
    // The members are given with a leading plus and without alice, who makes the group. The counts
    // further down show that she is a member all the same and that the plus is not part of the
    // stored number.
    const CurlReply made = curl(bearer(token(0)) + "-X POST -d '{\"name\":\"Walk Group\",\"todo\":[\"+7881000002\",\"+7881000003\"]}' " +
                                chatUrl("/v1.4/instant/messaging/group/add"));
    ASSERT_EQ(made.status, 200) << made.body;
    // The service chooses the id, 32 characters long, and the rest of the test uses it both as the
    // address of posts and as the name of a conference.
    const std::string group = plat::readJson(made.body)->value("group_id", "");
    ASSERT_EQ(group.size(), 32u);
    // Bob asks, not the maker, so the name is available to an ordinary member.
    const CurlReply named = curl(bearer(token(1)) + chatUrl("/v1.4/instant/messaging/group/" + group));
    EXPECT_EQ(named.status, 200);
    // The whole reply is compared, so an extra field beside the name would fail as well.
    EXPECT_EQ(plat::readJson(named.body).value_or(plat::Value()), plat::Value({{"name", "Walk Group"}}));
    // An id of the right length that was never handed out: this road answers with an HTTP 404,
    // whereas the PHP road below reports a missing group inside its body.
    EXPECT_EQ(curl(bearer(token(1)) + chatUrl("/v1.4/instant/messaging/group/0123456789abcdef0123456789abcdef")).status,
              404);
    // Its record as a conference, for a member's store that has not seen it yet.
    const auto record = plat::readJson(curl(bearer(token(1)) + service.url("/php/Conference/" + group + "/0")).body);
    ASSERT_TRUE(record && record->is_object());
    EXPECT_EQ(record->value("conference", plat::Value()),
              plat::Value({{"conf_name", "Walk Group"}, {"group_uuid", group}, {"password", ""}}));
    // For an unknown group the reply is still a JSON object, just without a "conference" member.
    EXPECT_FALSE(plat::readJson(curl(bearer(token(1)) + service.url("/php/Conference/0123456789abcdef0123456789abcdef/0")).body)
                     ->contains("conference"));

    // One post on the chat road, one on the group form post: both reach bob and carol, not alice.
    ASSERT_EQ(post("7881000001", group, token(0)).status, 200);
    const CurlReply form = curl(bearer(token(1)) + "-X POST --data-urlencode lumoro_id=7881000002 --data-urlencode group_uuid=" +
                                group + " --data-urlencode token=" + token(1) + " --data-urlencode message=" + kWire +
                                " " + service.url("/php/ConferenceMessage"));
    EXPECT_EQ(form.status, 200) << form.body;
    EXPECT_EQ(plat::readJson(form.body)->value("status", ""), "ok") << form.body;
    // The counts follow from two posts that each skip their sender: alice's goes to bob and carol,
    // bob's goes to alice and carol. That makes 1 for alice, 1 for bob and 2 for carol.
    EXPECT_EQ(organisation.chat().keptMessages("7881000001"), 1u);  // bob's
    EXPECT_EQ(organisation.chat().keptMessages("7881000002"), 1u);  // alice's
    EXPECT_EQ(organisation.chat().keptMessages("7881000003"), 2u);

    const CurlReply unknown = curl(bearer(token(1)) + "-X POST --data-urlencode lumoro_id=7881000002 --data-urlencode "
                                   "group_uuid=0123456789abcdef0123456789abcdef --data-urlencode token=" + token(1) +
                                   " --data-urlencode message=" + kWire + " " + service.url("/php/ConferenceMessage"));
    // The refusal is read from the body, with its status and a message in text form; the HTTP
    // status is not looked at here.
    const auto refused = plat::readJson(unknown.body);
    ASSERT_TRUE(refused) << unknown.body;
    EXPECT_EQ(refused->value("status", ""), "error");
    EXPECT_TRUE(refused->value("message", plat::Value()).is_string());

    // A document goes on the group form post with its one addressee's phone as the group: it reaches carol alone.
    const CurlReply document = curl(bearer(token(0)) + "-X POST --data-urlencode lumoro_id=7881000001 --data-urlencode "
                                    "group_uuid=7881000003 --data-urlencode token=" + token(0) +
                                    " --data-urlencode message=" + kWire + " " + service.url("/php/ConferenceMessage"));
    EXPECT_EQ(plat::readJson(document.body).value_or(plat::Value()).value("status", ""), "ok") << document.body;
    // Carol's two group messages and the document make 3. Bob's count stays at 1, which shows that
    // the document was not spread to the group.
    EXPECT_EQ(organisation.chat().keptMessages("7881000003"), 3u);
    EXPECT_EQ(organisation.chat().keptMessages("7881000002"), 1u);
    // Takes the messages directly from the chat service, without a request. They come in order of
    // arrival, so the document is at index 2.
    const plat::Value kept = organisation.chat().takeOfflineMessages("7881000003");
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[2].value("from", ""), "7881000001");
    // For a post to one person "to" is her own phone number.
    EXPECT_EQ(kept[2].value("to", ""), "7881000003");
}

// A conference from its creation to its deletion, as the client's records
// and screens ask: the replies carry "status" where each reader looks.
TEST_F(OrganisationStateTest, AConferenceKeepsItsRecordMembersAndRoomUntilItsOwnerDeletesIt) {
    if (testsupport::runCommand("command -v curl").status != 0) GTEST_SKIP() << "curl is not installed";
    // The room is named after the account whose token asks, here room-7881000001. Its access codes
    // and dial-in number are what the client copies into the record below.
    const plat::Value room = json(curl(bearer(token(0)) + service.url("/restapi/conference/?src=pbx&fac=1&video=0")));
    EXPECT_EQ(room.value("conference", plat::Value()),
              plat::Value({{"name", "room-7881000001"}, {"dialin_number", "4000"}, {"host_access", "1111"},
                           {"guest_access", "2222"}}));
    // A conference made this way brings its own group id, sixteen characters, instead of receiving
    // one from the service like a chat group.
    const std::string group = "GroupOfSixteen16";
    // conf_id is sent as 0 for a new conference; the read further down expects a positive number,
    // so the organisation has to assign one.
    const std::vector<std::pair<std::string, std::string>> record{
        {"lumoro_id", "7881000001"}, {"conf_id", "0"},  {"conf_name", "Weekly"},  {"server_conf_name", "room-7881000001"},
        {"host_access", "1111"},     {"guest_access", "2222"}, {"dialin_number", "4000"}, {"group_uuid", group},
        {"type", "ad hoc"},          {"password", "pw"}, {"recurring", "0"}, {"has_video", "0"}};
    EXPECT_EQ(json(form(0, "Conference/", record)).value("status", ""), "ok");
    // Builds the "data" field as the member operations take it: a JSON object with a member list,
    // in Base64. printf %s passes the text on without treating it as a format, and -w0 stops
    // base64 from breaking the result into lines.
    const auto members = [](std::vector<std::string> ids) {
        plat::Value list = plat::Value::array();
        for (const auto& id : ids) list.push_back({{"lumoro_id", id}, {"display_name", "n" + id}, {"head_image", ""},
                                                   {"phone_number", id}, {"email", ""}, {"group_uuid", ""}});
        return testsupport::runCommand("printf %s '" + plat::writeJson(plat::Value{{"members", list}}) + "' | base64 -w0").output;
    };
    // The member and update operations put their status under "response", while Conference/ and
    // DeleteConference/ have it at the top level. Using the wrong reader gives an empty string,
    // not "ok".
    const auto inResponse = [](const CurlReply& reply) {
        return json(reply).value("response", plat::Value::object()).value("status", "");
    };
    // Carol is named before alice on purpose, since the order of the list is checked later.
    EXPECT_EQ(inResponse(form(0, "AddConferenceMembers/", {{"group_uuid", group}, {"data", members({"7881000003", "7881000001"})}})), "ok");
    // Bob saves the conference he was invited to: its owner stays alice, his member entry is added.
    EXPECT_EQ(json(form(1, "Conference/", {{"lumoro_id", "7881000002"}, {"group_uuid", group}, {"conf_name", "Mine"}})).value("status", ""), "ok");
    // Alice is sent a second time here. She must not be listed twice, nor move from her place.
    EXPECT_EQ(inResponse(form(1, "AddConferenceMembers/", {{"group_uuid", group}, {"data", members({"7881000002", "7881000001"})}})), "ok");
    EXPECT_EQ(inResponse(form(0, "UpdateConference/", {{"group_uuid", group}, {"conf_name", "Weekly call"}})), "ok");
    // This data was not built by members() and has to be refused; the member list read next shows
    // that it added nobody.
    EXPECT_EQ(inResponse(form(0, "AddConferenceMembers/", {{"group_uuid", group}, {"data", "bm90IGpzb24="}})), "error");

    // Carol reads with her own token but passes alice's number and the conference password in the
    // query.
    const plat::Value read = json(curl(bearer(token(2)) + service.url("/php/Conference/" + group + "/0?lumoro_id=7881000001&password=pw")));
    EXPECT_EQ(read.value("status", ""), "ok");
    const plat::Value conference = read.value("conference", plat::Value::object());
    // The name comes from the owner's update, not from "Mine", which bob sent with his own save;
    // alice likewise remains the owner in the next check.
    EXPECT_EQ(conference.value("conf_name", ""), "Weekly call");
    EXPECT_EQ(conference.value("lumoro_id", ""), "7881000001");
    EXPECT_GT(conference.value("conf_id", 0), 0);
    std::vector<std::string> listed;
    for (const plat::Value& member : conference.value("members", plat::Value::array())) {
        listed.push_back(member.value("lumoro_id", ""));
        EXPECT_GT(member.value("id", 0), 0) << member;
        EXPECT_EQ(member.value("group_uuid", ""), group);
    }
    // Members stand in the order in which each was first added: carol and alice from the first
    // request, bob from the second, with alice's repetition ignored.
    EXPECT_EQ(listed, (std::vector<std::string>{"7881000003", "7881000001", "7881000002"}));
    // Looking the conference up by its assigned number must lead back to the same group id.
    EXPECT_EQ(json(curl(bearer(token(0)) + service.url("/php/ConferenceByConfId/" +
                                                       std::to_string(conference.value("conf_id", 0)) + "/0")))
                  .value("conference", plat::Value::object())
                  .value("group_uuid", ""),
              group);

    // Removing a member takes the host access code; deleting, the owner and the password.
    const auto removal = [&](const std::string& password) {
        // Carol's removal is asked for by alice; only the password changes between the two
        // attempts. The conference password "pw" is refused, and "1111", the host access code
        // saved in the record, is accepted.
        return inResponse(form(0, "DeleteConferenceMember/", {{"lumoro_id", "7881000003"}, {"group_uuid", group}, {"password", password}}));
    };
    EXPECT_EQ(removal("pw"), "error");
    EXPECT_EQ(removal("1111"), "ok");
    // Three members less carol. The dereference needs the conference to exist, which it does until
    // the deletion below.
    EXPECT_EQ(organisation.conference(group)->value("members", plat::Value::array()).size(), 2u);
    const auto deletion = [&](size_t user, const std::string& id) {
        // Token and id change together, so each attempt is consistent in itself. Both send the
        // right password, hence bob's refusal is about ownership alone.
        return json(form(user, "DeleteConference/", {{"lumoro_id", id}, {"group_uuid", group}, {"password", "pw"}})).value("status", "");
    };
    EXPECT_EQ(deletion(1, "7881000002"), "error");
    EXPECT_EQ(deletion(0, "7881000001"), "ok");
    // An empty result means that the record is gone, not merely marked as deleted.
    EXPECT_FALSE(organisation.conference(group));
    const plat::Value gone = json(curl(bearer(token(0)) + service.url("/php/Conference/" + group + "/0")));
    EXPECT_EQ(gone.value("status", ""), "error");
    EXPECT_TRUE(gone.value("message", plat::Value()).is_string());

    // The room's call-out and end are kept.
    const CurlReply called = curl(bearer(token(0)) + "-X POST --data-urlencode X-Lumoro-Conference-Info=room-7881000001 " +
                                  service.url("/restapi/makecall/7881000002/to/004000x2222/"));
    EXPECT_EQ(json(called).value("status", ""), "ok");
    EXPECT_EQ(curl(bearer(token(0)) + "-X DELETE " + service.url("/restapi/conference/room-7881000001/")).status, 200);
    // The room is looked up by name after both the DELETE and the deletion of the conference, so
    // its record must survive the two.
    const auto kept = organisation.conferenceRoom("room-7881000001");
    ASSERT_TRUE(kept);
    // The stored text is the part of the request path behind makecall/, kept as it was sent, with
    // its final slash.
    EXPECT_EQ(kept->calledOut, (std::vector<std::string>{"7881000002/to/004000x2222/"}));
    EXPECT_TRUE(kept->ended);
    // The conference no longer exists, yet the answer is 401 and not the "error" body seen above:
    // an unknown token is refused whatever the path names.
    EXPECT_EQ(curl(bearer("token-of-nobody") + service.url("/php/Conference/" + group + "/0")).status, 401);
}

}  // namespace

namespace {

// A meeting key's life at the organisation: made once per account, started
// and stopped only by its owner, joinable while it runs, with a guest account
// for its key; each refusal has its code and message.
class OrganisationMeetingsTest : public OrganisationStateTest {
protected:
    // Skipping in SetUp() keeps the test body from running at all, and the macro returns before
    // the guest account is set. Carol's account is the one lent to guests, so her number and
    // password are expected in the guest reply.
    void SetUp() override {
        if (testsupport::runCommand("command -v curl").status != 0) GTEST_SKIP() << "curl is not installed";
        organisation.setGuestAccounts({"7881000003"});
    }
    // Sends the form text as it stands, without URL encoding, so callers pass values that need
    // none. Refusals also come with HTTP status 200; the verdict is in the JSON, which is why the
    // status is checked here for all callers.
    plat::Value meeting(size_t user, const std::string& operation, const std::string& form = {}) {
        const CurlReply reply = curl(bearer(token(user)) + "-X POST -d '" + form + "' " +
                                     service.url("/new/rest/app/token/meeting/" + operation));
        EXPECT_EQ(reply.status, 200) << operation << ": " << reply.body;
        return plat::readJson(reply.body).value_or(plat::Value());
    }
    // Signs in with user and password by HTTP basic authentication instead of a bearer token, as a
    // guest has no token yet.
    CurlReply guest(const std::string& key, const std::string& account) {
        return curl("-u '" + account + "' -X POST -d 'meeting_key=" + key + "' " +
                    service.url("/pbx/rest/app/basic/user/getTemporaryUser"));
    }
    // The "user:password" form that curl's -u expects, made from the credentials of the file
    // store.
    std::string serviceAccount() const { return organisation.fileStoreUser() + ":" + organisation.fileStorePassword(); }
};

// Reads a member as text and gives an empty string when the reply is no object, the member is
// missing or its value is not a string. A code sent as the number 1 therefore does not match "1".
std::string textAt(const plat::Value& reply, const char* member) {
    const plat::Value found = reply.is_object() ? reply.value(member, plat::Value()) : plat::Value();
    return found.is_string() ? found.get<std::string>() : std::string();
}

TEST_F(OrganisationMeetingsTest, AKeyIsMadeOnceStartedByItsOwnerJoinedWhileItRunsAndStopped) {
    const plat::Value made = meeting(0, "createMeetingKey", "desc=weekly&priority=5");
    ASSERT_EQ(textAt(made, "status"), "ok") << made;
    // The key is drawn from the nested results, and everything below uses it. A failed creation
    // would leave it empty and stop the test at the length check.
    const std::string key = textAt(made.value("results", plat::Value::object()), "meeting_key");
    ASSERT_EQ(key.size(), 9u) << made;
    const std::string form = "meeting_key=" + key;

    // One request and the status and code its reply must have.
    struct Step {
        size_t user;
        std::string operation, form, status, code;
    };
    // The order of the rows matters, because they all act on the same meeting: the join
    // information is refused before the start, the second start is refused since the first
    // succeeded, and joining comes after it.
    const Step steps[] = {
        {0, "createMeetingKey", "desc=again&priority=5", "error", "2"},  // one key per account
        {1, "startMeeting", form + "&resolution=720p", "error", "3"},   // not bob's
        {1, "getJoinMeetingInfo", form, "error", "2"},                  // not started
        {0, "startMeeting", "meeting_key=000000000&resolution=VGA", "error", "2"},
        {0, "startMeeting", form + "&resolution=720p", "ok", "1"},
        {0, "startMeeting", form + "&resolution=720p", "error", "509"},  // already running
        {1, "updateJoinMeetingInfo", form + "&operate=join&lumoro_id=7881000002", "ok", "1"},
        {1, "updateJoinMeetingInfo", form + "&operate=wave&lumoro_id=7881000002", "error", "4"},
    };
    for (const Step& step : steps) {
        // Adds the operation and its form to failure messages, which otherwise would all point at
        // the same lines of the loop.
        SCOPED_TRACE(step.operation + " " + step.form);
        const plat::Value reply = meeting(step.user, step.operation, step.form);
        EXPECT_EQ(textAt(reply, "status"), step.status) << reply;
        EXPECT_EQ(textAt(reply, "code"), step.code) << reply;
        EXPECT_FALSE(textAt(reply, "message").empty()) << reply;
    }
    // The refused second creation must not have left a key behind, so exactly one is listed.
    const plat::Value keys = meeting(0, "getMeetingKeys").value("results", plat::Value());
    ASSERT_TRUE(keys.is_array() && keys.size() == 1) << keys;
    EXPECT_EQ(textAt(keys[0], "meeting_key"), key);
    EXPECT_EQ(textAt(meeting(1, "getMeetingStatus", form), "meeting_status"), "1");
    // The same request was refused with code 2 before the start; now it gives the room to dial and
    // the resolution chosen by the accepted start.
    const plat::Value join = meeting(1, "getJoinMeetingInfo", form).value("results", plat::Value::object());
    EXPECT_EQ(textAt(join, "join_host"), "7101");
    EXPECT_EQ(textAt(join, "origin_host"), "7101");
    EXPECT_EQ(textAt(join, "resolution"), "720p");
    // Bob is there once, from "join"; the refused "wave" changed nothing.
    EXPECT_EQ(organisation.meeting(key)->joined, std::vector<std::string>{"7881000002"});
    EXPECT_FALSE(organisation.meeting(key)->bridged) << "no engine was named";

    // A guest asks with the service account, before any sign-in.
    EXPECT_EQ(guest(key, "intruder:guess").status, 401);
    const auto guestReply = plat::readJson(guest(key, serviceAccount()).body).value_or(plat::Value());
    EXPECT_EQ(textAt(guestReply.value("results", plat::Value::object()), "lumoro_id"), "7881000003") << guestReply;
    EXPECT_EQ(textAt(guestReply.value("results", plat::Value::object()), "password"), "c-pw");
    // With the right account but an empty key the code is 512, different from code 2, given
    // further down for a key whose meeting has stopped.
    EXPECT_EQ(textAt(plat::readJson(guest("", serviceAccount()).body).value_or(plat::Value()), "code"), "512");

    // Bob gets the same code 3 as when he tried to start the meeting, and the meeting goes on
    // until alice stops it.
    EXPECT_EQ(textAt(meeting(1, "stopMeeting", form), "code"), "3");
    EXPECT_EQ(textAt(meeting(0, "stopMeeting", form), "status"), "ok");
    EXPECT_EQ(textAt(meeting(1, "getMeetingStatus", form), "meeting_status"), "0");
    EXPECT_EQ(textAt(plat::readJson(guest(key, serviceAccount()).body).value_or(plat::Value()), "code"), "2");
    // Stopping also clears the list of participants, though the meeting itself can still be looked
    // up.
    EXPECT_TRUE(organisation.meeting(key)->joined.empty());
    // A key seeded for bob is his one key.
    EXPECT_EQ(organisation.addMeetingKey("7881000002", "seeded", "812345678"), "812345678");
    // Seeding again for an account that has a key returns the existing one instead of making
    // another.
    EXPECT_EQ(organisation.addMeetingKey("7881000002", "again"), "812345678");
    // The rule of one key per account holds across both roads: a seeded key blocks a creation by
    // request too.
    EXPECT_EQ(textAt(meeting(1, "createMeetingKey", "desc=mine&priority=5"), "code"), "2");
    // A seeded key is known but idle until its owner starts it.
    EXPECT_EQ(textAt(meeting(1, "getMeetingStatus", "meeting_key=812345678"), "meeting_status"), "0");
    // A key the organisation never made keeps the fixed room.
    EXPECT_EQ(textAt(meeting(1, "getJoinMeetingInfo", "meeting_key=24680").value("results", plat::Value::object()),
                     "join_host"),
              "7000");
}

}  // namespace

// The call centre, the own profiles and the monitoring boxes keep what is
// posted for the run, per user, and refuse what the service would; the
// card boxes follow the directory.
class OrganisationRecordsTest : public OrganisationStateTest {
protected:
    // Hides the base class's form(): here the path is complete from the root, and the fields come
    // as one string. That string is split at each ampersand, so "a=1&b=" becomes two arguments,
    // the second with an empty value. A value may contain spaces, since curl encodes it, but no
    // ampersand.
    plat::Value form(size_t user, const std::string& path, const std::string& fields) {
        std::string arguments = bearer(token(user)) + "-X POST";
        std::istringstream pairs(fields);
        for (std::string pair; std::getline(pairs, pair, '&');) arguments += " --data-urlencode '" + pair + "'";
        return plat::readJson(curl(arguments + " " + service.url(path)).body).value_or(plat::Value());
    }
    plat::Value get(size_t user, const std::string& path) {
        return plat::readJson(curl(bearer(token(user)) + service.url(path)).body).value_or(plat::Value());
    }
    // The status of queue 12 in the user's first queue list. An empty string means that the queue
    // is not there, which no expected status equals.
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
    // Bob is in the same queue, and his status must still be the initial one after alice's change.
    EXPECT_EQ(returnsStatusOf(0, "7881000001"), "Available");
    EXPECT_EQ(returnsStatusOf(1, "7881000002"), "Logged Out");

    // Her names: in the directory and her user information from then on.
    EXPECT_EQ(form(0, "/php/UpdateUserInfoBySelf",
                   "lumoro_id=7881000001&firstname=Alicia&lastname=Able&mobile=&email=&acfp_phone=&acfp_flag=0")
                  .value("status", ""),
              "ok");
    // Bob asks, so the new name is seen by others and not just by the account that changed it.
    // Alice is the first entry because she is the first user.
    EXPECT_EQ(get(1, "/php/CompanyDirectoryByLumoroId/7881000002/0")["response"]["users"][0].value("firstname", ""),
              "Alicia");
    EXPECT_EQ(get(0, "/php/LumoroUserInfo/7881000001/0")["response"]["user"].value("firstname", ""), "Alicia");

    // Ring groups: a new one beside the first, then the first deleted.
    EXPECT_EQ(form(0, "/php/CreateRingGroup",
                   "lumoro_id=7881000001&call_ring_name=Night line&call_ring_strategy=1&member_list=7881000002,7881000003")
                  .value("code", ""),
              "1");
    // Group 31 exists from the start. Deleting it after the new one was made shows that the two
    // are told apart by id.
    EXPECT_EQ(form(0, "/php/DeleteRingGroup", "lumoro_id=7881000001&ring_group_id=31").value("code", ""), "1");
    const plat::Value groups = get(1, "/php/RingGroupList/7881000002/0")["ring_groups"];
    ASSERT_EQ(groups.size(), 1u) << groups;
    EXPECT_EQ(groups[0].value("call_ring_name", ""), "Night line");
    // The new group keeps the number it got beside the first one; the deletion does not renumber
    // it.
    EXPECT_EQ(groups[0].value("call_ring_number", ""), "6002");
    EXPECT_EQ(groups[0]["members"], plat::Value::array({"7881000002", "7881000003"}));

    // Monitoring boxes: a restart of a listed one is kept.
    organisation.setMonitoringAccounts({"7885000001"});
    const std::string monitor = "/new/rest/app/token/monitor/";
    EXPECT_EQ(form(0, monitor + "getRemoteControlAccount", "")["results"]["lumoro_ids"], plat::Value::array({"7885000001"}));
    EXPECT_EQ(form(0, monitor + "remoteControlOmbrix", "lumoro_id=7885000001&type=restart_app").value("code", ""), "1");
    // Asserted before index 0 is used, and the count is compared again after the refused commands.
    ASSERT_EQ(organisation.remoteControlCommands().size(), 1u);
    EXPECT_EQ(organisation.remoteControlCommands()[0].type, "restart_app");

    // Cards: her own made from her directory entry as edited, her colleagues' in her inbox.
    const std::string cards = "/restapi/mobrik/";
    const std::string mine = testsupport::OrganisationService::cardUuidOf("7881000001");
    // The name is put together from the edited first name and last name, so this check depends on
    // the profile change above.
    EXPECT_EQ(get(0, cards + "mybox/" + mine + "/")["response"]["data"]["item"].value("displayname", ""), "Alicia Able");
    plat::Value inbox = get(0, cards + "inbox/");
    // The three users less alice herself.
    EXPECT_EQ(inbox["response"]["data"]["items"].size(), 2u) << inbox;
    EXPECT_EQ(get(1, cards + "mybox/" + mine + "/").value("status", ""), "error") << "bob does not own alice's card";

    struct Refused {
        std::string path, fields, code;
    };
    // All are sent with alice's token. Code 508 answers a request for another user's number, 512 a
    // missing or empty field, and 3 a value that is not accepted, such as queue 99 or an e-mail
    // without an at sign. Code 4 answers a box that is not listed. The row for ring group 31
    // relies on the deletion above: it succeeded once and must now fail.
    const std::vector<Refused> refusals = {
        {"/php/UpdateCallQueueStatus", "lumoro_id=7881000002&status=Available&queue_id=12", "508"},
        {"/php/UpdateCallQueueStatus", "lumoro_id=7881000001&status=Available&queue_id=99", "3"},
        {"/php/UpdateCallQueueStatus", "lumoro_id=7881000001&status=Asleep&queue_id=12", "3"},
        {"/php/ChangeQueueAcfpStatus", "lumoro_id=7881000001&queue_id=12&force_acfp=7", "3"},
        {"/php/DeleteRingGroup", "lumoro_id=7881000001&ring_group_id=31", "3"},
        {"/php/CreateRingGroup", "lumoro_id=7881000001&call_ring_name=&call_ring_strategy=0&member_list=", "512"},
        {"/php/UpdateUserInfoBySelf", "lumoro_id=7881000001&firstname=A", "512"},
        {"/php/UpdateUserInfoBySelf",
         "lumoro_id=7881000001&firstname=" + std::string(1000, 'a') + "&lastname=&mobile=&email=&acfp_phone=&acfp_flag=0", "3"},
        {"/php/UpdateUserInfoBySelf",
         "lumoro_id=7881000001&firstname=A&lastname=B&mobile=&email=alice.walk.test&acfp_phone=&acfp_flag=0", "3"},
        {"/php/UpdateUserInfoBySelf", "lumoro_id=7881000002&firstname=A&lastname=&mobile=&email=&acfp_phone=&acfp_flag=0",
         "508"},
        {monitor + "remoteControlOmbrix", "lumoro_id=7885000001&type=reformat", "3"},
        {monitor + "remoteControlOmbrix", "lumoro_id=7885000009&type=restart_app", "4"},
    };
    for (const auto& refused : refusals)
        EXPECT_EQ(form(0, refused.path, refused.fields).value("code", ""), refused.code) << refused.path << " " << refused.fields;
    // The refused rows tried "Asleep" and other first names, so the state set at the start must
    // still be readable.
    EXPECT_EQ(returnsStatusOf(0, "7881000001"), "Available");
    EXPECT_EQ(get(0, "/php/LumoroUserInfo/7881000001/0")["response"]["user"].value("firstname", ""), "Alicia")
        << "a refused profile changes nothing";
    // The one accepted restart; neither refused command was recorded.
    EXPECT_EQ(organisation.remoteControlCommands().size(), 1u);
    EXPECT_EQ(curl(bearer("token-of-nobody") + service.url("/php/CallQueueList/7881000001/0")).status, 401);
}

// An own record as the clients read it (the e-mail under "contactinfo"),
// kept in a new service given what the first kept; the availability too.
// The personal store's files listed as the user's documents and served.
TEST_F(OrganisationRecordsTest, OwnRecordsAndAvailabilityOutliveTheServiceAndDocumentsAreListed) {
    if (testsupport::runCommand("command -v curl").status != 0) GTEST_SKIP() << "curl is not installed";
    // Asserted, not just expected, because the remainder of the test reads these values back from
    // two organisations.
    ASSERT_EQ(form(0, "/php/UpdateUserInfoBySelf",
                   "lumoro_id=7881000001&firstname=Alice&lastname=Walker&mobile=7881999000&email=alice@walk.test"
                   "&acfp_phone=&acfp_flag=0")
                  .value("status", ""),
              "ok");
    // The request sends a number and the reply gives the availability as text, here "On Break" for
    // 2; this text is also what is kept.
    ASSERT_EQ(form(0, "/v1.4/quibcc/", "status=2").value("status", ""), "On Break");
    const auto contactOf = [](const plat::Value& record) { return record.value("contactinfo", plat::Value::object()); };
    // Looks through the phone entries for the one labelled "mobile" and gives an empty string when
    // there is none.
    const auto mobileOf = [](const plat::Value& contact) {
        for (const auto& phone : contact.value("Phone", plat::Value::array()))
            if (phone.value("phoneLabel", "") == "mobile") return phone.value("phoneNumber", "");
        return std::string();
    };

    // A second service and organisation run beside the first. They know nothing of the changes
    // until the kept records are handed over.
    testsupport::TestService next{testsupport::TestService::Scheme::Https};
    testsupport::OrganisationService again{next, {{"alice", "a-pw", "7881000001"}, {"bob", "b-pw", "7881000002"}}, {}};
    again.keepProfiles(organisation.keptProfiles());
    again.keepAgentStatuses(organisation.keptAgentStatuses());
    // This second call names bob alone, so it also shows that alice's status from the call before
    // is not wiped.
    again.keepAgentStatuses(plat::Value{{"7881000002", "Asleep"}});  // not an availability: ignored
    // Both organisations must give the same answers: the first from the requests it served, the
    // second purely from what it was handed. Bob's "Available" is the default, untouched by the
    // ignored entry.
    for (auto* org : {&organisation, &again}) {
        const plat::Value directory = org->companyDirectory()["response"]["users"][0];
        EXPECT_EQ(directory.value("lastname", ""), "Walker");
        // Compared as a whole array, so there must be exactly one e-mail entry, with the label
        // "work".
        EXPECT_EQ(contactOf(directory)["Email"], plat::Value::array({{{"emailLabel", "work"}, {"emailAddress", "alice@walk.test"}}}));
        EXPECT_EQ(mobileOf(contactOf(directory)), "7881999000");
        EXPECT_EQ(org->agentStatusOf("7881000001"), "On Break");
        EXPECT_EQ(org->agentStatusOf("7881000002"), "Available");
    }
    EXPECT_EQ(contactOf(get(0, "/php/LumoroUserInfo/7881000001/0")["response"]["user"])["Email"][0].value("emailAddress", ""),
              "alice@walk.test");
    // An e-mail cleared: no entry left.
    form(0, "/php/UpdateUserInfoBySelf",
         "lumoro_id=7881000001&firstname=Alice&lastname=Walker&mobile=&email=&acfp_phone=&acfp_flag=0");
    // The list stays present and empty; an entry with an empty address would fail.
    EXPECT_EQ(contactOf(organisation.companyDirectory()["response"]["users"][0])["Email"], plat::Value::array());

    const std::string list = "/php/GetAllDocuments/7881000001/92";
    // Checked before the upload, so the single document found later must come from it.
    EXPECT_EQ(get(0, list)["response"]["documents"]["userDocuments"], plat::Value::array());
    const std::string file = "/tmp/organisation-state-notes.txt";
    // The temporary stream closes at the end of this statement, so the file is completely written
    // before curl reads it.
    std::ofstream(file) << std::string(2048, 'n');
    const CurlReply upload = curl(bearer(token(0)) + "-F file=@" + file + " " + service.url("/new/rest/app/token/user/uploadFiles"));
    // Removed before the assertion that may leave the test, so that a failed upload leaves no file
    // behind. curl has ended by now.
    std::filesystem::remove(file);
    ASSERT_EQ(plat::readJson(upload.body).value_or(plat::Value()).value("status", ""), "ok") << upload.body;
    const plat::Value reply = get(0, list);
    EXPECT_EQ(reply["response"].value("status", ""), "ok");
    const plat::Value own = reply["response"]["documents"]["userDocuments"];
    ASSERT_EQ(own.size(), 1u) << reply;
    // The listed name is the path inside the store, with the owner's number as a folder; the same
    // path under /web/ serves the file below.
    EXPECT_EQ(own[0].value("filename", ""), "user/7881000001/organisation-state-notes.txt");
    // The size is given in units of 1024 bytes: 2048 bytes are 2.0.
    EXPECT_DOUBLE_EQ(own[0].value("filesize", 0.0), 2.0);
    EXPECT_EQ(get(1, "/php/GetAllDocuments/7881000002/92")["response"]["documents"]["userDocuments"].size(), 0u);
    // Fetched without a token and compared in full, so the stored content has to match the upload
    // byte for byte.
    EXPECT_EQ(curl(service.url("/web/user/7881000001/organisation-state-notes.txt")).body, std::string(2048, 'n'));
    EXPECT_EQ(curl(service.url("/web/user/7881000001/other.txt")).status, 404);
}

// The probe mode: the probed operation's reply, made as usual, goes out in
// the named wrong shape; the other operations answer as before.
TEST_F(OrganisationStateTest, AProbedReplyTakesItsWrongShapeAndTheOthersKeepTheirs) {
    if (testsupport::runCommand("command -v curl").status != 0) GTEST_SKIP() << "curl is not installed";
    using Probe = testsupport::OrganisationService::ReplyProbe;
    // A probe needs an operation and a shape, both known. The first text has no shape, the second
    // an unknown operation and the third an unknown shape.
    EXPECT_FALSE(Probe::parse("directory"));
    EXPECT_FALSE(Probe::parse("nothing/not-json"));
    EXPECT_FALSE(Probe::parse("directory/sideways"));
    ASSERT_TRUE(Probe::parse("meeting-keys/array-for-object"));
    // text() gives back what was parsed, so a probe can be written out and read in again.
    EXPECT_EQ(Probe::parse("meeting-keys/array-for-object")->text(), "meeting-keys/array-for-object");

    const auto directory = [&] { return curl(bearer(token(0)) + service.url("/php/CompanyDirectoryByLumoroId/7881000001")); };
    const auto userInfo = [&] { return json(curl(bearer(token(0)) + service.url("/php/LumoroUserInfo/7881000001"))); };
    const auto firstUser = [](const plat::Value& reply) { return reply["response"]["users"][0]; };
    // A probe and the test its directory reply must pass. std::function holds the checks because
    // one of them captures local helpers and is not a plain function.
    struct Case {
        const char* probe;
        std::function<bool(const CurlReply&)> shaped;
    } cases[] = {
        {"directory/wrong-types",
         [&](const CurlReply& reply) {
             // The reply stays complete and only its types are wrong: "userid" turns from text
             // into a boolean, and "id" becomes a word.
             const plat::Value user = firstUser(json(reply));
             return user["userid"].is_boolean() && user["id"] == "seven";
         }},
        {"directory/missing-field",
         [](const CurlReply& reply) {
             // Just "users" is gone; its neighbour "organization" must remain, which tells a
             // missing field from an empty reply.
             const plat::Value response = json(reply)["response"];
             return response.is_object() && !response.contains("users") && response.contains("organization");
         }},
        {"directory/array-for-object", [](const CurlReply& reply) { return json(reply)["response"].is_array(); }},
        {"directory/not-json",
         [](const CurlReply& reply) { return reply.status == 200 && !plat::readJson(reply.body).has_value(); }},
    };
    for (const Case& c : cases) {
        // Each call replaces the probe set before it, so the cases do not add up.
        organisation.probeReplies(Probe::parse(c.probe));
        const CurlReply reply = directory();
        EXPECT_TRUE(c.shaped(reply)) << c.probe << ": " << reply.body;
        // Asked while the probe is active, to show that it touches the directory alone.
        EXPECT_EQ(userInfo()["response"]["status"], "ok") << c.probe;
    }
    // A reply with no object inside is itself made an array.
    organisation.probeReplies(Probe::parse("token/array-for-object"));
    // An ordinary sign-in with name and password, without a bearer token, since it is the
    // operation that hands tokens out.
    const plat::Value token =
        json(curl("-X POST -d 'username=alice&password=a-pw' " + service.url("/restapi/oauth/token/pbx/")));
    EXPECT_TRUE(token.is_array() && token.size() == 4) << plat::writeJson(token);
    // An empty optional switches probing off; the directory must then give "userid" as text again,
    // with no trace of the earlier shapes.
    organisation.probeReplies(std::nullopt);
    EXPECT_TRUE(firstUser(json(directory()))["userid"].is_string());
}
