#include <openssl/evp.h>

#include "OperationTable.h"
#include "platform/core/Log.h"

using namespace servicetest;
using lumoro::lumRestfulAPI;
using lumoro::RestCallback;

namespace {

std::string base64Of(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

lumoro::WebConferenceRecord sampleRecord() {
    lumoro::WebConferenceRecord r;
    r.userId = "788100";
    r.confId = -3;
    r.confName = "Weekly & sync";
    r.serverConfName = "srv1";
    r.hostAccess = "11";
    r.guestAccess = "22";
    r.dialinNumber = "+1 800";
    r.groupUuid = "g-1";
    r.type = "0";
    r.password = "pw=1";
    r.recurring = 1;
    r.recurringType = "weekly";
    r.recurringDate = "2026-12-15";
    r.hasVideo = true;
    return r;
}

const char* kRecordBody =
    "lumoro_id=788100&conf_id=-3&conf_name=Weekly%20%26%20sync&server_conf_name=srv1&host_access=11"
    "&guest_access=22&dialin_number=%2B1%20800&group_uuid=g-1&type=0&password=pw%3D1&recurring=1"
    "&recurringtype=weekly&recurring_date=2026-12-15&has_video=1";

lumoro::ConferenceMemberRecord sampleMember() {
    return {"g-1", "788200", "Zo\xC3\xAB", "h.png", "555", "z@x.y"};
}

const char* kMemberBody =
    "lumoro_id=788200&group_uuid=g-1&display_name=Zo%C3%AB&head_image=h.png&phone_number=555&email=z%40x.y";

}  // namespace

TEST_F(OperationTableTest, PbxConferenceOperationsGolden) {
    check({
        {"reserve", [](lumRestfulAPI& a, RestCallback cb) { a.reserveConference(cb); }, "GET", "/restapi/conference/",
         "", {{"src", "pbx"}, {"fac", "1"}, {"video", "1"}}},
        {"reserve audio", [](lumRestfulAPI& a, RestCallback cb) { a.reservePCNConference(false, cb); }, "GET",
         "/restapi/conference/", "", {{"src", "pbx"}, {"fac", "1"}, {"video", "0"}}},
        {"participants: no closing slash",
         [](lumRestfulAPI& a, RestCallback cb) { a.addConferencePariticipants("R & D", "1", "a,b", cb); }, "POST",
         "/restapi/conference", "name=R%20%26%20D&autocallout=1&notify=a%2Cb"},
        {"add member", [](lumRestfulAPI& a, RestCallback cb) { a.addConferenceMember("c1", "+555", cb); }, "PUT",
         "/restapi/conference/", "confname=c1&member=%2B555"},
        {"info", [](lumRestfulAPI& a, RestCallback cb) { a.getConferenceInfo("c 1", cb); }, "GET",
         "/restapi/conference/c 1/"},
        {"end", [](lumRestfulAPI& a, RestCallback cb) { a.endConference("c1", cb); }, "DELETE",
         "/restapi/conference/c1/"},
        {"mute all", [](lumRestfulAPI& a, RestCallback cb) { a.muteUnmuteConference("c1", true, cb); }, "POST",
         "/restapi/conference/c1/", "action=muteall"},
        {"unmute all", [](lumRestfulAPI& a, RestCallback cb) { a.muteUnmuteConference("c1", false, cb); }, "POST",
         "/restapi/conference/c1/", "action=unmuteall"},
        {"deaf", [](lumRestfulAPI& a, RestCallback cb) { a.deafUndeafConference("c1", true, cb); }, "POST",
         "/restapi/conference/c1/", "action=deafall"},
        {"undeaf", [](lumRestfulAPI& a, RestCallback cb) { a.deafUndeafConference("c1", false, cb); }, "POST",
         "/restapi/conference/c1/", "action=undeafall"},
        {"lock", [](lumRestfulAPI& a, RestCallback cb) { a.lockUnlockConference("c1", true, cb); }, "POST",
         "/restapi/conference/c1/", "action=lock"},
        {"unlock", [](lumRestfulAPI& a, RestCallback cb) { a.lockUnlockConference("c1", false, cb); }, "POST",
         "/restapi/conference/c1/", "action=unlock"},
        {"muted member is unmuted",
         [](lumRestfulAPI& a, RestCallback cb) { a.muteUnmuteConferenceAttendee("c1", "7882", true, cb); }, "POST",
         "/restapi/conference/c1/member/7882/", "action=unmute"},
        {"unmuted member is muted",
         [](lumRestfulAPI& a, RestCallback cb) { a.muteUnmuteConferenceAttendee("c1", "7882", false, cb); }, "POST",
         "/restapi/conference/c1/member/7882/", "action=mute"},
        {"expel", [](lumRestfulAPI& a, RestCallback cb) { a.expelConferenceAttendee("c1", "7882", cb); }, "DELETE",
         "/restapi/conference/c1/member/7882/"},
        {"delete attendee", [](lumRestfulAPI& a, RestCallback cb) { a.deleteConferenceAttendee("c1", "7882", cb); },
         "DELETE", "/restapi/conference/c1/member/7882/"},
        {"call out", [](lumRestfulAPI& a, RestCallback cb) { a.calloutToConferenceMember("c1", "555", cb); }, "PUT",
         "/restapi/conference/c1/member/555/"},
        {"call into conference",
         [](lumRestfulAPI& a, RestCallback cb) { a.makeCallToConfMember("555", "c1", "800,,22#", cb); }, "POST",
         "/restapi/makecall/555/to/800,,22#/", "X-Lumoro-Conference-Info=c1"},
        {"call user", [](lumRestfulAPI& a, RestCallback cb) { a.makeCallToUser("555", "666", cb); }, "POST",
         "/restapi/makecall/555/to/666/"},
    });
}

TEST_F(OperationTableTest, WebConferenceOperationsGolden) {
    plat::UserDefaults::standard().set(lumoro::settings::kPasswordResetRoot, service.url("/reset/"));
    check({
        {"add record", [](lumRestfulAPI& a, RestCallback cb) { a.webAddConference(sampleRecord(), cb); }, "POST",
         "/php/Conference/", kRecordBody},
        {"update record", [](lumRestfulAPI& a, RestCallback cb) { a.webUpdateConference(sampleRecord(), cb); },
         "POST", "/php/UpdateConference/", kRecordBody},
        {"delete record", [](lumRestfulAPI& a, RestCallback cb) { a.webDeleteConference("g-1", "p&w", "788100", cb); },
         "POST", "/php/DeleteConference/", "lumoro_id=788100&group_uuid=g-1&password=p%26w"},
        {"add member with the service account",
         [](lumRestfulAPI& a, RestCallback cb) { a.webAddConferenceMember(sampleMember(), cb); }, "POST",
         "/php/ConferenceMember/", kMemberBody, {}, Auth::Account},
        {"update member", [](lumRestfulAPI& a, RestCallback cb) { a.webUpdateConferenceMember(sampleMember(), cb); },
         "POST", "/php/UpdateConferenceMember/", kMemberBody},
        {"add members",
         [](lumRestfulAPI& a, RestCallback cb) { a.webAddConferenceMembers("g-1", "{\"members\":[]}", cb); }, "POST",
         "/php/AddConferenceMembers/", "group_uuid=g-1&data=%7B%22members%22%3A%5B%5D%7D"},
        {"delete member",
         [](lumRestfulAPI& a, RestCallback cb) { a.webDeleteConferenceMember("g-1", "pw", "788100", cb); }, "POST",
         "/php/DeleteConferenceMember/", "lumoro_id=788100&group_uuid=g-1&password=pw"},
        {"record by group",
         [](lumRestfulAPI& a, RestCallback cb) { a.webGetConferenceInfo("g-1", "a+b c", "788100", cb); }, "GET",
         "/php/Conference/g-1/0", "", {{"lumoro_id", "788100"}, {"password", "a+b c"}}},
        {"record by group, with its status",
         [](lumRestfulAPI& a, RestCallback cb) {
             a.webGetConferenceInfoWithStatus("g-1", "a+b c", "788100", 1 << 20,
                                              [cb](const plat::Value& reply, long,
                                                   const std::optional<lumoro::RestError>& error) { cb(reply, error); });
         },
         "GET", "/php/Conference/g-1/0", "", {{"lumoro_id", "788100"}, {"password", "a+b c"}}},
        {"record by id", [](lumRestfulAPI& a, RestCallback cb) { a.webGetConferenceInfoByConfId("42", "788100", cb); },
         "GET", "/php/ConferenceByConfId/42/0", "", {{"lumoro_id", "788100"}}},
        {"reset password", [](lumRestfulAPI& a, RestCallback cb) { a.webResetpassword("788100", "o", "n=1", cb); },
         "POST", "/php/ResetPassword/", "lumoroid=788100&oldpass=o&newpass=n%3D1"},
        {"conference chat: no closing slash",
         [](lumRestfulAPI& a, RestCallback cb) { a.sendConfMessage("788100", "g-1", "", "pw", cb); }, "POST",
         "/php/ConferenceMessage",
         std::string("lumoro_id=788100&group_uuid=g-1&password=pw&token=") + kTableToken + "&message="},
        {"forgotten password", [](lumRestfulAPI& a, RestCallback cb) { a.webForgetPassword("a@b.c", cb); }, "GET",
         "/reset/api/ResetPasswordByEmail/email/a@b.c"},
    });
}

TEST_F(OperationTableTest, ConferenceMessageBase64TravelsEncoded) {
    // "\xFB\xEF" encodes to "++8=", so the text carries both "+" and "=".
    const std::string message = "\xFB\xEF";
    run([&](auto cb) { api.sendConfMessage("788100", "g-1", message, "pw", cb); });
    auto request = service.requests().at(0);
    EXPECT_NE(request.body.find("&message=%2B%2B8%3D"), std::string::npos) << request.body;
    EXPECT_EQ(request.field("message"), "++8=");

    // A chat message with non-ASCII text comes back whole from its Base64.
    service.clearRequests();
    run([&](auto cb) { api.sendConfMessage("788100", "g-1", "{\"t\":\"\xE4\xBD\xA0 & = +\"}", "pw", cb); });
    auto chat = service.requests().at(0);
    EXPECT_EQ(chat.field("message"), base64Of("{\"t\":\"\xE4\xBD\xA0 & = +\"}"));
}

TEST_F(OperationTableTest, CallIntoConferenceCarriesHeaderOnlyWithName) {
    run([&](auto cb) { api.makeCallToConfMember("555", "room 1", "800", cb); });
    EXPECT_EQ(service.requests().at(0).header("X-Lumoro-Conference-Info"), "room 1");
    service.clearRequests();
    run([&](auto cb) { api.makeCallToConfMember("555", "", "800", cb); });
    auto request = service.requests().at(0);
    EXPECT_FALSE(request.header("X-Lumoro-Conference-Info").has_value());
    EXPECT_EQ(request.body, "X-Lumoro-Conference-Info=");
}

TEST_F(OperationTableTest, GroupPasswordsAndTokenNeverLogged) {
    plat::log::Capture capture;
    run([&](auto cb) { api.webGetConferenceInfo("g-1", "Gr0up-Secret-1", "788100", cb); });
    run([&](auto cb) { api.sendConfMessage("788100", "g-1", "hi", "Gr0up-Secret-2", cb); });
    run([&](auto cb) { api.nearbyLocation(5, cb); });
    const std::string log = capture.joined();
    for (const char* secret : {"Gr0up-Secret-1", "Gr0up-Secret-2", kTableToken}) EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}
