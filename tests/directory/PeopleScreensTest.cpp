// The people screens offscreen: the user picker (deferred rows, the own
// entry, the limit, transliterated search, refills), the contacts list
// against the test service (sorting, the add-contact row, large lists,
// choosing a user) and the own-profile form (what it sends, the replies,
// the patterns, and that typing never touches the session's record).

#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "ServiceTestSupport.h"
#include "chat/engine/Crypto.h"
#include "chat/engine/MessagesUtils.h"
#include "directory/model/PlainDirectoryHolder.h"
#include "directory/model/lumCompanyDirectory.h"
#include "directory/picker/SelectUserRowView.h"
#include "directory/picker/SelectUsersTableView.h"
#include "directory/ui/AddContactViewController.h"
#include "directory/ui/ContactRows.h"
#include "directory/ui/ContactsViewController.h"
#include "directory/ui/OwnProfileRules.h"
#include "directory/ui/UserInfoContainerView.h"
#include "directory/ui/UserInfoShortButtonView.h"
#include "directory/ui/UserInfoview.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "foundation/images/ImageUtils.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"
#include "testsupport/TestEnvironment.h"
#include "uikit/controls/OVTextButton.h"
#include "uikit/menus/SorvantaPopover.h"
#include "uikit/text/OVTextField.h"

namespace {

using namespace lumoro;
using plat::Value;

// The user id is 7000 plus the short id, so colleague(5) has the id "7005", which the picker tests
// use as the own entry. No extension is set. A test that needs one, or a field of an odd type,
// builds its own value.
Value colleague(int id, const std::string& first, const std::string& last = "Lee") {
    return {{"id", id}, {"userid", std::to_string(7000 + id)}, {"firstname", first}, {"lastname", last}};
}

// Goes through the real decoder with the same response/users nesting the service reply has, so the
// tests work on decoded records and not on hand-made ones. The list is taken by value and its
// entries are moved out, which is why callers with a large list pass it with std::move.
std::shared_ptr<lumCompanyDirectory> pickerDirectory(std::vector<Value> users) {
    Value list = Value::array();
    for (auto& u : users) list.push_back(std::move(u));
    return lumCompanyDirectory::decodeCompanyDirectoryFromDictionary({{"response", {{"users", list}}}});
}

// Seconds since `start`: the deferred rows come no earlier than their delay
// (a loaded machine only makes them later).
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Adding 1000 keeps the names the same width ("User1001", "User1002" and so on), so ordering by
// name gives the same order as ordering by id. With plain numbers "User10" would come before
// "User2", and the checks on the last listed id would depend on the sorting.
std::vector<Value> numberedColleagues(int count) {
    std::vector<Value> users;
    for (int i = 1; i <= count; ++i) users.push_back(colleague(i, "User" + std::to_string(1000 + i)));
    return users;
}

// Keeps one entry per call, in order, whether a row was checked or unchecked. The size of the list
// is therefore the number of notifications and not the number of selected users.
class RecordingDelegate : public SelectTableDelegate {
public:
    void selectTableDidChangedItem(const std::shared_ptr<picker::SelectUserItem>& item) override { told.push_back(item); }
    std::vector<std::shared_ptr<picker::SelectUserItem>> told;
};

// ---- The user picker ----

class PickerTest : public ::testing::Test {
protected:
    // The directory source is a lambda that reads the fixture's member when the picker asks. A
    // test can thus assign the directory after SetUp, and swap it between two calls of ready(),
    // without registering anything again. The own id 7005 matches colleague(5), so any numbered
    // list of five or more contains the own entry.
    void SetUp() override {
        picker = OVTableView::makeAs<SelectUsersTableView>(plat::Rect{0, 0, 300, 400});
        picker->setDirectorySource([this] { return directory; });
        picker->setOwnIdSource([] { return std::string("7005"); });
        picker->setSelectDelegate(delegate);
    }
    // Starts at row 1 because row 0 is the search row. The ids come in table order, duplicates
    // included, so the callers can check order, the last row and repeated users with the same
    // list.
    std::vector<std::string> listedIds() const {
        std::vector<std::string> ids;
        for (size_t row = 1; row < picker->count(); ++row)
            if (auto item = std::dynamic_pointer_cast<picker::SelectUserItem>(picker->itemAtPosition(row)))
                ids.push_back(item->lumUser->lumUserId());
        return ids;
    }
    // A click on a row's view, as the row view takes it.
    void click(size_t row) {
        // The view is made for one click and then dropped, so the checked state has to live
        // outside it. That is what lets a second click on the same row, through a new view,
        // uncheck it.
        auto view = OVView::make<SelectUserRowView>(plat::Rect{0, 0, 300, 50});
        view->setItem(picker->itemAtPosition(row), false);
        view->toggleByClick();
    }

    std::shared_ptr<lumCompanyDirectory> directory;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<SelectUsersTableView> picker;
};

TEST_F(PickerTest, ThirtyRowsAtOnceAndTheRestLaterWithoutTheOwnEntry) {
    // Ids 7001 to 7032 are 32 users. Without 7005 there are 31, one more than the 30 listed at
    // once, which is the smallest list that leaves a row for later.
    directory = pickerDirectory(numberedColleagues(32));  // 31 after the own entry (7005)
    // Taken before ready(), so the measured time includes the first fill and can't come out
    // shorter than the picker's own delay. The check below asks for 0.28 s and not the full 0.3 s,
    // to allow for timer rounding.
    const auto start = std::chrono::steady_clock::now();
    picker->ready();
    ASSERT_EQ(picker->count(), 31u);  // the search row and 30 users
    EXPECT_TRUE(std::dynamic_pointer_cast<SelectUsersSearchItem>(picker->itemAtPosition(0)));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return picker->count() == 32; }));
    EXPECT_GE(secondsSince(start), 0.28) << "the 31st user comes 0.3 s after the first 30";
    const auto ids = listedIds();
    EXPECT_EQ(ids.back(), "7032");
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "7005"), 0);

    // This is the boundary from the other side: 31 users less the own entry are exactly 30. The
    // count is checked right after ready() without running the event loop, so all the rows must
    // have been added by the call itself.
    directory = pickerDirectory(numberedColleagues(31));  // 30 after the own entry: nothing deferred
    picker->ready();
    EXPECT_EQ(picker->count(), 31u);
}

// The users after the first rows are sorted out later, on the chat stage
// queue: an id already listed among the first rows, an exception or the own
// entry is still never listed twice or at all.
TEST_F(PickerTest, TheLaterRowsKeepOneRowPerIdAndLeaveOutTheExceptions) {
    // The first 30 rows are 7001 to 7031 without 7005. That puts 7003 among the rows listed at
    // once, and 7035 and the excepted 7038 among the later ones, so the later step has to compare
    // with both groups. The three entries added at the end must not produce a row.
    std::vector<Value> users = numberedColleagues(40);
    users.push_back(colleague(3, "Again"));    // 7003, among the first rows
    users.push_back(colleague(35, "Twice"));  // 7035, among the later rows
    users.push_back(colleague(5, "Own"));     // the own entry
    directory = pickerDirectory(std::move(users));
    picker->setExceptions({"7038"});
    picker->ready();
    ASSERT_EQ(picker->count(), 31u);
    // Waits for any growth and not for the exact count. The ids are then read without further
    // waiting, so the remaining rows have to arrive in one insertion: 40 users less 7005 and 7038
    // make 38. A wrong number shows up as a failed comparison and not as a timeout.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return picker->count() > 31; }));
    const auto ids = listedIds();
    EXPECT_EQ(ids.size(), 38u) << "40 colleagues without the own entry and the exception";
    for (const char* id : {"7003", "7035"}) EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 1) << id;
    for (const char* id : {"7005", "7038"}) EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 0) << id;
    EXPECT_EQ(ids.back(), "7040");
}

TEST_F(PickerTest, ARefillDropsTheInsertionPendingFromTheFillBefore) {
    directory = pickerDirectory(numberedColleagues(40));
    picker->ready();
    // The event loop has not run since the first ready(), so the first fill's later rows are still
    // waiting when the second fill starts. If they were inserted as well, the users after the
    // first 30 would be listed twice.
    picker->ready();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return picker->count() == 40; }));  // 39 users and the search row
    // Twice the 0.3 s delay, so that a leftover insertion from the first fill would have arrived
    // before the rows are counted. Reaching 40 rows once doesn't prove that the table stays there.
    testsupport::pumpFor(0.6);
    const auto ids = listedIds();
    EXPECT_EQ(ids.size(), 39u);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    // Every row is the one its hash names in the table's map.
    for (size_t row = 1; row < picker->count(); ++row)
        EXPECT_EQ(picker->itemByHash(picker->itemAtPosition(row)->hash()), picker->itemAtPosition(row));
}

TEST_F(PickerTest, AtTheLimitAnotherCheckIsIgnoredAndNobodyIsTold) {
    // The own entry 7005 is among the six, so five users are listed in rows 1 to 5. Row 4 is thus
    // a real user that can be checked, and its refusal comes from the limit.
    directory = pickerDirectory(numberedColleagues(6));
    picker->ready();
    picker->setSelectLimit(3);
    for (size_t row : {1, 2, 3}) click(row);
    ASSERT_EQ(delegate->told.size(), 3u);
    click(4);
    EXPECT_EQ(delegate->told.size(), 3u);
    EXPECT_EQ(picker->selectedItems().size(), 3u);
    // Counting the notifications: three checks, nothing for the refused fourth, then one for
    // unchecking row 2 and one for checking row 4, which makes five. The selection goes from 3 to
    // 2 and back to 3, now rows 1, 3 and 4.
    click(2);  // unchecking lets another in
    click(4);
    EXPECT_EQ(delegate->told.size(), 5u);
    EXPECT_EQ(picker->selectedItems().size(), 3u);
    // A new limit unchecks every row, and tells nobody.
    picker->setSelectLimit(2);
    EXPECT_TRUE(picker->selectedItems().empty());
    EXPECT_EQ(delegate->told.size(), 5u);
}

TEST_F(PickerTest, SearchMatchesNamesIgnoringCaseAndAcrossLatinAndCyrillic) {
    // The first three users match in different ways: a Cyrillic first name, a Latin first name and
    // a last name that starts with the searched text. The fourth has no match in either alphabet,
    // so it shows that the search filters at all. Both spellings of the query must give the same
    // three users.
    directory = pickerDirectory({colleague(1, "Иван", "Петров"), colleague(2, "Ivan", "Smith"), colleague(3, "Olga", "Ivanova"),
                             colleague(4, "Tom", "Ext")});
    picker->ready();
    picker->search("ivan");
    EXPECT_EQ(listedIds(), (std::vector<std::string>{"7001", "7002", "7003"}));
    picker->search("Иван");
    EXPECT_EQ(listedIds(), (std::vector<std::string>{"7001", "7002", "7003"}));
    // A query of blanks counts as no query and brings the whole list back. It also shows that the
    // filtered-out user was hidden and not lost.
    picker->search("   ");
    EXPECT_EQ(listedIds(), (std::vector<std::string>{"7001", "7002", "7003", "7004"}));
    picker->search("7004");  // never the id line
    EXPECT_EQ(listedIds(), std::vector<std::string>{});
}

TEST_F(PickerTest, ExceptionsBeforeReadyLeaveOutEveryRowAfterOnlyTheFirst) {
    // The id 7001 occurs twice on purpose. With the exception set before the fill, both entries
    // have to be skipped, not just the first one found.
    directory = pickerDirectory({colleague(1, "Ann"), colleague(2, "Bo"), colleague(1, "Ann again")});
    picker->setExceptions({"7001"});
    picker->ready();
    EXPECT_EQ(listedIds(), std::vector<std::string>{"7002"});
    picker->setExceptions({});
    picker->ready();
    ASSERT_EQ(listedIds().size(), 2u);  // one row per user: the second 7001 shares the first one's row
    // There is no ready() after this call: exceptions given to a filled table take effect on the
    // rows already there. The earlier call with an empty list is followed by ready(), which brings
    // the excepted user back.
    picker->setExceptions({"7002"});
    EXPECT_EQ(listedIds(), std::vector<std::string>{"7001"});
}

TEST_F(PickerTest, TheSecondLineShowsTheExtensionOnlyWhenThereIsOne) {
    auto withExt = std::make_shared<lumDirectoryUser>();
    withExt->lumUserId_ = "7001";
    withExt->ext = "12";
    EXPECT_EQ(picker::SelectUserItem::lastSeenOf(*withExt), "7001 Ext:12");
    withExt->ext = "";
    EXPECT_EQ(picker::SelectUserItem::lastSeenOf(*withExt), "7001");
    // This record comes from the decoder and has no extension at all, as opposed to the empty one
    // above; both must leave the label out. It has no last name either, so the title is the first
    // name followed by the separating blank, with the markup kept as plain characters.
    auto without = lumDirectoryUser::decodeDirectoryUserFromDictionary({{"userid", "7002"}, {"firstname", "<b>C</b>"}});
    EXPECT_EQ(picker::SelectUserItem::lastSeenOf(*without), "7002");
    EXPECT_EQ(picker::SelectUserItem(without).title, "<b>C</b> ");
}

// A row draws its name and id line itself: each line shows the pixels a
// borderless label of that line's frame showed over the white row, clipped
// the same way, with and without the check button and for a name longer
// than its line.
TEST_F(PickerTest, ARowDrawsItsTwoLinesAsTheLabelsOfThoseFramesDid) {
    // Sixty wide letters can't fit a row of 300 points at this font size, so the second user tests
    // the clipping at the end of the line. The first user has a short name that fits.
    directory = pickerDirectory({colleague(1, "Ann"), colleague(2, std::string(60, 'W'), "Longname")});
    picker->ready();
    struct Case {
        const char* name;
        size_t row;
        size_t limit;
    };
    const Case cases[] = {{"with the check button", 1, 1}, {"without it", 1, 0}, {"a name past its line", 2, 1}};
    for (const Case& c : cases) {
        // The limit is set before the row takes its item, because it decides whether the check
        // button is shown. The two line frames are read from the row afterwards, so the labels are
        // placed where this row really draws.
        picker->setSelectLimit(c.limit);
        auto row = OVView::make<SelectUserRowView>(plat::Rect{0, 0, 300, 50});
        row->setItem(picker->itemAtPosition(c.row), false);
        auto item = row->item();
        ASSERT_TRUE(item) << c.name;
        auto labels = OVView::make(plat::Rect{0, 0, 300, 50});
        // The labels draw no background of their own, so the white behind them has to come from
        // the container. Without it their text would be blended over something other than the
        // row's white, and the pixels at the edges of the letters would differ.
        labels->setBackgroundColor(plat::Color::rgb(1, 1, 1));
        const struct {
            plat::Rect frame;
            std::string text;
            const char* font;
            plat::Color colour;
        } lines[] = {{row->titleFrame(), item->title, "HelveticaNeue-Medium", plat::Color::rgb(0.2, 0.2, 0.2)},
                     {row->lastSeenFrame(), item->lastSeen, "HelveticaNeue", plat::Color::rgb255(174, 174, 174)}};
        for (const auto& line : lines) {
            auto label = std::make_shared<OVTextField>(line.frame);
            label->setEditable(false);
            label->setSelectable(false);
            label->setBordered(false);
            label->setBezeled(false);
            label->setDrawsBackground(false);
            label->setFont(plat::Font::named(line.font, 12));
            label->setTextColor(line.colour);
            label->setStringValue(line.text);
            labels->addSubview(label);
        }
        // Both views are 300 by 50, so the same coordinates address the same point in the two
        // images and can be compared directly.
        const plat::ImagePtr drawn = row->snapshot(), expected = labels->snapshot();
        ASSERT_TRUE(drawn && expected) << c.name;
        // Counting the differing pixels alone would pass if both images were blank. The inked
        // count makes sure that the labels drew text, so that agreement means something.
        size_t inked = 0, differing = 0;
        for (const auto& line : lines)
            for (int y = int(line.frame.minY()); y < int(line.frame.maxY()); ++y)
                for (int x = int(line.frame.minX()); x < 300; ++x) {  // what passes the line's end too
                    const plat::Color want = expected->pixelAt(x, y);
                    if (want != plat::Color::rgb(1, 1, 1)) ++inked;
                    if (drawn->pixelAt(x, y) != want) ++differing;
                }
        EXPECT_GT(inked, 100u) << c.name << ": the labels show text";
        EXPECT_EQ(differing, 0u) << c.name;
    }
}

// The check button slides in and out over 0.1 s while its row can be seen,
// and pulses when it changes state; a row out of sight changes at once.
TEST_F(PickerTest, TheCheckButtonSlidesInAndOutAndPulsesOnAClick) {
    // With the manual clock animations move only when the test advances them, so a state halfway
    // through can be checked whatever the machine's speed. The engine is shared, which is why the
    // last line of the test gives the normal clock back to the tests after it.
    plat::AnimationEngine::shared().useManualClock(true);
    directory = pickerDirectory({colleague(1, "Ann"), colleague(2, "Bo")});
    picker->ready();
    // Limit 0 is set before the rows take their items, so both start without a check button. The
    // later change to 1 is then a real transition with something to animate.
    picker->setSelectLimit(0);
    plat::Window window(plat::Rect{0, 0, 300, 200});
    window.makeKeyAndOrderFront();
    auto shown = OVView::make<SelectUserRowView>(plat::Rect{0, 100, 300, 50});
    // The window is 200 points high. The first row lies at 100 to 150 and can be seen, while this
    // one lies entirely below the window, so the same change of limit must be animated for one and
    // immediate for the other.
    auto hidden = OVView::make<SelectUserRowView>(plat::Rect{0, -400, 300, 50});  // scrolled out of sight
    window.contentView()->addSubview(shown);
    window.contentView()->addSubview(hidden);
    shown->setItem(picker->itemAtPosition(1), false);
    hidden->setItem(picker->itemAtPosition(2), false);
    auto& button = *shown->selectButton();
    EXPECT_TRUE(button.isHidden()) << "limit 0: no check button";
    EXPECT_EQ(shown->selectOrigin().x, 0);
    auto advance = [](double seconds) { plat::AnimationEngine::shared().advance(seconds); };

    picker->setSelectLimit(1);
    // These row views were made by the test and not by the table, so the test itself tells them
    // that the selection limit has changed.
    shown->needUpdateSelectType();
    hidden->needUpdateSelectType();
    EXPECT_FALSE(hidden->selectButton()->isHidden());
    EXPECT_EQ(hidden->selectButton()->animationForKey("slide"), nullptr) << "out of sight: at once";
    EXPECT_EQ(hidden->selectButton()->position().x, SelectUserRowView::kCheckX);
    ASSERT_NE(button.animationForKey("slide"), nullptr);
    EXPECT_FALSE(button.isHidden());
    advance(0);
    // Halfway through the 0.1 s slide. The presentation values are what is on screen at this
    // moment, so they must lie strictly between start and end; position() is the button's own
    // value. The next step of 0.06 brings the total to 0.11 s, just past the end.
    advance(0.05);
    EXPECT_GT(button.presentationPosition().x, 0);
    EXPECT_LT(button.presentationPosition().x, SelectUserRowView::kCheckX);
    EXPECT_GT(button.presentationOpacity(), 0);
    EXPECT_LT(button.presentationOpacity(), 1);
    advance(0.06);
    EXPECT_EQ(button.animationForKey("slide"), nullptr);
    EXPECT_EQ(button.position().x, SelectUserRowView::kCheckX);
    EXPECT_EQ(button.presentationOpacity(), 1);
    EXPECT_FALSE(button.isHidden());

    // A click checks the row and pulses the button to 90 % and back.
    EXPECT_TRUE(shown->toggleByClick());
    EXPECT_TRUE(button.isChecked());
    advance(0);
    // Half of the first step: the button is shrinking, so its scale is below 1 but has not yet
    // reached kPulseScale.
    advance(SelectUserRowView::kPulseStepSeconds / 2);
    EXPECT_LT(button.presentationScale(), 1);
    EXPECT_GT(button.presentationScale(), SelectUserRowView::kPulseScale);
    // The extra 0.001 s carries the clock over the end of the shrinking step. An animation under
    // the same key must then exist again, because the pulse is two animations in a row, the second
    // one starting when the first has finished.
    advance(SelectUserRowView::kPulseStepSeconds / 2 + 0.001);
    ASSERT_NE(button.animationForKey("scale"), nullptr) << "the way back follows";
    advance(0);
    advance(SelectUserRowView::kPulseStepSeconds + 0.001);
    EXPECT_EQ(button.animationForKey("scale"), nullptr);
    EXPECT_EQ(button.presentationScale(), 1);

    // Back to limit 0: the button slides out and ends hidden.
    picker->setSelectLimit(0);
    shown->needUpdateSelectType();
    advance(0);
    advance(SelectUserRowView::kSlideSeconds + 0.01);
    EXPECT_TRUE(button.isHidden());
    EXPECT_EQ(button.position().x, 0);
    plat::AnimationEngine::shared().useManualClock(false);
}

// ---- The contacts list ----

class ContactsTest : public servicetest::ServiceTest {
protected:
    // The holder refers to the api that comes from the base class, which is constructed before
    // this class's members. The id source returns "1001", the same id that appears in the request
    // paths below.
    ContactsTest() : holder(api, [] { return std::optional<std::string>("1001"); }, nullptr) {}
    void SetUp() override {
        // The default answer for the device states, used by the tests that don't replace it. It
        // names 7002 alone, so a test can tell whether a state reached the right user.
        service.reply("GET", "/php/GetOrgPhoneStatusByLumoroId/1001/0",
                      testsupport::Reply::json({{"response", {{"status", "ok"},
                                                              {"endpoints", Value::array({{{"lumoro_id", "7002"},
                                                                                           {"mobile1_status", "online"}}})}}}}));
    }
    // The default argument takes the pause from a default ContactsLinks, so just the test about
    // repeated reads shortens it. The links hold plain pointers to the fixture's holder and api;
    // the controller is a local variable of the test body and is gone before the fixture is
    // destroyed.
    std::shared_ptr<ContactsViewController> open(double rereadSeconds = ContactsLinks().rereadSeconds) {
        ContactsLinks links;
        links.rereadSeconds = rereadSeconds;
        links.directory = &holder;
        links.api = &api;
        links.callId = [] { return std::string("1001"); };
        links.openConversation = [this](const std::shared_ptr<lumDirectoryUser>& user) { opened.push_back(user->lumUserId()); };
        return ContactsViewController::make(links, {0, 0, 300, 500});
    }
    std::vector<std::string> firstNames(const ContactsViewController& contacts) {
        std::vector<std::string> names;
        for (size_t row = 1; row < contacts.tableView()->count(); ++row)
            if (auto item = std::dynamic_pointer_cast<ContactUserItem>(contacts.tableView()->itemAtPosition(row)))
                names.push_back(item->lumUser->firstname.value_or(""));
        return names;
    }

    PlainDirectoryHolder holder;
    std::vector<std::string> opened;
};

TEST_F(ContactsTest, UsersSortByFirstNameUnderTheAddContactRowAfterEveryLoad) {
    // The mixed case is deliberate: compared byte by byte, "B" would come before "a" and "c". The
    // expected order a, B, c shows that case is ignored. Three users and the add-contact row make
    // four rows.
    holder.setCompanyDirectory(pickerDirectory({colleague(1, "c"), colleague(2, "B"), colleague(3, "a")}));
    auto contacts = open();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return contacts->tableView()->count() == 4; }));
    EXPECT_TRUE(std::dynamic_pointer_cast<ContactFirstItem>(contacts->tableView()->itemAtPosition(0)));
    EXPECT_EQ(firstNames(*contacts), (std::vector<std::string>{"a", "B", "c"}));
    // The presence reply reached the users.
    auto bob = std::dynamic_pointer_cast<ContactUserItem>(contacts->tableView()->itemAtPosition(2));
    ASSERT_TRUE(bob->lumUser->endpoint);
    EXPECT_EQ(bob->lumUser->endpoint->mobile1Status, "online");

    // Forgets the request made while opening, so that the wait below can be met only by the one
    // this refresh sends.
    service.clearRequests();
    contacts->refreshCompanyDirectoryAndStatus();
    ASSERT_TRUE(service.waitForRequest("GET", "/php/GetOrgPhoneStatusByLumoroId/1001/0"));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return contacts->tableView()->count() == 4; }));
    // The table already had four rows before the refresh, so the wait above can succeed before
    // anything was refilled. The extra time lets the refill happen, and a doubled list or a lost
    // first row would then show in the count.
    testsupport::pumpFor(0.2);
    EXPECT_EQ(contacts->tableView()->count(), 4u);
    EXPECT_TRUE(std::dynamic_pointer_cast<ContactFirstItem>(contacts->tableView()->itemAtPosition(0)));
}

// The service says nothing when a colleague renames themself: showing the
// tab reads the directory again, at most once per pause; showings within the
// pause show the held directory and leave one read for its end.
TEST_F(ContactsTest, ShowingTheTabReadsTheDirectoryAgainAtMostOncePerPause) {
    const std::string path = "/php/CompanyDirectoryByLumoroId/1001/0";
    const auto reply = [](const std::string& lastName) {
        return testsupport::Reply::json(
            {{"response", {{"users", Value::array({colleague(1, "Ann", lastName), colleague(2, "Bob")})}}}});
    };
    // Row 1 is Ann, who sorts before Bob. While the table is being filled the row may not be
    // there, and the empty text returned then lets the callers poll this without a crash.
    const auto firstLastName = [](const ContactsViewController& contacts) {
        auto item = std::dynamic_pointer_cast<ContactUserItem>(contacts.tableView()->itemAtPosition(1));
        return item ? item->lumUser->lastname.value_or("") : std::string();
    };
    holder.setCompanyDirectory(pickerDirectory({colleague(1, "Ann", "Able"), colleague(2, "Bob")}));
    // Short enough to wait for in a test, yet long enough for three showings to fall within one
    // pause.
    constexpr double kPause = 0.6;
    auto contacts = open(kPause);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return firstLastName(*contacts) == "Able"; }));
    EXPECT_TRUE(service.requestsTo("GET", path).empty()) << "made with a directory held: nothing read";

    service.reply("GET", path, reply("Walker"));
    Notification::performObject(CONTACTS_RELOAD);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return firstLastName(*contacts) == "Walker"; }));
    // Taken when the new name is shown, which is somewhat after the read itself started. The gap
    // measured to the next read can therefore be shorter than the pause, so the check below asks
    // for 80 % of it, 0.48 s.
    const auto firstRead = std::chrono::steady_clock::now();
    EXPECT_EQ(service.requestsTo("GET", path).size(), 1u);
    EXPECT_EQ(contacts->tableView()->count(), 3u);

    // Three showings within the pause: the held rows at once, one read when it is over.
    service.reply("GET", path, reply("Edited"));
    for (int i = 0; i < 3; ++i) Notification::performObject(CONTACTS_RELOAD);
    // The requests are not cleared in this test, so the expected number keeps growing: one for the
    // first showing, two here and three for the failing read at the end. The three showings before
    // this line may add just one.
    ASSERT_TRUE(service.waitForRequest("GET", path, 15, 2));
    EXPECT_GE(secondsSince(firstRead), kPause * 0.8);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return firstLastName(*contacts) == "Edited"; }));
    // The result is ignored on purpose, because running into the time limit is the good outcome.
    // Waiting two whole pauses, 1.2 s, gives a surplus third read the time to appear before the
    // count is checked.
    testsupport::pumpUntil([&] { return service.requestsTo("GET", path).size() > 2; }, kPause * 2);
    EXPECT_EQ(service.requestsTo("GET", path).size(), 2u);

    // A read the service fails leaves the rows as they were.
    service.reply("GET", path, testsupport::Reply::closedConnection());
    Notification::performObject(CONTACTS_RELOAD);
    ASSERT_TRUE(service.waitForRequest("GET", path, 15, 3));
    testsupport::pumpFor(0.2);
    EXPECT_EQ(firstLastName(*contacts), "Edited");
    EXPECT_EQ(contacts->tableView()->count(), 3u);
}

TEST_F(ContactsTest, AboveAHundredUsersTwentyComeFirstAndTheRestAfterATenth) {
    // One more than the hundred up to which the list is not split. The first stage has 20 users
    // and the add-contact row, 21 rows; the second adds the other 81 and makes 102.
    holder.setCompanyDirectory(pickerDirectory(numberedColleagues(101)));
    const auto openedAt = std::chrono::steady_clock::now();
    auto contacts = open();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return contacts->tableView()->count() > 1; }));
    EXPECT_EQ(contacts->tableView()->count(), 21u);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return contacts->tableView()->count() == 102; }));
    EXPECT_GE(secondsSince(openedAt), 0.09) << "the other 81 come 0.1 s after the first 20";

    // Exactly 100 users, the other side of the boundary. The table had 102 rows before, so a count
    // of 101 can't be left over from the earlier list and proves the refill.
    holder.setCompanyDirectory(pickerDirectory(numberedColleagues(100)));
    contacts->refreshCompanyDirectoryAndStatus();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return contacts->tableView()->count() == 101; }));
}

TEST_F(ContactsTest, ChoosingAUserOpensTheirConversationAndTheFirstRowTheForm) {
    holder.setCompanyDirectory(pickerDirectory({colleague(1, "Ann"), colleague(2, "Bob")}));
    auto contacts = open();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return contacts->tableView()->count() == 3; }));
    // Row 0 is the add-contact row, Ann is row 1 and Bob row 2, hence 7002. Selecting row 0
    // afterwards must open the form without adding a conversation, which is why the recorded list
    // still has one entry.
    contacts->tableView()->selectRow(2);
    EXPECT_EQ(opened, std::vector<std::string>{"7002"});
    contacts->tableView()->selectRow(0);
    EXPECT_TRUE(contacts->popover()->isShow());
    EXPECT_EQ(opened.size(), 1u);
    contacts->addContactViewController()->close();
    EXPECT_FALSE(contacts->popover()->isShow());
}

TEST_F(ContactsTest, FailedDeviceStatesTwiceKeepTheRows) {
    holder.setCompanyDirectory(pickerDirectory({colleague(1, "Ann")}));
    auto contacts = open();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return contacts->tableView()->count() == 2; }));
    service.reply("GET", "/php/GetOrgPhoneStatusByLumoroId/1001/0",
                  testsupport::Reply::json({{"response", {{"status", "error"}}}, {"message", "no"}}));
    // The new directory has one user more than the rows on screen. If the table were refilled
    // despite the failed device states it would have three rows, so the final count of two tells
    // kept rows from reloaded ones.
    holder.setCompanyDirectory(pickerDirectory({colleague(1, "Ann"), colleague(2, "Bo")}));
    service.clearRequests();
    contacts->refreshCompanyDirectoryAndStatus();
    // Waits for two requests: a refused answer is followed by another attempt. The rows are
    // checked after both have been made.
    ASSERT_TRUE(service.waitForRequest("GET", "/php/GetOrgPhoneStatusByLumoroId/1001/0", 15, 2));
    testsupport::pumpFor(0.2);
    EXPECT_EQ(contacts->tableView()->count(), 2u);
}

TEST_F(ContactsTest, OddUsersAndTenThousandOfThemListWithoutFailing) {
    // The odd entries cover null fields, a number where the user id is normally text, an id that
    // is not a number, a missing user id, a direction-changing character, right-to-left text and
    // an entry that is no record at all. They must neither stop the decoding nor hide the users
    // after them.
    std::vector<Value> users{{{"id", nullptr}, {"userid", 12}, {"firstname", nullptr}},
                             {{"id", "x"}, {"firstname", "<b>Bold</b>"}, {"lastname", "\u202Eevil"}},
                             Value("not a user"),
                             {{"id", 4}, {"userid", "7004"}, {"firstname", "\u05D3\u05E0\u05D4"}}};
    for (int i = 0; i < 10000; ++i) users.push_back(colleague(100 + i, "U" + std::to_string(i)));
    holder.setCompanyDirectory(pickerDirectory(std::move(users)));
    auto contacts = open();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return contacts->tableView()->count() > 1; }));
    EXPECT_EQ(contacts->tableView()->count(), 21u);
    // The expected number is read from the decoded directory and not computed from the input,
    // because the decoder decides which of the odd entries become users. The test requires that
    // the table lists as many users as the directory holds, plus the add-contact row.
    const size_t listed = holder.companyDirectory()->users->size();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return contacts->tableView()->count() == listed + 1; }));
    // Markup is shown as the text it is.
    bool bold = false;
    for (size_t row = 1; row < contacts->tableView()->count(); ++row)
        if (auto item = std::dynamic_pointer_cast<ContactUserItem>(contacts->tableView()->itemAtPosition(row)))
            bold = bold || item->title.starts_with("<b>Bold</b>");
    EXPECT_TRUE(bold);
}

// ---- The own-profile form ----

class OwnProfileTest : public servicetest::ServiceTest {
protected:
    void SetUp() override {
        // The flag "4" is what makes the transfer check box start switched on, as the first test
        // checks. The fields that are left out must show as empty and are sent as empty values.
        own = lumDirectoryUser::decodeDirectoryUserFromDictionary(
            {{"userid", "1001"}, {"firstname", "Ann"}, {"lastname", "Lee"}, {"acfp_flag", "4"}});
        OwnProfileLinks links;
        // The form gets the session's record as a pointer to const and hands an edited one back
        // through applyOwnRecord. The fixture keeps that one apart from its own record, so a test
        // can see both whether a change was taken over and whether the original stayed as it was.
        links.ownRecord = [this] { return std::shared_ptr<const lumDirectoryUser>(own); };
        links.applyOwnRecord = [this](std::shared_ptr<lumDirectoryUser> record) { applied = record; };
        links.refreshOwnRecord = [this] { api.getPbxLumoroUserInfo("1001", nullptr); };
        links.api = &api;
        links.callId = [] { return std::string("1001"); };
        links.close = [this] { ++closed; };
        links.alert = [this](const std::string&, const std::string& text) { alerts.push_back(text); };
        form = OVView::make<UserInfoview>(plat::Rect{0, 0, 300, 350}, links);
    }
    // Setting the text and reporting the change are two steps here: the test calls the form's
    // change handler itself, as the field would after a keystroke. Without the second call the
    // form would not learn of the new text.
    void type(OwnProfileField& field, const std::string& text) {
        field.setStringValue(text);
        form->controlTextDidChange(field);
    }

    std::shared_ptr<lumDirectoryUser> own, applied;
    std::shared_ptr<UserInfoview> form;
    int closed = 0;
    std::vector<std::string> alerts;
};

TEST_F(OwnProfileTest, SendsTheFormEditsACopyAndTakesItAfterOk) {
    EXPECT_EQ(form->firstName()->stringValue(), "Ann");
    EXPECT_TRUE(form->checkTransfer()->isOn());
    service.reply("POST", "/php/UpdateUserInfoBySelf", testsupport::Reply::json({{"status", "ok"}}));
    type(*form->firstName(), "A&B");
    EXPECT_EQ(own->firstname, std::optional<std::string>("Ann"));  // typing leaves the session's record alone
    form->updateButton()->mouseDown(plat::Event{});
    // Checked before the reply is waited for: the form closes when it sends and doesn't stay open
    // until the service has answered.
    EXPECT_EQ(closed, 1);
    const auto sent = service.waitForRequest("POST", "/php/UpdateUserInfoBySelf");
    ASSERT_TRUE(sent);
    // The ampersand in the name has to be escaped as %26, or it would end the value and start a
    // new parameter. Empty fields are sent with an empty value and not left out, and the order of
    // the parameters is part of the check.
    EXPECT_EQ(sent->body, "lumoro_id=1001&firstname=A%26B&lastname=Lee&mobile=&email=&acfp_phone=&acfp_flag=4");
    // The refresh follows the ok reply. The edited copy is checked right after this request was
    // seen, so it must have been applied by then.
    ASSERT_TRUE(service.waitForRequest("GET", "/php/LumoroUserInfo/1001/0"));
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->firstname, std::optional<std::string>("A&B"));
    EXPECT_TRUE(alerts.empty());
}

TEST_F(OwnProfileTest, RefusalCodesShowTheirAlertAndRefreshNothing) {
    struct Case {
        Value reply;
        std::vector<std::string> alerts;
    };
    // The code is accepted as text ("508") and as a number (512). An unknown code and a reply that
    // is not a record at all show no alert, and they must not be taken for success either.
    const Case cases[] = {
        {{{"status", "error"}, {"code", "508"}}, {LocalizedStringTable::lookup("Access_token error")}},
        {{{"status", "error"}, {"code", 512}}, {LocalizedStringTable::lookup("The required parameter failed")}},
        {{{"status", "error"}, {"code", "77"}}, {}},
        {Value::array(), {}},
    };
    for (const Case& c : cases) {
        alerts.clear();
        service.clearRequests();
        service.reply("POST", "/php/UpdateUserInfoBySelf", testsupport::Reply::json(c.reply));
        form->actionAddContact();
        ASSERT_TRUE(service.waitForRequest("POST", "/php/UpdateUserInfoBySelf"));
        // For a case with an alert this ends as soon as it appears, within 15 s at most. For a
        // case without one the full 0.3 s pass, so that a wrong alert has time to show up.
        testsupport::pumpUntil([&] { return !alerts.empty(); }, c.alerts.empty() ? 0.3 : 15);
        EXPECT_EQ(alerts, c.alerts) << plat::writeJson(c.reply);
        EXPECT_FALSE(applied);
        EXPECT_TRUE(service.requestsTo("GET", "/php/LumoroUserInfo/1001/0").empty());
    }
}

TEST_F(OwnProfileTest, AnInvalidMailOrTransferPhoneSendsNothing) {
    // Both fields are wrong at first, but a single alert is expected: the mail address is checked
    // first and stops the sending. Once it is valid the same action reaches the transfer phone and
    // reports that.
    type(*form->email(), "a@b.c");
    type(*form->transferPhone(), "123");
    form->actionAddContact();
    EXPECT_EQ(alerts, std::vector<std::string>{LocalizedStringTable::lookup("Email format error")});
    type(*form->email(), "a@bcde");
    form->actionAddContact();
    EXPECT_EQ(alerts.back(), LocalizedStringTable::lookup("phone number format error"));
    EXPECT_EQ(closed, 0);
    // Gives a request that was sent by mistake the time to arrive. The total must be zero, so
    // building the form may not have asked the service for anything either.
    testsupport::pumpFor(0.1);
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(OwnProfileTest, TwentyDigitsTypedOneByOneKeepFifteen) {
    // Types 1 to 9, 0 and again 1 to 9, 0. Each digit is appended to the text the field shows, so
    // the formatting is applied to its own output twenty times. The digits alone are counted,
    // because the punctuation between them depends on the format.
    for (int digit = 0; digit < 20; ++digit)
        type(*form->phoneNumber(), form->phoneNumber()->stringValue() + char('0' + (digit + 1) % 10));
    const std::string shown = form->phoneNumber()->stringValue();
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](char c) { return c >= '0' && c <= '9'; }), 15) << shown;
}

TEST(OwnProfileRulesTest, TransferPhonesAndMailAddresses) {
    // The cases mark the edges of the pattern: eleven digits beginning with 138 or 188 pass while
    // 128 does not, and ten digits beginning with 0 pass. Nine or twelve digits, a leading plus
    // sign and a letter in the last place are refused.
    const std::pair<const char*, bool> phones[] = {
        {"13812345678", true}, {"18812345678", true}, {"0123456789", true},   {"12812345678", false},
        {"+13812345678", false}, {"123456789", false}, {"138123456789", false}, {"1381234567x", false},
    };
    for (const auto& [text, passes] : phones) EXPECT_EQ(ownprofile::checkPhoneNumberAvailabe(text), passes) << text;
    // A dot in the domain is not required: "a@bcde" passes. If the domain is "b.c", with a single
    // letter after the dot, the address fails, and "b.cd" makes it pass. An empty name before the
    // @ and a blank inside are refused.
    const std::pair<const char*, bool> mails[] = {
        {"a@b.c", false}, {"a@bcde", true}, {"ann.lee@mail.example.org", true}, {"a@b.cd", true}, {"@b.cd", false},
        {"a b@c.de", false},
    };
    for (const auto& [text, passes] : mails) EXPECT_EQ(ownprofile::checkEmailAvailabe(text), passes) << text;
}

TEST(OwnProfileRulesTest, PhoneFieldKeepsFifteenDigitsAndShowsNothingForNone) {
    const std::string shown = ownprofile::reformatPhone("12345678901234567890");
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](char c) { return c >= '0' && c <= '9'; }), 15);
    EXPECT_EQ(ownprofile::reformatPhone("abc"), "");
    EXPECT_EQ(ownprofile::reformatPhone(""), "");
    // Deleting the closing parenthesis also deletes the digit before the blank.
    const std::string cut = ownprofile::reformatPhone("(650 ");
    EXPECT_EQ(std::count_if(cut.begin(), cut.end(), [](char c) { return c >= '0' && c <= '9'; }), 2);
}

// ---- The chat user profile panel ----

class PanelScreen : public UserInfoPanelController {
public:
    bool isSecretProfile() const override { return secret; }
    // With answerLater the callback is kept, and the test decides when the operation ends.
    // Otherwise the base class answers, which reports a failure at once because there is no
    // operation behind it.
    void startSecretChat(std::function<void(bool)> done) override {
        if (answerLater) pending = std::move(done);
        else UserInfoPanelController::startSecretChat(std::move(done));
    }
    std::optional<bool> isMuted() const override { return muted; }
    // The state changes at once but the answer is held back, so a test can look at the switch
    // before and after the reply, and can give an answer that differs from the state stored here.
    void toggleMute(std::function<void(bool)> done) override {
        muted = !muted.value_or(false);
        ++toggles;
        answerMute = std::move(done);
    }
    void chooseSelfDestructTimer(plat::View& button, std::function<void()> click, std::function<void()> done) override {
        timerButton = &button;
        timerClick = std::move(click);
        timerDone = std::move(done);
    }
    std::optional<std::string> secretChatKey() const override { return key; }
    int32_t selfDestructTime() const override { return ttl; }
    // Returning null makes the panel keep its plain row. The created row is also stored here,
    // which keeps it alive for the plain pointers collected in counted and lets a test compare
    // addresses.
    std::shared_ptr<UserInfoShortButtonView> makeSharedMediaRow(const std::string& title,
                                                                std::function<void()> tap) override {
        if (!ownMediaRow) return nullptr;
        mediaRow = UserInfoShortButtonView::buttonWithText(title + " (own)", std::move(tap));
        return mediaRow;
    }
    void countSharedMedia(UserInfoShortButtonView& row) override { counted.push_back(&row); }
    void showSharedMedia() override { ++mediaShown; }
    plat::View* timerButton = nullptr;
    std::function<void()> timerClick, timerDone;
    std::optional<std::string> key;
    int32_t ttl = -1;
    bool ownMediaRow = false;
    std::shared_ptr<UserInfoShortButtonView> mediaRow;
    std::vector<UserInfoShortButtonView*> counted;
    int mediaShown = 0;
    bool secret = false;
    bool answerLater = false;
    std::function<void(bool)> pending;
    std::optional<bool> muted;
    int toggles = 0;
    std::function<void(bool)> answerMute;
};

TEST(ProfilePanelTest, RowsAndPositionsForOwnContactOtherAndSecret) {
    struct Case {
        const char* name;
        int32_t type;
        bool secret;
        // Tops (panel height 600) of send, share, media, photo, import, start,
        // key, timer, delete; -1 hidden. Then the phone row's y, notifications shown.
        std::vector<double> rows;
        double phoneY;
        bool notifications;
    };
    // The numbers hang together: the phone row lies 66 points below the last visible row, and the
    // notifications 55 below that. For a contact the last row is at 268, so the phone is at 202
    // and the notifications at 147. For the other user the hidden share row leaves no gap, and the
    // media row moves up by 42, from 340 to 382.
    const Case cases[] = {
        {"own", UserInfoPanelUser::kSelf, false, {454, 412, -1, 310, 268, -1, -1, -1, -1}, 202, false},
        {"contact", UserInfoPanelUser::kContact, false, {454, 412, 340, -1, -1, 268, -1, -1, -1}, 202, true},
        {"other", 5, false, {454, -1, 382, -1, -1, 310, -1, -1, -1}, 244, true},
        {"secret", UserInfoPanelUser::kContact, true, {454, 412, 340, -1, -1, -1, 268, 226, 154}, 88, false},
    };
    for (const Case& c : cases) {
        // The screen is declared before the panel, because the panel is given a plain pointer to
        // it. Locals are destroyed in reverse order, so the panel goes first and never holds a
        // dangling controller.
        PanelScreen screen;
        screen.secret = c.secret;
        auto panel = OVView::make<UserInfoContainerView>(plat::Rect{0, 0, 700, 600});
        panel->setController(&screen);
        panel->setUser({1, c.type, std::string("Ann Lee"), std::nullopt});
        // The order has to match the columns of the cases above, since both lists are walked with
        // the same index.
        const std::shared_ptr<UserInfoShortButtonView> rows[] = {
            panel->sendMessageButton(), panel->shareContactButton(), panel->sharedMediaButton(),
            panel->setProfilePhotoButton(), panel->importContacts(), panel->startSecretChatButton(),
            panel->encryptedKeyButton(), panel->setTTLButton(), panel->deleteSecretChatButton()};
        for (size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(rows[i]->isHidden(), c.rows[i] < 0) << c.name << " row " << i;
            if (c.rows[i] >= 0) {
                EXPECT_EQ(rows[i]->frame().origin, (plat::Point{170, c.rows[i]})) << c.name << " row " << i;
            }
        }
        EXPECT_EQ(panel->phoneView()->frame().origin, (plat::Point{30, c.phoneY})) << c.name;
        EXPECT_EQ(panel->notificationView()->frame().origin.y, c.phoneY - 55) << c.name;
        EXPECT_EQ(panel->notificationView()->isHidden(), !c.notifications) << c.name;
        EXPECT_EQ(panel->phoneText()->stringValue(), LocalizedStringTable::lookup("User.Hidden")) << c.name;
    }
}

TEST(ProfilePanelTest, TheStartSecretChatRowUnlocksWhenItsOperationAnswers) {
    PanelScreen screen;
    auto panel = OVView::make<UserInfoContainerView>(plat::Rect{0, 0, 700, 600});
    panel->setController(&screen);
    panel->setUser({1, UserInfoPanelUser::kContact, std::string("Ann"), std::nullopt});
    // The failure is reported while the click is still being handled, so the row must not stay
    // locked when the call returns. A lock set after starting the operation would never be
    // released in this case.
    panel->startSecretChatButton()->performClick();  // no operation: it fails at once
    EXPECT_FALSE(panel->startSecretChatButton()->locked());
    screen.answerLater = true;
    panel->startSecretChatButton()->performClick();
    EXPECT_TRUE(panel->startSecretChatButton()->locked());
    ASSERT_TRUE(screen.pending);
    screen.pending(true);
    EXPECT_FALSE(panel->startSecretChatButton()->locked());
}

TEST(ProfilePanelTest, TheTimerRowPopsTheMenuUpAtItselfLocksOnAChoiceAndUnlocksOnceItActed) {
    PanelScreen screen;
    screen.secret = true;
    auto panel = OVView::make<UserInfoContainerView>(plat::Rect{0, 0, 700, 600});
    panel->setController(&screen);
    panel->setUser({1, UserInfoPanelUser::kContact, std::string("Ann"), std::nullopt});
    panel->setTTLButton()->performClick();
    EXPECT_EQ(screen.timerButton, panel->setTTLButton().get());
    ASSERT_TRUE(screen.timerClick && screen.timerDone);
    EXPECT_FALSE(panel->setTTLButton()->locked()) << "popping the menu up locks nothing";
    screen.timerClick();
    EXPECT_TRUE(panel->setTTLButton()->locked());
    screen.timerDone();
    EXPECT_FALSE(panel->setTTLButton()->locked());
}

// A secret profile's key row ends in the identicon of the key's SHA-1 (none
// while no key is agreed), its timer row in the time in grey with the pop-up
// marker after it, rebuilt once a newly chosen time has been sent.
TEST(ProfilePanelTest, ASecretProfileShowsTheKeyPictureAndTheSelfDestructTime) {
    struct Case {
        const char* name;
        std::optional<std::string> key;
        int32_t ttl, chosen;
    };
    const Case cases[] = {{"agreed, off then 5 s", std::string("0123456789abcdef0123456789abcdef"), -1, 5},
                          {"not agreed, 1 min then off", std::nullopt, 60, 0}};
    for (const Case& c : cases) {
        PanelScreen screen;
        screen.secret = true;
        screen.key = c.key;
        screen.ttl = c.ttl;
        auto panel = OVView::make<UserInfoContainerView>(plat::Rect{0, 0, 700, 600});
        panel->setController(&screen);
        panel->setUser({1, UserInfoPanelUser::kContact, std::string("Ann"), std::nullopt});
        EXPECT_EQ(panel->encryptedKeyButton()->currentRightController(), panel->imageForKey()) << c.name;
        const plat::ImagePtr shown = panel->imageForKey()->image();
        if (c.key) {
            // The expected picture is made from the raw bytes of the digest of the key, not from
            // its hexadecimal form. Comparing the encoded images shows that the panel feeds the
            // same input and size to the identicon.
            const Bytes digest = Crypto::sha1(ByteView(reinterpret_cast<const uint8_t*>(c.key->data()), c.key->size()));
            const auto expected = SVIdenticonImage(std::string(digest.begin(), digest.end()), {20, 20});
            ASSERT_TRUE(shown) << c.name;
            EXPECT_EQ(shown->size(), (plat::Size{20, 20})) << c.name;
            EXPECT_EQ(shown->pngData(), expected->pngData()) << c.name;
        } else {
            EXPECT_FALSE(shown) << c.name;
        }
        auto title = [&] { return panel->ttlTitle()->attributedStringValue(); };
        auto expectTime = [&](int32_t seconds) {
            // The title is the short time followed by one attachment character for the pop-up
            // marker. The text check finds the character, and the style check makes sure that an
            // attachment is really set on it. The grey is read from the first character.
            const std::u16string text = plat::AttributedString::fromUtf8(MessagesUtils::shortTTL(seconds));
            EXPECT_EQ(title().text(), text + plat::AttributedString::kAttachmentCharacter) << c.name;
            EXPECT_TRUE(title().styleAt(title().length() - 1).attachment) << c.name;
            EXPECT_EQ(title().styleAt(0).foregroundColor, std::optional<plat::Color>(plat::Color::rgb255(161, 161, 161))) << c.name;
        };
        EXPECT_EQ(panel->setTTLButton()->currentRightController(), panel->ttlTitle()) << c.name;
        expectTime(c.ttl);
        panel->setTTLButton()->performClick();
        ASSERT_TRUE(screen.timerClick && screen.timerDone) << c.name;
        screen.timerClick();
        // The order matters: the new time is in place before timerDone is called, because that
        // call is what makes the panel read the time again and rebuild the title.
        screen.ttl = c.chosen;
        screen.timerDone();
        expectTime(c.chosen);
    }
}

// The screen's own shared-media row takes the plain row's place and is told
// the conversation at every user shown; its click reaches the screen.
TEST(ProfilePanelTest, TheScreensOwnSharedMediaRowReplacesThePlainOne) {
    PanelScreen screen;
    screen.ownMediaRow = true;
    auto panel = OVView::make<UserInfoContainerView>(plat::Rect{0, 0, 700, 600});
    // Held before the controller is set, since the panel replaces its row at that point. The test
    // can then still ask the old row for its superview and see that it was taken out and not just
    // covered.
    const auto plain = panel->sharedMediaButton();
    panel->setController(&screen);
    ASSERT_TRUE(screen.mediaRow);
    EXPECT_EQ(panel->sharedMediaButton(), screen.mediaRow);
    EXPECT_FALSE(plain->superview());
    EXPECT_EQ(screen.mediaRow->superview(), panel.get());
    EXPECT_EQ(screen.mediaRow->frame().width(), 700 - 286);
    panel->setUser({1, UserInfoPanelUser::kContact, std::string("Ann"), std::nullopt});
    panel->setUser({2, 5, std::string("Bo"), std::nullopt});
    // One entry for each of the two users shown, both for the same row: the row is made once and
    // told again at each change of user. The position 382 is the one the second user's type gives
    // in the table of the first panel test.
    EXPECT_EQ(screen.counted, (std::vector<UserInfoShortButtonView*>{screen.mediaRow.get(), screen.mediaRow.get()}));
    EXPECT_EQ(screen.mediaRow->frame().origin, (plat::Point{170, 382}));
    screen.mediaRow->performClick();
    EXPECT_EQ(screen.mediaShown, 1);
}

// The right pane of a default window leaves the panel 455 points: the
// rows' rule (panel width less 286) would cut "Shared Media" beside its
// count, so the rows take their least width there, inside the panel; the
// title takes what a count that comes later leaves it.
TEST(ProfilePanelTest, OnANarrowPanelTheSharedMediaRowHoldsItsTitleAndCountWhole) {
    for (const double width : {455.0, 700.0}) {
        PanelScreen screen;
        screen.ownMediaRow = true;
        auto panel = OVView::make<UserInfoContainerView>(plat::Rect{0, 0, width, 600});
        panel->setController(&screen);
        panel->setUser({1, 5, std::string("Carol Cook"), std::nullopt});
        const auto row = panel->sharedMediaButton();
        // At 455 points the rule would give 455 - 286 = 169, so the least width applies. At 700 it
        // gives 414 and the rule itself applies.
        EXPECT_EQ(row->frame().width(), std::max(width - 286, UserInfoContainerView::kLeastRowWidth)) << width;
        EXPECT_LE(row->frame().maxX(), width - UserInfoContainerView::kRowRightMargin) << width;
        // The count ("None" and its arrow) comes after the layout.
        row->setRightContainer(OVView::make(plat::Rect{0, 0, 70, 20}));
        // A free-standing button with the same title, sized to its text, gives the width the title
        // needs. The row's title must be at least that wide although the count takes 70 points and
        // the margins 15: in the 700-point panel 414 - 85 = 329 remain.
        auto whole = OVTextButton::standartUserProfileButtonWithTitle(LocalizedStringTable::lookup("Profile.SharedMedia"));
        whole->sizeToFit();
        EXPECT_GE(row->textButton()->frame().width(), whole->frame().width()) << width;
        EXPECT_EQ(row->textButton()->frame().width(), row->frame().width() - 70 - 15) << width;
        EXPECT_LE(row->textButton()->frame().maxX(), row->rightContainer()->frame().minX()) << width;
    }
}

TEST(ProfilePanelTest, TheNotificationsSwitchTogglesOnlyADisagreeingDialog) {
    PanelScreen screen;
    screen.muted = false;
    auto panel = OVView::make<UserInfoContainerView>(plat::Rect{0, 0, 700, 600});
    panel->setController(&screen);
    // No name and a phone number, the reverse of the other panel tests: a user without a name is
    // shown with the text for a deleted one.
    panel->setUser({1, UserInfoPanelUser::kContact, std::nullopt, std::string("+1 650")});
    EXPECT_TRUE(panel->notificationView()->isOn());
    EXPECT_EQ(panel->nameTextView()->stringValue(), LocalizedStringTable::lookup("User.Deleted"));
    plat::Event click;
    panel->notificationView()->mouseDown(click);  // off: mutes
    EXPECT_EQ(screen.toggles, 1);
    EXPECT_EQ(screen.muted, std::optional<bool>(true));
    // The switch ends where the dialog's state does once the change answers.
    ASSERT_TRUE(screen.answerMute);
    // The screen's own state is already muted here, yet the switch goes back on. It follows the
    // value passed with the answer, where false means not muted, and not the state at the moment
    // of the click.
    screen.answerMute(false);
    EXPECT_TRUE(panel->notificationView()->isOn()) << "the dialog stayed unmuted";
    screen.answerMute(true);
    EXPECT_FALSE(panel->notificationView()->isOn());
    // The switch is off from the answer before, so this click turns it on. The dialog has
    // meanwhile been set to unmuted, which is what an on switch asks for, so there is nothing to
    // toggle and the count stays at one.
    screen.muted = false;
    panel->notificationView()->mouseDown(click);  // on, not muted: nothing
    EXPECT_EQ(screen.toggles, 1);
    screen.muted.reset();  // no dialog: nothing, and the switch stays on
    panel->notificationView()->mouseDown(click);
    EXPECT_EQ(screen.toggles, 1);
    EXPECT_TRUE(panel->notificationView()->isOn());
}

}  // namespace
