#include <openssl/evp.h>

#include "ServiceTestSupport.h"
#include "platform/core/Log.h"
#include "service/LogRedactor.h"
#include "service/UrlEncoding.h"

#include <fstream>

using namespace servicetest;
using testsupport::Reply;

namespace {

std::string base64(const std::string& text) {
    std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

}  // namespace

using LogRedactionTest = ServiceTest;

// A whole sign-in and a few operations, with everything the client logs captured.
TEST_F(LogRedactionTest, AFullRunLogsNoTokenOrPassword) {
    const std::string accessToken = "AT-9f8e7d6c5b4a";
    const std::string refreshToken = "RT-0a1b2c3d4e5f";
    const std::string userPassword = "s3cret p@ss&word";
    const std::string sipPassword = "sip-Pa55-wd";
    plat::log::Capture capture;

    service.reply("POST", "/api/RetreiveUserDomainInfo/",
                  Reply::json({{"response",
                                {{"status", "ok"},
                                 {"domains", plat::Value::array({{{"restapi", service.url("/restapi/")},
                                                                  {"php_restapi", service.url("/php/")},
                                                                  {"uim", service.hostAndPort()}}})}}}}));
    service.reply("POST", "/restapi/oauth/token/pbx/",
                  Reply::json({{"access_token", accessToken}, {"token_type", "Bearer"},
                               {"refresh_token", refreshToken}, {"expires_in", 3600}}));
    service.reply("GET", "/restapi/provisioning/pbx/",
                  Reply::json({{"phone", "1001"}, {"sip_passwd", sipPassword}}));
    service.reply("PUT", "/restapi/echo", Reply::json({{"access_token", accessToken}, {"password", userPassword}}));
    service.reply("DELETE", "/restapi/echo", Reply::json({{"refresh_token", refreshToken}}));
    service.reply("POST", "/php/UpdateHeadImage", Reply::text("token%3D" + accessToken, "text/plain"));

    run([&](auto cb) { api.getUserDomainInfo("788900", cb); });
    auto lookup = run([&](auto cb) { api.getUserDomainInfo("788900", cb); });
    api.updateUserDomainInfo("788900", lookup.reply["response"]["domains"][0], {});
    run([&](auto cb) { api.authToken("788900", userPassword, cb); });
    ASSERT_EQ(api.mToken(), accessToken);
    run([&](auto cb) { api.provisioning(cb); });
    run([&](auto cb) { api.callPutApi(service.url("/restapi/echo"), {{"password", userPassword}}, true, cb); });
    run([&](auto cb) {
        api.callDeleteApi(service.url("/restapi/echo"), {{"token", accessToken}, {"id", "1"}}, true, cb);
    });
    run([&](auto cb) {
        api.updateUserSecondary("788900", "1002", "auth", sipPassword, "realm", "host", "udp", 5060, cb);
    });
    run([&](auto cb) { api.callGetApi(service.url("/missing"), {{"access_token", accessToken}}, "GET", true, cb); });
    int uploads = 0;
    std::ofstream(plat::folders::temporary() / "h.png") << "x";
    api.uploadPbxUserHeadImage("h.png", "Temp", "788900", 0, [&](auto&&...) { ++uploads; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return uploads == 1; }, 10));
    service.stop();
    run([&](auto cb) { api.callPostApi(service.url("/down?token=" + accessToken), {}, true, cb); });

    std::string log = capture.joined();
    ASSERT_TRUE(capture.contains("Post Success"));
    ASSERT_TRUE(capture.contains("Call PUT API"));
    ASSERT_TRUE(capture.contains("Call Delete API"));
    for (const std::string& secret : {accessToken, refreshToken, userPassword, lumoro::url::encodeComponent(userPassword),
                                      sipPassword, std::string(kAccountPassword),
                                      base64(std::string(kAccountUser) + ":" + kAccountPassword)}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << "logged: " << secret;
    }
}

TEST(LogRedactor, CleansFieldsOfQueriesFormsAndJson) {
    struct Case {
        const char* text;
        const char* cleaned;
    };
    for (const Case& c : {Case{"https://h/x?token=abc&id=2", "https://h/x?token=***&id=2"},
                          Case{"username=u&password=p%20q", "username=u&password=***"},
                          Case{"{\"access_token\": \"a\\\"b\", \"token_type\":\"Bearer\"}",
                               "{\"access_token\": \"***\", \"token_type\":\"Bearer\"}"},
                          Case{"{\"sip_passwd\":\"x\",\"n\":1}", "{\"sip_passwd\":\"***\",\"n\":1}"},
                          Case{"plain text", "plain text"}}) {
        EXPECT_EQ(lumoro::redact::clean(c.text), c.cleaned);
    }
}
