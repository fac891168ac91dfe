// Auto-call phone books and project page, on an injected clock: the list
// refreshes every 5 seconds while shown and never after Done; refusals 508
// and 509 alert on every failed refresh; a row opens its project page, which
// asks the state without a phone book, titles its button from the reply,
// sends the opposite switch and stays silent on a refused one; the list
// holds its window's keyboard and Down opens a page as a click does.

#include <string>
#include <vector>

#include "CallCenterFixture.h"
#include "ManualTimers.h"
#include "callcenter/CallCenterEntry.h"
#include "callcenter/autoCallPhone.h"
#include "callcenter/autoCallPhoneProject.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/Window.h"

namespace callcentertest {
namespace {

using lumoro::LocalizedStringTable;

// One entry of a "datas" reply: a project record plus two fixed customers, so a page opened from
// it has two table rows. The id is sent as text here; the last test sends a number instead.
plat::Value phoneBook(const std::string& id, const std::string& name) {
    return {{"project", {{"id", id}, {"name", name}, {"create_time", "2026-03-01 09:30"}}},
            {"customers_list", plat::Value::array({{{"name", "Ida"}, {"phone", "+44 7881 200001"}},
                                                   {{"name", "Joe"}, {"phone", "+44 7881 200002"}}})}};
}

// Collects the detail texts in the order shownAlerts gives them, so a test can check wording and
// count in one comparison. A wrong headline fails the test through EXPECT but does not stop the
// collecting.
std::vector<std::string> errorTextsShown() {
    std::vector<std::string> texts;
    for (const auto& alert : lumoro::callcenter::shownAlerts()) {
        EXPECT_EQ(alert->messageText(), LocalizedStringTable::lookup("Alert.Error"));
        texts.push_back(alert->informativeText());
    }
    return texts;
}

// Puts the fixture's context on a clock moved by hand. The base class and the clock member are
// both built before the constructor body runs, which is why the factory can be taken and stored
// there.
class AutoCallTest : public CallCenterTest {
protected:
    AutoCallTest() { context.repeatingTimer = clock.factory(); }
    const std::string booksPath = "GetAutoCallPhonesList/" + std::string(kAgent) + "/0";
    size_t refreshes() { return requestsTo("GET", booksPath); }
    // Gives the page its book and callback before presenting it, then waits for the answer to the
    // state query, so callers get a page whose button title is settled. The wait uses EXPECT_TRUE
    // because gtest's ASSERT macros return without a value and cannot stand in a function that
    // returns one.
    std::shared_ptr<lumoro::autoCallPhoneProject> openPage(const plat::Value& book) {
        auto page = lumoro::OVViewController::make<lumoro::autoCallPhoneProject>(context);
        page->setMProjectDict(book);
        page->setMCallBack([this](int value) { pageReports.push_back(value); });
        presenter.presentModal(page);
        EXPECT_TRUE(testsupport::pumpUntil([&] { return page->replies() == 1; }));
        return page;
    }
    ManualTimers clock;
    std::vector<int> pageReports;
};

TEST_F(AutoCallTest, TheListRefreshesEveryFiveSecondsAndNotAfterDone) {
    replyJson("GET", booksPath, {{"status", "ok"}, {"code", "1"}, {"datas", plat::Value::array({phoneBook("4", "Spring")})}});
    auto books = lumoro::openAutoCallPhone(context);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return books->replies() == 1; }));
    EXPECT_EQ(books->tableView().numberOfRows(), 1u);
    // From 0, ticks fall due at 5 and 10; the next one, at 15, is still pending at 11. With the
    // request sent on opening that makes three.
    clock.advance(11);
    ASSERT_TRUE(waitFor("GET", booksPath, 3));
    // Waiting for three requests would not notice a fourth, so settle lets stragglers arrive
    // before the exact count.
    settle();
    EXPECT_EQ(refreshes(), 3u) << "one at opening, then at 5 s and 10 s";
    books->doDone();
    EXPECT_TRUE(books->isClosed());
    EXPECT_EQ(clock.running(), 0u);
    // Without the cancel, moving from 11 to 41 would fire six ticks, at 15, 20, 25, 30, 35 and 40,
    // so an unchanged count shows that the refresh has really ended.
    clock.advance(30);
    settle();
    EXPECT_EQ(refreshes(), 3u);
}

TEST_F(AutoCallTest, EveryRefusedRefreshShowsItsAlertAgain) {
    struct Case {
        std::string code, text;
    };
    for (const Case& c : std::vector<Case>{{"509", "access_token is failed or not access"}, {"508", "umoro_id is failed"}}) {
        SCOPED_TRACE(c.code);
        replyJson("GET", booksPath, {{"status", "failed"}, {"code", c.code}});
        auto books = lumoro::openAutoCallPhone(context);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return books->replies() == 1; }));
        EXPECT_EQ(errorTextsShown(), std::vector<std::string>{LocalizedStringTable::lookup(c.text)});
        clock.advance(5);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return books->replies() == 2; }));
        EXPECT_EQ(errorTextsShown().size(), 2u) << "once per failed refresh";
        // Each alert is a sheet on the one before: the newest ends first, then the list.
        auto alerts = lumoro::callcenter::shownAlerts();
        for (auto it = alerts.rbegin(); it != alerts.rend(); ++it) (*it)->pressButton(0);
        books->doDone();
        // The next code opens a new list and compares all shown alerts, so one left over from this
        // round would spoil its count.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return lumoro::callcenter::shownAlerts().empty(); }));
    }
}

TEST_F(AutoCallTest, OtherRepliesShowNothingAndKeepTheListEmpty) {
    // The replies are used in order, one per refresh: a book, "ok" with another code, a refusal
    // that is neither 508 nor 509, text that is no JSON, and "ok" without "datas".
    service.replySequence("GET", "/php/" + booksPath,
                          {Reply::json({{"status", "ok"}, {"code", "1"}, {"datas", plat::Value::array({phoneBook("4", "A")})}}),
                           Reply::json({{"status", "ok"}, {"code", "2"}}), Reply::json({{"status", "failed"}, {"code", "7"}}),
                           Reply::text("<p>not json</p>"), Reply::json({{"status", "ok"}, {"code", "1"}})});
    auto books = lumoro::openAutoCallPhone(context);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return books->replies() == 1; }));
    // Reply 1 was awaited above, so the loop starts at 2. That second reply is the one that meets
    // a filled list and must clear it; the three after it must add nothing.
    for (int reply = 2; reply <= 5; ++reply) {
        clock.advance(5);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return books->replies() == reply; }));
        EXPECT_TRUE(books->autoCallPhoneArray().empty());
    }
    EXPECT_TRUE(errorTextsShown().empty());
    EXPECT_EQ(books->tableView().numberOfRows(), 0u) << "an \"ok\" without \"datas\" is an empty list";
}

TEST_F(AutoCallTest, ARowOpensItsProjectPageAndASwitchRefreshesTheList) {
    replyJson("GET", booksPath,
              {{"status", "ok"}, {"code", "1"}, {"datas", plat::Value::array({phoneBook("4", "Spring"), phoneBook("5", "Fall")})}});
    // One path serves both the state query and the switch, told apart by "type". Code "1" on the
    // switch is what makes the page accept it and close.
    service.handle("POST", "/php/processAutoCallStatus", [](const testsupport::RecordedRequest& request) {
        if (request.field("type") == "select")
            return Reply::json({{"status", "ok"}, {"code", "1"}, {"auto_call_status", "open"}});
        return Reply::json({{"status", "ok"}, {"code", "1"}});
    });
    auto books = lumoro::openAutoCallPhone(context);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return books->replies() == 1; }));
    books->tableView().selectRow(1);
    auto page = presenter.newest<lumoro::autoCallPhoneProject>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return page->replies() == 1; }));
    EXPECT_EQ(page->title(), LocalizedStringTable::lookup("Auto Call Phone Project"));
    EXPECT_EQ(page->projectName()->stringValue(), "Fall");
    EXPECT_EQ(page->createDate()->stringValue(), "2026-03-01 09:30");
    EXPECT_EQ(page->tableView().numberOfRows(), 2u);
    const auto select = waitFor("POST", "processAutoCallStatus");
    ASSERT_TRUE(select);
    // The query is compared field by field, order included. Its phoneBookId is the literal text
    // "(null)", though the page already has its book; the switch below carries the real id, "5".
    EXPECT_EQ(fieldsOf(*select), (std::vector<std::pair<std::string, std::string>>{
                                     {"lumoro_id", kAgent}, {"type", "select"}, {"phoneBookId", "(null)"}}));
    EXPECT_EQ(page->openOrClose()->title(), LocalizedStringTable::lookup("Open"));
    page->doOpenOrClose();
    const auto change = waitFor("POST", "processAutoCallStatus", 2);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->field("type"), "close");
    EXPECT_EQ(change->field("phoneBookId"), "5");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return page->isClosed(); }));
    EXPECT_EQ(page->openOrClose()->title(), LocalizedStringTable::lookup("Close"));
    // The clock is not moved in this test, so a second list request can only come from the switch
    // and not from a timer tick.
    EXPECT_TRUE(waitFor("GET", booksPath, 2)) << "the switch refreshes the list";
    // The same row opens its page again, with the customers' texts whole.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return books->replies() == 2; }));
    books->tableView().selectRow(1);
    auto again = presenter.newest<lumoro::autoCallPhoneProject>();
    ASSERT_TRUE(again);
    EXPECT_NE(again, page);
    auto cell = again->viewForRow(again->tableView(), 0);
    for (const auto& field : cell->subviews()) {
        auto label = std::dynamic_pointer_cast<plat::TextField>(field);
        ASSERT_TRUE(label);
        // The laid-out width is kept before sizeToFit replaces it with the width the text needs; a
        // needed width above the given one means clipped text.
        const double given = label->frame().size.width;
        label->sizeToFit();
        EXPECT_LE(label->frame().size.width, given) << label->stringValue() << " is cut";
    }
    again->close();
    // The list holds its window's keyboard: Down opens the first book's page.
    plat::Window* window = presenter.windowOf(*books);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->firstResponder(), &books->tableView());
    plat::synth::keyDown(*window, plat::KeyCode::DownArrow);
    auto first = presenter.newest<lumoro::autoCallPhoneProject>();
    // The newest page could still be one opened earlier, so a non-null result alone would not
    // prove that the key opened another.
    ASSERT_TRUE(first && first != again) << "Down opened no page";
    EXPECT_EQ(first->projectName()->stringValue(), "Spring");
}

TEST_F(AutoCallTest, TheButtonFollowsTheReportedStateAndSendsTheOppositeSwitch) {
    // The title is expected both before and after the press, since the switch is refused in each
    // case; sends is the "type" that the press must carry.
    struct Case {
        const char* what;
        plat::Value selectReply;
        std::string title, sends;
    };
    const std::vector<Case> cases{
        {"open", {{"status", "ok"}, {"code", "1"}, {"auto_call_status", "open"}}, "Open", "close"},
        {"closed", {{"status", "ok"}, {"code", "1"}, {"auto_call_status", "close"}}, "Close", "open"},
        {"empty", {{"status", "ok"}, {"code", "1"}, {"auto_call_status", ""}}, "Close", "open"},
        {"missing", {{"status", "ok"}, {"code", "1"}}, "Close", "open"},
        {"refused select keeps the layout's title", {{"status", "failed"}, {"code", "509"}}, "Close", "open"},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service.handle("POST", "/php/processAutoCallStatus", [&c](const testsupport::RecordedRequest& request) {
            if (request.field("type") == "select") return Reply::json(c.selectReply);
            return Reply::json({{"status", "ok"}, {"code", "508"}});
        });
        pageReports.clear();
        auto page = openPage(phoneBook("4", "Spring"));
        EXPECT_EQ(page->openOrClose()->title(), LocalizedStringTable::lookup(c.title));
        page->doOpenOrClose();
        // The service counts requests across all cases, and each page sends two, a query and a
        // switch. The third case therefore waits for the sixth request.
        sent += 2;
        const auto change = waitFor("POST", "processAutoCallStatus", sent);
        ASSERT_TRUE(change);
        EXPECT_EQ(change->field("type"), c.sends);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return page->replies() == 2; }));
        EXPECT_FALSE(page->isClosed()) << "\"ok\" with \"508\" keeps the page";
        EXPECT_EQ(page->openOrClose()->title(), LocalizedStringTable::lookup(c.title));
        EXPECT_TRUE(pageReports.empty());
        // Code "508" with status "failed" raises an alert on the list, but as the answer to a
        // switch it must pass without an alert, a report or a new title.
        EXPECT_TRUE(lumoro::callcenter::shownAlerts().empty());
        page->close();
    }
}

TEST_F(AutoCallTest, APhoneBookWithoutCustomersShowsAnEmptyTable) {
    replyJson("POST", "processAutoCallStatus", {{"status", "ok"}, {"code", "1"}, {"auto_call_status", "open"}});
    auto page = openPage({{"project", {{"id", 4}, {"name", "<b>Bare</b>"}}}});
    EXPECT_EQ(page->tableView().numberOfRows(), 0u);
    EXPECT_EQ(page->projectName()->stringValue(), "<b>Bare</b>");
    // Here project is a text rather than a record. Of the two list entries only the object makes a
    // row, even with a null name; the bare 5 is dropped.
    auto odd = openPage({{"project", "none"}, {"customers_list", plat::Value::array({5, {{"name", nullptr}}})}});
    EXPECT_EQ(odd->tableView().numberOfRows(), 1u) << "only customer records count";
}

}  // namespace
}  // namespace callcentertest
