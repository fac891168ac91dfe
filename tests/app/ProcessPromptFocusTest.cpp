// The keyboard after incoming calls: bob and carol call alice at once and
// hang up while their prompts still ring. Once the last prompt has gone the
// main window holds the keyboard again (no click on it), so Ctrl+Q quits.
// On the bare X server: no window manager hands the keyboard back.

#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/Baresip.h"
#include "testsupport/Kamailio.h"
#include "testsupport/TestEnvironment.h"

namespace apptest {
namespace {

using testsupport::waitFor;

class PromptFocusTest : public ProcessTest {
protected:
    // A window manager that hands the keyboard to another window when the
    // focused one goes (openbox does) would hide what the program must do
    // itself: desktops whose manager does not leave the keyboard in no window.
    bool underWindowManager() const override { return false; }
    size_t prompts() const {
        size_t shown = 0;
        for (const auto& g : windowGeometries()) shown += g[2] == 250 && g[3] == 150;
        return shown;
    }
};

TEST_F(PromptFocusTest, AfterTwoRingingCallsAreCancelledTheMainWindowHasTheKeyboardAndCtrlQQuits) {
    if (!testsupport::Kamailio::available() || !testsupport::Baresip::available())
        GTEST_SKIP() << "kamailio or baresip is not installed";
    AliceOrganisation org;
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    const auto main = windowGeometry();
    ASSERT_TRUE(main);

    testsupport::Baresip bob(org.colleague());
    testsupport::Baresip carol(org.colleague("7881000003"));
    ASSERT_TRUE(bob.start()) << bob.error();
    ASSERT_TRUE(carol.start()) << carol.error();
    const std::string alice = "sip:7881000001@" + org.kamailio.domain();
    ASSERT_TRUE(bob.command("dial", alice));
    ASSERT_TRUE(waitFor([&] { return showsWindowOfSize(250, 150); }, 30)) << app.log() << bob.log();
    ASSERT_TRUE(carol.command("dial", alice));
    ASSERT_TRUE(waitFor([&] { return prompts() == 2; }, 30)) << app.log() << carol.log();
    ASSERT_TRUE(waitForKeyboardFocus()) << "a prompt takes the keyboard";
    ASSERT_TRUE(bob.command("hangup"));
    ASSERT_TRUE(waitFor([&] { return prompts() == 1; }, 20)) << app.log();
    ASSERT_TRUE(carol.command("hangup"));
    ASSERT_TRUE(waitFor([&] { return !showsWindowOfSize(250, 150); }, 20)) << app.log();

    // The main window, not a window that has gone, holds the keyboard.
    EXPECT_TRUE(waitFor([&] {
        const auto focused = testsupport::focusedGeometryOn(x.display());
        return focused && (*focused)[2] == (*main)[2] && (*focused)[3] == (*main)[3];
    }, 15)) << "the keyboard is in no window of the program";
    x.screenshot(shots() + "/process-keyboard-after-cancelled-calls.png");
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
