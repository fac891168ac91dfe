// Ring groups in the built program, under its own X server, signed in as
// alice (an administrator with the ring-group feature) through kamailio and
// the test service: the account tab's ring-group row lists the service's
// group in a window of its own; the add button, a typed name and Save create
// the group at the service, the list fetches again and "Create successfully"
// is shown; once it is answered, a click on the listed group opens its
// detail window, its member row named from the company directory.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/Kamailio.h"
#include "testsupport/TestService.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The account tab's ring-group row: two rows below the call-queue row
// (rows are 42 points apart; "Account.AutoCallPhone" lies between).
constexpr int kRingGroupRowX = 120;
constexpr int kRingGroupRowY = 459 + 2 * 42;
// Inside the list window: the add button at its bottom left; inside the
// form: the name field and Save.
constexpr int kAddX = 30, kAddY = 380 - 26;
constexpr int kNameX = 250, kNameY = 24;
constexpr int kSaveX = 460 - 70, kSaveY = 440 - 26;
// The list's first row (22 points high, the table 10 points in).
constexpr int kFirstGroupX = 60, kFirstGroupY = 10 + 11;

TEST_F(ProcessTest, AdministratorCreatesARingGroupFromTheAccountTab) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    AliceOrganisation org;
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    org.organisation->grantRingGroups();
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    const auto main = windowGeometry();
    ASSERT_TRUE(main);

    clickInWindow(*main, kAccountTabX, (*main)[3] - kTabStripFromBottom);
    ASSERT_TRUE(app.waitForLog("account settings shown")) << app.log();
    shoot("process-ring-groups-account-tab.png");
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(*main, kRingGroupRowX, kRingGroupRowY);
        return app.waitForLog("ring groups opened", 2);
    }, 20)) << app.log();
    ASSERT_TRUE(app.waitForLog("ring groups: 1 rows", 15)) << app.log();
    const std::string listPath = "/php/RingGroupList/7881000001/0";
    EXPECT_EQ(org.service.requestsTo("GET", listPath).size(), 1u);
    std::optional<std::array<int, 4>> list;
    ASSERT_TRUE(waitFor([&] { return firstShownWindow("^Ring groups$", list); }, 10)) << app.log();
    shoot("process-ring-groups-list.png");

    std::optional<std::array<int, 4>> form;
    ASSERT_TRUE(clickUntilWindowShows(*list, kAddX, kAddY, "^New ring group$", form)) << app.log();
    clickInWindow(*form, kNameX, kNameY);
    xdotool("type --delay 40 'Sales'");
    shoot("process-ring-groups-form.png");
    clickInWindow(*form, kSaveX, kSaveY);

    const auto create = org.service.waitForRequest("POST", "/php/CreateRingGroup", 15);
    ASSERT_TRUE(create) << app.log();
    EXPECT_EQ(create->field("lumoro_id"), "7881000001");
    EXPECT_EQ(create->field("call_ring_name"), "Sales");
    EXPECT_EQ(create->field("call_ring_strategy"), "0");
    EXPECT_EQ(create->field("member_list"), "");
    EXPECT_TRUE(waitFor([&] { return org.service.requestsTo("GET", listPath).size() >= 2; }, 15)) << app.log();
    EXPECT_TRUE(app.waitForLog("alert \"Create successfully\" shown", 15)) << app.log();
    EXPECT_TRUE(waitFor([&] { return windowGeometries("^New ring group$").empty(); }, 10)) << app.log();
    shoot("process-ring-groups-created.png");

    // Return answers the alert's OK; the list then takes clicks again.
    xdotool("key Return");
    std::optional<std::array<int, 4>> detail;
    ASSERT_TRUE(clickUntilWindowShows(*list, kFirstGroupX, kFirstGroupY, "^Ring Groups Detail$", detail)) << app.log();
    shoot("process-ring-groups-detail.png");
    EXPECT_EQ(app.stop(), 0) << app.log();
}

}  // namespace
}  // namespace apptest
