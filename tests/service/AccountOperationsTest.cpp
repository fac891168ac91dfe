/*
 * Pins down the requests that the account operations of lumRestfulAPI send, and the text and
 * settings rules behind them. A table pairs each call with the method, path, body, query and
 * credentials expected on the wire, while separate tests cover the check code, the repair of
 * names, the switch of service roots and the credentials of a QR code request. The settings live
 * in the shared UserDefaults, so a test writes the values it depends on before it makes the call
 * that reads them.
 */
#include "OperationTable.h"

#include "platform/core/Log.h"

using namespace servicetest;
using lumoro::lumRestfulAPI;
using lumoro::RestCallback;

namespace {

// The check codes expected in this file hold for exactly these two settings, so a change to either
// value means new digests in both the sign-up rows and the vector test. Call it before anything
// that computes a check code.
void useSignupSecrets() {
    auto& defaults = plat::UserDefaults::standard();
    defaults.set(lumoro::settings::kSignupSalt, "Ab3dE5gH9k");
    defaults.set(lumoro::settings::kSignupWord, "mobrik");
}

}  // namespace

TEST_F(OperationTableTest, AccountOperationsGolden) {
    useSignupSecrets();
    // Bodies are written as sent, which fixes the field order and the escaping: "+1 555" becomes
    // %2B1%20555, with the space as %20 and not as a plus. Queries are listed decoded. A mail
    // address is lower-cased when it is bound or looked up, and the lookup then leaves out the
    // method; the phone lookup keeps both its method and the capital in "Co". Rows that name no
    // Auth value take the row type's default.
    check({
        {"request phone code", [](lumRestfulAPI& a, RestCallback cb) { a.requestVerifyPhone("+1 555", cb); }, "POST",
         "/restapi/verify/phone/", "action=request&phone=%2B1%20555", {}, Auth::Account},
        {"submit phone code", [](lumRestfulAPI& a, RestCallback cb) { a.submitVerifyPhone("555", "12 34", cb); },
         "POST", "/restapi/verify/phone/", "action=submit&phone=555&code=12%2034", {}, Auth::Account},
        {"request mail code", [](lumRestfulAPI& a, RestCallback cb) { a.requestVerifyEmail("a+b@x.io", cb); }, "POST",
         "/restapi/verify/email/", "action=request&email=a%2Bb%40x.io", {}, Auth::Account},
        {"submit mail code", [](lumRestfulAPI& a, RestCallback cb) { a.submitVerifyEmail("a@x.io", "9", cb); }, "POST",
         "/restapi/verify/email/", "action=submit&email=a%40x.io&code=9", {}, Auth::Account},
        {"sign up by phone", [](lumRestfulAPI& a, RestCallback cb) { a.signupPhone("555", "p&ss=", "k1", cb); },
         "POST", "/restapi/signup/phone/", "phone=555&key=k1&password=p%26ss%3D", {}, Auth::Account},
        {"sign up by mail", [](lumRestfulAPI& a, RestCallback cb) { a.signupEmail("a@x.io", "pw", "k1", cb); }, "POST",
         "/restapi/signup/email/", "email=a%40x.io&key=k1&password=pw", {}, Auth::Account},
        {"sign up with LinkedIn",
         [](lumRestfulAPI& a, RestCallback cb) { a.signupLinkedIn("ann@example.com", "li-77", cb); }, "POST",
         "/restapi/signup/linkedin/", "email=ann%40example.com&snsid=li-77&checkcode=e262f6604e8237fa29126bd8d4d7e074",
         {}, Auth::Account},
        {"sign up with Facebook",
         [](lumRestfulAPI& a, RestCallback cb) { a.signupFacebook("ann@example.com", "fb 9&1", cb); }, "POST",
         "/restapi/signup/facebook/",
         "email=ann%40example.com&snsid=fb%209%261&checkcode=c42b83b4a7d7826f63f5fab2751bf400", {}, Auth::Account},
        {"reset by mail", [](lumRestfulAPI& a, RestCallback cb) { a.resetPasswordEmail("a@x.io", "k", "n", cb); },
         "POST", "/restapi/resetpassword/email/", "email=a%40x.io&key=k&password=n", {}, Auth::Account},
        {"reset by phone", [](lumRestfulAPI& a, RestCallback cb) { a.resetPasswordPhone("555", "k", "n", cb); },
         "POST", "/restapi/resetpassword/phone/", "phone=555&key=k&password=n", {}, Auth::Account},
        {"log in with LinkedIn", [](lumRestfulAPI& a, RestCallback cb) { a.loginLinkedIn("a@x.io", "s", "t+1", cb); },
         "POST", "/restapi/login/linkedin/", "email=a%40x.io&snsid=s&token=t%2B1"},
        {"log in with Facebook", [](lumRestfulAPI& a, RestCallback cb) { a.loginFacebook("a@x.io", "s", "t", cb); },
         "POST", "/restapi/login/facebook/", "email=a%40x.io&snsid=s&token=t"},
        {"bind phone", [](lumRestfulAPI& a, RestCallback cb) { a.bindPhone("555", "k", cb); }, "POST",
         "/restapi/bind/phone/", "phone=555&key=k"},
        {"bind mail lower-cases, drops the method",
         [](lumRestfulAPI& a, RestCallback cb) { a.bindEmail("Ann@Example.COM", "linkedin", "k", cb); }, "POST",
         "/restapi/bind/email/", "email=ann%40example.com&key=k"},
        {"look up a mail", [](lumRestfulAPI& a, RestCallback cb) { a.lookupUser("Ann@Example.com", "phone", cb); },
         "GET", "/restapi/subscriber/userid/", "", {{"q", "ann@example.com"}}, Auth::Account},
        {"look up a phone", [](lumRestfulAPI& a, RestCallback cb) { a.lookupUser("+1 555 & Co", "facebook", cb); },
         "GET", "/restapi/subscriber/userid/", "", {{"q", "+1 555 & Co"}, {"method", "facebook"}}, Auth::Account},
    });
}

// The first two digests are the ones in the sign-up rows, so a failure here points at the digest
// itself and a failure only there at the request around it. The arguments go in unescaped, as "fb
// 9&1" shows, and the last case puts a two-byte UTF-8 letter in the address.
TEST(SocialCheckCode, Md5Vectors) {
    useSignupSecrets();
    struct Case {
        const char* network;
        const char* email;
        const char* snsid;
        const char* digest;
    };
    for (const Case& c : {Case{"linkedin", "ann@example.com", "li-77", "e262f6604e8237fa29126bd8d4d7e074"},
                          Case{"facebook", "ann@example.com", "fb 9&1", "c42b83b4a7d7826f63f5fab2751bf400"},
                          Case{"facebook", "J\xC3\xB6rg@example.com", "x", "75a7805466dacc717be978770f6e36e9"}}) {
        SCOPED_TRACE(c.snsid);
        EXPECT_EQ(lumRestfulAPI::socialCheckCode(c.network, c.email, c.snsid), c.digest);
    }
}

// A misread name is UTF-8 whose bytes were taken for Latin-1 characters and encoded again. C3 83
// C2 A9 stands for the characters C3 and A9, and those two as bytes are the UTF-8 form of é. A
// correct é gives the single byte E9, which is not valid UTF-8 alone, so that name has to stay as
// it is.
TEST(NameRepair, RepairsMisreadNamesAndKeepsCorrectOnes) {
    struct Case {
        const char* input;
        const char* expected;
    };
    // The literals are split before "ber" because a hex escape takes in as many hex digits as
    // follow, and b and e would count as such.
    for (const Case& c : {
             Case{"Plain Name", "Plain Name"},
             Case{"Ren\xC3\x83\xC2\xA9", "Ren\xC3\xA9"},           // "RenÃ©" read back as "René"
             Case{"Ren\xC3\xA9", "Ren\xC3\xA9"},                   // correctly accented: stays
             Case{"\xC3\x83\xC2\xBC" "ber \xC3\x83\xC2\x9F", "\xC3\xBC" "ber \xC3\x9F"},
             Case{"\xE4\xBD\xA0\xE5\xA5\xBD", "\xE4\xBD\xA0\xE5\xA5\xBD"},  // beyond Latin-1: stays
             Case{"", ""},
         }) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(lumRestfulAPI::decodingCharacter(c.input), c.expected);
    }
}

// The name must match "China" exactly: "china" in lower case is treated like the other names. The
// object is built before the roots are set, so setEnvironment has to read them when it is called.
TEST(EnvironmentSwitch, ChinaSetsBothRootsOthersOnlyTheAccountRoot) {
    lumoro::settings::registerServiceDefaults();
    lumRestfulAPI api;
    auto& defaults = plat::UserDefaults::standard();
    defaults.set(lumoro::settings::kChinaAccountRoot, "https://cn.test/v1.4/");
    defaults.set(lumoro::settings::kChinaPhpRoot, "https://cn-php.test/api/");
    defaults.set(lumoro::settings::kUsAccountRoot, "https://us.test/v1.4/");
    // A recognisable value, so that the loop can tell an untouched web root from one that was set
    // again.
    api.setMWebRoot("https://php.before/api/");
    for (const char* other : {"US", "china", "Mars"}) {
        SCOPED_TRACE(other);
        api.setEnvironment(other);
        EXPECT_EQ(api.mUrlRoot(), "https://us.test/v1.4/");
        EXPECT_EQ(api.mWebRoot(), "https://php.before/api/");
    }
    // Comes last because it replaces the web root that the loop expects to find unchanged.
    api.setEnvironment("China");
    EXPECT_EQ(api.mUrlRoot(), "https://cn.test/v1.4/");
    EXPECT_EQ(api.mWebRoot(), "https://cn-php.test/api/");
}

TEST_F(OperationTableTest, QrcodeCredentialsOnlyForTheServiceAddress) {
    auto& defaults = plat::UserDefaults::standard();
    defaults.set(lumoro::settings::kMobileWebPrefix, "http://m.example.invalid/");
    defaults.set(lumoro::settings::kApiPrefix, service.url("/qr/"));

    run([&](auto cb) { api.getQrcode("http://m.example.invalid/code/7?x", cb); });
    auto own = service.requests().at(0);
    // The mobile prefix is replaced by the API prefix and the rest is kept with its query, so
    // code/7?x arrives under /qr/.
    EXPECT_EQ(own.target, "/qr/code/7?x");
    // An absent header becomes an empty text, which fails the prefix check instead of throwing.
    EXPECT_EQ(own.header("Authorization").value_or("").rfind("Basic ", 0), 0u);

    // Another address on the same host but outside the API prefix gets nothing.
    service.clearRequests();
    plat::log::Capture capture;
    run([&](auto cb) { api.getQrcode(service.url("/elsewhere/code"), cb); });
    // Index 0 is the second call's request because the recorded list was emptied before it.
    auto other = service.requests().at(0);
    EXPECT_EQ(other.path, "/elsewhere/code");
    EXPECT_FALSE(other.header("Authorization").has_value());
    EXPECT_TRUE(capture.contains("sent without credentials"));
}
