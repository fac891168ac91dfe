/*
 * Exercises the REST client over real HTTP exchanges with a test service and checks both ends: the
 * request as the service recorded it and the reply or error that the completion block received. A
 * test registers its replies first, sends the call through run(), which returns once the block has
 * fired, and then looks the request up by method and path. Recorded requests pile up within a
 * test, so clearRequests() comes before a call whose request is to be read with at(0). Several
 * tests also check that pendingCallbackCount() is back to zero, so that no finished request leaves
 * its entry behind.
 */
#include <openssl/evp.h>

#include <fstream>
#include <functional>
#include <mutex>
#include <condition_variable>
#include <vector>

#include "ServiceTestSupport.h"
#include "platform/core/Log.h"
#include "service/HttpClient.h"

using namespace servicetest;
using lumoro::RestParams;
using testsupport::Reply;

namespace {

// Gives the decoded user and password of a Basic header, or an empty string when the header is
// missing, names another scheme or does not decode. An expectation against real credentials
// therefore fails in all three cases without a separate check.
std::string basicCredentials(const testsupport::RecordedRequest& request) {
    auto header = request.header("Authorization");
    if (!header || header->rfind("Basic ", 0) != 0) return {};
    std::string encoded = header->substr(6);
    // Base64 turns four characters into three bytes at most, so a buffer as long as the encoded
    // text has room to spare.
    std::string decoded(encoded.size(), '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                            reinterpret_cast<const unsigned char*>(encoded.data()), static_cast<int>(encoded.size()));
    if (n < 0) return {};
    // EVP_DecodeBlock counts padding as zero bytes, so its result is a multiple of three. The four
    // bytes "a:bc" travel as eight characters and come back as six bytes, the last two zero; the
    // loop below brings them back to four.
    decoded.resize(static_cast<size_t>(n));
    while (!decoded.empty() && decoded.back() == '\0') decoded.pop_back();  // padding
    return decoded;
}

// Mixes the separators of form and query text, a percent sign that begins no valid escape, a
// space, and UTF-8 characters of two, three and four bytes. A value that is not escaped byte by
// byte does not survive the round trip.
const std::string kAwkward = "a&b=c+d e/f?g%h \xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";  // é, 中, 😀

}  // namespace

using RestTransportTest = ServiceTest;

// The "Body" entry goes out untouched and ahead of the other parameters, wherever it stands in the
// list, while the others are form-encoded in their given order. The form content type is expected
// even when "Body" is the sole entry.
TEST_F(RestTransportTest, FormPostSendsBodyBytesThenFieldsWithTheFormType) {
    service.reply("POST", "/form", Reply::json({{"status", "ok"}}));

    run([&](auto cb) { api.callPostApi(service.url("/form"), {{"Body", "identifier=x%20y&type=3"}}, false, cb); });
    auto onlyBody = service.requestsTo("POST", "/form").at(0);
    // The "%20" has to arrive as it was written; encoding the body again would turn it into
    // "%2520".
    EXPECT_EQ(onlyBody.body, "identifier=x%20y&type=3");
    EXPECT_EQ(onlyBody.header("Content-Type"), "application/x-www-form-urlencoded");

    // Without this, at(0) further down would still find the first request.
    service.clearRequests();
    auto outcome = run([&](auto cb) {
        api.callPostApi(service.url("/form"), {{"name", kAwkward}, {"Body", "raw;"}, {kAwkward, "v"}}, false, cb);
    });
    EXPECT_EQ(outcome.reply, plat::Value({{"status", "ok"}}));
    EXPECT_FALSE(outcome.error);
    EXPECT_TRUE(outcome.onMainThread);
    auto mixed = service.requestsTo("POST", "/form").at(0);
    ASSERT_EQ(mixed.body.rfind("raw;", 0), 0u) << mixed.body;
    // Skips the four characters of "raw;" so that the parser sees just the encoded pairs. The
    // awkward text is used once as a value and once as a name, because both sides of the equals
    // sign need escaping.
    auto pairs = testsupport::parseFormText(mixed.body.substr(4));
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], std::make_pair(std::string("name"), kAwkward));
    EXPECT_EQ(pairs[1], std::make_pair(kAwkward, std::string("v")));
    EXPECT_EQ(mixed.body.find(' '), std::string::npos) << "spaces must travel encoded";
}

// The bearer token is sent when the flag is set and a token is held; each of the other three
// combinations falls back to the account's Basic credentials. The token type stays "Bearer"
// throughout, so it cannot be what decides.
TEST_F(RestTransportTest, BearerOnlyWithTokenAndFlagBasicAccountOtherwise) {
    service.reply("GET", "/auth", Reply::json({{"ok", 1}}));
    struct Case {
        bool flag;
        std::string token;
        bool expectBearer;
    };
    for (const Case& c : {Case{true, "tok-123456", true}, Case{true, "", false}, Case{false, "tok-123456", false},
                          Case{false, "", false}}) {
        SCOPED_TRACE("flag " + std::to_string(c.flag) + " token '" + c.token + "'");
        api.setMToken(c.token);
        api.setMTokenType("Bearer");
        // The four cases share one path, so the list is emptied to make at(0) the request of the
        // current case.
        service.clearRequests();
        run([&](auto cb) { api.callGetApi(service.url("/auth"), {}, "GET", c.flag, cb); });
        auto request = service.requestsTo("GET", "/auth").at(0);
        if (c.expectBearer) {
            EXPECT_EQ(request.header("Authorization"), "Bearer tok-123456");
        } else {
            EXPECT_EQ(basicCredentials(request), std::string(kAccountUser) + ":" + kAccountPassword);
        }
    }
}

// This parameter travels twice, as a header and as a form field. With an empty value the header is
// left out, but the field is still sent.
TEST_F(RestTransportTest, ConferenceHeaderOnlyWhenNotEmptyButAlwaysAField) {
    service.reply("POST", "/conf", Reply::json({{"ok", 1}}));
    run([&](auto cb) { api.callPostApi(service.url("/conf"), {{"X-Lumoro-Conference-Info", ""}}, true, cb); });
    run([&](auto cb) { api.callPostApi(service.url("/conf"), {{"X-Lumoro-Conference-Info", "room=7"}}, true, cb); });
    auto requests = service.requestsTo("POST", "/conf");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].header("X-Lumoro-Conference-Info"));
    // The field lookup gives an optional, and an absent one does not equal "". This line therefore
    // proves that the field was sent with an empty value, not that it was missing.
    EXPECT_EQ(requests[0].field("X-Lumoro-Conference-Info"), "");
    EXPECT_EQ(requests[1].header("X-Lumoro-Conference-Info"), "room=7");
    EXPECT_EQ(requests[1].field("X-Lumoro-Conference-Info"), "room=7");
}

// Parameters become the query when the method argument is "GET" or empty, and they keep the
// caller's order: "z" stays ahead of "a". The names "body" and "headers" are held back, so a call
// with just those two has no query at all.
TEST_F(RestTransportTest, GetQueryFollowsTheParameters) {
    service.reply("GET", "/q", Reply::json({{"ok", 1}}));
    run([&](auto cb) { api.callGetApi(service.url("/q"), {}, "GET", true, cb); });
    run([&](auto cb) { api.callGetApi(service.url("/q"), {{"body", "x"}, {"headers", "y"}}, "GET", true, cb); });
    run([&](auto cb) { api.callGetApi(service.url("/q"), {{"z", "1"}, {"a", kAwkward}}, "", true, cb); });
    // The method argument governs the query alone here: although it says "POST", the request still
    // arrives as a GET, which is why four GET requests are counted below.
    run([&](auto cb) { api.callGetApi(service.url("/q"), {{"z", "1"}}, "POST", true, cb); });
    auto requests = service.requestsTo("GET", "/q");
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_FALSE(requests[0].hasQuery);
    EXPECT_FALSE(requests[1].hasQuery);
    auto pairs = requests[2].queryPairs();
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0], std::make_pair(std::string("z"), std::string("1")));
    EXPECT_EQ(pairs[1], std::make_pair(std::string("a"), kAwkward));
    EXPECT_FALSE(requests[3].hasQuery) << "a method other than GET appends nothing";
}

// A PUT sends either the raw "Body" without a content type, unlike the form post, or its encoded
// fields with the form type. A DELETE puts its fields in the query and drops "body" altogether, so
// that "id=7" is all that is left of the two parameters.
TEST_F(RestTransportTest, PutAndDeleteKindsShapeTheirRequests) {
    service.reply("PUT", "/put", Reply::json({{"put", true}}));
    service.reply("DELETE", "/del", Reply::json({{"deleted", true}}));

    run([&](auto cb) { api.callPutApi(service.url("/put"), {{"Body", "{\"a\":1}"}}, true, cb); });
    auto put = run([&](auto cb) { api.callPutApi(service.url("/put"), {{"k", "v w"}}, true, cb); });
    EXPECT_EQ(put.reply, plat::Value({{"put", true}}));
    auto puts = service.requestsTo("PUT", "/put");
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[0].body, "{\"a\":1}");
    EXPECT_FALSE(puts[0].header("Content-Type")) << "a body of its own carries no type of its own";
    EXPECT_EQ(puts[1].body, "k=v%20w");
    EXPECT_EQ(puts[1].header("Content-Type"), "application/x-www-form-urlencoded");

    auto del = run([&](auto cb) { api.callDeleteApi(service.url("/del"), {{"id", "7"}, {"body", "x"}}, true, cb); });
    EXPECT_EQ(del.reply, plat::Value({{"deleted", true}}));
    auto deletes = service.requestsTo("DELETE", "/del");
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0].rawQuery, "id=7");
    EXPECT_TRUE(deletes[0].body.empty());
}

TEST_F(RestTransportTest, ConcurrentRequestsToOneUrlEachGetTheirOwnReplyOnce) {
    // Both requests are held until both have arrived, so they are in flight together.
    std::mutex mutex;
    // The handler waits on this and counts in the variable below from the service's side while
    // holding the mutex. It refers to locals of this test, so both requests have to be finished
    // before the test returns.
    std::condition_variable bothArrived;
    int arrived = 0;
    service.handle("POST", "/same", [&](const testsupport::RecordedRequest& request) {
        std::unique_lock lock(mutex);
        ++arrived;
        bothArrived.notify_all();
        // Waiting releases the mutex, which lets the other request enter and raise the count to
        // two. The time limit keeps the handler from blocking for good if a second request does
        // not come.
        bothArrived.wait_for(lock, std::chrono::seconds(5), [&] { return arrived >= 2; });
        return Reply::json({{"echo", request.field("n").value_or("?")}});
    });
    Outcome first, second;
    api.callPostApi(service.url("/same"), {{"n", "1"}}, false, first.callback());
    api.callPostApi(service.url("/same"), {{"n", "2"}}, false, second.callback());
    // The main queue has not been pumped since the two calls, so neither completion can have run
    // and both entries are still in the table.
    EXPECT_EQ(api.pendingCallbackCount(), 2u);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return first.calls && second.calls; }, 10));
    // Keeps delivering for a moment after both have completed, so that a repeated completion would
    // raise one of the counts checked next.
    testsupport::pumpFor(0.05);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    // Each request carried its own number and the service echoes it, so replies handed to the
    // wrong block would show up as swapped values.
    EXPECT_EQ(first.reply["echo"], "1");
    EXPECT_EQ(second.reply["echo"], "2");
    EXPECT_EQ(api.pendingCallbackCount(), 0u);
}

// The HTTP status does not by itself make an error: JSON with status 500 is handed over like any
// other reply. A body that is not JSON, or no body at all, gives a null reply and again no error,
// so callers have to check the reply for null as well.
TEST_F(RestTransportTest, ErrorStatusWithJsonIsAReplyAndNonJsonIsEmpty) {
    service.reply("GET", "/500", Reply::json({{"status", "ok"}}, 500));
    service.reply("POST", "/html", Reply::text("<html>Bad gateway</html>", "text/html", 502));
    service.reply("GET", "/empty", Reply::text("", "text/plain", 200));

    auto status500 = run([&](auto cb) { api.callGetApi(service.url("/500"), {}, "GET", true, cb); });
    EXPECT_EQ(status500.reply, plat::Value({{"status", "ok"}}));
    EXPECT_FALSE(status500.error);

    // The form post and the JSON post are separate calls of the client, and both have to treat the
    // HTML page alike.
    for (auto* kind : {"form", "json"}) {
        SCOPED_TRACE(kind);
        auto html = run([&](auto cb) {
            if (std::string(kind) == "form") api.callPostApi(service.url("/html"), {}, true, cb);
            else api.callWebSocketPostApi(service.url("/html"), {{"Body", "{}"}}, true, cb);
        });
        EXPECT_TRUE(html.reply.is_null());
        EXPECT_FALSE(html.error);
    }
    auto empty = run([&](auto cb) { api.callWebSocketGetApi(service.url("/empty"), {}, "GET", true, cb); });
    EXPECT_TRUE(empty.reply.is_null());
    EXPECT_FALSE(empty.error);
    EXPECT_EQ(api.pendingCallbackCount(), 0u);
}

TEST_F(RestTransportTest, JsonRepliesAreReadAsUtf8UnlessTheyDeclareLatin1) {
    const std::string text = "Zo\xC3\xAB M\xC3\xBCller \xE5\x8C\x97\xE4\xBA\xAC";
    service.reply("GET", "/utf8", Reply::text(plat::writeJson(plat::Value({{"name", text}})), "application/json"));
    service.reply("POST", "/utf8", Reply::text(plat::writeJson(plat::Value({{"name", text}})), "application/json"));
    // The single byte EB is "ë" in Latin-1 but is not valid UTF-8 on its own. The name comes out
    // right only if the declared charset is followed and the text converted, which gives the two
    // bytes C3 AB expected below.
    service.reply("GET", "/latin1",
                  Reply::text("{\"name\":\"Zo\xEB\"}", "application/json; charset=ISO-8859-1"));

    auto get = run([&](auto cb) { api.callGetApi(service.url("/utf8"), {}, "GET", true, cb); });
    EXPECT_EQ(get.reply["name"], text);
    auto post = run([&](auto cb) { api.callPostApi(service.url("/utf8"), {}, true, cb); });
    EXPECT_EQ(post.reply["name"], text);
    auto jsonGet = run([&](auto cb) { api.callWebSocketGetApi(service.url("/utf8"), {}, "GET", true, cb); });
    EXPECT_EQ(jsonGet.reply["name"], text);
    auto latin1 = run([&](auto cb) { api.callGetApi(service.url("/latin1"), {}, "GET", true, cb); });
    EXPECT_EQ(latin1.reply["name"], "Zo\xC3\xAB");
}

TEST_F(RestTransportTest, RepliesNestedBeyondAnyRealOneAreRefusedNotFollowedDown) {
    // Deep enough that writing it out for the log line would overflow the stack.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    // Two hundred levels are still accepted. Reading this text and writing it out again has to
    // give the same characters, which shows that no level was cut off.
    const std::string shallow = std::string(200, '[') + std::string(200, ']');
    service.reply("GET", "/deep", Reply::text(deep, "application/json"));
    service.reply("GET", "/shallow", Reply::text(shallow, "application/json"));

    // Has to exist before the call, since it is there to collect what the client logs about the
    // refusal.
    plat::log::Capture log;
    auto refused = run([&](auto cb) { api.callGetApi(service.url("/deep"), {}, "GET", true, cb); });
    EXPECT_TRUE(refused.reply.is_null());
    // A reply nested too deeply is treated like one that is not JSON: null and no error. The log
    // line is what tells the two apart.
    EXPECT_FALSE(refused.error);
    EXPECT_TRUE(log.contains("reply refused: JSON nested deeper than")) << log.joined();
    auto kept = run([&](auto cb) { api.callGetApi(service.url("/shallow"), {}, "GET", true, cb); });
    EXPECT_EQ(plat::writeJson(kept.reply), shallow);
}

TEST_F(RestTransportTest, RepliesPastTheLargestServiceReplyAreRefusedWithAnErrorAndOneUpToItIsRead) {
    // One byte over the limit. The text is all spaces, so it is the size and not the content that
    // each call has to object to.
    const std::string huge(lumoro::kLargestServiceReply + 1, ' ');
    for (const char* method : {"GET", "POST", "PUT", "DELETE"})
        service.reply(method, "/huge", Reply::text(huge, "application/json"));
    // The two brackets and the spaces between them add up to exactly the limit: 1 + (limit - 2) +
    // 1. JSON ignores the spaces, so this reads as an empty array.
    service.reply("GET", "/largest",
                  Reply::text("[" + std::string(lumoro::kLargestServiceReply - 2, ' ') + "]", "application/json"));

    plat::log::Capture log;
    const std::string url = service.url("/huge");
    // Each way of sending a request is listed, so that none can go without the size check. The
    // lambdas refer to the url and the client, both of which outlive the loop.
    const std::vector<std::pair<const char*, std::function<void(lumoro::RestCallback)>>> kinds = {
        {"get", [&](auto cb) { api.callGetApi(url, {}, "GET", true, cb); }},
        {"json get", [&](auto cb) { api.callWebSocketGetApi(url, {}, "GET", true, cb); }},
        {"form post", [&](auto cb) { api.callPostApi(url, {}, true, cb); }},
        {"json post", [&](auto cb) { api.callWebSocketPostApi(url, {{"Body", "{}"}}, true, cb); }},
        {"put", [&](auto cb) { api.callPutApi(url, {}, true, cb); }},
        {"delete", [&](auto cb) { api.callDeleteApi(url, {}, true, cb); }},
    };
    for (const auto& [kind, call] : kinds) {
        SCOPED_TRACE(kind);
        auto refused = run(call);
        EXPECT_TRUE(refused.reply.is_null());
        // Unlike a reply nested too deeply, one that is too large reaches the caller as an error.
        // The assertion also guards the access to the message on the next line.
        ASSERT_TRUE(refused.error);
        EXPECT_NE(refused.error->message.find("larger than"), std::string::npos) << refused.error->message;
    }
    // At least one log line for each kind of call, six in all; further lines do no harm.
    EXPECT_GE(log.count("is refused"), kinds.size()) << log.joined();
    auto largest = run([&](auto cb) { api.callGetApi(service.url("/largest"), {}, "GET", true, cb); });
    EXPECT_FALSE(largest.error);
    EXPECT_EQ(largest.reply, plat::Value::array());
    EXPECT_EQ(api.pendingCallbackCount(), 0u);
}

TEST_F(RestTransportTest, TransportFailureGivesTheErrorOnceAndEmptiesTheTable) {
    // The address is taken while the service is still running and used after it has stopped, so
    // the calls go where nothing answers any more.
    std::string url = service.url("/gone");
    service.stop();
    auto get = run([&](auto cb) { api.callGetApi(url, {}, "GET", true, cb); });
    EXPECT_TRUE(get.reply.is_null());
    ASSERT_TRUE(get.error);
    EXPECT_FALSE(get.error->message.empty());
    auto put = run([&](auto cb) { api.callPutApi(url, {}, true, cb); });
    EXPECT_TRUE(put.error);
    auto post = run([&](auto cb) { api.callWebSocketPostApi(url, {{"Body", "{}"}}, true, cb); });
    EXPECT_TRUE(post.error);
    // A failed request has to give up its table entry just as a completed one does, or its
    // callback would be kept for good.
    EXPECT_EQ(api.pendingCallbackCount(), 0u);
}

using RestTlsTest = HttpsServiceTest;

// The fixture has already put the service's own certificate authority into the settings, so the
// first call succeeds. After the setting is changed the same client object has to refuse the same
// address, so it may not go on using what it read for the first call.
TEST_F(RestTlsTest, CertificatesAreCheckedAgainstTheConfiguredAuthority) {
    service.reply("GET", "/tls", Reply::json({{"secure", true}}));
    auto trusted = run([&](auto cb) { api.callGetApi(service.url("/tls"), {}, "GET", true, cb); });
    EXPECT_EQ(trusted.reply, plat::Value({{"secure", true}}));
    EXPECT_FALSE(trusted.error);

    plat::UserDefaults::standard().set(lumoro::settings::kCaFile, "");
    auto untrusted = run([&](auto cb) { api.callGetApi(service.url("/tls"), {}, "GET", true, cb); });
    EXPECT_TRUE(untrusted.reply.is_null());
    ASSERT_TRUE(untrusted.error);
    auto post = run([&](auto cb) { api.callPostApi(service.url("/tls"), {}, true, cb); });
    EXPECT_TRUE(post.error);
    // The one recorded GET is the successful one. The certificate is judged during the handshake,
    // before any HTTP request is sent.
    EXPECT_EQ(service.requestsTo("GET", "/tls").size(), 1u) << "nothing reaches an untrusted peer";
    EXPECT_EQ(api.pendingCallbackCount(), 0u);
}

TEST(StringMD5, GivesLowerCaseHexUpToTheFirstNul) {
    EXPECT_EQ(lumoro::lumRestfulAPI::stringMD5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(lumoro::lumRestfulAPI::stringMD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // The length has to be given, because a string built from the bare literal would itself end at
    // the NUL and prove nothing. All seven bytes are passed, yet the digest has to equal that of
    // "abc".
    EXPECT_EQ(lumoro::lumRestfulAPI::stringMD5(std::string("abc\0def", 7)), "900150983cd24fb0d6963f7d28e17f72");
}
