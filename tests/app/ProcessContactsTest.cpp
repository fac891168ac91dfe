// The contacts tab and the own profile of the running program: alice's
// click on the contacts tab reads the directory again, refreshes the organisation's device states and
// lists the add-contact row over her three colleagues by first name; the
// toolbar's profile item opens her own-profile form, whose update reaches
// the service and is followed by a reload of her record.

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "ScreenPixels.h"
#include "testsupport/Kamailio.h"
#include "testsupport/OrganisationService.h"
#include "testsupport/TestEnvironment.h"

namespace apptest {
namespace {

using testsupport::runCommand;
using testsupport::waitFor;

// The first cell of the left pane's four-tab strip, from the window's bottom left.
constexpr int kContactsTabCellX = 35;
constexpr int kContactsTabFromBottom = 29;
// The toolbar's first item, the signed-in user's picture, from the window's top left.
constexpr int kOwnProfileItemX = 30;
constexpr int kOwnProfileItemY = 21 + 20;
// In the 300 by 350 popover, from its top left: the first-name field and the update button.
constexpr int kProfileFirstNameX = 192, kProfileFirstNameY = 28;
constexpr int kProfileUpdateX = 150, kProfileUpdateY = 326;

// A shown window of the program of that size on that X server (popovers have no title).
TEST_F(ProcessTest, TheContactsTabListsColleaguesAndTheProfileFormUpdatesTheOwnRecord) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    AliceOrganisation org;
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    org.organisation->setCompanyDirectory(aliceBobAndCarol());
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    ASSERT_TRUE(app.waitForLog("company directory of 3 users loaded", 20)) << app.log();
    const auto window = windowGeometry();
    ASSERT_TRUE(window);

    // The contacts tab: the device states of the organisation, then the rows.
    clickAt((*window)[0] + kContactsTabCellX, (*window)[1] + (*window)[3] - kContactsTabFromBottom);
    ASSERT_TRUE(org.service.waitForRequest("GET", "/php/GetOrgPhoneStatusByLumoroId/7881000001/0", 20)) << app.log();
    ASSERT_TRUE(app.waitForLog("contacts list shows the add-contact row and 3 users: Alice Able, Bob Builder, Carol Cook",
                               20))
        << app.log();
    // Read at sign-in, and again for the tab's showing.
    EXPECT_EQ(org.service.requestsTo("GET", "/php/CompanyDirectoryByLumoroId/7881000001/0").size(), 2u);
    // The rows are drawn: ink in the third user's row (40 + 2 * 50 points under the list's top).
    EXPECT_TRUE(waitFor([&] {
        const auto shot = shoot("process-contacts-tab.png");
        return shot && shot->inkPixels(ScreenRect{(*window)[0] + 55, (*window)[1] + 70 + 40 + 100 + 5, 150, 40}) > 30;
    }, 10)) << "no rows drawn in the contacts tab";

    // The toolbar's profile item: the form with alice's own names.
    std::optional<std::array<int, 4>> popover;
    ASSERT_TRUE(waitFor([&] {
        clickAt((*window)[0] + kOwnProfileItemX, (*window)[1] + kOwnProfileItemY);
        return waitFor([&] { return (popover = shownWindowOfSize(300, 350)).has_value(); }, 2);
    }, 20)) << app.log();
    ASSERT_TRUE(app.waitForLog("own profile form shows Alice Able", 10)) << app.log();
    clickAt((*popover)[0] + kProfileFirstNameX, (*popover)[1] + kProfileFirstNameY);
    xdotool("key ctrl+a");
    xdotool("type --delay 60 'A&B'");
    ASSERT_TRUE(shoot("process-own-profile.png"));
    const std::string ownRecord = "/php/LumoroUserInfo/7881000001/0";
    const size_t asked = org.service.requestsTo("GET", ownRecord).size();
    clickAt((*popover)[0] + kProfileUpdateX, (*popover)[1] + kProfileUpdateY);

    const auto sent = org.service.waitForRequest("POST", "/php/UpdateUserInfoBySelf", 20);
    ASSERT_TRUE(sent) << app.log();
    EXPECT_EQ(sent->field("lumoro_id"), std::optional<std::string>("7881000001"));
    EXPECT_EQ(sent->field("firstname"), std::optional<std::string>("A&B"));
    EXPECT_TRUE(waitFor([&] { return !shownWindowOfSize(300, 350); }, 10)) << "the popover stays open";
    // Alice's record asked again after the accepted update.
    EXPECT_TRUE(org.service.waitForRequest("GET", ownRecord, 20, asked + 1)) << app.log();
    EXPECT_TRUE(app.waitForLog("own profile updated", 10)) << app.log();

    EXPECT_EQ(app.stop(), 0) << app.log();
}

}  // namespace
}  // namespace apptest
