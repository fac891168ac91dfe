#include <openssl/evp.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "ServiceTestSupport.h"

using namespace servicetest;
using testsupport::Reply;

namespace {

std::string base64Decode(const std::string& encoded) {
    std::string decoded(encoded.size(), '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                            reinterpret_cast<const unsigned char*>(encoded.data()), static_cast<int>(encoded.size()));
    decoded.resize(n > 0 ? static_cast<size_t>(n) : 0);
    size_t padding = 0;
    for (size_t i = encoded.size(); i > 0 && encoded[i - 1] == '='; --i) ++padding;
    decoded.resize(decoded.size() - padding);
    return decoded;
}

}  // namespace

using MessagingTest = HttpsServiceTest;

TEST_F(MessagingTest, InstantMessageTravelsInBase64WithGroupOnlyForThirtyTwoCharacters) {
    service.reply("POST", "/v1.4/instant/messaging", Reply::json({{"response", {{"status", "ok"}}}}));
    api.setMToken("im-token-1");
    api.setMTokenType("Bearer");
    const std::string text = "{\"content\":\"Gr\xC3\xBC\xC3\x9F""e \xE4\xBD\xA0\xE5\xA5\xBD\"}";
    struct Case {
        std::string target;
        std::string message;
        const char* type;
    };
    for (const Case& c : {Case{std::string(32, 'a'), text, "group"}, Case{std::string(31, 'b'), text, "friend"},
                          Case{std::string(33, 'c'), "", "friend"}}) {
        SCOPED_TRACE(c.target.size());
        service.clearRequests();
        auto outcome = run([&](auto cb) { api.sendWebSocketConfMessage("788400", c.target, c.message, cb); });
        EXPECT_EQ(outcome.reply["response"]["status"], "ok");
        auto request = service.requestsTo("POST", "/v1.4/instant/messaging").at(0);
        EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
        EXPECT_EQ(request.header("Authorization"), "Bearer im-token-1");
        plat::Value post = request.json();
        EXPECT_EQ(post["lumoro_id"], "788400");
        EXPECT_EQ(post["group_uuid"], c.target);
        EXPECT_EQ(post["type"], c.type);
        EXPECT_EQ(base64Decode(post["message"].get<std::string>()), c.message);
        EXPECT_EQ(post["message"].get<std::string>().find('\n'), std::string::npos);
    }
}

TEST_F(MessagingTest, ChatGroupsAndStatusServiceShapes) {
    service.reply("POST", "/v1.4/instant/messaging/group/add", Reply::json({{"group_id", "g1"}}));
    service.reply("POST", "/status/v1.4/quibcc/", Reply::json({{"status", "ok"}}));
    auto group = run([&](auto cb) { api.addMessagingGroupAdd("Team \xC3\xA9", {"+7881", "+7882"}, cb); });
    EXPECT_EQ(group.reply["group_id"], "g1");
    auto add = service.requestsTo("POST", "/v1.4/instant/messaging/group/add").at(0).json();
    EXPECT_EQ(add, plat::Value({{"name", "Team \xC3\xA9"}, {"todo", {"+7881", "+7882"}}}));

    run([&](auto cb) { api.setQuibUserStatus("2", cb); });
    auto status = service.requestsTo("POST", "/status/v1.4/quibcc/").at(0);
    EXPECT_EQ(status.body, "status=2");
    EXPECT_EQ(status.header("Content-Type"), "application/json; charset=utf-8");
}

using OperationsTest = ServiceTest;

TEST_F(OperationsTest, FormTextOperationsEncodeEveryValue) {
    service.reply("POST", "/new/rest/app/token/meeting/createMeetingKey", Reply::json({{"status", "ok"}}));
    service.reply("POST", "/new//rest/app/token/monitor/remoteControlOmbrix", Reply::json({{"code", 1}}));
    service.reply("POST", "/new//rest/app/token/client/setParams", Reply::json({{"status", "ok"}}));
    service.reply("POST", "/pbx/rest/app/basic/user/getTemporaryUser", Reply::json({{"status", "ok"}}));

    run([&](auto cb) { api.createMeetingKey("Q&A = fun + more \xE2\x82\xAC", "1", cb); });
    auto meeting = service.requestsTo("POST", "/new/rest/app/token/meeting/createMeetingKey").at(0);
    EXPECT_EQ(meeting.field("desc"), "Q&A = fun + more \xE2\x82\xAC");
    EXPECT_EQ(meeting.field("priority"), "1");

    run([&](auto cb) { api.remoteControlOmbrix("788500", "restart_app", cb); });
    EXPECT_EQ(service.requestsTo("POST", "/new//rest/app/token/monitor/remoteControlOmbrix").at(0).body,
              "lumoro_id=788500&type=restart_app");

    run([&](auto cb) { api.getParams("788500", cb); });
    run([&](auto cb) { api.setParams(1, cb); });
    auto params = service.requestsTo("POST", "/new//rest/app/token/client/setParams");
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[0].body, "lumoro_id=788500");
    EXPECT_EQ(params[1].body, "platform=mac&audio_support_p2p=1");

    run([&](auto cb) { api.getTemporaryUserWithMeetingKey("123456789", cb); });
    auto guest = service.requestsTo("POST", "/pbx/rest/app/basic/user/getTemporaryUser").at(0);
    EXPECT_EQ(guest.body, "meeting_key=123456789");
    EXPECT_EQ(guest.header("Authorization")->rfind("Basic ", 0), 0u) << "no token before login";
}

TEST_F(OperationsTest, PathSegmentsAreEncodedAndKeepTheirSuffixes) {
    service.handleOthers([](const testsupport::RecordedRequest&) { return Reply::json({{"ok", 1}}); });
    run([&](auto cb) { api.getAllDocuments("788/../x y", cb); });
    run([&](auto cb) { api.getPbxLumoroUserInfo("788600", cb); });
    run([&](auto cb) { api.getContactInfoFromContactList("u/1", 42, cb); });
    auto requests = service.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].target, "/php/GetAllDocuments/788%2F..%2Fx%20y/92");
    EXPECT_EQ(requests[1].target, "/php/LumoroUserInfo/788600/0");
    EXPECT_EQ(requests[2].target, "/php/UserContactInfoById/u%2F1/42/");
}

TEST_F(OperationsTest, HeadImageUploadSendsTheFileAndReportsTheFileName) {
    service.reply("POST", "/php/UpdateHeadImage", Reply::text("ok%20done", "text/plain"));
    std::filesystem::create_directories(plat::folders::documents());
    std::ofstream(plat::folders::documents() / "head.png", std::ios::binary) << std::string("\x89PNG\0\1\2", 7);

    std::string reported;
    std::optional<lumoro::RestError> error;
    int calls = 0;
    auto block = [&](const std::string& name, const std::optional<lumoro::RestError>& e) {
        ++calls;
        reported = name;
        error = e;
    };
    api.uploadPbxGroupHeadImage("head.png", "", "788700", 7, block);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return calls == 1; }, 10));
    EXPECT_EQ(reported, "head.png");
    EXPECT_FALSE(error);
    api.uploadPbxUserHeadImage("head.png", "Docs", "788700", 7, block);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return calls == 2; }, 10));

    auto uploads = service.requestsTo("POST", "/php/UpdateHeadImage");
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].field("groupid"), "7");
    EXPECT_EQ(uploads[1].field("groupid"), "0");
    EXPECT_EQ(uploads[0].field("lumoro_id"), "788700");
    EXPECT_EQ(uploads[0].files.at("myfile").filename, "head.png");
    EXPECT_EQ(uploads[0].files.at("myfile").content, std::string("\x89PNG\0\1\2", 7));
    EXPECT_FALSE(uploads[0].header("Authorization"));

    api.uploadPbxUserHeadImage("missing.png", "Temp", "788700", 0, block);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return calls == 3; }, 10));
    EXPECT_EQ(reported, "missing.png");
    EXPECT_TRUE(error);
    EXPECT_EQ(service.requestsTo("POST", "/php/UpdateHeadImage").size(), 2u);
}

TEST_F(OperationsTest, DocumentUploadWaitsInTheTableLikeAFormPost) {
    service.reply("POST", "/new/rest/app/token/user/uploadFiles", Reply::json({{"status", "ok"}}));
    auto file = temp / "notes.txt";
    std::ofstream(file) << "hello";
    api.setMToken("doc-token");
    api.setMTokenType("Bearer");
    auto outcome = run([&](auto cb) { api.uploadFileWithFolder("shared", file, "desc & more", cb); });
    EXPECT_EQ(outcome.reply["status"], "ok");
    EXPECT_EQ(api.pendingCallbackCount(), 0u);
    auto request = service.requestsTo("POST", "/new/rest/app/token/user/uploadFiles").at(0);
    EXPECT_EQ(request.header("Authorization"), "Bearer doc-token");
    EXPECT_EQ(request.field("folder"), "shared");
    EXPECT_EQ(request.field("desc"), "desc & more");
    EXPECT_EQ(request.files.at("file").content, "hello");
}

TEST_F(OperationsTest, VoicemailDownloadLandsInTheVoicemailFolderOnlyWhenComplete) {
    service.reply("GET", "/restapi/voicemail/12/", Reply::text(std::string("RIFF\0\0WAVE", 10), "audio/wav"));
    auto outcome = run([&](auto cb) { api.downloadVoiceMailFile(12, "vm12.wav", cb); });
    EXPECT_FALSE(outcome.error);
    EXPECT_TRUE(outcome.reply.is_null());
    auto path = folders.folderPathForFileType(10) / "vm12.wav";
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), std::string("RIFF\0\0WAVE", 10));
    EXPECT_EQ(service.requestsTo("GET", "/restapi/voicemail/12/").at(0).header("Authorization")->rfind("Basic ", 0),
              0u);

    // A link planted at the name it is written under first is not written through.
    const std::filesystem::path elsewhere = folders.folderPathForFileType(10).parent_path() / "elsewhere";
    std::ofstream(elsewhere) << "untouched";
    std::filesystem::create_symlink(elsewhere, folders.folderPathForFileType(10) / "vm14.wav.part");
    service.reply("GET", "/restapi/voicemail/14/", Reply::text("RIFF14", "audio/wav"));
    EXPECT_FALSE(run([&](auto cb) { api.downloadVoiceMailFile(14, "vm14.wav", cb); }).error);
    std::ifstream kept(elsewhere);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "untouched");
    EXPECT_FALSE(std::filesystem::is_symlink(folders.folderPathForFileType(10) / "vm14.wav"));

    auto outside = run([&](auto cb) { api.downloadVoiceMailFile(12, "../vm.wav", cb); });
    EXPECT_TRUE(outside.error);
    EXPECT_FALSE(std::filesystem::exists(folders.folderPathForFileType(10).parent_path() / "vm.wav"));

    service.stop();
    auto failed = run([&](auto cb) { api.downloadVoiceMailFile(13, "vm13.wav", cb); });
    EXPECT_TRUE(failed.error);
    EXPECT_FALSE(std::filesystem::exists(folders.folderPathForFileType(10) / "vm13.wav"));
    EXPECT_FALSE(std::filesystem::exists(folders.folderPathForFileType(10) / "vm13.wav.part"));
}

TEST_F(OperationsTest, VoicemailMarkAndDeleteUseTheirKinds) {
    service.reply("POST", "/restapi/voicemail/5/", Reply::json({{"status", "ok"}}));
    service.reply("DELETE", "/restapi/voicemail/5/", Reply::json({{"status", "ok"}}));
    run([&](auto cb) { api.markVoiceMailRead(5, cb); });
    auto deleted = run([&](auto cb) { api.deleteVoiceMail(5, cb); });
    EXPECT_EQ(deleted.reply["status"], "ok");
    EXPECT_EQ(service.requestsTo("POST", "/restapi/voicemail/5/").at(0).body, "action=read");
    EXPECT_EQ(service.requestsTo("DELETE", "/restapi/voicemail/5/").size(), 1u);
}
