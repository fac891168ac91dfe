/*
 * Covers the access token from grant to use: which replies replace the held token, which leave it
 * alone, and how later requests are authorised. Each sign-in has to complete its block with what
 * came back, whether or not the token was taken.
 */
#include "ServiceTestSupport.h"

using namespace servicetest;
using testsupport::Reply;

using TokenTest = ServiceTest;

// A grant counts when "errcode" is absent, 0 or the text "0". With 1 or 2 the token and its type
// both stay as they were, even though the reply carries new ones.
TEST_F(TokenTest, GrantIsTakenOnlyWithoutAnErrorCode) {
    struct Case {
        const char* name;
        plat::Value reply;
        bool taken;
    };
    const plat::Value grant = {{"access_token", "new-access-token"}, {"token_type", "Bearer"},
                               {"refresh_token", "refresh-xyz"}, {"expires_in", 3600}};
    // Works on a copy, so the shared grant never gains an error code.
    auto with = [&](plat::Value code) {
        plat::Value reply = grant;
        reply["errcode"] = std::move(code);
        return reply;
    };
    for (const Case& c : {Case{"absent", grant, true}, Case{"zero", with(0), true}, Case{"zero text", with("0"), true},
                          Case{"two", with(2), false}, Case{"one", with(1), false}}) {
        SCOPED_TRACE(c.name);
        // Put back for each case; otherwise a token taken in an earlier case would look like one
        // taken in this one.
        api.setMToken("old-token");
        api.setMTokenType("Old");
        service.reply("POST", "/restapi/oauth/token/pbx/", Reply::json(c.reply));
        auto outcome = run([&](auto cb) { api.authToken("788300", "user-pass word&=", cb); });
        EXPECT_EQ(outcome.reply, c.reply) << "the block always gets the reply";
        EXPECT_EQ(api.mToken(), c.taken ? "new-access-token" : "old-token");
        EXPECT_EQ(api.mTokenType(), c.taken ? "Bearer" : "Old");
    }
    auto request = service.requestsTo("POST", "/restapi/oauth/token/pbx/").at(0);
    // The hyphen stays as it is, while the space, "&" and "=" become %20, %26 and %3D. Left bare,
    // the last two would split the password into further fields.
    EXPECT_EQ(request.body, "grant_type=password&username=788300&password=user-pass%20word%26%3D");
    EXPECT_EQ(request.header("Authorization")->rfind("Basic ", 0), 0u) << "the old token is never sent";
}

// Neither an HTML error page nor a stopped service may clear the token already held.
TEST_F(TokenTest, FailedOrEmptyRepliesLeaveTheTokenAndStillComplete) {
    api.setMToken("old-token");
    service.reply("POST", "/restapi/oauth/token/pbx/", Reply::text("<html>oops</html>", "text/html", 500));
    auto html = run([&](auto cb) { api.authToken("u", "p", cb); });
    EXPECT_TRUE(html.reply.is_null());
    EXPECT_EQ(api.mToken(), "old-token");

    service.stop();
    auto failed = run([&](auto cb) { api.authToken("u", "p", cb); });
    EXPECT_TRUE(failed.error);
    EXPECT_EQ(api.mToken(), "old-token");
}

// The same call is made twice: without a token it carries the account's Basic credentials, and
// once one is set it carries the token.
TEST_F(TokenTest, ProvisioningUsesTheTokenOnceHeld) {
    plat::Value sip = {{"phone", "1001"}, {"sip_proxies", plat::Value::array({{{"host", "pbx"}, {"port", 5060}}})}};
    service.reply("GET", "/restapi/provisioning/pbx/", Reply::json(sip));
    auto before = run([&](auto cb) { api.provisioning(cb); });
    EXPECT_EQ(before.reply, sip);
    api.setMToken("abc-token");
    api.setMTokenType("Bearer");
    run([&](auto cb) { api.provisioning(cb); });
    auto requests = service.requestsTo("GET", "/restapi/provisioning/pbx/");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Authorization")->rfind("Basic ", 0), 0u);
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer abc-token");
    EXPECT_FALSE(requests[1].hasQuery);
}
