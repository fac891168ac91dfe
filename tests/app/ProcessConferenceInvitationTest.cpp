// Conference invitations in the running program: alice, signed in through
// kamailio and the test service, is invited by bob in SIP MESSAGEs. The prompt shows its conference form; Accept stores the
// conference, saves it at the service and opens its conversation; Decline
// stores nothing. An invitation for a conference the service does not know
// is dropped with a log line, and a burst of one hundred invitations shows
// one prompt.

#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "SipMessageRequests.h"
#include "store/lumMessage.h"
#include "testsupport/Kamailio.h"
#include "testsupport/RawSipPeer.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// Bob's invitation (a message of type 10) as a SIP MESSAGE through kamailio;
// true once kamailio answers it with 200.
bool sendInvitation(testsupport::RawSipPeer& raw, const testsupport::Kamailio& kamailio, const std::string& groupUuid,
                    const std::string& id) {
    lumoro::lumMessage invite = lumoro::lumMessage::initConferenceInviteMessage(
        {{"group_uuid", groupUuid}, {"password", "pw-" + groupUuid}, {"remotecontact", "7881000002"}});
    invite.mFromUserId = "7881000002";
    return sendSipMessageToAlice(raw, kamailio, "7881000002", id, invite.encodeToString().value());
}

// The organisation holds the conference (bob's) that the invitations name.
void serveConference(testsupport::OrganisationService& organisation, const std::string& groupUuid,
                     const std::string& name) {
    organisation.addConference({{"id", 41},
                                {"lumoro_id", "7881000002"},
                                {"group_uuid", groupUuid},
                                {"conf_name", name},
                                {"password", "pw-" + groupUuid},
                                {"has_video", 0}});
}

std::string storedConferences(const Home& home, const std::string& groupUuid) {
    return storeQuery(home, "select count(*) from ConferenceInfoTab where Group_UUID = '" + groupUuid + "'");
}

TEST_F(ProcessTest, AConferenceInvitationsFormStoresAndOpensTheConferenceOnlyWhenAccepted) {
    if (!testsupport::Kamailio::available() || !hasTool("sqlite3"))
        GTEST_SKIP() << "kamailio or sqlite3 is not installed";
    AliceOrganisation org;
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    org.organisation->setCompanyDirectory(aliceBobAndCarol());
    serveConference(*org.organisation, "g-weekly-0001", "Weekly");
    serveConference(*org.organisation, "g-declined-01", "Declined");
    serveConference(*org.organisation, "g-burst-00001", "Burst");
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    ASSERT_TRUE(app.waitForLog("company directory of 3 users loaded", 20)) << app.log();
    testsupport::RawSipPeer raw;

    // Accepted: stored, saved at the service, its conversation opened.
    ASSERT_TRUE(sendInvitation(raw, org.kamailio, "g-weekly-0001", "inv-1"));
    ASSERT_TRUE(app.waitForLog("the invitation to conference g-weekly-0001 is shown", 20)) << app.log();
    ASSERT_TRUE(waitFor([&] { return shownWindowOfSize(250, 150).has_value(); }, 20)) << app.log();
    shoot("process-conference-invitation.png");
    const size_t placedBefore = testsupport::occurrences(app.log(), "the conversation screen is in place");
    ASSERT_TRUE(answerThePromptWithReturn()) << app.log();
    ASSERT_TRUE(app.waitForLog("accepted conference g-weekly-0001 opened", 20)) << app.log();
    EXPECT_EQ(storedConferences(home, "g-weekly-0001"), "1");
    const auto updates = org.service.requestsTo("POST", "/php/UpdateConference/");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].field("group_uuid").value_or(""), "g-weekly-0001");
    // The conversation is opened and listed once, at the top.
    EXPECT_TRUE(waitFor([&] {
        return testsupport::occurrences(app.log(), "the conversation screen is in place") > placedBefore;
    }, 20)) << app.log();
    shoot("process-conference-invitation-accepted.png");

    // Declined: nothing stored, nothing sent.
    ASSERT_TRUE(sendInvitation(raw, org.kamailio, "g-declined-01", "inv-2"));
    ASSERT_TRUE(app.waitForLog("the invitation to conference g-declined-01 is shown", 20)) << app.log();
    ASSERT_TRUE(pressOnThePrompt("Escape")) << app.log();
    ASSERT_TRUE(waitFor([&] { return !shownWindowOfSize(250, 150); }, 20)) << app.log();
    EXPECT_EQ(storedConferences(home, "g-declined-01"), "0");
    EXPECT_EQ(org.service.requestsTo("POST", "/php/UpdateConference/").size(), 1u);

    // A conference the service does not know: dropped with a log line.
    ASSERT_TRUE(sendInvitation(raw, org.kamailio, "g-unknown-001", "inv-3"));
    EXPECT_TRUE(app.waitForLog("a conference invitation for a conference the service does not know is dropped", 20))
        << app.log();

    // One hundred at once: one prompt, the repeats logged.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(sendInvitation(raw, org.kamailio, "g-burst-00001", "burst-" + std::to_string(i)));
    ASSERT_TRUE(waitFor([&] {
        return testsupport::occurrences(app.log(), "the invitation to conference g-burst-00001 is already shown") >= 99;
    }, 60)) << app.log();
    EXPECT_EQ(testsupport::occurrences(app.log(), "the invitation to conference g-burst-00001 is shown"), 1u);
    ASSERT_TRUE(pressOnThePrompt("Escape")) << app.log();
    EXPECT_EQ(storedConferences(home, "g-burst-00001"), "0");
    EXPECT_EQ(app.stop(), 0) << app.log();
}

}  // namespace
}  // namespace apptest
