// Shape layers: fill, stroke, the stroked part between start and end, and
// the animated stroke end.

#include <gtest/gtest.h>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ShapeLayer.h"

using plat::Color;
using plat::Rect;

namespace {

// Draws shape layers into a small image and reads single pixels back to see where the stroke and
// the fill have landed. The line runs the full 100 points of the image's width, so a fraction of
// the path times 100 is the x position where a partial stroke begins or ends. The animation test
// draws nothing: it steps the shared animation engine by hand and compares the layer's
// presentation value with its model value.
plat::BezierPath horizontalLine() {
    plat::BezierPath path;
    path.moveTo({0, 5});
    path.lineTo({100, 5});
    return path;
}

std::unique_ptr<plat::Image> draw(plat::ShapeLayer& layer) {
    auto image = std::make_unique<plat::Image>(plat::Size{100, 10});
    plat::GraphicsContext context(*image);
    layer.drawInContext(context);
    // The context still refers to the image when it is destroyed on return; the returned pointer
    // keeps the image alive for that.
    return image;
}

TEST(ShapeLayer, StrokesOnlyBetweenStartAndEnd) {
    auto layer = plat::ShapeLayer::make();
    layer->setFrame(Rect(0, 0, 100, 10));
    layer->setPath(horizontalLine());
    // With no fill, a coloured pixel can only come from the stroke.
    layer->setFillColor(std::nullopt);
    layer->setStrokeColor(Color::pureBlue());
    layer->setLineWidth(4);
    // The last two numbers are the x range expected to be coloured: 0.25 to 0.75 of the line is 25
    // to 75. The pair of -1 stands for nothing drawn.
    struct Case { double start, end; int drawnFrom, drawnTo; } cases[] = {
        {0, 1, 0, 100}, {0, 0.5, 0, 50}, {0.25, 0.75, 25, 75}, {0, 0, -1, -1}};
    for (auto c : cases) {
        layer->setStrokeStart(c.start);
        layer->setStrokeEnd(c.end);
        auto image = draw(*layer);
        for (int x : {2, 20, 30, 45, 55, 70, 80, 97}) {
            // Pixels within one of an end belong to neither group, as smoothing may colour them
            // partly. For 25 to 75, x = 30 must be coloured and x = 20 clear.
            bool inside = x > c.drawnFrom + 1 && x < c.drawnTo - 1;
            bool outside = x < c.drawnFrom - 1 || x > c.drawnTo + 1 || c.drawnTo < 0;
            double alpha = image->pixelAt(x, 5).alpha;
            if (inside) {
                EXPECT_GT(alpha, 0.9) << c.start << "-" << c.end << " at " << x;
            }
            if (outside) {
                EXPECT_LT(alpha, 0.05) << c.start << "-" << c.end << " at " << x;
            }
        }
    }
}

TEST(ShapeLayer, FillsWithTheFillRule) {
    auto layer = plat::ShapeLayer::make();
    layer->setFrame(Rect(0, 0, 100, 10));
    plat::BezierPath ring = plat::BezierPath::rect(Rect(0, 0, 100, 10));
    const plat::BezierPath hole = plat::BezierPath::rect(Rect(40, 2, 20, 6));
    // Adds the inner rectangle to the same path as a second closed outline, so that the fill rule
    // sees both together.
    for (const auto& e : hole.elements()) {
        if (e.type == plat::BezierPath::ElementType::MoveTo) ring.moveTo(e.points[0]);
        else if (e.type == plat::BezierPath::ElementType::LineTo) ring.lineTo(e.points[0]);
        else if (e.type == plat::BezierPath::ElementType::Close) ring.close();
    }
    layer->setPath(ring);
    layer->setFillColor(Color::pureRed());
    // A point at x = 50 lies inside both outlines, an even count, and stays clear; x = 10 lies
    // inside one and is filled.
    layer->setFillRule(plat::FillRule::EvenOdd);
    auto image = draw(*layer);
    EXPECT_GT(image->pixelAt(10, 5).alpha, 0.9);
    EXPECT_LT(image->pixelAt(50, 5).alpha, 0.05);  // the inner rectangle is a hole
}

TEST(ShapeLayer, StrokeEndAnimatesFromItsModelValue) {
    auto& engine = plat::AnimationEngine::shared();
    // The engine is shared, so the real clock is switched back on at the end for whatever runs
    // next.
    engine.useManualClock(true);
    auto layer = plat::ShapeLayer::make();
    EXPECT_DOUBLE_EQ(layer->strokeEnd(), 1);
    layer->setStrokeEnd(0.2);
    EXPECT_TRUE(layer->animationKeys().empty());  // no implicit animation unless asked
    auto animation = plat::BasicAnimation::make("strokeEnd");
    // No start value is given, so the animation starts from the model value 0.2; halfway through a
    // linear second it shows 0.2 + 0.6 * 0.5 = 0.5.
    animation->setToValue(0.8);
    animation->setDuration(1);
    animation->setTimingFunction(plat::TimingFunction::Linear);
    layer->addAnimation(animation, "grow");
    // Gives the animation its starting moment before any time passes.
    engine.advance(0);
    engine.advance(0.5);
    EXPECT_NEAR(layer->presentationStrokeEnd(), 0.5, 1e-6);
    engine.advance(1);
    EXPECT_DOUBLE_EQ(layer->presentationStrokeEnd(), 0.2);  // removed: the model value shows again
    layer->setStrokeEnd(7);
    EXPECT_DOUBLE_EQ(layer->strokeEnd(), 1);  // held within 0..1
    engine.useManualClock(false);
}

}  // namespace
