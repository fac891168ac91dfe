// The control interface on the built program signed in as alice. A sign-in
// through it ("/logout", then "/login") opens the push channel again, as a
// typed one does. Callers it must not obey: another local user (uid 65534 through
// setpriv) and a web page of a site not allowed ("Origin:
// https://evil.example") are refused 403 and place no call, and so is a
// control link clicked in a mail program (the browser's navigation,
// "Sec-Fetch-Site: none"); a page of another site gets no JSONP. The
// program's own user without those headers (a native CRM, curl) and a page
// of the allowed site, its script tag's request too, go on as before.

#include <unistd.h>

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/Baresip.h"
#include "testsupport/Kamailio.h"
#include "testsupport/TestEnvironment.h"

namespace apptest {
namespace {

using testsupport::occurrences;
using testsupport::runCommand;
using testsupport::waitFor;

constexpr const char* kAllowedSite = "https://crm.example";

struct ControlAnswer {
    int status = 0;
    std::string body;  // UTF-16 with its byte-order mark, as ASCII
};

// `prefix` runs curl (as another user, say); `headers` are curl's -H options.
ControlAnswer ask(int port, const std::string& target, const std::string& headers = "",
                  const std::string& prefix = "") {
    const auto result = runCommand(prefix + "curl -s -w '\\n%{http_code}' " + headers +
                                   " 'http://127.0.0.1:" + std::to_string(port) + target +
                                   "' | tr -d '\\000\\377\\376'");
    const size_t lastLine = result.output.rfind('\n');
    if (lastLine == std::string::npos) return {};
    return {std::atoi(result.output.c_str() + lastLine + 1), result.output.substr(0, lastLine)};
}

TEST_F(ProcessTest, TheControlInterfaceObeysOnlyItsOwnUserAndTheAllowedSites) {
    if (!testsupport::Kamailio::available() || !testsupport::Baresip::available() || !hasTool("curl") ||
        !hasTool("setpriv"))
        GTEST_SKIP() << "kamailio, baresip, curl or setpriv is not installed";
    if (::geteuid() != 0) GTEST_SKIP() << "running curl as another user needs root";
    AliceOrganisation org;
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    plat::Value settings = org.organisation->settings();
    settings["control.port"] = 0;
    settings["control.allowedOrigins"] = plat::Value::array({kAllowedSite});
    home.setting(plat::writeJson(settings));
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    testsupport::Baresip bob(org.colleague());
    ASSERT_TRUE(bob.start()) << bob.error();
    const int control = app.controlPort();
    ASSERT_GT(control, 0) << app.log();

    const std::string dial = "/outbound?dst=7881000002";
    const std::string nobody = "setpriv --reuid 65534 --regid 65534 --clear-groups ";
    EXPECT_EQ(ask(control, dial, "", nobody).status, 403);
    EXPECT_EQ(ask(control, dial, "-H 'Origin: https://evil.example'").status, 403);
    EXPECT_EQ(ask(control, dial, "-H 'Referer: https://evil.example/crm.html'").status, 403);
    EXPECT_EQ(ask(control, "/login?userid=mallory&password=x", "", nobody).status, 403);
    EXPECT_EQ(ask(control, "/login?userid=mallory&password=x", "-H 'Origin: https://evil.example'").status, 403);
    const ControlAnswer stolen = ask(control, "/getMessage?callback=x", "-H 'Origin: https://evil.example'");
    EXPECT_EQ(stolen.status, 403);
    EXPECT_EQ(stolen.body.find("x("), std::string::npos) << stolen.body;
    EXPECT_GE(occurrences(app.log(), "who is not this program's user"), 2u) << app.log();
    EXPECT_GE(occurrences(app.log(), "from the web site https://evil.example"), 4u) << app.log();
    // The link in a mail: the browser opens it as a page of its own.
    const std::string clicked =
        "-H 'Sec-Fetch-Site: none' -H 'Sec-Fetch-Mode: navigate' -H 'Sec-Fetch-Dest: document' -H 'Sec-Fetch-User: ?1'";
    EXPECT_EQ(ask(control, dial, clicked).status, 403);
    EXPECT_EQ(ask(control, dial, "-H 'Sec-Fetch-Site: none' -H 'Sec-Fetch-Mode: navigate'").status, 403);
    EXPECT_EQ(ask(control, "/logout?", clicked).status, 403);
    EXPECT_EQ(occurrences(app.log(), "a page the browser opened"), 3u) << app.log();

    // The program's own user with no site: the call goes out, and it is
    // the only one bob ever sees (each refusal was answered before it).
    EXPECT_EQ(ask(control, dial).status, 200);
    ASSERT_TRUE(bob.waitForLog("Incoming call", 20)) << bob.log() << app.log();
    EXPECT_EQ(occurrences(bob.log(), "Incoming call"), 1u) << bob.log();
    // The allowed site's page: commands and JSONP as before; no JSONP without a site.
    EXPECT_EQ(ask(control, "/agentStatus?callback=x").body.find("x("), std::string::npos);
    const ControlAnswer wrapped = ask(control, "/agentStatus?callback=x", std::string("-H 'Origin: ") + kAllowedSite + "'");
    EXPECT_EQ(wrapped.status, 200);
    EXPECT_EQ(wrapped.body.rfind("x({\"header\":", 0), 0u) << wrapped.body;
    const ControlAnswer script =
        ask(control, "/agentStatus?callback=x",
            std::string("-H 'Referer: ") + kAllowedSite +
                "/desk' -H 'Sec-Fetch-Site: cross-site' -H 'Sec-Fetch-Mode: no-cors' -H 'Sec-Fetch-Dest: script'");
    EXPECT_EQ(script.status, 200);
    EXPECT_EQ(script.body.rfind("x({\"header\":", 0), 0u) << script.body;
    EXPECT_EQ(ask(control, "/hangup?", std::string("-H 'Referer: ") + kAllowedSite + "/calls'").status, 200);
    ASSERT_TRUE(waitFor([&] { return !showsWindowOfSize(600); }, 20)) << app.log();
    EXPECT_EQ(app.log().find("mallory"), std::string::npos) << "a refused login reached the login chain";
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

// The sign-in through the control interface sets the session up as a typed
// one does: the push channel, the account's chat store and the company
// directory, so bob's text comes in under his name, not his number, without
// the Contacts tab being opened.
TEST_F(ProcessTest, ASignInThroughTheControlInterfaceOpensThePushChannelChatStoreAndDirectoryAgain) {
    if (!testsupport::Kamailio::available() || !hasTool("curl") || !hasTool("sqlite3"))
        GTEST_SKIP() << "kamailio, curl or sqlite3 is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    org.organisation->setCompanyDirectory(aliceBobAndCarol());
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    const int control = app.controlPort();
    ASSERT_GT(control, 0) << app.log();

    EXPECT_EQ(ask(control, "/logout?").status, 200);
    ASSERT_TRUE(waitFor([&] { return occurrences(app.log(), "login window shown") >= 2; }, 20)) << app.log();
    ASSERT_TRUE(waitFor([&] { return org.chat->openSockets("7881000001") == 0; }, 20)) << app.log();
    ASSERT_TRUE(waitFor([&] { return org.kamailio.bindings("7881000001").empty(); }, 20)) << org.kamailio.log();
    EXPECT_EQ(ask(control, "/login?userid=alice&password=alice-pw").status, 200);
    ASSERT_TRUE(waitFor([&] { return occurrences(app.log(), "main window shown") >= 2; }, 30)) << app.log();
    ASSERT_TRUE(waitFor([&] { return org.chat->openSockets("7881000001") == 1; }, 30)) << app.log();
    EXPECT_TRUE(waitFor([&] { return occurrences(app.log(), "the account's chat store is open") >= 2; }, 20))
        << app.log();
    EXPECT_TRUE(waitFor([&] { return occurrences(app.log(), "company directory of 3 users loaded") >= 2; }, 20))
        << app.log();

    // Bob's text opens his conversation, under his name, and his next one arrives in it.
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(*org.chat, app, window));
    EXPECT_TRUE(app.waitForLog("dialog list shows 1 conversations: Bob Builder", 10)) << app.log();
    EXPECT_TRUE(app.waitForLog("the conversation header names \"Bob Builder\"", 10)) << app.log();
    ASSERT_TRUE(org.chat->push("7881000001", pushedText("7881000002", "7881000001", "again", "bob-again")));
    EXPECT_TRUE(waitFor([&] { return storeQuery(home, "select count(*) from MessagesTab") == "2"; }, 20)) << app.log();
    EXPECT_TRUE(app.waitForLog("the arrivals in the conversation in front are read", 20)) << app.log();
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
