// Creating a conference from the compose flow against a loopback service and
// a real store file: the picker's titles and limit, the reservation, the web
// record and its member list, the local row, the opened conversation; and
// the failures that must save nothing.

#include <gtest/gtest.h>

#include "ConferenceTestSupport.h"
#include "conference/compose/ComposeActionConferenceBehavior.h"
#include "conference/links/ConferenceEntryPoints.h"
#include "foundation/DataEncoding.h"
#include "foundation/Notification.h"
#include "uikit/screens/OVProgressModalView.h"

using namespace lumoro;
using conftest::ConferenceTest;
using testsupport::Reply;

namespace {

// Follows the creation of a conference from the menu to the opened conversation. pickUsers()
// starts the compose action and fills the picker; its done step brings up the create screen, and
// finishing there reserves a room, posts the record with its members, stores a row and opens the
// dialog. The tests read the result from the service's requests, the database file, the shell's
// lists and the notification that moves a dialog to the top. In requestsAt and waitFor,
// "conference" is the room reservation and "Conference" the web record; the two differ only in
// case.
class CreationTest : public ConferenceTest {
protected:
    void SetUp() override {
        ConferenceTest::SetUp();
        window = std::make_unique<plat::Window>(plat::Rect(100, 100, 600, 500));
        window->makeKeyAndOrderFront();
        navigation = OVViewController::make<OVNavigationController>(plat::Rect(0, 0, 600, 500));
        window->contentView()->addSubview(navigation->view());
        // The shell stands in for the application: it gets the navigation and the create screen
        // that the compose flow will show, so both have to be set before a test picks users.
        shell->navigation = navigation;
        shell->createScreen = OVViewController::make<ComposeConferenceCreateViewController>(plat::Rect(0, 0, 600, 450));
        shell->pane = navigation->view().get();
        Notification::addObserver(observer, DIALOG_TO_TOP, [this](const NotificationEvent& event) {
            // The notification may come without user info or without a dialog under that key; such
            // events are passed over.
            if (event.userInfo)
                if (auto* dialog = event.userInfo->get<std::shared_ptr<TL_conversation>>("dialog"))
                    toTop.push_back(*dialog);
        });
    }
    void TearDown() override {
        // The handler holds a pointer to this fixture, so it is removed before anything else is
        // taken down.
        Notification::removeObserver(observer);
        ConferenceTest::TearDown();
    }

    // "New Conference" from the compose menu, then the picker with these users.
    void pickUsers(size_t count) {
        action = newConference(links);
        // Exactly one picker request is expected, so a test that calls this more than once has to
        // clear shell->picked in between.
        ASSERT_EQ(shell->picked.size(), 1u);
        picker = OVViewController::make<conftest::TestPicker>(plat::Rect(0, 0, 600, 450));
        picker->setAction(action);
        navigation->pushViewController(picker, false);
        for (size_t i = 0; i < count; ++i)
            picker->pick(conftest::user("788100" + std::to_string(i), "User " + std::to_string(i), "81" + std::to_string(i)));
    }
    ComposeActionConferenceBehavior& behavior() {
        // The cast is not checked at run time. It holds because newConference made the action, so
        // this may be called only after pickUsers().
        return static_cast<ComposeActionConferenceBehavior&>(action->behavior());
    }
    bool progressGone() { return !shell->createScreen->progressView(); }
    // Takes the missing progress view as the end of the request. It is true at once if no request
    // was started, so a test has to start one first.
    bool requestEnded() {
        return uitest::pumpUntil([&] { return progressGone(); }, 10);
    }

    std::unique_ptr<plat::Window> window;
    std::shared_ptr<OVNavigationController> navigation;
    std::shared_ptr<conftest::TestPicker> picker;
    std::shared_ptr<ComposeAction> action;
    // Serves only as an identity for adding and removing the observer; its value is never read.
    std::shared_ptr<int> observer = std::make_shared<int>(0);
    std::vector<std::shared_ptr<TL_conversation>> toTop;
};

TEST_F(CreationTest, TitlesCountThePicksAndThePickerStopsAtTheLimit) {
    pickUsers(3);
    EXPECT_EQ(behavior().centerTitle().utf8(), LocalizedStringTable::lookup("Compose.ConferenceTitle") + " - 3/199");
    EXPECT_EQ(behavior().doneTitle(), LocalizedStringTable::lookup("Compose.Next"));
    // Three users are picked already, so this adds 196 more and reaches the limit of 199. The next
    // pick must be refused.
    for (int i = 3; i < 199; ++i) ASSERT_TRUE(picker->pick(conftest::user("79" + std::to_string(i), "U")));
    EXPECT_FALSE(picker->pick(conftest::user("7999999", "One too many")));

    picker->done();
    ASSERT_EQ(navigation->currentController(), shell->createScreen);
    // The behaviour's titles depend on the screen being shown: Next and a count over the picker,
    // Create and no count here.
    EXPECT_EQ(behavior().doneTitle(), LocalizedStringTable::lookup("Compose.Create"));
    EXPECT_EQ(behavior().centerTitle().utf8(), LocalizedStringTable::lookup("Compose.ConferenceTitle"));
    EXPECT_EQ(shell->createScreen->doneButton()->stringValue(), LocalizedStringTable::lookup("Compose.Create"));
    // The 199 members and the header row.
    EXPECT_EQ(shell->createScreen->tableView()->count(), 200u);
}

TEST_F(CreationTest, ThreeUsersNoNameNoVideoMakeTheConferenceItsRowAndConversation) {
    pickUsers(3);
    picker->done();
    // The done button stays off without a name; the behaviour names the conference itself.
    EXPECT_TRUE(shell->createScreen->doneButton()->disable());
    // Called directly because the done button is off and could not start the creation.
    action->behavior().composeDidDone();
    EXPECT_TRUE(shell->createScreen->progressView());

    auto reservation = waitFor("conference");
    ASSERT_TRUE(reservation);
    EXPECT_EQ(reservation->method, "GET");
    EXPECT_EQ(reservation->path, "/restapi/conference/");
    EXPECT_EQ(reservation->rawQuery, "src=pbx&fac=1&video=0");
    // The opened dialog and the notification are awaited together, so the checks on both below do
    // not depend on which comes first.
    ASSERT_TRUE(uitest::pumpUntil([&] { return shell->openedDialogs.size() == 1 && !toTop.empty(); }, 10));
    EXPECT_TRUE(requestEnded());

    auto created = requestsAt("Conference");
    ASSERT_EQ(created.size(), 1u);
    const auto& form = created[0];
    EXPECT_EQ(form.method, "POST");
    EXPECT_EQ(form.field("conf_name"), "My Conference");
    EXPECT_EQ(form.field("type"), "ad hoc");
    EXPECT_EQ(form.field("has_video"), "0");
    EXPECT_EQ(form.field("recurring"), "0");
    EXPECT_EQ(form.field("server_conf_name"), "room-4711");
    EXPECT_EQ(form.field("dialin_number"), "4000");
    EXPECT_EQ(form.field("lumoro_id"), conftest::kOwnNumber);
    const std::string alnum = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string password = form.field("password").value_or("");
    // Password and group id are generated, so only their length and their alphabet can be checked.
    EXPECT_EQ(password.size(), 8u);
    EXPECT_EQ(password.find_first_not_of(alnum), std::string::npos);
    std::string group = form.field("group_uuid").value_or("");
    EXPECT_EQ(group.size(), 16u);
    EXPECT_EQ(group.find_first_not_of(alnum), std::string::npos);
    // A missing field becomes -1 and fails the lower bound.
    long confId = std::stol(form.field("conf_id").value_or("-1"));
    EXPECT_GE(confId, 0);
    EXPECT_LT(confId, 1000000000);

    auto posted = requestsAt("AddConferenceMembers");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].field("group_uuid"), group);
    // The members travel as JSON in base64 inside one form field. Text that cannot be decoded or
    // parsed ends as a discarded value, which is not an object, so the next line stops the test.
    plat::Value data = plat::readJson(textFromBase64String(posted[0].field("data")).value_or("")).value_or(plat::Value::value_t::discarded);
    ASSERT_TRUE(data.is_object());
    ASSERT_EQ(data.size(), 1u);
    const plat::Value& members = data.at("members");
    // The three picks in their order, then the user, who was not picked but is added last.
    ASSERT_EQ(members.size(), 4u);
    EXPECT_EQ(members[0].at("lumoro_id"), "7881000");
    EXPECT_EQ(members[3].at("lumoro_id"), conftest::kOwnNumber);

    EXPECT_EQ(rowCount("SELECT COUNT(*) FROM ConferenceInfoTab"), 1);
    // The Password column stays empty although the store gives the password back two lines on, so
    // it has to be kept somewhere other than in that column.
    EXPECT_EQ(rowCount("SELECT COUNT(*) FROM ConferenceInfoTab WHERE Group_UUID = ? AND Password = ''", {group}), 1);
    EXPECT_EQ(rawText("SELECT Conf_Name FROM ConferenceInfoTab"), "My Conference");
    EXPECT_EQ(store->getConferenceInfos()->front().password, password);
    // Reads the file with a separate program as well. The two bars next to each other in the
    // expected output are the empty password between group and user.
    auto shown = testsupport::runCommand("sqlite3 '" + store->databasePath().string() +
                                         "' \"SELECT Group_UUID || '|' || Password || '|' || Lum_Userid FROM ConferenceInfoTab\"");
    EXPECT_EQ(shown.status, 0) << shown.output;
    EXPECT_EQ(shown.output, group + "||" + conftest::kOwnNumber + "\n");

    auto dialog = shell->openedDialogs.front();
    EXPECT_EQ(dialog->wType, 2);
    ASSERT_TRUE(dialog->conference);
    EXPECT_EQ(dialog->conference->groupUuid, group);
    EXPECT_EQ(dialog->content, LocalizedStringTable::lookup("[Conference]"));
    // Both lists hold the same dialog object, not two equal ones.
    EXPECT_EQ(toTop.front(), dialog);
}

TEST_F(CreationTest, ATypedNameWithVideoReachesTheServiceWhole) {
    pickUsers(1);
    picker->done();
    auto field = shell->createScreen->headerView()->textView();
    // The ampersand, plus, percent sign and spaces all have a meaning in form encoding, so the
    // name arrives whole only if it is escaped on the way out.
    field->setStringValue(std::string("R&D + 100%"));
    // Called by hand after setting the text, to pass the change on as typing would; the done
    // button and the result follow from it.
    shell->createScreen->headerView()->controlTextDidChange();
    shell->createScreen->headerView()->videoBtn()->click();
    ASSERT_FALSE(shell->createScreen->doneButton()->disable());
    shell->createScreen->done();
    auto created = waitFor("Conference");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->field("conf_name"), "R&D + 100%");
    EXPECT_EQ(created->field("has_video"), "1");
    EXPECT_EQ(requestsAt("conference").front().rawQuery, "src=pbx&fac=1&video=1");
    ASSERT_TRUE(uitest::pumpUntil([&] { return shell->openedDialogs.size() == 1; }, 10));
    EXPECT_EQ(rawText("SELECT Conf_Name FROM ConferenceInfoTab"), "R&D + 100%");
}

TEST_F(CreationTest, AClosedReservationPortSavesNothing) {
    uint16_t closedPort;
    {
        // The service takes a free port and gives it up at the end of this block, so a connection
        // to that port is then refused.
        testsupport::TestService gone;
        closedPort = static_cast<uint16_t>(gone.port());
    }
    api.setMUrlRoot("http://127.0.0.1:" + std::to_string(closedPort) + "/restapi/");
    pickUsers(2);
    picker->done();
    action->behavior().composeDidDone();
    EXPECT_TRUE(requestEnded());
    // The progress view is gone already; the extra time would let a late save or request show
    // itself.
    uitest::pumpFor(0.2);
    EXPECT_TRUE(requestsAt("Conference").empty());
    EXPECT_EQ(rowCount("SELECT COUNT(*) FROM ConferenceInfoTab"), 0);
    EXPECT_TRUE(shell->openedDialogs.empty());
    EXPECT_EQ(navigation->currentController(), shell->createScreen);
}

TEST_F(CreationTest, AReservationWithoutARoomAlertsAndSavesNothing) {
    // Three ways to lack a room: no conference at all, a conference without a name, and a
    // conference that is text instead of an object.
    for (const plat::Value& reply :
         {plat::Value{{"status", "ok"}}, plat::Value{{"conference", {{"dialin_number", "4000"}}}},
          plat::Value{{"conference", "room"}}}) {
        answer("conference", Reply::json(reply));
        shell->alerts.clear();
        pickUsers(1);
        picker->done();
        action->behavior().composeDidDone();
        ASSERT_TRUE(uitest::pumpUntil([&] { return !shell->alerts.empty(); }, 10)) << plat::writeJson(reply);
        EXPECT_TRUE(requestEnded());
        EXPECT_EQ(shell->alerts.front().second, LocalizedStringTable::lookup("Conference.NoRoom"));
        // Puts things back for the next round: pickUsers() needs an empty list, and the two steps
        // back take the create screen and the picker off the stack.
        shell->picked.clear();
        navigation->goBackWithAnimation(false);
        navigation->goBackWithAnimation(false);
    }
    EXPECT_TRUE(requestsAt("Conference").empty());
    EXPECT_EQ(rowCount("SELECT COUNT(*) FROM ConferenceInfoTab"), 0);
    EXPECT_TRUE(shell->openedDialogs.empty());
}

TEST_F(CreationTest, AFailedCreateKeepsTheScreenAndDoneCreatesAgain) {
    answer("Conference", Reply::json({{"status", "fail"}}));
    pickUsers(2);
    picker->done();
    action->behavior().composeDidDone();
    ASSERT_TRUE(waitFor("Conference"));
    EXPECT_TRUE(requestEnded());
    uitest::pumpFor(0.2);
    EXPECT_EQ(rowCount("SELECT COUNT(*) FROM ConferenceInfoTab"), 0);
    EXPECT_TRUE(shell->openedDialogs.empty());
    ASSERT_TRUE(behavior().conference());
    // After the failure the behaviour keeps its conference, still marked as new, so the next done
    // creates it and does not update a record that was never made.
    EXPECT_TRUE(behavior().conference()->isNew);

    answer("Conference", Reply::json({{"status", "ok"}}));
    action->behavior().composeDidDone();
    // Waits for the second request, as the failed one is still on record.
    ASSERT_TRUE(waitFor("Conference", 2));
    ASSERT_TRUE(uitest::pumpUntil([&] { return shell->openedDialogs.size() == 1; }, 10));
    // The retry reserves a room of its own and does not reuse the one from the failed attempt, yet
    // only one row is stored.
    EXPECT_EQ(requestsAt("conference").size(), 2u);
    EXPECT_EQ(rowCount("SELECT COUNT(*) FROM ConferenceInfoTab"), 1);
}

}  // namespace
