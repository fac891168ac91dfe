// The gradient layer as a view's backing layer and as a standalone sublayer.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/GradientLayer.h"
#include "platform/ui/View.h"

using namespace plat;

namespace {
// Every channel, alpha included, has to lie strictly within the tolerance. Channels run from 0 to
// 1, so the default 0.03 allows about 7 steps of 255.
bool near(Color c, Color want, double tolerance = 0.03) {
    return std::abs(c.red - want.red) < tolerance && std::abs(c.green - want.green) < tolerance &&
           std::abs(c.blue - want.blue) < tolerance && std::abs(c.alpha - want.alpha) < tolerance;
}
}  // namespace

TEST(GradientLayer, BackingLayerFillsTheViewAlongItsAxis) {
    auto view = View::make(Rect(0, 0, 100, 40));
    auto gradient = GradientLayer::make();
    // Becoming the backing layer ties the two together: the layer takes the view's bounds and
    // points back to it through hostView().
    view->setLayer(gradient);
    ASSERT_EQ(view->layer(), gradient.get());
    EXPECT_EQ(gradient->hostView(), view.get());
    EXPECT_EQ(gradient->bounds(), Rect(0, 0, 100, 40));

    // No colours: the view stays clear.
    EXPECT_EQ(view->snapshot()->pixelAt(50, 20).alpha, 0);

    // Red at the bottom (y = 0 of an unflipped view), blue at the top.
    gradient->setColors({Color::rgb255(255, 0, 0), Color::rgb255(0, 0, 255)});
    auto image = view->snapshot();
    // Row 0 is the bottom of the snapshot. Its centre lies 0.5 / 40 = 0.0125 of the way up, so the
    // colour there is already slightly blended, which the wider tolerance of 0.06 allows for.
    EXPECT_TRUE(near(image->pixelAt(50, 0), Color::rgb255(250, 0, 5), 0.06)) << "bottom row";
    EXPECT_TRUE(near(image->pixelAt(50, 39), Color::rgb255(5, 0, 250), 0.06)) << "top row";

    // One colour twice: a flat fill.
    const Color blue = Color::rgb255(80, 133, 189);
    gradient->setColors({blue, blue});
    image = view->snapshot();
    EXPECT_TRUE(near(image->pixelAt(2, 2), blue));
    EXPECT_TRUE(near(image->pixelAt(97, 37), blue));
}

TEST(GradientLayer, HorizontalAxisAndStopsInAStandaloneLayer) {
    auto view = View::make(Rect(0, 0, 100, 20));
    view->setWantsLayer(true);
    auto gradient = GradientLayer::make();
    // Set before the frame, which changes both position and bounds, so that the snapshot below
    // does not depend on an action for either.
    gradient->setActions({{"position", false}, {"bounds", false}});
    gradient->setFrame(Rect(50, 0, 50, 20));
    // Start and end points are fractions of the layer's own size; the equal y values make the axis
    // horizontal.
    gradient->setStartPoint({0, 0.5});
    gradient->setEndPoint({1, 0.5});
    gradient->setColors({Color::rgb255(0, 255, 0), Color::rgb255(0, 255, 0), Color::rgb255(0, 0, 0)});
    // Each location belongs to the colour at the same index. Pixel 60 lies (60.5 - 50) / 50 = 0.21
    // along, in the flat green half; pixel 98 lies at 0.97, where green has fallen to about 0.06.
    gradient->setLocations({0, 0.5, 1});
    view->layer()->addSublayer(gradient);

    auto image = view->snapshot();
    EXPECT_EQ(image->pixelAt(20, 10).alpha, 0) << "left of the sublayer";
    EXPECT_TRUE(near(image->pixelAt(60, 10), Color::rgb255(0, 255, 0))) << "before the middle stop";
    EXPECT_LT(image->pixelAt(98, 10).green, 0.1) << "at the end stop";
}
