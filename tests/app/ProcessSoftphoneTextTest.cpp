// A text from a plain softphone: baresip, registered at the organisation's
// kamailio, sends alice a text/plain SIP MESSAGE. The program cannot read
// such a body as one of its messages: the sender is answered 415 with the
// type it reads, never 200 with nothing kept.

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/Baresip.h"
#include "testsupport/Kamailio.h"

namespace apptest {
namespace {

using testsupport::waitFor;

TEST_F(ProcessTest, APlainTextFromASoftphoneIsRefusedWithTheTypeReadNeverTakenAndDropped) {
    if (!testsupport::Kamailio::available() || !testsupport::Baresip::available())
        GTEST_SKIP() << "kamailio or baresip is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    testsupport::Baresip::Options options = org.colleague();
    options.contacts = {"sip:7881000001@" + org.kamailio.domain()};
    options.sipTrace = true;
    testsupport::Baresip bob(options);
    ASSERT_TRUE(bob.start()) << bob.error();
    ASSERT_TRUE(waitFor([&] { return !org.kamailio.bindings("7881000002").empty(); }, 30)) << org.kamailio.log();

    for (const char* words : {"Hello from a softphone", "12345"}) {
        SCOPED_TRACE(words);
        const size_t answersBefore = testsupport::occurrences(bob.log(), "SIP/2.0 415");
        ASSERT_TRUE(bob.command("message", words)) << bob.log();
        EXPECT_TRUE(waitFor([&] { return testsupport::occurrences(bob.log(), "SIP/2.0 415") > answersBefore; }, 20))
            << bob.log();
    }
    // Each answered once, with the type read.
    EXPECT_EQ(testsupport::occurrences(bob.log(), "SIP/2.0 415"), 2u) << bob.log();
    EXPECT_EQ(testsupport::occurrences(bob.log(), "Accept: application/json"), 2u) << bob.log();
    EXPECT_EQ(storeQuery(home, "SELECT COUNT(*) FROM MessagesTab WHERE Partner_Contact = '7881000002'"), "0");
    EXPECT_EQ(app.stop(), 0);
}

}  // namespace
}  // namespace apptest
