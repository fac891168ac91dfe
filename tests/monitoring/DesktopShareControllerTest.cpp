// The pre-call desktop-share picker against a real X server (Xvfb): the
// windows of running processes, front first, and the whole screen; a pick
// places one video call and opens one call window holding the entry.

#include <gtest/gtest.h>

#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include "CameraTelephony.h"
#include "monitoring/DesktopShareController.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/Xvfb.h"

namespace monitoringtest {
namespace {

// A mapped top-level window with an owner class and this process's id.
void makeWindow(xcb_connection_t* connection, const std::string& owner)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 10, 10, 200, 150, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const std::string wmClass = owner + std::string(1, '\0') + owner + std::string(1, '\0');
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        uint32_t(wmClass.size()), wmClass.data());
    const char* pidName = "_NET_WM_PID";
    auto* atom = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(pidName)), pidName),
                                       nullptr);
    const uint32_t pid = uint32_t(::getpid());
    if (atom) xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom->atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
    std::free(atom);
    xcb_map_window(connection, window);
    xcb_flush(connection);
}

TEST(DesktopShareControllerTest, TwoWindowsAndTheScreenAreOfferedAndAPickPlacesOneCall)
{
    if (!testsupport::Xvfb::available()) GTEST_SKIP() << "Xvfb is not installed";
    testsupport::Xvfb x;
    ASSERT_TRUE(x.start()) << x.error();
    xcb_connection_t* connection = xcb_connect(x.display().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(connection));
    makeWindow(connection, "xterm");
    makeWindow(connection, "xterm");
    auto desktop = plat::DesktopSources::forDisplay(x.display());
    ASSERT_TRUE(testsupport::waitFor([&] { return desktop->windows().size() >= 2; }, 15));

    CameraTelephony telephony;
    std::vector<std::pair<lumoro::CallWindowSetup, lumoro::ShareListRow>> opened;
    int dismissed = 0;
    lumoro::DesktopShareController::Links links;
    links.telephony = &telephony;
    links.desktop = desktop;
    links.openCallWindow = [&](const lumoro::CallWindowSetup& setup, const lumoro::ShareListRow& entry) {
        opened.emplace_back(setup, entry);
    };
    links.dismiss = [&] { ++dismissed; };
    auto picker = lumoro::OVViewController::make<lumoro::DesktopShareController>(plat::Rect{0, 0, 400, 300}, links);
    picker->setPhoneNumber("7881000002");
    picker->view();
    EXPECT_EQ(picker->title(), "Desktop Share");
    ASSERT_EQ(picker->appArray().size(), 3u);
    EXPECT_EQ(picker->rowName(0), "xterm");
    EXPECT_EQ(picker->rowName(1), "xterm");
    EXPECT_EQ(picker->rowName(2), "Desktop Share");
    EXPECT_EQ(picker->tableView()->numberOfRows(), 3u);

    picker->tableView()->selectRow(1);
    picker->pick(0);  // a second pick while it closes
    EXPECT_EQ(telephony.events, std::vector<std::string>{"call 7881000002 video header"});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first.callId, 7);
    EXPECT_EQ(opened[0].second.source.windowId, picker->appArray()[1].source.windowId);
    EXPECT_EQ(dismissed, 1);
    xcb_disconnect(connection);
}

}  // namespace
}  // namespace monitoringtest
