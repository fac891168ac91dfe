// Media in the built program, under its own X server, signed in through
// kamailio and the test service: the signed-in user's avatar on the
// toolbar's user button, drawn as initials on the colour of their id.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "media/images/OVAvatarImageView.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// Pixels of the toolbar's user button that lie between the gradient's two
// colours (a scaled gradient gives every shade between them).
int gradientPixels(const ScreenPixels& screen, const std::array<int, 4>& window, plat::Color top, plat::Color bottom) {
    auto within = [](double value, double a, double b) {
        return value >= std::min(a, b) - 6.0 / 255 && value <= std::max(a, b) + 6.0 / 255;
    };
    int count = 0;
    for (int y = std::max(0, window[1]); y < std::min(screen.height(), window[1] + 90); ++y)
        for (int x = std::max(0, window[0]); x < std::min(screen.width(), window[0] + 120); ++x) {
            plat::Color c = screen.at(x, y);
            if (within(c.red, top.red, bottom.red) && within(c.green, top.green, bottom.green) &&
                within(c.blue, top.blue, bottom.blue))
                ++count;
        }
    return count;
}

}  // namespace

TEST_F(ProcessTest, TheToolbarShowsTheSignedInUsersAvatarOnTheColourOfTheirId) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    AliceOrganisation org;
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));

    // The colour the program picks for its own id, worked out the same way here.
    lumoro::OVAvatarImageView::setCallIdSource([] { return std::string("7881000001"); });
    const int32_t id = static_cast<int32_t>(std::strtol("7881000001", nullptr, 10));
    const int32_t index = lumoro::OVAvatarImageView::colorIndexForId(id);
    lumoro::OVAvatarImageView::setCallIdSource(nullptr);
    ASSERT_GE(index, 0);
    const plat::Color top = lumoro::OVAvatarImageView::gradientTop(index);
    const plat::Color bottom = lumoro::OVAvatarImageView::gradientBottom(index);

    int seen = 0;
    ASSERT_TRUE(waitFor([&] {
        const auto window = windowGeometry();
        auto screen = shoot("process-own-avatar.png");
        if (!window || !screen) return false;
        seen = gradientPixels(*screen, *window, top, bottom);
        return seen >= 40;
    }, 20)) << "only " << seen << " pixels of the avatar's gradient on the toolbar\n" << app.log();
    EXPECT_EQ(app.stop(), 0);
}

}  // namespace apptest
