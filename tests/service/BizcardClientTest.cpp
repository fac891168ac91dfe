/*
 * Checks what bizcardRestfullAPI puts on the wire by pointing its service roots at a local test
 * service and reading back the recorded requests. Tables of rows go through check, which has
 * runOne start a call, wait for its reply and return the single request it made; that request is
 * then compared part by part with the row. The fixture sets a token and an active number on the
 * client, and many expected queries, bodies and paths contain them without the row's call passing
 * them in. Further tests change that state or the files on disk to cover logout, calls without
 * effect, card files and logging.
 */
#include <algorithm>
#include <fstream>

#include "ServiceTestSupport.h"
#include "platform/core/Log.h"
#include "service/bizcardRestfullAPI.h"

using namespace servicetest;
using lumoro::bizcardRestfullAPI;
using lumoro::RestCallback;
using testsupport::Reply;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Distinctive enough to be searched for in the log. It turns up in three places in the expected
// requests: as a query pair, as a field of some POST bodies and as a path segment of the /v1.2/
// calls.
constexpr const char* kCardToken = "card-token-5";
constexpr const char* kNumber = "788300";

// Whether a request must carry an Authorization header of the Basic kind; No means that the header
// must be absent altogether, not merely of another kind.
enum class Basic { Yes, No };

// One operation and the request it must produce. A row is filled in by position, so a new field
// belongs at the end with a default, as basic has, or the existing rows shift.
struct CardRow {
    std::string name;
    std::function<void(bizcardRestfullAPI&, RestCallback)> start;
    std::string method;
    std::string path;
    std::string body;   // exact body ("" for none)
    Pairs query;        // decoded query pairs other than the leading token, any order
    // Defaults to No, so a row that leaves it out also asserts that no credentials are sent.
    Basic basic = Basic::No;
};

// Gives each test a client that is already logged in and a service that answers any call not
// handled otherwise.
class BizcardClientTest : public ServiceTest {
protected:
    BizcardClientTest() {
        auto& defaults = plat::UserDefaults::standard();
        // The three roots have different path prefixes on one service, so the path in a row also
        // proves which root the operation used.
        defaults.set(lumoro::settings::kCardServiceRoot, service.url("/lumoroapi/"));
        defaults.set(lumoro::settings::kLegacyApiRoot, service.url("/v1.2/"));
        defaults.set(lumoro::settings::kLocationRoot, service.url("/restapi/v0/lbs/"));
        // runOne looks for this status in the outcome, which shows that the reply body reached the
        // callback.
        service.handleOthers([](const testsupport::RecordedRequest&) { return Reply::json({{"status", "ok"}}); });
        // Token and number are separate state: clearing one leaves the other in place, and the
        // tests further down rely on that.
        cards.setMToken(kCardToken);
        cards.setMActiveNumber(kNumber);
    }

    // Runs one operation to its reply and hands back what the service received. The record is
    // emptied first, so the count of one covers this call alone and would expose a repeated or
    // additional request.
    testsupport::RecordedRequest runOne(const std::function<void(bizcardRestfullAPI&, RestCallback)>& start) {
        service.clearRequests();
        auto outcome = run([&](auto cb) { start(cards, cb); });
        EXPECT_EQ(outcome.reply["status"], "ok");
        auto requests = service.requests();
        EXPECT_EQ(requests.size(), 1u);
        // front() on an empty list is undefined, so a call that sent nothing yields a blank
        // request and the comparisons that follow fail in the normal way.
        return requests.empty() ? testsupport::RecordedRequest{} : requests.front();
    }

    // Compares each row's request in full. The body must match to the letter, so field order and
    // escaping count there, while the query is compared decoded and in any order.
    void check(const std::vector<CardRow>& rows) {
        for (const auto& row : rows) {
            // Adds the row's name to failure messages, which would otherwise all point at the same
            // lines of this loop.
            SCOPED_TRACE(row.name);
            auto request = runOne(row.start);
            EXPECT_EQ(request.method, row.method);
            EXPECT_EQ(request.path, row.path);
            EXPECT_EQ(request.body, row.body);
            Pairs query = request.queryPairs();
            if (row.method == "GET") {
                // The token leads every GET query while one is held.
                ASSERT_FALSE(query.empty());
                // The token is checked by its position and then taken out, because the sorting
                // below loses the order and the rows do not list it. For other methods nothing is
                // taken out, so a token in the query of a POST, PUT or DELETE would fail the
                // comparison.
                EXPECT_EQ(query.front(), (std::pair<std::string, std::string>("token", kCardToken)));
                query.erase(query.begin());
            }
            Pairs expected = row.query;
            // Sorting both sides ignores order but still counts repeats: a pair sent twice fails,
            // which a comparison of sets would miss.
            std::sort(query.begin(), query.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(query, expected);
            auto authorization = request.header("Authorization");
            // The header is dereferenced only when the expectation fails, and then it has a value.
            if (row.basic == Basic::Yes) EXPECT_EQ(authorization.value_or("").rfind("Basic ", 0), 0u);
            else EXPECT_FALSE(authorization.has_value()) << *authorization;
            if (row.method == "POST")
                EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
        }
    }

    // Members are built before the fixture's constructor body runs, so this client exists before
    // the roots are set. The tests count on it looking them up later, when a request is made.
    bizcardRestfullAPI cards;
};

// The userid expected in the rows. It equals the active number set by the fixture, and since most
// calls do not pass it, it shows that the client adds it by itself.
const std::string kUser = kNumber;

}  // namespace

// Covers the card calls and the fetch of offline messages. The "x" passed to getReceivedCards and
// getmybizcards must leave no trace in the request, and verifyRegisterUser sends the given
// username without a userid.
TEST_F(BizcardClientTest, CardOperationsGolden) {
    // Values with reserved characters test the escaping from both sides. In a body the expected
    // text is the escaped one, so {"a":"b&c"} has %26 for its ampersand. In a query the decoded
    // text has to come back whole: an unescaped & in "k=1&é +" would split the pair in two. The
    // offline messages row has the token in its path and, being a GET, at the head of its query as
    // well.
    check({
        {"register", [](bizcardRestfullAPI& c, RestCallback cb) { c.registerUser("{\"a\":\"b&c\"}", cb); }, "POST",
         "/lumoroapi/register", "userinfo=%7B%22a%22%3A%22b%26c%22%7D", {}, Basic::Yes},
        {"verify", [](bizcardRestfullAPI& c, RestCallback cb) { c.verifyRegisterUser("ann", "12 3", cb); }, "GET",
         "/lumoroapi/verifyaccount", "", {{"verifycode", "12 3"}, {"username", "ann"}}},
        {"register org", [](bizcardRestfullAPI& c, RestCallback cb) { c.registerOrgAccount("x", cb); }, "POST",
         "/lumoroapi/registerorgaccount", "userinfo=x", {}, Basic::Yes},
        {"save card", [](bizcardRestfullAPI& c, RestCallback cb) { c.saveBizcard("c+1", cb); }, "GET",
         "/lumoroapi/savebizcard", "", {{"bizcard", "c+1"}, {"userid", kUser}}},
        {"save template", [](bizcardRestfullAPI& c, RestCallback cb) { c.saveTemplate("t", cb); }, "GET",
         "/lumoroapi/savetemplate", "", {{"template", "t"}, {"userid", kUser}}},
        {"exists", [](bizcardRestfullAPI& c, RestCallback cb) { c.isBizcardExisting("c.vcf", cb); }, "GET",
         "/lumoroapi/bizcardexist", "", {{"bizcard", "c.vcf"}, {"userid", kUser}}},
        {"get", [](bizcardRestfullAPI& c, RestCallback cb) { c.getBizcard("c", cb); }, "GET", "/lumoroapi/getbizcard",
         "", {{"bizcard", "c"}, {"userid", kUser}}},
        {"delete", [](bizcardRestfullAPI& c, RestCallback cb) { c.deleteBizcard("c", cb); }, "GET",
         "/lumoroapi/deletebizcard", "", {{"bizcard", "c"}, {"userid", kUser}}},
        {"share records", [](bizcardRestfullAPI& c, RestCallback cb) { c.getBizcardShareRecords("c", cb); }, "GET",
         "/lumoroapi/getbizcardsharerecords", "", {{"bizcard", "c"}, {"userid", kUser}}},
        {"shared", [](bizcardRestfullAPI& c, RestCallback cb) { c.getSharedCards(cb); }, "GET",
         "/lumoroapi/getsharedcards", "", {{"userid", kUser}}},
        {"received", [](bizcardRestfullAPI& c, RestCallback cb) { c.getReceivedCards("x", cb); }, "GET",
         "/lumoroapi/getreceivedcards", "", {{"userid", kUser}}},
        {"mine", [](bizcardRestfullAPI& c, RestCallback cb) { c.getmybizcards("x", cb); }, "GET",
         "/lumoroapi/getmybizcards", "", {{"userid", kUser}}},
        {"shared version", [](bizcardRestfullAPI& c, RestCallback cb) { c.updateSharedBizcardVersion("c", "7", cb); },
         "GET", "/lumoroapi/updatesharedbizcardversion", "", {{"touserid", "7"}, {"bizcard", "c"}, {"userid", kUser}}},
        {"qr code",
         [](bizcardRestfullAPI& c, RestCallback cb) { c.generateQrcode("bizcard", "k=1&\xC3\xA9 +", cb); }, "GET",
         "/lumoroapi/qrcode", "", {{"userid", kUser}, {"type", "bizcard"}, {"stringtoencode", "k=1&\xC3\xA9 +"}}},
        {"offline messages", [](bizcardRestfullAPI& c, RestCallback cb) { c.getOfflineMessage(cb); }, "GET",
         std::string("/v1.2/messaging/") + kCardToken + "/", "", {}, Basic::Yes},
    });
}

// Covers organisations, their members and groups. Numbers travel as plain decimal text with their
// sign, so type -1 and status -1 arrive as "-1".
TEST_F(BizcardClientTest, OrganisationAndGroupOperationsGolden) {
    // The two group message rows share a path and differ in the last field, touserid for a single
    // user and groupuuid for a group. Their sender comes from the call's first argument. In these
    // bodies and in that of saveOrgGroup the order is body, token, then the ids, and a different
    // order fails the exact comparison.
    check({
        {"save organisation, optional texts empty",
         [](bizcardRestfullAPI& c, RestCallback cb) {
             // A text that is not given is sent as an empty value and its key stays, so imagefile,
             // parentuuid and bizcarduuid are still expected in the query.
             c.saveOrganization("o-1", "Acme & Sons", 2, std::nullopt, std::nullopt, std::nullopt, cb);
         },
         "GET", "/lumoroapi/saveorganization", "",
         {{"uuid", "o-1"}, {"userid", kUser}, {"name", "Acme & Sons"}, {"type", "2"}, {"imagefile", ""},
          {"parentuuid", ""}, {"bizcarduuid", ""}}},
        {"save organisation with image",
         [](bizcardRestfullAPI& c, RestCallback cb) { c.saveOrganization("o-1", "N", -1, "i.png", "p", "b", cb); },
         "GET", "/lumoroapi/saveorganization", "",
         {{"uuid", "o-1"}, {"userid", kUser}, {"name", "N"}, {"type", "-1"}, {"imagefile", "i.png"},
          {"parentuuid", "p"}, {"bizcarduuid", "b"}}},
        {"add org member", [](bizcardRestfullAPI& c, RestCallback cb) { c.addOrgMember("card", "7", "o-1", cb); },
         "GET", "/lumoroapi/addorgmemberbizcard", "",
         {{"orguuid", "o-1"}, {"userid", kUser}, {"memberuserid", "7"}, {"bizcard", "card"}}},
        {"update org member", [](bizcardRestfullAPI& c, RestCallback cb) { c.updateOrgMember("card", "7", "o-1", cb); },
         "GET", "/lumoroapi/updateorgmemberbizcard", "",
         {{"orguuid", "o-1"}, {"userid", kUser}, {"memberuserid", "7"}, {"bizcard", "card"}}},
        {"organisation", [](bizcardRestfullAPI& c, RestCallback cb) { c.getOrganization("o-1", cb); }, "GET",
         "/lumoroapi/getorganization", "", {{"uuid", "o-1"}, {"userid", kUser}}},
        {"organisation with group", [](bizcardRestfullAPI& c, RestCallback cb) { c.getOrganizationWithGroup("o-1", cb); },
         "GET", "/lumoroapi/getorganizationwithgroup", "", {{"uuid", "o-1"}, {"userid", kUser}}},
        {"org members", [](bizcardRestfullAPI& c, RestCallback cb) { c.getOrgMembers("o-1", cb); }, "GET",
         "/lumoroapi/getorgmemberbizcards", "", {{"userid", kUser}, {"orguuid", "o-1"}}},
        {"org role", [](bizcardRestfullAPI& c, RestCallback cb) { c.updateOrgRole("7", "o-1", 3, cb); }, "GET",
         "/lumoroapi/updateorgrole", "", {{"orguuid", "o-1"}, {"userid", kUser}, {"updateuserid", "7"}, {"orgrole", "3"}}},
        {"group", [](bizcardRestfullAPI& c, RestCallback cb) { c.getGroup("g-1", cb); }, "GET", "/lumoroapi/getgroup",
         "", {{"uuid", "g-1"}, {"userid", kUser}}},
        {"my groups", [](bizcardRestfullAPI& c, RestCallback cb) { c.getMyGroups("x", cb); }, "GET",
         "/lumoroapi/getmygroups", "", {{"userid", kUser}}},
        {"group message to user",
         [](bizcardRestfullAPI& c, RestCallback cb) { c.sendGroupMessage("788300", "7", "{\"a\":1}", cb); }, "POST",
         "/lumoroapi/processgroupmsg",
         std::string("body=%7B%22a%22%3A1%7D&token=") + kCardToken + "&fromuserid=788300&touserid=7", {}, Basic::Yes},
        {"group message to group",
         [](bizcardRestfullAPI& c, RestCallback cb) { c.sendGroupMessageWithUUID("788300", "g-1", "hi & bye", cb); },
         "POST", "/lumoroapi/processgroupmsg",
         std::string("body=hi%20%26%20bye&token=") + kCardToken + "&fromuserid=788300&groupuuid=g-1", {}, Basic::Yes},
        {"member status -1", [](bizcardRestfullAPI& c, RestCallback cb) { c.updateGroupMemberStatus("g-1", "7", -1, cb); },
         "GET", "/lumoroapi/updategroupmemberstatus", "",
         {{"groupuuid", "g-1"}, {"userid", kUser}, {"memberuserid", "7"}, {"status", "-1"}}},
        {"add group member", [](bizcardRestfullAPI& c, RestCallback cb) { c.addGroupMember("g-1", "7", "c-7", cb); },
         "GET", "/lumoroapi/addgroupmember", "",
         {{"groupuuid", "g-1"}, {"userid", kUser}, {"memberuserid", "7"}, {"membercarduuid", "c-7"}}},
        {"remove group member", [](bizcardRestfullAPI& c, RestCallback cb) { c.removeGroupMember("g-1", "7", cb); },
         "GET", "/lumoroapi/removegroupmember", "", {{"groupuuid", "g-1"}, {"userid", kUser}, {"memberuserid", "7"}}},
        {"group and members", [](bizcardRestfullAPI& c, RestCallback cb) { c.getGroupAndMembers("g-1", cb); }, "GET",
         "/lumoroapi/getgroupandmembers", "", {{"groupuuid", "g-1"}, {"userid", kUser}}},
        {"save org group", [](bizcardRestfullAPI& c, RestCallback cb) { c.saveOrgGroup("{}", cb); }, "POST",
         "/lumoroapi/saveorggroup", std::string("body=%7B%7D&token=") + kCardToken + "&userid=788300", {}, Basic::Yes},
        {"remove group", [](bizcardRestfullAPI& c, RestCallback cb) { c.removeGroup("g-1", cb); }, "GET",
         "/lumoroapi/removegroup", "", {{"uuid", "g-1"}, {"userid", kUser}}},
    });
}

// Covers the calls that go to the /v1.2/ and location roots. Each row here expects Basic
// credentials, in addition to the token in the path or query.
TEST_F(BizcardClientTest, LegacyConferenceCreditAndLocationGolden) {
    // The token is a path segment here and not just a parameter, so the expected paths are built
    // from the same constant the fixture gives to the client.
    const std::string conf = std::string("/v1.2/conferencing/") + kCardToken + "/";
    const std::string credit = std::string("/v1.2/credit/") + kCardToken + "/";
    // The conference calls share one path, and the method and parameters tell them apart: GET
    // alone reserves while GET with confname asks for information, and DELETE ends the conference
    // unless a member is named too. Expelling and deleting an attendee expect the same request.
    // For mute and lock the action is in the body but the names stay in the query. Location calls
    // carry the token twice, as the leading token and as access_token, and write coordinates with
    // six decimals, so 1.5 becomes 1.500000.
    check({
        {"reserve", [](bizcardRestfullAPI& c, RestCallback cb) { c.reserveConference(cb); }, "GET", conf, "", {},
         Basic::Yes},
        {"participants", [](bizcardRestfullAPI& c, RestCallback cb) { c.addConferencePariticipants("R & D", "1", "a,b", cb); },
         "POST", conf, "name=R%20%26%20D&autocallout=1&notify=a%2Cb", {}, Basic::Yes},
        {"add member", [](bizcardRestfullAPI& c, RestCallback cb) { c.addConferenceMember("c 1", "+5", cb); }, "PUT",
         conf, "", {{"confname", "c 1"}, {"member", "+5"}}, Basic::Yes},
        {"expel", [](bizcardRestfullAPI& c, RestCallback cb) { c.expelConferenceAttendee("c1", "7", cb); }, "DELETE",
         conf, "", {{"confname", "c1"}, {"member", "7"}}, Basic::Yes},
        {"delete attendee", [](bizcardRestfullAPI& c, RestCallback cb) { c.deleteConferenceAttendee("c1", "7", cb); },
         "DELETE", conf, "", {{"confname", "c1"}, {"member", "7"}}, Basic::Yes},
        {"end", [](bizcardRestfullAPI& c, RestCallback cb) { c.endConference("c1", cb); }, "DELETE", conf, "",
         {{"confname", "c1"}}, Basic::Yes},
        {"mute", [](bizcardRestfullAPI& c, RestCallback cb) { c.muteUnmuteConferenceAttendee("a & b", "7", true, cb); },
         "POST", conf, "action=mute", {{"confname", "a & b"}, {"member", "7"}}, Basic::Yes},
        {"unmute", [](bizcardRestfullAPI& c, RestCallback cb) { c.muteUnmuteConferenceAttendee("c1", "7", false, cb); },
         "POST", conf, "action=unmute", {{"confname", "c1"}, {"member", "7"}}, Basic::Yes},
        {"lock", [](bizcardRestfullAPI& c, RestCallback cb) { c.lockUnlockConference("c 1", true, cb); }, "POST", conf,
         "action=lock", {{"confname", "c 1"}}, Basic::Yes},
        {"unlock", [](bizcardRestfullAPI& c, RestCallback cb) { c.lockUnlockConference("c1", false, cb); }, "POST", conf,
         "action=unlock", {{"confname", "c1"}}, Basic::Yes},
        {"info", [](bizcardRestfullAPI& c, RestCallback cb) { c.getConferenceInfo("c1", cb); }, "GET", conf, "",
         {{"confname", "c1"}}, Basic::Yes},
        {"credit", [](bizcardRestfullAPI& c, RestCallback cb) { c.checkAvailableCredit(cb); }, "GET", credit, "", {},
         Basic::Yes},
        {"payment", [](bizcardRestfullAPI& c, RestCallback cb) { c.postPaypalPaymentInfoToServer("{\"id\":\"x+y\"}", cb); },
         "POST", credit, "payment_vendor=paypal&payment_result=%7B%22id%22%3A%22x%2By%22%7D", {}, Basic::Yes},
        {"update location",
         [](bizcardRestfullAPI& c, RestCallback cb) { c.updateLocation(1.5, -33.25, 600, "Ann & Bob", cb); }, "GET",
         "/restapi/v0/lbs/update", "",
         {{"access_token", kCardToken}, {"latitude", "1.500000"}, {"longitude", "-33.250000"}, {"expires", "600"},
          {"displayname", "Ann & Bob"}},
         Basic::Yes},
        {"revoke", [](bizcardRestfullAPI& c, RestCallback cb) { c.revokeLocation(cb); }, "GET", "/restapi/v0/lbs/revoke",
         "", {{"access_token", kCardToken}}, Basic::Yes},
        {"nearby", [](bizcardRestfullAPI& c, RestCallback cb) { c.nearbyLocation(250, cb); }, "GET",
         "/restapi/v0/lbs/nearby", "", {{"access_token", kCardToken}, {"radius", "250"}}, Basic::Yes},
    });
}

// Without a token the parameter has to vanish altogether; an empty "token=" at the front would
// fail the raw query comparison. The check helper cannot be used here, as it insists on a leading
// token for GET.
TEST_F(BizcardClientTest, GetCarriesTokenOnlyWhenSet) {
    cards.setMToken("");
    auto withParams = runOne([](bizcardRestfullAPI& c, RestCallback cb) { c.getSharedCards(cb); });
    EXPECT_EQ(withParams.rawQuery, std::string("userid=") + kNumber) << "the last active number stays after logout";
    // Calls the general entry point with no parameters, so neither the token nor anything else is
    // left to put in the query.
    auto bare = runOne([this](bizcardRestfullAPI& c, RestCallback cb) {
        c.callRestfulApi(service.url("/lumoroapi/ping"), {}, "GET", false, cb);
    });
    EXPECT_EQ(bare.rawQuery, "");
    EXPECT_EQ(bare.queryPairs().size(), 0u);
}

// These calls must neither reach the service nor invoke their callback; a log line is the one sign
// they leave. A caller that waits for the callback would wait for good.
TEST_F(BizcardClientTest, OperationsWithoutEffectSendNothingAndSaySo) {
    plat::log::Capture capture;
    int calls = 0;
    // Shared by the four calls, so a total of zero covers each of them.
    auto count = [&calls](const plat::Value&, const std::optional<lumoro::RestError>&) { ++calls; };
    cards.shareBizcard("7", "im", "a", "f.vcf", "Ann", count);
    cards.receiveBizcard("7", "message", "f.vcf", count);
    cards.saveSuggestion("more colour", count);
    // The token is still set, so the empty number alone has to stop the fetch of offline messages.
    cards.setMActiveNumber("");
    cards.getOfflineMessage(count);
    // There is no event to wait for when nothing should happen, so the loop runs for a short while
    // to give a stray request or callback time to show up before the counts are read.
    testsupport::pumpFor(0.3);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(service.requests().empty());
    for (const char* line : {"shareBizcard has no effect", "receiveBizcard has no effect",
                             "saveSuggestion has no effect", "No active number: offline messages not fetched"})
        EXPECT_TRUE(capture.contains(line)) << line;
}

// saveBizcard2 takes a file name under the documents folder and posts the file's JSON. Both
// encodings have to lead to the same request, although nothing in the files marks which one they
// use.
TEST_F(BizcardClientTest, SavedCardFileIsTheSameJsonInUtf8AndUtf16) {
    // The é is two bytes in UTF-8 and a single unit in UTF-16, so reading the file in the wrong
    // encoding would change the name and not go unnoticed.
    const std::string json = "{\"name\":\"Ren\xC3\xA9 & Co\",\"n\":[1,2]}";
    // An ofstream does not create missing folders, and its failure to open would pass silently
    // here.
    std::filesystem::create_directories(plat::folders::documents());
    // The stream is a temporary, closed at the end of this statement, so the content is on file
    // before the client reads it.
    std::ofstream(plat::folders::documents() / "card8.json", std::ios::binary) << json;
    // The same text as UTF-16 little-endian, no byte-order mark.
    std::string utf16;
    // Writes each unit low byte first: the brace 007B becomes 7B 00 and é, 00E9, becomes E9 00.
    // Binary mode below keeps these bytes as they are.
    for (char16_t unit : std::u16string(u"{\"name\":\"Ren\u00e9 & Co\",\"n\":[1,2]}")) {
        utf16.push_back(static_cast<char>(unit & 0xFF));
        utf16.push_back(static_cast<char>(unit >> 8));
    }
    std::ofstream(plat::folders::documents() / "card16.json", std::ios::binary) << utf16;

    auto fromUtf8 = runOne([](bizcardRestfullAPI& c, RestCallback cb) { c.saveBizcard2("card8.json", cb); });
    auto fromUtf16 = runOne([](bizcardRestfullAPI& c, RestCallback cb) { c.saveBizcard2("card16.json", cb); });
    EXPECT_EQ(fromUtf8.path, "/lumoroapi/savebizcard2");
    // The header names the form type although the body is JSON, and the test holds the client to
    // that combination.
    EXPECT_EQ(fromUtf8.header("Content-Type"), "application/x-www-form-urlencoded");
    // The card is embedded as a parsed value, not as a quoted text, which is why the expected side
    // runs the same JSON through readJson.
    EXPECT_EQ(fromUtf8.json(),
              plat::Value({{"token", kCardToken}, {"userid", kNumber}, {"bizcard", plat::readJson(json).value()}}));
    // Compares the bodies as raw text, so key order and escaping must agree as well, not just the
    // parsed values.
    EXPECT_EQ(fromUtf8.body, fromUtf16.body);

    // A missing card file sends nothing and reports an error to its block.
    service.clearRequests();
    // Uses run directly because runOne expects an "ok" reply and exactly one request.
    auto missing = run([&](auto cb) { cards.saveBizcard2("absent.json", cb); });
    EXPECT_TRUE(missing.error.has_value());
    EXPECT_TRUE(service.requests().empty());
}

// The three calls carry the token in different places, namely the path, the access_token parameter
// and a POST body, so each of these has to be kept out of the log. They also send Basic
// credentials, hence the search for the account password.
TEST_F(BizcardClientTest, TokenAndServiceAccountNeverLogged) {
    plat::log::Capture capture;
    runOne([](bizcardRestfullAPI& c, RestCallback cb) { c.checkAvailableCredit(cb); });
    runOne([](bizcardRestfullAPI& c, RestCallback cb) { c.nearbyLocation(1, cb); });
    runOne([](bizcardRestfullAPI& c, RestCallback cb) { c.saveOrgGroup("{}", cb); });
    // An empty log would pass both searches below without proving anything, so there must be some
    // output first.
    EXPECT_FALSE(capture.joined().empty());
    EXPECT_EQ(capture.joined().find(kCardToken), std::string::npos) << capture.joined();
    EXPECT_EQ(capture.joined().find(kAccountPassword), std::string::npos);
}

// Compares addresses, so two calls must return the very same object and not just equal ones.
TEST(BizcardClientShared, OneInstance) {
    EXPECT_EQ(&bizcardRestfullAPI::shareMyRestfulAPI(), &bizcardRestfullAPI::shareMyRestfulAPI());
    EXPECT_FALSE(bizcardRestfullAPI::machineName().empty());
}
