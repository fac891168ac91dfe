// F23: log out and sign in again, three times, on the demo's organisation.
// Alice chooses Log Out from the application menu; the login window comes
// back with her number kept, she types her password, and her main window
// returns registered once, with her conversations still listed. At the end
// she quits from the keyboard and the program ends with 0.

#include <gtest/gtest.h>

#include "JourneyFixture.h"

namespace apptest {
namespace {

using testsupport::occurrences;
using testsupport::waitFor;

TEST_F(JourneyTest, AliceLogsOutAndSignsInAgainThreeTimes) {
    const auto home = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *home, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));
    ASSERT_TRUE(alice.waitForLog("is named \"Walk Group\"", 20)) << alice.log();
    const auto bindings = [&] { return org.kamailio.bindings(kAlice.phone).size(); };
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const size_t walkGroupNamed = occurrences(alice.log(), "is named \"Walk Group\"");
        ASSERT_NO_FATAL_FAILURE(logOut(alice));
        ASSERT_TRUE(waitFor([&] { return bindings() == 0; }, 20)) << org.kamailio.log();
        ASSERT_TRUE(waitFor([&] { return org.chat().openSockets(kAlice.phone) == 0; }, 20)) << alice.log();
        ASSERT_TRUE(waitForKeyboardFocus()) << alice.log();
        ASSERT_TRUE(shoot("journey-logout-login-" + std::to_string(round) + ".png"));
        // The number is kept: the password field is the next one.
        ASSERT_NO_FATAL_FAILURE(signInAgain(alice, kAlice));
        ASSERT_TRUE(waitFor([&] { return bindings() == 1; }, 30)) << org.kamailio.log();
        ASSERT_TRUE(waitFor([&] { return org.chat().openSockets(kAlice.phone) > 0; }, 30)) << alice.log();
        // Her history is still hers: the walking group is listed again.
        EXPECT_TRUE(waitFor([&] { return occurrences(alice.log(), "is named \"Walk Group\"") > walkGroupNamed; }, 20))
            << alice.log();
    }
    ASSERT_TRUE(shootSettled("journey-logout-third-sign-in.png"));
    EXPECT_EQ(storeQuery(*home, "select count(*) from UserInfoTab"), "1");
    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
}

}  // namespace
}  // namespace apptest
