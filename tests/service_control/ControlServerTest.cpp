/*
 * Sends HTTP requests to a running control server over loopback and compares status, body, bus
 * events, placed calls and log lines with what is expected. The fixture tests store the allowed
 * sites, start the server and send their requests from inside whilePumping or through get(), then
 * read the shared message queue and agent status directly. Work that may finish after the reply is
 * awaited with pumpUntil, and the absence of an effect is checked after pumping for a short time.
 * The port tests build servers of their own and follow the port from listening, through serving,
 * to its release by stop().
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ControlTestSupport.h"

#include "platform/core/Log.h"
#include "service/control/ControlSettings.h"

using namespace controltest;
using lumoro::ResponseAgentStatus;
using lumoro::ResponseMessageQueue;

namespace {

// One row of the replies table. The body is compared byte for byte, so rows give it already
// encoded by utf16(); the row for an empty reply uses a plain "" instead. A row that names no
// status expects 200.
struct PathCase {
    std::string target;
    std::string body;
    int status = 200;
};

}  // namespace

// Used both in the stored list and in the Origin header of getFromAllowedSite(), so the two agree.
// The tables below also spell this site out in their headers and must change with it.
constexpr const char* kAllowedSite = "https://crm.example";

class ControlServerTest : public ControlTest {
protected:
    void SetUp() override {
        // The setting is one string with the sites separated by a space. The site most tests use
        // stands second, so they also show that entries after the first are read. It is stored
        // before the server starts, so it is in place for the first request.
        defaults.set(lumoro::control::kAllowedOriginsKey, std::string("https://other.example ") + kAllowedSite);
        startServer();
    }

    // A GET with the given extra header lines ("Name: value\r\n" each).
    HttpReply getWith(const std::string& target, const std::string& headers) {
        return whilePumping([&] {
            RawConnection connection(server->port());
            const std::string head = connection.request(target);
            // The head ends with its last header line and an empty line, "...\r\n\r\n". Cutting
            // two characters removes the empty line, the extra headers follow, and the final
            // "\r\n" closes the head again. With no extra headers the result equals the original
            // head. Each extra line must bring its own "\r\n", or it would run into the next.
            return connection.exchange(head.substr(0, head.size() - 2) + headers + "\r\n");
        });
    }
    // The replies table needs a request from an allowed site: without one, its callback rows would
    // come back unwrapped and its refusals would keep their 4xx status.
    HttpReply getFromAllowedSite(const std::string& target) {
        return getWith(target, std::string("Origin: ") + kAllowedSite + "\r\n");
    }
};

// Every reply is a reply text; a request without a query, with a number
// that is missing, malformed or given twice, and an unknown path are
// refused with 400 or 404 (200 with a usable JSONP callback, whose page
// cannot read a status) before anything is placed.
TEST_F(ControlServerTest, RepliesTableOverHttp) {
    const std::string success = R"({"header":300,"value":"","code":0})";
    const std::string noQuery = R"({"header":301,"value":"No query: a command is its path, \"?\" and its parameters","code":400})";
    const std::string unknown = R"({"header":301,"value":"Unknown path","code":404})";
    // The code inside the text and the HTTP status are independent: this refusal carries code 0
    // but travels with status 400. It is header 301 that marks it as a failure.
    const std::string noNumber = R"({"header":301,"value":"Provision is null","code":0})";
    const std::string notANumber = R"({"header":301,"value":"dst is not a phone number","code":202})";
    // Some rows differ by one detail. A callback may hold dots, digits and underscores, but
    // "alert(1)" is ignored and the reply stays plain, with its 404 kept. "callbackX" does not
    // count as "callback", and "transferNumber" does not count as "transferNum". An empty
    // transferNum gets as far as "No call" with status 200, while an empty dst is refused with
    // 400. A number given twice is refused even when both values agree, as in dst=1001&dst=1001.
    for (const PathCase& c : {
             PathCase{"/agentStatus?", utf16(R"({"header":300,"value":"Logout","code":0})")},
             PathCase{"/agentStatus", utf16(noQuery), 400},
             PathCase{"/getMessage", utf16(noQuery), 400},
             PathCase{"/getMessage?", utf16(success)},
             PathCase{"/getMessage?callback=cb", utf16("cb(" + success + ")")},
             PathCase{"/agentStatus?callback=jQuery1_2.ok&_=17", utf16(R"(jQuery1_2.ok({"header":300,"value":"Logout","code":0}))")},
             PathCase{"/agentStatus?callback=alert(document.cookie)//", utf16(R"({"header":300,"value":"Logout","code":0})")},
             PathCase{"/agentStatus?callbackX=cb", utf16(R"({"header":300,"value":"Logout","code":0})")},
             PathCase{"/nothing?a=1", utf16(unknown), 404},
             PathCase{"/nothing?a=1&callback=cb", utf16("cb(" + unknown + ")")},
             PathCase{"/nothing?callback=alert(1)", utf16(unknown), 404},
             PathCase{"/AgentStatus?", utf16(unknown), 404},
             PathCase{"/setMicMute?mute=2", utf16(R"({"header":301,"value":"Fail","code":202})")},
             PathCase{"/setMicMute?mute=", utf16(R"({"header":301,"value":"Fail","code":202})")},
             PathCase{"/setMicMute?mute=1", utf16(R"({"header":300,"value":"Success","code":0})")},
             PathCase{"/transfer?transferNum=", utf16(R"({"header":300,"value":"No call","code":207})")},
             PathCase{"/transfer?", utf16(R"({"header":300,"value":"No call","code":207})")},
             PathCase{"/transfer?transferNumber=55", utf16(R"({"header":300,"value":"No call","code":207})")},
             PathCase{"/transfer?transferNum=5x5", utf16(R"({"header":301,"value":"transferNum is not a phone number","code":202})"), 400},
             PathCase{"/transfer?transferNum=55&transferNum=66", utf16(R"({"header":301,"value":"transferNum is given more than once","code":202})"), 400},
             PathCase{"/hangup?", utf16(success)},
             PathCase{"/crm?", ""},
             PathCase{"/outbound?dst=", utf16(noNumber), 400},
             PathCase{"/outbound?", utf16(noNumber), 400},
             PathCase{"/outbound?dst=&callback=cb", utf16("cb(" + noNumber + ")")},
             PathCase{"/outbound?dst=abc", utf16(notANumber), 400},
             PathCase{"/outbound?dst=%2B1555", utf16(notANumber), 400},
             PathCase{"/outbound?dst=+", utf16(notANumber), 400},
             PathCase{"/outbound?dst=1001x", utf16(notANumber), 400},
             PathCase{"/outbound?dst=" + std::string(64, '1'), utf16(notANumber), 400},
             PathCase{"/outbound?dst=1001&dst=1002", utf16(R"({"header":301,"value":"dst is given more than once","code":202})"), 400},
             PathCase{"/outbound?dst=1001&dst=1001", utf16(R"({"header":301,"value":"dst is given more than once","code":202})"), 400},
             PathCase{"/conference?cid=", utf16(R"({"header":301,"value":"cid is not a meeting key","code":202})"), 400},
             PathCase{"/conference?cid=81a", utf16(R"({"header":301,"value":"cid is not a meeting key","code":202})"), 400},
             PathCase{"/conference?cid=1&cid=2", utf16(R"({"header":301,"value":"cid is given more than once","code":202})"), 400},
         }) {
        SCOPED_TRACE(c.target);
        HttpReply reply = getFromAllowedSite(c.target);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
    }
    // Holds for the table as a whole: no row carries a usable outbound number, so the queue, the
    // calls and the status must be as they were at the start. A row that really places a call
    // belongs in another test.
    EXPECT_TRUE(ResponseMessageQueue::shareInstance().mPseudoQueue().empty()) << "a refused number queues nothing";
    EXPECT_TRUE(telephony.calls.empty()) << "and places nothing";
    EXPECT_EQ(ResponseAgentStatus::shareInstance().getCurrentStatus(), "Logout") << "nor says it is calling";
}

TEST_F(ControlServerTest, StatusCommandsAndCallControlGoToTheBus) {
    BusRecorder bus({"httpServerHangUp", "httpServerHold", "httpServerTransferCall", "httpServerSetMicVolume",
                     "httpServerMuteOrUnmute", "httpServerAnswerCall", "httpServerLogOut"});
    get("/idle?");
    // The status word need not match the path: /idle? gives "IDLE", /rest? gives "Stop" and
    // /handle? gives "Handle".
    EXPECT_EQ(get("/agentStatus?").body, utf16(R"({"header":300,"value":"IDLE","code":0})"));
    get("/rest?");
    EXPECT_EQ(ResponseAgentStatus::shareInstance().getCurrentStatus(), "Stop");
    get("/handle?");
    EXPECT_EQ(ResponseAgentStatus::shareInstance().getCurrentStatus(), "Handle");
    // Eight requests, seven events. The mute=2 request goes first, so an event posted for it would
    // raise the count and shift every index checked below.
    for (const char* target : {"/setMicMute?mute=2", "/hangup?", "/hold?", "/transfer?transferNum=+1555",
                               "/setMicVolume?volume=300", "/setMicMute?mute=1", "/answer?", "/logout?"})
        get(target);
    // The result of the wait is not used, because the assertion after it covers both outcomes. It
    // must be an ASSERT: with fewer than seven events the indexing below would run past the end.
    testsupport::pumpUntil([&] { return bus.events.size() >= 7; }, 5);
    ASSERT_EQ(bus.events.size(), 7u) << "mute=2 posts nothing";
    EXPECT_EQ(bus.events[0].first, "httpServerHangUp");
    EXPECT_EQ(bus.events[1].first, "httpServerHold");
    EXPECT_EQ(bus.events[2].first, "httpServerTransferCall");
    // The plus sign arrives as typed and is not turned into a space, as form decoding would do.
    EXPECT_EQ(bus.events[2].second["transferNum"], "+1555");
    // The volume is passed on as the text it came in, neither converted nor limited here.
    EXPECT_EQ(bus.events[3].second["MicValue"], "300");
    EXPECT_EQ(bus.events[4].second["mute"], "1");
    EXPECT_EQ(bus.events[5].first, "httpServerAnswerCall");
    EXPECT_EQ(bus.events[6].first, "httpServerLogOut");
    EXPECT_EQ(ResponseAgentStatus::shareInstance().getCurrentStatus(), "Handle")
        << "a transfer leaves the status to what comes of the call";
}

TEST_F(ControlServerTest, ValuesAreEscapedInTheReply) {
    ResponseMessageQueue::shareInstance().push({101, "a\"b\\", 0});
    EXPECT_EQ(get("/getMessage?").body, utf16(R"({"header":101,"value":"a\"b\\","code":0})"));
}

TEST_F(ControlServerTest, ReplyTextLivesPerConnection) {
    // All the requests run inside one lambda because the connections must outlive single requests:
    // the first stays open while the second is tried.
    whilePumping([&] {
        RawConnection first(server->port());
        EXPECT_EQ(first.get("/monitor?").body, "") << "a new connection has no reply text";
        // Leaves a text that can be recognised later. /monitor? and /crm? put no text of their own
        // in its place, so both send back this "Fail" reply.
        first.get("/setMicMute?mute=7");
        EXPECT_EQ(first.get("/monitor?").body, utf16(R"({"header":301,"value":"Fail","code":202})"));
        EXPECT_EQ(first.get("/crm?").body, utf16(R"({"header":301,"value":"Fail","code":202})"));
        RawConnection second(server->port());
        EXPECT_EQ(second.get("/detectNetwork?").body, "") << "the other connection's text is not shared";
        return 0;
    });
}

// Requests from web pages: refused 403 unless their site is allowed; JSONP
// only for an allowed site; a request naming no site goes on unwrapped.
TEST_F(ControlServerTest, OnlyAllowedSitesDriveTheInterfaceAndGetJsonp) {
    // The server's own origin includes its port, which is chosen at run time. It is let through
    // but is not on the allowed list, so its reply stays unwrapped.
    const std::string own = "http://127.0.0.1:" + std::to_string(server->port());
    const std::string plain = utf16(R"({"header":300,"value":"Logout","code":0})");
    const std::string wrapped = utf16(R"(cb({"header":300,"value":"Logout","code":0}))");
    struct Case {
        std::string headers;
        int status;
        std::string body;
    };
    // Every row asks for callback=cb, so the body shows whether the site counted as allowed.
    // Scheme and host compare without regard to case, and :443 equals no port for https, but port
    // 8443 or plain http makes another site. Origin outweighs Referer: a foreign Origin with an
    // allowed Referer is refused. An allowed Referer outweighs "Sec-Fetch-Site: cross-site". For
    // navigations, any one of the mode, destination or user headers is enough to refuse.
    for (const Case& c : {
             Case{"", 200, plain},  // a native CRM, curl: as before, but no JSONP
             Case{"Origin: https://crm.example\r\n", 200, wrapped},
             Case{"Origin: HTTPS://CRM.example:443\r\n", 200, wrapped},
             Case{"Referer: https://crm.example/calls/today?x=1\r\n", 200, wrapped},
             Case{"Referer: https://crm.example/\r\nSec-Fetch-Site: cross-site\r\n", 200, wrapped},
             Case{"Origin: https://other.example\r\n", 200, wrapped},
             Case{"Origin: " + own + "\r\n", 200, plain},
             Case{"Sec-Fetch-Site: none\r\n", 200, plain},
             Case{"Origin: https://evil.example\r\n", 403, ""},
             Case{"Origin: https://crm.example.evil.example\r\n", 403, ""},
             Case{"Origin: https://crm.example:8443\r\n", 403, ""},
             Case{"Origin: http://crm.example\r\n", 403, ""},
             Case{"Origin: null\r\n", 403, ""},
             Case{"Referer: https://evil.example/page\r\n", 403, ""},
             Case{"Origin: https://evil.example\r\nReferer: https://crm.example/\r\n", 403, ""},
             Case{"Sec-Fetch-Site: cross-site\r\n", 403, ""},
             Case{"Sec-Fetch-Site: same-site\r\n", 403, ""},
             // An allowed site's script tag, as a browser sends it.
             Case{"Referer: https://crm.example/\r\nSec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: no-cors\r\n"
                  "Sec-Fetch-Dest: script\r\n",
                  200, wrapped},
             // Navigations: a link clicked in a mail program, an address
             // typed, a page of the allowed site or of the interface itself
             // opened: refused whatever the site.
             Case{"Sec-Fetch-Site: none\r\nSec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: document\r\n"
                  "Sec-Fetch-User: ?1\r\n",
                  403, ""},
             Case{"Sec-Fetch-Site: none\r\nSec-Fetch-Mode: navigate\r\n", 403, ""},
             Case{"Sec-Fetch-Mode: Navigate\r\n", 403, ""},
             Case{"Sec-Fetch-Dest: document\r\n", 403, ""},
             Case{"Sec-Fetch-User: ?1\r\n", 403, ""},
             Case{"Origin: https://crm.example\r\nSec-Fetch-Site: cross-site\r\nSec-Fetch-Mode: navigate\r\n", 403, ""},
             Case{"Referer: https://crm.example/\r\nSec-Fetch-Dest: document\r\n", 403, ""},
             Case{"Origin: " + own + "\r\nSec-Fetch-Site: same-origin\r\nSec-Fetch-Mode: navigate\r\n", 403, ""},
         }) {
        SCOPED_TRACE(c.headers);
        const HttpReply reply = getWith("/agentStatus?callback=cb", c.headers);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
    }
}

TEST_F(ControlServerTest, ARefusedSiteChangesNothing) {
    BusRecorder bus({"httpServerLogOut"});
    EXPECT_EQ(getWith("/logout?", "Origin: https://evil.example\r\n").status, 403);
    EXPECT_EQ(getWith("/idle?", "Referer: https://evil.example/\r\n").status, 403);
    EXPECT_EQ(getWith("/outbound?dst=1234", "Origin: https://evil.example\r\n").status, 403);
    EXPECT_EQ(getWith("/login?userid=a&password=b", "Sec-Fetch-Site: cross-site\r\n").status, 403);
    // Would read "IDLE" if the refused /idle? request had taken effect.
    EXPECT_EQ(get("/agentStatus?").body, utf16(R"({"header":300,"value":"Logout","code":0})"));
    // An event that must not come cannot be waited for, so the loop runs for a moment to let a
    // late one arrive before the lists are checked.
    testsupport::pumpFor(0.2);
    EXPECT_TRUE(bus.events.empty());
    EXPECT_TRUE(telephony.calls.empty());
}

// A control link clicked in a mail or chat program reaches the interface as
// the browser's navigation, with "Sec-Fetch-Site: none" and no site named:
// refused and logged, no call placed, nobody logged out. The same command
// from curl, and from an allowed site's script tag, is obeyed.
TEST_F(ControlServerTest, ALinkOpenedInTheBrowserIsRefusedAndLogged) {
    const std::string clicked =
        "Sec-Fetch-Site: none\r\nSec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: document\r\nSec-Fetch-User: ?1\r\n";
    BusRecorder bus({"httpServerLogOut"});
    // Must exist before the refused requests, since their log lines are what it is asked about.
    plat::log::Capture log;
    EXPECT_EQ(getWith("/outbound?dst=1234", clicked).status, 403);
    EXPECT_EQ(getWith("/logout?", "Sec-Fetch-Site: none\r\nSec-Fetch-Mode: navigate\r\n").status, 403);
    // The line gives the path without its query, so the number dialled is not part of the matched
    // text, and then the Sec-Fetch headers that came with the request.
    EXPECT_TRUE(log.contains("control interface: refused /outbound, a page the browser opened (Sec-Fetch-Site: none, "
                             "Sec-Fetch-Mode: navigate, Sec-Fetch-Dest: document, Sec-Fetch-User: ?1)"))
        << log.joined();
    // One line for each of the two refusals. The second request sent fewer headers, so this
    // matches just the wording they share.
    EXPECT_EQ(log.count("a page the browser opened"), 2u) << log.joined();
    testsupport::pumpFor(0.2);
    EXPECT_TRUE(bus.events.empty());
    EXPECT_TRUE(telephony.calls.empty());

    EXPECT_EQ(get("/outbound?dst=1234").status, 200);
    // The call may be recorded after the reply has arrived, so it is awaited rather than checked
    // at once.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return telephony.calls.size() == 1; }, 10));
    const HttpReply script = getWith("/outbound?dst=5678&callback=cb",
                                     "Referer: https://crm.example/desk\r\nSec-Fetch-Site: cross-site\r\n"
                                     "Sec-Fetch-Mode: no-cors\r\nSec-Fetch-Dest: script\r\n");
    EXPECT_EQ(script.status, 200);
    // FF FE is the byte order mark of little-endian UTF-16, with which a reply text begins. The
    // status alone would not show that a text came back.
    EXPECT_EQ(script.body.substr(0, 2), "\xFF\xFE") << "not a reply text";
    EXPECT_TRUE(testsupport::pumpUntil([&] { return telephony.calls.size() == 2; }, 10));
}

// Another local user reaches 127.0.0.1 too: refused, whatever it asks.
TEST_F(ControlServerTest, AnotherUsersConnectionIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "running a client as another user needs root";
    if (testsupport::runCommand("command -v setpriv && command -v curl").status != 0)
        GTEST_SKIP() << "setpriv or curl is missing";
    BusRecorder bus({"httpServerLogOut"});
    const std::string url = "http://127.0.0.1:" + std::to_string(server->port());
    // Runs curl under the given numeric user and group and returns the HTTP status as text: the
    // body is thrown away and -w prints the code alone. setpriv wants a decision about
    // supplementary groups when it changes the group, hence --clear-groups.
    auto status = [&](const std::string& user, const std::string& target) {
        return whilePumping([&] {
            return testsupport::runCommand("setpriv --reuid " + user + " --regid " + user +
                                           " --clear-groups curl -s -o /dev/null -w '%{http_code}' '" + url + target +
                                           "'")
                .output;
        });
    };
    EXPECT_EQ(status("65534", "/logout?"), "403");
    EXPECT_EQ(status("65534", "/idle?"), "403");
    EXPECT_EQ(get("/agentStatus?").body, utf16(R"({"header":300,"value":"Logout","code":0})"));
    // The control case: the same command line under the program's own user gets through, so the
    // 403s above come from the user and not from curl or setpriv.
    EXPECT_EQ(status(std::to_string(::geteuid()), "/agentStatus?"), "200") << "the program's own user";
    testsupport::pumpFor(0.2);
    EXPECT_TRUE(bus.events.empty());
}

TEST_F(ControlServerTest, RefusesForeignHostHeaders) {
    int port = server->port();
    struct Case {
        std::string host;
        int status;
    };
    // The host name compares without regard to case and may omit the port, but a port that is
    // given must be the server's own. The last row begins with the loopback address and is still
    // refused, so a matching prefix is not enough.
    for (const Case& c : {Case{"127.0.0.1:" + std::to_string(port), 200}, Case{"LOCALHOST:" + std::to_string(port), 200},
                          Case{"localhost", 200}, Case{"evil.example:" + std::to_string(port), 403},
                          Case{"127.0.0.1:" + std::to_string(port + 1), 403}, Case{"127.0.0.1.evil.example", 403}}) {
        SCOPED_TRACE(c.host);
        HttpReply reply = whilePumping([&] { return RawConnection(port).get("/agentStatus?", c.host); });
        EXPECT_EQ(reply.status, c.status);
        if (c.status == 403) EXPECT_EQ(reply.body, "");
    }
}

TEST_F(ControlServerTest, ListensOnLoopbackOnly) {
    auto listing = testsupport::runCommand("ss -ltnH 2>/dev/null || netstat -ltn 2>/dev/null");
    if (listing.status != 0 || listing.output.empty()) GTEST_SKIP() << "no socket listing tool";
    // The colon and the trailing space delimit the number: for port 5000, ":5000 " does not match
    // inside ":50001 ".
    std::string port = ":" + std::to_string(server->port()) + " ";
    std::istringstream lines(listing.output);
    int found = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(port) == std::string::npos) continue;
        ++found;
        EXPECT_NE(line.find("127.0.0.1" + port), std::string::npos) << line;
    }
    // Zero would mean the listing did not show the port at all, and the loop would have checked
    // nothing. Two would mean a second listener, for example one on IPv6.
    EXPECT_EQ(found, 1);
}

TEST(ControlServerPort, TakenPortIsLoggedAndTheProcessGoesOn) {
    int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so the system picks a free one at bind; getsockname then writes the
    // chosen port back into the same structure.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    // Goes in as the size of the buffer and comes back as the size written, so it must be set
    // before the call.
    socklen_t length = sizeof address;
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
    int port = ntohs(address.sin_port);

    plat::log::Capture log;
    lumoro::ControlServer server(lumoro::ControlContext{});
    EXPECT_FALSE(server.start(port));
    EXPECT_FALSE(server.isRunning());
    EXPECT_TRUE(log.contains("Error starting HTTP Server: ")) << log.joined();
    // Also covers stop() on a server whose start failed.
    server.stop();
    ::close(holder);
}

// Unlike the test above, both sockets are set up by the server itself. If it asked for
// SO_REUSEPORT, two such sockets could share the port, and a plain socket holding it would not
// reveal that.
TEST(ControlServerPort, SecondServerOnTheSamePortFails) {
    lumoro::ControlServer first(lumoro::ControlContext{});
    ASSERT_TRUE(first.start(0));
    plat::log::Capture log;
    lumoro::ControlServer second(lumoro::ControlContext{});
    EXPECT_FALSE(second.start(first.port())) << "the port must not be shared";
    EXPECT_TRUE(log.contains("Error starting HTTP Server: ")) << log.joined();
}

// A program listens at its start and serves later: the port is held from the
// first moment, a request sent meanwhile waits in the backlog and is answered
// once serving begins, and a server stopped before it served frees its port.
TEST_F(ControlTest, AListeningServerHoldsItsPortAndAnswersWhatWaitedOnceItServes) {
    // Uses the fixture's own server and context, so that get() at the end reaches this server. The
    // base fixture is used because serving has to begin later, by hand.
    server = std::make_unique<lumoro::ControlServer>(context);
    ASSERT_TRUE(server->listen(0));
    EXPECT_TRUE(server->isRunning());
    {
        plat::log::Capture log;
        lumoro::ControlServer second(lumoro::ControlContext{});
        EXPECT_FALSE(second.listen(server->port())) << "the port must be held before serving";
        EXPECT_TRUE(log.contains("Error starting HTTP Server: ")) << log.joined();
    }
    // The port is read here on the test thread and copied into the lambda, so the client thread
    // does not touch the server object.
    auto early = std::async(std::launch::async, [port = server->port()] {
        return RawConnection(port).get("/agentStatus?");
    });
    // The system completes the connection from the backlog, so the client can connect and send
    // before anything accepts it. A timeout here means that no reply has come yet.
    EXPECT_EQ(early.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout) << "answered before serving";
    server->serve();
    server->serve();  // once serving, asking again changes nothing
    // Pumps while polling the future without blocking. Calling early.get() straight away would
    // stop the pumping while the client still waits.
    testsupport::pumpUntil([&] { return early.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20.0);
    const HttpReply reply = early.get();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, utf16(R"({"header":300,"value":"Logout","code":0})"));
    EXPECT_EQ(get("/agentStatus?").status, 200);
}

TEST(ControlServerPort, AServerStoppedBeforeItServedFreesItsPort) {
    lumoro::ControlServer first(lumoro::ControlContext{});
    ASSERT_TRUE(first.listen(0));
    // Kept before the stop, since the second server must try this very port.
    const int port = first.port();
    first.stop();
    EXPECT_FALSE(first.isRunning());
    // If this call took the port again, the second server's start below would fail.
    first.serve();  // after the stop: nothing to serve
    lumoro::ControlServer second(lumoro::ControlContext{});
    EXPECT_TRUE(second.start(port)) << "the stopped server still holds its port";
    second.stop();
}
