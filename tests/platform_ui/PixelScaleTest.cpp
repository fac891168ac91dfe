// The pixel scale a drawing context reports: an image's own scale, or the
// device's where a view draws, so that a picture made for it is copied
// pixel for pixel.

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "uitest/UiTestEnvironment.h"

namespace {

class ScaleProbe : public plat::View {
public:
    using plat::View::View;
    void drawRect(const plat::Rect&) override {
        if (auto* context = plat::GraphicsContext::current()) scales.push_back(context->pixelScale());
    }
    std::vector<double> scales;
};

}  // namespace

TEST(PixelScale, AnImageContextReportsTheImagesScaleAndAViewItsDevices) {
    for (double scale : {1.0, 2.0, 3.0}) {
        auto image = plat::Image::make({10, 10}, scale);
        plat::GraphicsContext context(*image);
        EXPECT_EQ(context.pixelScale(), scale);
    }

    plat::Window window({0, 0, 100, 100});
    auto view = std::make_shared<ScaleProbe>(plat::Rect{0, 0, 50, 50});
    window.contentView()->addSubview(view);
    window.makeKeyAndOrderFront();
    ASSERT_TRUE(uitest::pumpUntil([&] { return !view->scales.empty(); }));
    EXPECT_EQ(view->scales.front(), 1.0) << "the offscreen screen has one pixel per point";
    view->scales.clear();
    ASSERT_TRUE(view->snapshot(2));
    ASSERT_FALSE(view->scales.empty());
    EXPECT_EQ(view->scales.back(), 2.0) << "a double-density snapshot";
}
