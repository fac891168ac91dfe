// Login notices in the running program: alice signs in through kamailio,
// the test service and the chat service, and her sign-in posts a login
// notice naming this session. That notice coming back (by SIP MESSAGE or by
// push, its UUID as sent or in capitals), a pushed notice of another
// session, one naming no session and one of another user change nothing;
// a notice of another session of hers by SIP MESSAGE shows the
// forced-logout sheet and signs this session out.

#include <cctype>
#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "SipMessageRequests.h"
#include "testsupport/Kamailio.h"
#include "testsupport/RawSipPeer.h"

namespace apptest {
namespace {

using testsupport::occurrences;
using testsupport::waitFor;

// The login notice alice's sign-in posted, as posted and as pushed back to her.
struct PostedNotice {
    plat::Value wire;
    std::string pushedFrame;
};

std::optional<PostedNotice> postedLoginNotice(const testsupport::ChatService& chat) {
    for (const auto& post : chat.posts()) {
        const auto text = postedText(post);
        if (!text) continue;
        const auto wire = plat::readJson(text->wire);
        if (wire && wire->at("message").value("msg_type", plat::Value("")) == "160")
            return PostedNotice{*wire, post.pushedFrame};
    }
    return std::nullopt;
}

// The notice with another session's UUID, or with none when `session` is empty.
std::string withSession(plat::Value wire, const std::string& session) {
    if (session.empty()) wire["message"].erase("from_uuid");
    else wire["message"]["from_uuid"] = session;
    return plat::writeJson(wire);
}

std::string upperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

TEST_F(ProcessTest, ALoginNoticeOfAnotherSessionSignsOutAfterItsSheetWhileThisSessionsOwnChangesNothing) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    std::optional<PostedNotice> own;
    ASSERT_TRUE(waitFor([&] { return (own = postedLoginNotice(*org.chat)).has_value(); }, 20)) << app.log();
    const std::string session = own->wire["message"].value("from_uuid", plat::Value("")).get<std::string>();
    ASSERT_EQ(session.size(), 36u) << plat::writeJson(own->wire);
    const std::string ownDropped = "a message of type 160 from this login session itself is dropped";
    const std::string pushDropped = "a pushed login notice is dropped";
    const std::string other = "0b7e5c1a-0000-4000-8000-00000000d00d";
    testsupport::RawSipPeer raw;

    // This session's own notice by SIP MESSAGE, and by push as the chat
    // service hands it to alice's socket.
    ASSERT_TRUE(sendSipMessageToAlice(raw, org.kamailio, "7881000001", "own-1", plat::writeJson(own->wire)));
    EXPECT_TRUE(app.waitForLog(ownDropped, 20)) << app.log();
    // The same UUID in capitals is the same session (UUIDs match in any case).
    const size_t ownBefore = occurrences(app.log(), ownDropped);
    ASSERT_TRUE(sendSipMessageToAlice(raw, org.kamailio, "7881000001", "own-upper-1",
                                      withSession(own->wire, upperCase(session))));
    EXPECT_TRUE(waitFor([&] { return occurrences(app.log(), ownDropped) > ownBefore; }, 20)) << app.log();
    ASSERT_FALSE(own->pushedFrame.empty());
    const size_t pushedBefore = occurrences(app.log(), pushDropped);
    ASSERT_TRUE(org.chat->push("7881000001", own->pushedFrame));
    // By push even another session's notice is left alone: they act by SIP MESSAGE only.
    plat::Value pushedOther = plat::readJson(own->pushedFrame).value();
    pushedOther["message"]["from_uuid"] = other;
    ASSERT_TRUE(org.chat->push("7881000001", plat::writeJson(pushedOther)));
    plat::Value pushedUpper = plat::readJson(own->pushedFrame).value();
    pushedUpper["message"]["from_uuid"] = upperCase(session);
    ASSERT_TRUE(org.chat->push("7881000001", plat::writeJson(pushedUpper)));
    EXPECT_TRUE(waitFor([&] { return occurrences(app.log(), pushDropped) >= pushedBefore + 3; }, 20)) << app.log();

    // A notice naming no session, and another user's.
    ASSERT_TRUE(sendSipMessageToAlice(raw, org.kamailio, "7881000001", "none-1", withSession(own->wire, "")));
    EXPECT_TRUE(app.waitForLog("a login notice without a session UUID is dropped", 20)) << app.log();
    ASSERT_TRUE(sendSipMessageToAlice(raw, org.kamailio, "7881000002", "bob-1", withSession(own->wire, other)));
    EXPECT_TRUE(app.waitForLog("a login notice of another user is ignored", 20)) << app.log();
    EXPECT_EQ(occurrences(app.log(), "forced-logout alert"), 0u) << app.log();
    EXPECT_EQ(occurrences(app.log(), "login window shown"), 1u) << app.log();
    EXPECT_FALSE(org.kamailio.bindings("7881000001").empty());
    shoot("process-login-notice-unchanged.png");

    // Another session of alice's: the sheet, then the login window again.
    ASSERT_TRUE(sendSipMessageToAlice(raw, org.kamailio, "7881000001", "other-1", withSession(own->wire, other)));
    ASSERT_TRUE(app.waitForLog("the forced-logout alert is shown", 20)) << app.log();
    EXPECT_TRUE(waitFor([&] { return occurrences(app.log(), "login window shown") == 2; }, 20)) << app.log();
    shoot("process-login-notice-forced-logout.png");
    EXPECT_TRUE(waitFor([&] { return org.kamailio.bindings("7881000001").empty(); }, 30)) << org.kamailio.log();
    EXPECT_EQ(app.stop(), 0) << app.log();
}

}  // namespace
}  // namespace apptest
