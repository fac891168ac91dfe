// The detail screen's conference call and deletion, adding members and the
// video-conference window, with the telephony service registered at
// kamailio, the room answered by SIPp and the instant messages posted to an
// HTTPS test service.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "ConferenceSipFixture.h"
#include "ConferenceTestData.h"
#include "conference/ConferenceSettings.h"
#include "conference/compose/ComposeActionAddConferenceMembersBehavior.h"
#include "conference/detail/ConferenceMainUIViewController.h"
#include "conference/video/VideoConferenceViewController.h"
#include "foundation/DataEncoding.h"
#include "foundation/FileUtilsHost.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "sipengine/engine/EngineMedia.h"
#include "sipengine/engine/VideoEngineLink.h"
#include "sipengine/media/ConferenceBridge.h"
#include "sipengine/media/MediaEndpoint.h"
#include "uikit/screens/OVModalWindow.h"
#include "uitest/UiTestEnvironment.h"

using namespace lumoro;
using conftest::MemberSpec;
using testsupport::Reply;

namespace {

// Drives the conference detail screen end to end: a press on a button becomes a SIP call to the
// room, HTTPS requests to the service and instant messages, and each test reads those three
// records back. The fixture puts the screen in a real window and prepares the service's replies. A
// test then starts the answering room where one is needed, and calls open(), which loads the
// conference and sets whether the user is its host. Work runs asynchronously, so tests pump the
// event loop until a condition holds. They pump for a fixed time where nothing more should happen,
// and move the fixture's clock by hand for delayed actions.
constexpr const char* kOther = "7889999";
constexpr const char* kHostNumber = "+4000#1111";
constexpr const char* kGuestNumber = "+4000#2222";

// Keeps the file name of each sound in place of playing it, so the keypad test can compare the
// tones and their order. SetUp installs it and TearDown takes it out again.
struct RecordingSounds : FileUtilsHost {
    std::vector<std::string> played;
    void playSound(const std::string& name, const std::string& type) override { played.push_back(name + "." + type); }
};

// A video engine that keeps the camera rotation the SIP engine hands it;
// installed for its scope.
struct RotationRecorder : conftest::QuietVideoEngine {
    // The engine holds a plain pointer to this object, so the destructor has to clear it before
    // the object is gone.
    RotationRecorder() { engine_set_video_engine(this); }
    ~RotationRecorder() override { engine_set_video_engine(nullptr); }
    // The start value -1 is no rotation the test expects, so the check for 90 passes only if the
    // engine really handed that value over.
    std::atomic<int> rotation{-1};
    void setCameraRotation(int degrees) override { rotation = degrees; }
};

class ConferenceCallTest : public conftest::ConferenceSipTest {
protected:
    // A fatal failure in the base SetUp returns only from that function, so it is checked here
    // before its parts are used.
    void SetUp() override {
        ConferenceSipTest::SetUp();
        if (HasFatalFailure()) return;
        window = std::make_unique<plat::Window>(plat::Rect(100, 100, 600, 700));
        window->makeKeyAndOrderFront();
        screen = OVViewController::make<ConferenceMainUIViewController>(plat::Rect(0, 0, 600, 700), links);
        window->contentView()->addSubview(screen->view());
        // The default reservation. Its number and codes make up the two SIP addresses above: +4000
        // with 1111 is the host number, +4000 with 2222 the guest number.
        answer("conference", Reply::json({{"conference",
                                           {{"name", "room-77"}, {"dialin_number", "+4000"}, {"host_access", "1111"},
                                            {"guest_access", "2222"}}}}));
        // Replies are keyed by the last segment of the request path, so "room-77" answers the
        // DELETE on /restapi/conference/room-77/.
        for (const char* op : {"ConferenceMessage", "DeleteConference", "DeleteConferenceMember", "room-77"})
            answer(op, Reply::json({{"status", "ok"}}));
        FileUtilsHost::install(sounds);
    }
    // Takes down in the reverse order of SetUp: the screen goes before the window that shows it,
    // and both go before the base fixture ends the services they talk to.
    void TearDown() override {
        FileUtilsHost::install(nullptr);
        screen.reset();
        window.reset();
        ConferenceSipTest::TearDown();
    }
    // Sets the record the detail screen loads, under the operation "0". The record is taken by
    // value and copied into the handler, so later loads get the same reply whatever the caller
    // does with its own object.
    void serve(plat::Value conference) {
        conference.erase("lumoro_id");
        answer("0", [conference](const testsupport::RecordedRequest&) {
            return Reply::json({{"status", "ok"}, {"conference", conference}});
        });
    }
    // Builds the conversation the screen is opened with. The group id is the one the database
    // counts look for, and pw-77 is the password the delete request must carry.
    std::shared_ptr<TL_conversation> dialogOf(const std::string& owner) {
        auto conference = lumConference::init();
        conference->groupUuid = std::string("grp-1234567890ab");
        conference->password = std::string("pw-77");
        conference->lumUserID = owner;
        auto dialog = std::make_shared<TL_conversation>();
        dialog->wType = 2;
        dialog->conference = conference;
        return dialog;
    }
    // Loads a conference and returns once the screen has its data and no progress view. The reply
    // is set before setDialog, which sets off the request. An owner equal to the user's own number
    // makes the user host; another number makes the user a plain member.
    void open(const std::string& owner, const std::vector<MemberSpec>& members, bool video = false) {
        serve(conftest::conferenceObject(owner, members, video));
        screen->setDialog(dialogOf(owner));
        ASSERT_TRUE(waitFor("0"));
        ASSERT_TRUE(uitest::pumpUntil([&] { return screen->mConference() && !screen->progressView(); }, 10));
    }
    // Index of the first request at an operation, in arrival order.
    long indexOf(const std::string& fragment) {
        auto all = service->requests();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].target.find(fragment) != std::string::npos) return long(i);
        return -1;
    }
    // Gives the addressees of the messages with this type and exactly this notice. They are sorted
    // because messages to several members may arrive in any order; duplicates stay in, so a
    // message sent twice shows up.
    std::vector<std::string> targetsOf(int type, const std::string& notice = "") {
        std::vector<std::string> targets;
        for (const auto& message : sentMessages())
            if (message.type == type && message.notice == notice) targets.push_back(message.target);
        std::sort(targets.begin(), targets.end());
        return targets;
    }
    // Searches the temporary directory at any depth and gives an empty path when the store has not
    // made its file.
    std::filesystem::path databaseFile() {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temp.path()))
            if (entry.path().filename() == "lumoro_mac.db") return entry.path();
        return {};
    }
    // A count through the sqlite3 program on the store's file.
    long sqliteCount(const std::string& table) {
        // The summary table names its key column Conf_UUID, the other tables asked about here use
        // Group_UUID. A separate process reads the file, so the count shows what was really
        // written and not what the store holds in memory.
        const std::string command = "sqlite3 '" + databaseFile().string() + "' \"SELECT count(*) FROM " + table +
                                    " WHERE " + (table == "ConfMessageSummaryTab" ? "Conf_UUID" : "Group_UUID") +
                                    " = 'grp-1234567890ab'\"";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return -1;
        long count = -1;
        // On an SQL error the program prints no number on its output, and the count stays -1. That
        // keeps a failed query apart from an empty table, which gives 0.
        if (std::fscanf(pipe, "%ld", &count) != 1) count = -1;
        ::pclose(pipe);
        return count;
    }

    std::unique_ptr<plat::Window> window;
    std::shared_ptr<ConferenceMainUIViewController> screen;
    std::shared_ptr<RecordingSounds> sounds = std::make_shared<RecordingSounds>();
};

// Follows the owner's whole start: reserve a room, write its name to the record, post the members,
// then dial them and send the join notice, while the user's own phone calls the host number.
TEST_F(ConferenceCallTest, TheOwnersStartReservesUpdatesDialsOutNoticesAndCallsTheHostNumber) {
    startRoom(kHostNumber);
    // The third member has no user id, only a phone number with punctuation, so that member can be
    // dialled but not invited by message.
    open(conftest::kOwnNumber, {{conftest::kOwnNumber, "Me"}, {"7880003", "Bob"}, {"", "Walk-in", "(555) 123-4567"}});
    ASSERT_TRUE(screen->mIsHost);
    auto& start = *screen->headerView()->confButtonsView()->stopStartConfButton();
    start.press();
    start.press();  // a second press while the chain runs is ignored
    ASSERT_TRUE(roomSaw("INVITE sip:+4000#1111@")) << roomTrace() << kamailio.log();
    ASSERT_TRUE(waitFor("ConferenceMessage"));
    EXPECT_TRUE(screen->mIsAudioStarted);
    EXPECT_GE(screen->mCallId, 0);
    // The two dial-outs and the join notice go out side by side: any may arrive last.
    const auto dialOuts = [&] {
        const auto all = service->requests();
        return std::count_if(all.begin(), all.end(), [](const auto& request) {
            return request.path.find("/makecall/") != std::string::npos;
        });
    };
    ASSERT_TRUE(uitest::pumpUntil([&] { return dialOuts() >= 2; }, 10)) << dialOuts();

    EXPECT_EQ(requestsAt("conference").size(), 1u) << "one room for one start";
    auto reservation = requestsAt("conference").at(0);
    EXPECT_EQ(reservation.rawQuery, "src=pbx&fac=1&video=0");
    // Only the order within the chain is checked. Dial-outs and the join notice must each come
    // after the members are added, but have no order between themselves. A missing step has index
    // -1 and breaks the chain of comparisons.
    long reserved = indexOf("/restapi/conference/?"), updated = indexOf("UpdateConference/"),
         added = indexOf("AddConferenceMembers/"), dialled = indexOf("/makecall/"), joined = indexOf("ConferenceMessage");
    EXPECT_TRUE(reserved >= 0 && reserved < updated && updated < added && added < dialled && added < joined)
        << reserved << " " << updated << " " << added << " " << dialled << " " << joined;
    EXPECT_EQ(requestsAt("UpdateConference").at(0).field("server_conf_name"), "room-77");

    std::vector<std::string> calls;
    for (const auto& request : service->requests())
        if (request.path.find("/makecall/") != std::string::npos) {
            calls.push_back(request.path);
            EXPECT_EQ(request.header("X-Lumoro-Conference-Info"), "room-77");
        }
    std::sort(calls.begin(), calls.end());
    // The number is cut to its digits, so (555) 123-4567 becomes 5551234567. The room's +4000
    // loses its plus, gets 00 in front and the guest code behind an x: 004000x2222.
    EXPECT_EQ(calls, (std::vector<std::string>{"/restapi/makecall/5551234567/to/004000x2222/",
                                               "/restapi/makecall/7880003/to/004000x2222/"}))
        << "everyone but the user, with 00 in front off the production root";
    auto join = requestsAt("ConferenceMessage").at(0);
    EXPECT_EQ(join.field("lumoro_id"), conftest::kOwnNumber);
    EXPECT_EQ(join.field("group_uuid"), "grp-1234567890ab");
    std::string notice = textFromBase64String(join.field("message")).value_or("");
    EXPECT_NE(notice.find("presencechange"), std::string::npos) << notice;
    // The quotes round the word are escaped because the decoded notice is JSON that carries
    // another JSON text as a string.
    EXPECT_NE(notice.find("\\\"join\\\""), std::string::npos) << notice;
    ASSERT_TRUE(uitest::pumpUntil([&] { return !targetsOf(10).empty(); }, 10));
    // Neither the user nor the walk-in without an id gets an invitation, which leaves Bob alone.
    EXPECT_EQ(targetsOf(10), (std::vector<std::string>{"7880003"})) << "the invitation is addressed to the member";

    // Leaving ends that call.
    ASSERT_TRUE(roomSaw("ACK sip:"));
    // The press waits for the ACK because only an established call ends with BYE; a call still
    // being set up would be cancelled in another way.
    start.press();
    EXPECT_TRUE(roomSaw("BYE sip:")) << roomTrace();
    EXPECT_FALSE(screen->mIsAudioStarted);
}

TEST_F(ConferenceCallTest, OnTheProductionRootMembersAreDialledWithoutTheZeros) {
    // Naming the test service's own root as the production root makes the screen take it for
    // production. The room is then dialled as 4000x2222, not 004000x2222.
    defaults->set(conference_settings::kProductionAccountRoot, api.mUrlRoot());
    startRoom(kHostNumber);
    open(conftest::kOwnNumber, {{conftest::kOwnNumber, "Me"}, {"7880003", "Bob"}});
    screen->doConfStartOrStop();
    // Waiting for a found index also makes the cast to size_t below valid, as -1 can no longer
    // come back.
    ASSERT_TRUE(uitest::pumpUntil([&] { return indexOf("/makecall/") >= 0; }, 15));
    EXPECT_EQ(service->requests().at(size_t(indexOf("/makecall/"))).path, "/restapi/makecall/7880003/to/4000x2222/");
}

// The owner is someone else, so the start skips the reservation, the update and the dial-outs.
// With no room reserved, the guest number has to come from the loaded conference record.
TEST_F(ConferenceCallTest, AMembersStartDialsTheGuestNumberAndReservesNothing) {
    startRoom(kGuestNumber);
    open(kOther, {{kOther, "Owner"}, {conftest::kOwnNumber, "Me"}});
    ASSERT_FALSE(screen->mIsHost);
    screen->doConfStartOrStop();
    ASSERT_TRUE(roomSaw("INVITE sip:+4000#2222@")) << roomTrace() << kamailio.log();
    EXPECT_TRUE(requestsAt("conference").empty());
    EXPECT_TRUE(requestsAt("UpdateConference").empty());
    EXPECT_EQ(indexOf("/makecall/"), -1);
}

// Nobody answers at the room's number: the registrar refuses the call at once.
TEST_F(ConferenceCallTest, ARefusedCallIsToldAndTheNextPressPlacesANewCall) {
    // No startRoom comes before this, so the number has no phone registered and the call fails
    // with 404.
    open(kOther, {{kOther, "Owner"}, {conftest::kOwnNumber, "Me"}});
    auto& start = *screen->headerView()->confButtonsView()->stopStartConfButton();
    start.press();
    ASSERT_TRUE(uitest::pumpUntil([&] { return !shell->alerts.empty(); }, 15)) << kamailio.log();
    EXPECT_EQ(shell->alerts.front().first, LocalizedStringTable::lookup("Conference.Call"));
    const std::string told = shell->alerts.front().second;
    EXPECT_NE(told.find("+4000#2222"), std::string::npos) << told;
    EXPECT_NE(told.find("404"), std::string::npos) << told;
    EXPECT_FALSE(screen->mIsAudioStarted);
    EXPECT_EQ(screen->mCallId, -1) << "no ended call is left to hang up";
    // The join notice goes out although the call fails, so a leave notice must follow, or the
    // other members would still be told that the user is present.
    ASSERT_TRUE(uitest::pumpUntil([&] { return requestsAt("ConferenceMessage").size() >= 2; }, 10))
        << "the join notice, then the leave notice";

    // The next press is a new start, answered this time.
    startRoom(kGuestNumber);
    start.press();
    ASSERT_TRUE(roomSaw("ACK sip:")) << roomTrace();
    EXPECT_TRUE(screen->mIsAudioStarted);
    // The count is still one: the alert of the refused call, with none added by the call that was
    // answered.
    EXPECT_EQ(shell->alerts.size(), 1u);
}

TEST_F(ConferenceCallTest, TheOwnersDeleteActsOnlyOnOkAndACancelSendsNothing) {
    // One round of the delete: the user's answer to the question, the service's reply, and whether
    // the local rows and the screen should go.
    struct Case {
        const char* name;
        bool confirm;
        Reply reply;
        bool deleted;
    };
    for (const Case& c : {Case{"cancelled", false, Reply::json({{"status", "ok"}}), false},
                          Case{"refused", true, Reply::json({{"status", "error"}, {"message", "not yours"}}), false},
                          Case{"deleted", true, Reply::json({{"status", "ok"}}), true}}) {
        SCOPED_TRACE(c.name);
        // The cancelled and refused rounds leave their rows behind, so each round first empties
        // the tables and then stores exactly one row in each of the three.
        store->deleteGroupMessagesTab("grp-1234567890ab");
        store->deleteConferenceInfo("grp-1234567890ab");
        ConferenceRow row;
        row.groupUuid = std::string("grp-1234567890ab");
        row.confName = std::string("Weekly");
        row.lumUserID = std::string(conftest::kOwnNumber);
        store->saveConferenceInfo(row);
        store->saveSendGroupMessage(R"({"message":{"msg_type":0,"togroupuuid":"grp-1234567890ab","fromuserid":"7880001"}})");
        store->insertConfMessafeSummaryTab(std::nullopt, "grp-1234567890ab", 0);
        // Proves that the stored message really reached the file; without it, the later count of 0
        // could pass on a table that was never filled.
        ASSERT_EQ(sqliteCount("GroupMessageTab"), 1);
        // Both records are emptied so that the waits and counts below see this round's traffic and
        // not that of the round before.
        messaging.clearRequests();
        service->clearRequests();
        shell->confirmAnswer = c.confirm;
        shell->backOrCloses = 0;
        answer("DeleteConference", c.reply);
        open(conftest::kOwnNumber, {{conftest::kOwnNumber, "Me"}, {"7880003", "Bob"}, {"7880004", "Cid"}});
        // Taken after open(), whose own load request must not be mistaken for one sent by the
        // cancelled delete.
        const size_t before = service->requests().size();
        screen->headerView()->confButtonsView()->deleteConfButton()->press();
        if (!c.confirm) {
            // Nothing marks the end of doing nothing, so the loop runs a little longer to give an
            // unwanted request time to arrive.
            uitest::pumpFor(0.3);
            EXPECT_EQ(service->requests().size(), before);
            EXPECT_EQ(sqliteCount("ConferenceInfoTab"), 1);
            continue;
        }
        auto web = waitFor("DeleteConference");
        ASSERT_TRUE(web);
        EXPECT_EQ(web->method, "POST");
        EXPECT_EQ(web->path, "/web/DeleteConference/");
        EXPECT_EQ(web->body, "lumoro_id=7880001&group_uuid=grp-1234567890ab&password=pw-77");
        // The room itself is ended in the refused round too; the reply to the web request decides
        // only about the local rows, the notices and leaving the screen.
        auto end = waitFor("room-77");
        ASSERT_TRUE(end);
        EXPECT_EQ(end->method, "DELETE");
        EXPECT_EQ(end->path, "/restapi/conference/room-77/");
        // A successful delete gets up to 10 seconds to leave the screen. A refused one gets half a
        // second in which it must not. The result is not used because the next line checks the
        // exact count.
        uitest::pumpUntil([&] { return shell->backOrCloses > 0; }, c.deleted ? 10 : 0.5);
        EXPECT_EQ(shell->backOrCloses, c.deleted ? 1 : 0);
        long expected = c.deleted ? 0 : 1;
        EXPECT_EQ(sqliteCount("GroupMessageTab"), expected);
        EXPECT_EQ(sqliteCount("ConfMessageSummaryTab"), expected);
        EXPECT_EQ(sqliteCount("ConferenceInfoTab"), expected);
        if (c.deleted)
            ASSERT_TRUE(uitest::pumpUntil([&] { return targetsOf(11, "removeall").size() == 2; }, 10));
        else
            uitest::pumpFor(0.3);
        // The owner is left out of the removal notice, so two of the three members get it, and
        // nobody does after a refusal.
        EXPECT_EQ(targetsOf(11, "removeall"),
                  c.deleted ? (std::vector<std::string>{"7880003", "7880004"}) : std::vector<std::string>{});
        EXPECT_TRUE(uitest::pumpUntil([&] { return !screen->mIsHost; }, 5)) << "the end's reply clears the owner's flags";
    }
}

// Adding one user to an existing conference has to update the record, post the members, invite
// those with a user id and load the detail screen again exactly once.
TEST_F(ConferenceCallTest, AddingAUserSavesInvitesTheServiceMembersAndReloadsOnce) {
    open(conftest::kOwnNumber, {{conftest::kOwnNumber, "Me"}, {"7880002", "Ann"}, {"7880003", "Bob"},
                                {"7880004", "Cid"}, {"", "Walk-in", "555 1234"}});
    screen->headerView()->addMembers();
    // The shell records the compose action the screen wants shown; the test then runs that action
    // in a picker of its own.
    ASSERT_EQ(shell->picked.size(), 1u);
    auto action = shell->picked[0];
    auto picker = OVViewController::make<conftest::TestPicker>(plat::Rect(0, 0, 600, 450));
    picker->setAction(action);
    // The picker is not pushed on a navigation controller here, so its appearance is announced by
    // hand.
    picker->viewWillAppear(false);
    ASSERT_TRUE(picker->pick(conftest::user("7880005", "Dan New")));
    picker->done();
    ASSERT_TRUE(waitFor("AddConferenceMembers"));
    // The 2 asks for a second load, since open() has already made the first one.
    ASSERT_TRUE(waitFor("0", 2)) << "the detail screen reloads on the status notice";
    ASSERT_TRUE(uitest::pumpUntil([&] { return targetsOf(10).size() >= 4; }, 10));
    EXPECT_EQ(requestsAt("UpdateConference").size(), 1u);
    EXPECT_TRUE(requestsAt("Conference").empty()) << "a conference read from the service is updated, not added";
    // Dan, the new member, is invited along with the three existing ones. The user and the walk-in
    // without an id are not.
    EXPECT_EQ(targetsOf(10), (std::vector<std::string>{"7880002", "7880003", "7880004", "7880005"}));
    uitest::pumpFor(0.3);
    EXPECT_EQ(requestsAt("0").size(), 2u);
    EXPECT_EQ(shell->goBacks, 0);
    // Leaving the picker hangs on the fixture's clock, which stands still until it is advanced.
    // That is why no step back was counted above, and exactly one follows after 0.2.
    clock->advance(0.2);
    EXPECT_EQ(shell->goBacks, 1);
}

// Takes the video window through one call: shown twice, keys, microphone, a member's removal and
// the delayed exit.
TEST_F(ConferenceCallTest, TheVideoWindowCallsOnceSendsKeysSetsTheMicrophoneAndLeaves) {
    startRoom(kHostNumber);
    open(conftest::kOwnNumber, {{conftest::kOwnNumber, "Me"}, {"7880003", "Bob <i>B</i>"}, {"7880004", "Cid"}}, true);
    screen->doVideoConfStartOrStop();
    auto video = screen->videoConference();
    ASSERT_TRUE(video);
    ASSERT_TRUE(roomSaw("INVITE sip:+4000#1111@")) << roomTrace() << kamailio.log();
    ASSERT_TRUE(roomSaw("ACK sip:"));
    auto modal = video->modalWindow();
    ASSERT_TRUE(modal && modal->isShown());
    // Hiding and showing again must not place another call; the half second of pumping below gives
    // a second INVITE time to appear in the trace.
    modal->hide();
    modal->show();
    plat::Window* own = video->view()->window();
    ASSERT_TRUE(own);
    uitest::pumpFor(0.5);
    size_t invites = 0;
    // Each search starts one character past the last match, so every INVITE in the trace is
    // counted once.
    for (size_t at = 0, found; (found = roomTrace().find("INVITE sip:", at)) != std::string::npos; at = found + 1) ++invites;
    EXPECT_EQ(invites, 1u) << "shown twice, one call";

    video->keypadButton()->press();
    for (const char* key : {"5", "*", "#"}) {
        video->key(key)->press();
        // Each key is seen by the room before the next is pressed, which fixes the order that the
        // trace is checked for.
        ASSERT_TRUE(roomSaw(std::string("Signal=") + key)) << roomTrace();
    }
    EXPECT_EQ(video->phoneNumber()->stringValue(), "5*#");
    const std::string trace = roomTrace();
    EXPECT_LT(trace.find("Signal=5"), trace.find("Signal=*"));
    EXPECT_LT(trace.find("Signal=*"), trace.find("Signal=#"));
    EXPECT_EQ(sounds->played, (std::vector<std::string>{"dtmf_5.wav", "dtmf_*.wav", "dtmf_#.wav"}));

    video->micButton()->press();
    EXPECT_TRUE(video->keypadView()->isHidden()) << "one panel at a time";
    video->micSlider()->setIntValue(30);
    // The slider's value is tenfold the level: 30 has to arrive as 3.0 at the sound port of the
    // conference bridge.
    video->adjustMic(*video->micSlider());
    // If no port has the sound slot, the level stays 0 and the comparison fails.
    float level = 0;
    for (const auto& port : engine_media_endpoint()->bridge().ports())
        if (port.slot == media::MediaEndpoint::kSoundSlot) level = port.rxLevel;
    EXPECT_FLOAT_EQ(level, 3.0f);
    screenshot(*video->view(), "video-conference");

    // A member's delete: the row stays on a refusal and goes on "ok".
    answer("DeleteConferenceMember", Reply::json({{"response", {{"status", "refused"}}}}));
    // The window is drawn first so that the table has made its row views. The cell is looked up
    // anew for each use, as a reload may replace it; a row of another kind gives null.
    auto cellAt = [&](size_t row) {
        own->displayIfNeeded();
        return dynamic_cast<VideoConferenceCell*>(video->tableView()->platformTable().viewAtRow(row));
    };
    ASSERT_EQ(video->tableView()->count(), 3u);
    ASSERT_TRUE(cellAt(1));
    EXPECT_EQ(cellAt(1)->name()->stringValue(), "Bob <i>B</i>");
    cellAt(1)->deleteMember();
    auto refused = waitFor("DeleteConferenceMember");
    ASSERT_TRUE(refused);
    // The password sent for a member is the room's host code 1111, not the pw-77 of the
    // conversation.
    EXPECT_EQ(refused->field("password"), "1111");
    EXPECT_EQ(refused->field("lumoro_id"), "7880003");
    // The room is told to drop the member even though the web service refuses; only the table row
    // depends on that reply.
    ASSERT_TRUE(waitFor("7880003"));
    EXPECT_EQ(requestsAt("7880003").at(0).method, "DELETE");
    EXPECT_EQ(requestsAt("7880003").at(0).path, "/restapi/conference/room-77/member/7880003/");
    uitest::pumpFor(0.2);
    EXPECT_EQ(video->tableView()->count(), 3u);
    answer("DeleteConferenceMember", Reply::json({{"response", {{"status", "ok"}}}}));
    cellAt(1)->deleteMember();
    // The table is polled here because the first, refused request would already satisfy a wait for
    // DeleteConferenceMember.
    ASSERT_TRUE(uitest::pumpUntil([&] { return video->tableView()->count() == 2; }, 10));

    video->exitButton()->press();
    EXPECT_TRUE(roomSaw("BYE sip:")) << roomTrace();
    EXPECT_TRUE(screen->videoConference()) << "still shown until the delay passes";
    // The call ends at once but the window stays for 0.7 on the fixture's clock: still there at
    // 0.69, gone one hundredth later.
    clock->advance(0.69);
    EXPECT_TRUE(screen->videoConference());
    clock->advance(0.01);
    EXPECT_FALSE(screen->videoConference());
}

// The window keeps every other window from the user while it is up, and the
// room's own hang-up closes it at once (the exit delay is the exit button's).
TEST_F(ConferenceCallTest, TheVideoWindowIsModalAndClosesWhenTheRoomHangsUp) {
    startRoom(kHostNumber, "conference-room-hangs-up.xml");
    open(conftest::kOwnNumber, {{conftest::kOwnNumber, "Me"}, {"7880003", "Bob"}}, true);
    int behindClicks = 0;
    auto behind = std::make_shared<OVImageButton>(plat::Rect(10, 10, 40, 40));
    behind->addPressHandler([&](OVImageButton&) { ++behindClicks; });
    window->contentView()->addSubview(behind);
    // A first click shows that the button can be hit at all; otherwise the blocked click further
    // down would prove nothing.
    uitest::clickAsUser(*behind);
    ASSERT_EQ(behindClicks, 1) << "the click reaches an unblocked window";

    // Installed before the window opens, since the rotation is set while it opens and is checked
    // without any pumping. As a local it also unregisters before TearDown.
    RotationRecorder videoEngine;
    screen->doVideoConfStartOrStop();
    auto video = screen->videoConference();
    ASSERT_TRUE(video);
    EXPECT_EQ(videoEngine.rotation, 90) << "the window turns the camera a quarter through the SIP engine";
    ASSERT_TRUE(roomSaw("ACK sip:")) << roomTrace() << kamailio.log();
    uitest::clickAsUser(*behind);
    EXPECT_EQ(behindClicks, 1) << "the main window takes no click while the conference window is up";
    uitest::clickAsUser(*video->keypadButton());
    ASSERT_FALSE(video->keypadView()->isHidden()) << "the conference window itself takes clicks";

    video->key("5")->press();
    // No exit button is pressed in this test, so this BYE is the room's own.
    ASSERT_TRUE(roomSaw("BYE sip:")) << roomTrace();
    // The fixture's clock is not advanced, so a close that waited for the exit delay would never
    // come and this would time out.
    EXPECT_TRUE(uitest::pumpUntil([&] { return !screen->videoConference(); }, 2.0))
        << "closed within 2 s of the room's hang-up";
    uitest::clickAsUser(*behind);
    EXPECT_EQ(behindClicks, 2) << "the main window takes clicks again";
}

}  // namespace
