// The conference detail screen over a loopback service: the reload and the
// list it builds, the owner's switches and member mute, what a member who is
// not the owner can do, the add-members limits, a postponed reload, and
// replies that are not what they should be.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "ConferenceTestData.h"
#include "ConferenceTestSupport.h"
#include "conference/compose/ComposeActionAddConferenceMembersBehavior.h"
#include "conference/detail/ConferenceMainUIViewController.h"
#include "conference/detail/ConferenceParticipantRowView.h"
#include "conference/video/VideoConferenceViewController.h"
#include "foundation/images/NamedImages.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Xvfb.h"
#include "uikit/screens/OVModalWindow.h"

using namespace lumoro;
using conftest::MemberSpec;
using testsupport::Reply;

namespace {

// This is an owner id other than the user's own number, so a conference served with it leaves
// mIsHost false. SetUp doesn't put it in the directory, so a test that wants the owner to have a
// directory id adds it itself.
constexpr const char* kOtherOwner = "7889999";

// Puts the screen in a window that is on show, so rows have views to ask for and events can be
// sent through the window. A test calls serve() first and setDialog() after it, because
// setDialog() by itself sets off the conference read.
class DetailTest : public conftest::ConferenceTest {
protected:
    // The base set-up runs first, since links and the directory used below come from it. The
    // directory ids 5, 30, 90 and 60 are deliberately not in the order of the numbers: sorted
    // downwards they give Bob, Cid, Ann, Me, which neither the numbers nor the names would give.
    void SetUp() override {
        ConferenceTest::SetUp();
        window = std::make_unique<plat::Window>(plat::Rect(100, 100, 600, 700));
        window->makeKeyAndOrderFront();
        screen = OVViewController::make<ConferenceMainUIViewController>(plat::Rect(0, 0, 600, 700), links);
        window->contentView()->addSubview(screen->view());
        screen->setMMessageViewController(host);
        directory->add(conftest::kOwnNumber, 5, "Me", "Myself");
        directory->add("7880002", 30, "Ann", "Low");
        directory->add("7880003", 90, "Bob", "High");
        directory->add("7880004", 60, "Cid", "Mid");
    }

    // The service answers the conference read with this object (the owner id left out, as it does).
    void serve(plat::Value conference) {
        // The object was passed by value, so taking the owner id out leaves the caller's copy
        // whole. The answer below captures its own copy as well, because it runs when a request
        // arrives, after this method has returned.
        conference.erase("lumoro_id");
        answer("0", [conference](const testsupport::RecordedRequest&) {
            return Reply::json({{"status", "ok"}, {"conference", conference}});
        });
    }
    void serveRaw(Reply reply) { answer("0", reply); }

    // A conversation whose conference has only what the dialog row keeps.
    std::shared_ptr<TL_conversation> dialogOf(const std::string& owner, const std::string& type = "") {
        // The group id, password, owner and type are filled in and nothing else, so the members
        // and the conference name a test sees on the screen can come only from the service's
        // reply.
        auto conference = lumConference::init();
        conference->groupUuid = std::string("grp-1234567890ab");
        conference->password = std::string("pw-77");
        conference->lumUserID = owner;
        conference->confType = type;
        auto dialog = std::make_shared<TL_conversation>();
        dialog->wType = 2;
        dialog->conference = conference;
        return dialog;
    }
    // The count is the total of reads since the test began, not since the last call, so a second
    // reload is awaited with 2. The arrival of the request isn't enough: the reply is handled
    // later, and the progress view being gone is the sign that it was.
    bool reloaded(size_t count = 1) { return waitFor("0", count).has_value() && uitest::pumpUntil([&] {
        return !screen->progressView();
    }, 60); }
    // Leaves out the first and the last row, which are not participants. Writing i + 1 < count()
    // instead of i < count() - 1 keeps an empty table from wrapping round to a huge unsigned
    // bound. A row of another kind gives "?", so it shows up in the comparison instead of being
    // passed over.
    std::vector<std::string> rowIds() {
        std::vector<std::string> ids;
        for (size_t i = 1; i + 1 < screen->tableView()->count(); ++i) {
            auto item = std::dynamic_pointer_cast<ConferenceParticipantItem>(screen->tableView()->itemAtPosition(i));
            ids.push_back(item ? item->memberId() : "?");
        }
        return ids;
    }
    // Lets the window finish a pending display before the view is looked up. The result is null
    // for a row without a view or with one of another type, so tests assert on it before they use
    // it.
    ConferenceParticipantRowView* rowView(size_t row) {
        window->displayIfNeeded();
        return dynamic_cast<ConferenceParticipantRowView*>(screen->tableView()->platformTable().viewAtRow(row));
    }
    // Null for a row that holds no participant, such as the header row 0.
    std::shared_ptr<ConferenceParticipantItem> itemAt(size_t row) {
        return std::dynamic_pointer_cast<ConferenceParticipantItem>(screen->tableView()->itemAtPosition(row));
    }

    // Members are destroyed in reverse order, so the fixture gives up its hold on the screen
    // before the window goes.
    std::unique_ptr<plat::Window> window;
    std::shared_ptr<ConferenceMainUIViewController> screen;
    // Made with the fixture itself, so it exists before SetUp hands it to the screen. It records
    // the conferences it is told to show.
    std::shared_ptr<conftest::RecordingHost> host = std::make_shared<conftest::RecordingHost>();
};

TEST_F(DetailTest, AReloadAsksOnceAndListsTheOwnerFirstThenByDescendingDirectoryId) {
    serve(conftest::conferenceObject(kOtherOwner, {{"7880002", "Ann"}, {"7880003", "Bob"}, {conftest::kOwnNumber, "Me"},
                                              {"5551234", "Walk-in", "555-1234"}, {kOtherOwner, "Owner"}, {"7880004", "Cid"}}));
    // Added before setDialog(), so the id is known when the list is built. With 1 the owner has
    // the smallest id of all, and a plain descending sort would put the owner behind the user with
    // 5.
    directory->add(kOtherOwner, 1, "Olga", "Owner");
    screen->setDialog(dialogOf(kOtherOwner));
    ASSERT_TRUE(reloaded());

    // The read is made from what the dialog row keeps: the group id goes in the path, the owner id
    // and the password in the query.
    auto reads = requestsAt("0");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].method, "GET");
    EXPECT_EQ(reads[0].path, "/web/Conference/grp-1234567890ab/0");
    EXPECT_EQ(reads[0].queryPairs(),
              (std::vector<std::pair<std::string, std::string>>{{"lumoro_id", kOtherOwner}, {"password", "pw-77"}}));

    // The owner leads although its directory id is the smallest; the unknown caller comes last.
    EXPECT_EQ(rowIds(), (std::vector<std::string>{kOtherOwner, "7880003", "7880004", "7880002", conftest::kOwnNumber, ""}));
    auto& table = *screen->tableView();
    // Eight rows are the header, six participants and the closing row; the heights 230, 56 and 40
    // tell the three kinds apart.
    ASSERT_EQ(table.count(), 8u);
    EXPECT_EQ(screen->rowHeight(0, table.itemAtPosition(0)), 230);
    EXPECT_EQ(screen->rowHeight(1, table.itemAtPosition(1)), 56);
    EXPECT_EQ(screen->rowHeight(7, table.itemAtPosition(7)), 40);
    EXPECT_FALSE(screen->isSelectable(0, table.itemAtPosition(0)));
    EXPECT_FALSE(screen->isSelectable(7, table.itemAtPosition(7)));
    EXPECT_TRUE(screen->isSelectable(2, table.itemAtPosition(2)));
    // Row 1 is the owner and row 2 is Bob, who leads the rest with directory id 90.
    ASSERT_TRUE(rowView(1) && rowView(2));
    EXPECT_EQ(rowView(1)->statusText(), LocalizedStringTable::lookup("Conference.Creator"));
    EXPECT_EQ(rowView(2)->statusText(), LocalizedStringTable::lookup("Conference.Member"));
    // The role is a status field fitted to its label, in the status line's grey.
    ASSERT_TRUE(rowView(2)->statusField());
    // A field fitted to its text has some width but less than the row; one stretched over the row
    // would fail the second check.
    const plat::Rect statusFrame = rowView(2)->statusField()->frame();
    EXPECT_GT(statusFrame.width(), 0);
    EXPECT_LT(statusFrame.width(), rowView(2)->frame().width());
    EXPECT_EQ(rowView(2)->statusField()->attributedStringValue().runs().front().style.foregroundColor,
              plat::Color::rgb255(161, 161, 161));
    EXPECT_EQ(rowView(2)->nameText(), "Bob High");
    EXPECT_FALSE(screen->mIsHost);
    // The host is told once, and with the very record the screen holds, not a copy of it.
    ASSERT_EQ(host->shown.size(), 1u);
    EXPECT_EQ(host->shown[0], screen->mConference());
    EXPECT_EQ(screen->headerView()->nameTextField()->stringValue(), "Weekly <b>sync</b>") << "markup stays text";
    screenshot(*window->contentView(), "detail-screen");

    // A reply with conf_id 0 keeps the record shown and builds the list from it again.
    auto shown = screen->mConference();
    // The reply also has an empty member list. Had it been taken over, the table would shrink to
    // the header and the closing row, so 8 rows after it prove that the old record was used.
    plat::Value empty = conftest::conferenceObject(kOtherOwner, {});
    empty["conf_id"] = 0;
    serve(empty);
    screen->reloadParticipants();
    ASSERT_TRUE(reloaded(2));
    EXPECT_EQ(screen->mConference(), shown);
    EXPECT_EQ(table.count(), 8u);
}

// The user owns this conference, so the controls are live. Three switches are each pressed on and
// off again, and then one member is muted by the button and unmuted by a direct call.
TEST_F(DetailTest, TheOwnersSwitchesAndMemberMuteSendTheirActionsInTurn) {
    serve(conftest::conferenceObject(conftest::kOwnNumber, {{conftest::kOwnNumber, "Me"}, {"7880003", "Bob"}}));
    screen->setDialog(dialogOf(conftest::kOwnNumber));
    ASSERT_TRUE(reloaded());
    ASSERT_TRUE(screen->mIsHost);
    auto& bar = *screen->headerView()->confButtonsView();
    // One switch of the bar: its button, the bodies it sends when turned on and off, and the image
    // it has while off.
    struct Case {
        std::shared_ptr<OVImageButton> button;
        std::string on, off;
        plat::ImagePtr normal;
    };
    for (const Case& c : {Case{bar.muteConfButton(), "action=muteall", "action=unmuteall", image_icon_conference_member_mute_nor()},
                          Case{bar.speakerButton(), "action=deafall", "action=undeafall", image_icon_conference_member_deaf_nor()},
                          Case{bar.lockConfButton(), "action=lock", "action=unlock", image_icon_conference_member_lock_nor()}}) {
        SCOPED_TRACE(c.on);
        // Requests to the room add up over the loop, two for each switch. Counting from here makes
        // sent[before] this switch's first request and sent[before + 1] its second, whatever the
        // earlier switches sent.
        size_t before = requestsAt("room-77").size();
        c.button->press();
        // Checked before any waiting, so the image has to change with the press and not with the
        // reply.
        EXPECT_NE(c.button->backgroundImage(OVImageButton::State::Normal), c.normal) << "shows the switch on at once";
        // Two requests under way together may arrive in either order: the second press waits for the first.
        ASSERT_TRUE(waitFor("room-77", before + 1));
        c.button->press();
        auto second = waitFor("room-77", before + 2);
        ASSERT_TRUE(second);
        auto sent = requestsAt("room-77");
        EXPECT_EQ(sent[before].method, "POST");
        EXPECT_EQ(sent[before].path, "/restapi/conference/room-77/");
        EXPECT_EQ(sent[before].body, c.on);
        EXPECT_EQ(sent[before + 1].body, c.off);
        EXPECT_EQ(c.button->backgroundImage(OVImageButton::State::Normal), c.normal) << "back to the look it started with";
    }

    // Row 1 is the user as owner, so Bob is in row 2.
    auto bob = itemAt(2);
    ASSERT_EQ(bob->memberId(), "7880003");
    ASSERT_TRUE(rowView(2));
    rowView(2)->muteMemberButton()->press();
    ASSERT_TRUE(waitFor("7880003", 1));
    // The flag may turn some time after the request has arrived, so it is awaited by itself. The
    // image check needs it, and so does the next call, which has to find Bob muted in order to
    // send unmute.
    ASSERT_TRUE(uitest::pumpUntil([&] { return bob->mIsMuted; }, 5));
    EXPECT_EQ(rowView(2)->muteMemberButton()->backgroundImage(OVImageButton::State::Normal),
              image_icon_conference_member_mute_pressed());
    // The same toggle reached without the button: the item's state, not the way in, decides which
    // action is sent.
    screen->muteParticipantByItem(bob);
    ASSERT_TRUE(waitFor("7880003", 2));
    auto sent = requestsAt("7880003");
    EXPECT_EQ(sent[0].path, "/restapi/conference/room-77/member/7880003/");
    EXPECT_EQ(sent[0].body, "action=mute");
    EXPECT_EQ(sent[1].body, "action=unmute");
}

// The rows draw their buttons until one is used: the pixels are those of the
// buttons' own views, and the mouse, the keyboard and code reach each button
// as before, its view made when first needed.
TEST_F(DetailTest, AMemberRowDrawsItsButtonsAsTheirViewsWouldAndMakesAViewWhereOneIsUsed) {
    // With the owner first and the others by directory id 90, 60 and 30, the rows are the user,
    // Bob (7880003), Cid (7880004) and Ann (7880002). The checks on requests further down rely on
    // this order.
    serve(conftest::conferenceObject(conftest::kOwnNumber, {{conftest::kOwnNumber, "Me"}, {"7880002", "Ann"},
                                                            {"7880003", "Bob"}, {"7880004", "Cid"}}));
    screen->setDialog(dialogOf(conftest::kOwnNumber));
    ASSERT_TRUE(reloaded());
    ASSERT_TRUE(screen->mIsHost);
    // Questions are recorded and answered with no, so pressing kick or invite can be seen in
    // confirms while the member stays.
    shell->confirmAnswer = false;
    ASSERT_TRUE(rowView(1) && rowView(2) && rowView(3) && rowView(4));
    // No subviews yet means that what the snapshots below show was drawn by the row itself.
    for (size_t row = 1; row <= 4; ++row) EXPECT_TRUE(rowView(row)->subviews().empty()) << "row " << row;

    // Pixel for pixel, at one and two pixels per point.
    ConferenceParticipantRowView& first = *rowView(1);
    const std::vector<double> scales = {1.0, 2.0};
    std::vector<plat::ImagePtr> drawnByRow;
    // The snapshots have to be taken before the loop below: asking the row for a button makes its
    // view, and after that there would be no drawn state left to compare with.
    for (double scale : scales) drawnByRow.push_back(first.snapshot(scale));
    // Pointers to the accessors, each called on the first row for its side effect of making the
    // view. The four calls account for the four subviews expected next.
    for (auto button : {&ConferenceParticipantRowView::switchVideoMemberButton,
                        &ConferenceParticipantRowView::muteMemberButton, &ConferenceParticipantRowView::kickMemberButton,
                        &ConferenceParticipantRowView::reinviteMemberButton})
        ASSERT_TRUE((first.*button)());
    EXPECT_EQ(first.subviews().size(), 4u);
    window->displayIfNeeded();
    for (size_t i = 0; i < scales.size(); ++i) {
        SCOPED_TRACE(scales[i]);
        auto drawnByViews = first.snapshot(scales[i]);
        // Equal sizes are asserted first, since the loop below reads both images at the same
        // coordinates.
        ASSERT_EQ(drawnByViews->pixelWidth(), drawnByRow[i]->pixelWidth());
        ASSERT_EQ(drawnByViews->pixelHeight(), drawnByRow[i]->pixelHeight());
        // Differences are counted and checked once, so a shifted button gives one failure with a
        // number instead of thousands of them.
        int differing = 0;
        for (int y = 0; y < drawnByViews->pixelHeight(); ++y)
            for (int x = 0; x < drawnByViews->pixelWidth(); ++x)
                differing += !(drawnByViews->pixelAt(x, y) == drawnByRow[i]->pixelAt(x, y));
        EXPECT_EQ(differing, 0);
    }

    // Where a button of another row is, in the window.
    auto inWindow = [&](size_t row, const std::shared_ptr<OVImageButton>& sameButtonOfFirstRow) {
        // The frame is taken from the first row, whose views exist already. Asking the other row
        // for its button would make the view there and spoil the checks that the event makes it.
        // This works because the rows place their buttons alike.
        const plat::Rect frame = sameButtonOfFirstRow->frame();
        return rowView(row)->convertPointToWindow({frame.midX(), frame.midY()});
    };
    auto event = [](plat::EventType type, plat::Point at) {
        plat::Event e;
        e.type = type;
        e.locationInWindow = at;
        return e;
    };

    // The mouse over a button: its view is made and shows its hover image.
    window->sendEvent(event(plat::EventType::MouseMoved, inWindow(2, first.muteMemberButton())));
    // One subview, not four: the mouse makes the view of the button it is over and leaves the
    // others drawn.
    ASSERT_EQ(rowView(2)->subviews().size(), 1u);
    auto hovered = rowView(2)->muteMemberButton();
    EXPECT_EQ(rowView(2)->subviews().front(), hovered);
    EXPECT_TRUE(hovered->isHovered());
    // Hovering uses the same image as a muted member's button, so the image alone doesn't tell the
    // two states apart; isHovered() does.
    EXPECT_EQ(hovered->currentImage(), image_icon_conference_member_mute_pressed());

    // A press where the mouse was not seen before, sent to the row.
    const plat::Point kick = inWindow(3, first.kickMemberButton());
    // Nothing has moved over this row, so the press itself has to make the view and still reach
    // it. Both events are needed for the click that asks the question.
    window->sendEvent(event(plat::EventType::LeftMouseDown, kick));
    window->sendEvent(event(plat::EventType::LeftMouseUp, kick));
    EXPECT_EQ(shell->confirms, (std::vector<std::string>{LocalizedStringTable::lookup("Conference.Confirm.DeleteMember")}));
    EXPECT_EQ(rowView(3)->subviews().size(), 1u);

    // The row's widget keeps the mouse from the press to the release: the button hears of both.
    ConferenceParticipantRowView& fourth = *rowView(4);
    const plat::Point invite = inWindow(4, first.reinviteMemberButton());
    // Here the events are handed to the row directly and not through the window, so the row has to
    // pass the press and the release on to the button.
    fourth.mouseDown(event(plat::EventType::LeftMouseDown, invite));
    ASSERT_EQ(fourth.subviews().size(), 1u);
    EXPECT_TRUE(fourth.reinviteMemberButton()->isHighlighted());
    fourth.mouseUp(event(plat::EventType::LeftMouseUp, invite));
    EXPECT_FALSE(fourth.reinviteMemberButton()->isHighlighted());
    // confirms keeps growing: entry 0 is the delete question from row 3, entry 1 the invite
    // question from this press.
    ASSERT_EQ(shell->confirms.size(), 2u);
    EXPECT_EQ(shell->confirms[1], LocalizedStringTable::lookup("Conference.Confirm.InviteMember"));

    // The keyboard: a button given the focus takes Space.
    auto video = fourth.switchVideoMemberButton();
    // Asking for the button has made its view, which is what can take the focus; a button that is
    // merely drawn is no responder.
    ASSERT_TRUE(window->makeFirstResponder(video.get()));
    plat::Event space = event(plat::EventType::KeyDown, {});
    space.keyCode = plat::KeyCode::Space;
    window->sendEvent(space);
    // Row 4 is Ann, so the request is looked for under her number.
    auto sent = waitFor("7880002");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->body, "action=vcast");

    // A disabled button stays as it is shown and takes no press.
    auto mute = rowView(3)->muteMemberButton();
    // The view exists from here on and holds the disabled state, which the press below has to
    // respect.
    mute->setEnabled(false);
    window->sendEvent(event(plat::EventType::LeftMouseDown, inWindow(3, first.muteMemberButton())));
    // Time for a wrongly sent request to reach the service; without it the check for none could
    // pass too early. 7880004 is Cid, in row 3.
    uitest::pumpFor(0.2);
    EXPECT_TRUE(requestsAt("7880004").empty());
}

// The methods are called directly with a real member, so the test covers the ownership check
// inside them and not just what the buttons allow.
TEST_F(DetailTest, AMemberWhoIsNotTheOwnerSendsNothingByTheOwnersControls) {
    serve(conftest::conferenceObject(kOtherOwner, {{kOtherOwner, "Owner"}, {conftest::kOwnNumber, "Me"}, {"7880003", "Bob"}}));
    screen->setDialog(dialogOf(kOtherOwner));
    ASSERT_TRUE(reloaded());
    ASSERT_FALSE(screen->mIsHost);
    // Taken after the reload, because the conference read counts as a request too. Comparing the
    // total catches a request to any address, not just to the member's.
    const size_t before = service->requests().size();
    // Row 2 is Bob: the owner leads even without a directory entry, and Bob's 90 comes before the
    // user's 5.
    auto bob = itemAt(2);
    screen->switchParticipantByItem(bob);
    screen->muteParticipantByItem(bob);
    screen->kickParticipantByItem(bob);
    screen->inviteParticipantByItem(bob);
    screen->headerView()->confButtonsView()->deleteConfButton()->press();
    uitest::pumpFor(0.3);
    EXPECT_EQ(service->requests().size(), before);
    EXPECT_TRUE(shell->confirms.empty()) << "no question is even asked";
}

// Covers a start button whose call is refused, and then the video window of a user who isn't the
// owner.
TEST_F(DetailTest, ACallThatWasNotPlacedIsNotLeftLaterAndAMemberCannotEndTheConference) {
    // The telephony service here is not signed in: it places nothing and answers -1.
    serve(conftest::conferenceObject(kOtherOwner, {{kOtherOwner, "Owner"}, {conftest::kOwnNumber, "Me"}}));
    screen->setDialog(dialogOf(kOtherOwner));
    ASSERT_TRUE(reloaded());
    auto& start = *screen->headerView()->confButtonsView()->stopStartConfButton();
    start.press();
    EXPECT_EQ(screen->mCallId, -1);
    EXPECT_FALSE(screen->mIsAudioStarted) << "a failed placement is no call";
    EXPECT_EQ(start.backgroundImage(OVImageButton::State::Normal), image_icon_conference_call_nor());
    ASSERT_TRUE(waitFor("ConferenceMessage")) << "the join notice still goes to the group";
    // The state after the first press decides what this one does. Had -1 been taken for a running
    // call, the press would end it and no second join notice would arrive.
    start.press();  // starts again rather than ending call -1
    ASSERT_TRUE(waitFor("ConferenceMessage", 2));
    EXPECT_EQ(requestsAt("ConferenceMessage").size(), 2u);

    // This window is made by hand, not opened from the screen, so its conference and its role are
    // set here before the view is asked for and the buttons are pressed.
    auto video = OVViewController::make<VideoConferenceViewController>(links);
    video->setMConference(screen->mConference());
    video->mIsHost = false;
    video->view();
    const size_t before = service->requests().size();
    video->deleteConfButton()->press();
    // Leaving is checked along with deleting: for this user neither sends a request or asks a
    // question.
    video->exitButton()->press();
    uitest::pumpFor(0.3);
    EXPECT_EQ(service->requests().size(), before);
    EXPECT_TRUE(shell->confirms.empty());
}

// Tries both sides of the limit: with 198 members one place is left (199 - 198 = 1) and the picker
// opens, with 199 none is left and it must not.
TEST_F(DetailTest, AddingMembersStopsAt199AndOffersWhatIsLeft) {
    for (size_t count : {size_t(198), size_t(199)}) {
        SCOPED_TRACE(count);
        std::vector<MemberSpec> members;
        // Adding 1000 keeps the numbers distinct and of equal length: the first is 788301000, and
        // with 199 members the last is 788301198.
        for (size_t i = 0; i < count; ++i) members.push_back({"78830" + std::to_string(1000 + i), "M"});
        serve(conftest::conferenceObject(conftest::kOwnNumber, members));
        // Emptied for each round, so the picker opened with 198 members isn't taken for one opened
        // with 199.
        shell->picked.clear();
        screen->setDialog(dialogOf(conftest::kOwnNumber));
        // Both rounds use the same service, so the second one waits for the second read in total.
        ASSERT_TRUE(reloaded(count == 198 ? 1 : 2));
        screen->headerView()->addMembersButton()->mouseDown(plat::Event{});
        if (count == 199) {
            EXPECT_TRUE(shell->picked.empty());
            continue;
        }
        // One picker has to be there before its entry 0 is used below.
        ASSERT_EQ(shell->picked.size(), 1u);
        auto& behavior = static_cast<ComposeActionAddConferenceMembersBehavior&>(shell->picked[0]->behavior());
        EXPECT_EQ(behavior.limit(), 1u);
        EXPECT_EQ(behavior.filter().size(), 198u);
        EXPECT_EQ(shell->picked[0]->filter(), behavior.filter()) << "the picker leaves the members out";
        EXPECT_EQ(behavior.centerTitle().utf8(), LocalizedStringTable::lookup("Compose.Contacts") + " - 0/1");
        EXPECT_EQ(behavior.doneTitle(), LocalizedStringTable::lookup("Compose.AddMembers"));
    }
}

// Steps the test clock by hand, so the postponed reload moves on without real seconds passing.
TEST_F(DetailTest, WhileTheLeftPopoverIsOpenTheReloadWaitsSecondBySecond) {
    serve(conftest::conferenceObject(kOtherOwner, {{kOtherOwner, "Owner"}}));
    // Set before setDialog(), which asks for the reload: the popover has to be open by then for
    // the read to be put off.
    shell->popoverShown = true;
    screen->setDialog(dialogOf(kOtherOwner));
    // Two separate steps, because the wait starts anew after each look at the popover. One step
    // would not show that the reload is put off more than once.
    clock->advance(1);
    clock->advance(1);
    uitest::pumpFor(0.2);
    EXPECT_TRUE(requestsAt("0").empty());
    shell->popoverShown = false;
    clock->advance(1);
    EXPECT_TRUE(reloaded());
    // The repeated postponing ends in a single read, not one for each second waited.
    EXPECT_EQ(requestsAt("0").size(), 1u);
}

TEST_F(DetailTest, RepliesThatAreNotAConferenceLeaveTheListAsItWas) {
    serve(conftest::conferenceObject(kOtherOwner, {{kOtherOwner, "Owner"}, {"7880003", "<script>x</script>"}}));
    // Without the directory entry there is no name to look up, and the row falls back to the
    // service id. The name in the reply, which is markup here, isn't shown in its place.
    directory->users.erase("7880003");
    screen->setDialog(dialogOf(kOtherOwner));
    ASSERT_TRUE(reloaded());
    // The header, the owner, one member and the closing row.
    ASSERT_EQ(screen->tableView()->count(), 4u);
    ASSERT_TRUE(rowView(2));
    EXPECT_EQ(rowView(2)->nameText(), "7880003") << "an unknown service id shows as itself";
    auto shown = screen->mConference();

    // They fail at different depths: no JSON, no conference, a conference that is a text, one with
    // fields of wrong types, a status that is a number, an array at the top, and no reply at all.
    std::vector<Reply> bad = {Reply::text("<html>down</html>", "text/html"),
                              Reply::json({{"status", "ok"}}),
                              Reply::json({{"status", "ok"}, {"conference", "room"}}),
                              Reply::json({{"status", "ok"}, {"conference", {{"conf_id", {1, 2}}, {"members", "x"}}}}),
                              Reply::json({{"status", 1}, {"conference", conftest::conferenceObject(kOtherOwner, {})}}),
                              Reply::json(plat::Value::array()),
                              Reply::closedConnection()};
    // The good read above counts as the first. Each pass adds one before it waits, so the seven
    // bad replies are reads 2 to 8 and the last reload below is read 9.
    size_t reads = 1;
    for (const Reply& reply : bad) {
        SCOPED_TRACE(reply.body);
        serveRaw(reply);
        screen->reloadParticipants();
        ASSERT_TRUE(reloaded(++reads));
        // The same record object has to stay in place; an equal one built anew would fail.
        EXPECT_EQ(screen->mConference(), shown);
        EXPECT_EQ(screen->tableView()->count(), 4u);
    }

    // Wrong types inside a conference give defaults; ten thousand members are listed.
    plat::Value odd = conftest::conferenceObject(kOtherOwner, {});
    // An object has no text form here and gives an empty name, while the number 1111 in the next
    // field is read as the text "1111".
    odd["conf_name"] = plat::Value::object();
    odd["host_access"] = 1111;
    plat::Value many = plat::Value::array();
    for (int i = 0; i < 10000; ++i) many.push_back(conftest::memberObject({"7884" + std::to_string(100000 + i), "x"}));
    // An element that is no object. It gets no row: 10000 members, the header and the closing row
    // make 10002, where counting it would give 10003.
    many.push_back(42);
    odd["members"] = many;
    serve(odd);
    screen->reloadParticipants();
    ASSERT_TRUE(reloaded(++reads));
    EXPECT_EQ(screen->tableView()->count(), 10002u);
    EXPECT_EQ(screen->mConference()->hostAccess, "1111");
    EXPECT_EQ(screen->headerView()->nameTextField()->stringValue(), "");
}

// Run by the test below inside an X server of its own: shows the
// video-conference window, types three keys, says so in the marker file and
// keeps the window until the marker's ".done" file appears.
TEST_F(DetailTest, DISABLED_ShowsTheVideoWindowUntilTold) {
    // Without the marker path there is nobody to tell, so a run that includes disabled tests skips
    // this one instead of waiting for a file that never comes.
    const char* marker = std::getenv("LUMORO_CONFERENCE_MARKER");
    if (!marker) GTEST_SKIP() << "run by VideoWindowOnX";
    serve(conftest::conferenceObject(conftest::kOwnNumber,
                                     {{conftest::kOwnNumber, "Me"}, {"7880003", "Bob"}, {"7880004", "Cid"}}, true));
    screen->setDialog(dialogOf(conftest::kOwnNumber));
    ASSERT_TRUE(reloaded());
    screen->doVideoConfStartOrStop();
    auto video = screen->videoConference();
    ASSERT_TRUE(video);
    // The keypad is opened first, as a user would do before typing.
    video->keypadButton()->press();
    for (const char* key : {"5", "*", "#"}) video->key(key)->press();
    // An assertion, so wrong digits end the test before the marker is written and the waiting
    // process sees the child exit without it.
    ASSERT_EQ(video->phoneNumber()->stringValue(), "5*#");
    // Gives the window time to be drawn, because the picture is taken once the marker appears.
    uitest::pumpFor(1.0);
    // The stream is a temporary: it is closed at the end of the statement, so the text is in the
    // file without a separate flush.
    std::ofstream(marker) << "shown\n";
    const std::filesystem::path done = std::string(marker) + ".done";
    // Bounded to 60 seconds, so the child ends by itself if the other process never answers.
    EXPECT_TRUE(uitest::pumpUntil([&] { return std::filesystem::exists(done); }, 60));
}

// Works through two files: the child writes the marker when its window is up, this test takes the
// picture and then writes ".done" to let the child finish. A separate process is needed to run the
// fixture against another display.
TEST(VideoWindowOnX, TheWindowIsDrawnOnARealXServer) {
    if (!testsupport::Xvfb::available()) GTEST_SKIP() << "Xvfb is not installed";
    // Declared before the folder and the child, so it is destroyed last: the display is still
    // there while the child object goes.
    testsupport::Xvfb x;
    ASSERT_TRUE(x.start(1024, 768)) << x.error();
    testsupport::TempDir folder;
    const std::filesystem::path marker = folder.path() / "shown";
    std::error_code error;
    // The test starts its own program again, found through the link that Linux keeps for the
    // running process. The error code form doesn't throw; a failure would leave an empty path for
    // start() to report.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    testsupport::ChildProcess child;
    std::string why;
    // The filter alone would not run the test, because googletest leaves out names beginning with
    // DISABLED_ unless told otherwise.
    ASSERT_TRUE(child.start({.argv = {self, "--gtest_also_run_disabled_tests",
                                      "--gtest_filter=DetailTest.DISABLED_ShowsTheVideoWindowUntilTold"},
                             .environment = x.qtEnvironment({"LUMORO_CONFERENCE_MARKER=" + marker.string()}),
                             .logFile = folder.path() / "child.log"},
                            why))
        << why;
    // Also stops when the child has ended, so an early failure doesn't cost the full minute. The
    // assertion after it tells the two outcomes apart.
    ASSERT_TRUE(uitest::pumpUntil([&] { return std::filesystem::exists(marker) || !child.running(); }, 60))
        << testsupport::readFile(folder.path() / "child.log");
    ASSERT_TRUE(std::filesystem::exists(marker)) << testsupport::readFile(folder.path() / "child.log");
    // Kept in the build folder, not in the temporary one, so the picture can be looked at after
    // the run.
    const std::filesystem::path shots = std::filesystem::path(LUMORO_BINARY_DIR) / "screenshots" / "conference";
    std::filesystem::create_directories(shots);
    // Has to come before ".done" is written, since the child may close its window as soon as it
    // sees that file.
    EXPECT_TRUE(x.screenshot(shots / "video-conference-x.png"));
    // Read back to make sure the file holds a picture that can be decoded.
    auto picture = plat::Image::fromFile(shots / "video-conference-x.png");
    ASSERT_TRUE(picture);
    std::ofstream(marker.string() + ".done") << "done\n";
    ASSERT_TRUE(uitest::pumpUntil([&] { return !child.running(); }, 30));
    // The child's own checks reach this test through its exit code, and its output through the
    // log.
    EXPECT_EQ(child.exitCode(), 0) << testsupport::readFile(folder.path() / "child.log");
}

}  // namespace
