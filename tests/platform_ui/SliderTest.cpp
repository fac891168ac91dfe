// The slider: values kept within the range and untouched by code setting
// them, the knob following the mouse (continuous or on release only), the
// keyboard's steps, pages and ends, and a disabled slider that stays put.

#include <gtest/gtest.h>

#include "platform/ui/EventSynthesis.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Window.h"

using plat::KeyCode::End;
using plat::KeyCode::Home;
using plat::KeyCode::LeftArrow;
using plat::KeyCode::PageDown;
using plat::KeyCode::PageUp;
using plat::KeyCode::RightArrow;
using plat::KeyCode::UpArrow;
using plat::Rect;

namespace {

// A slider of 0..30 at (20, 20) with a track of 200 points of travel.
struct SliderInWindow {
    plat::Window window{Rect(0, 0, 300, 80)};
    std::shared_ptr<plat::Slider> slider =
        std::make_shared<plat::Slider>(Rect(20, 20, 200 + plat::Slider::kKnobDiameter, 20));
    std::vector<double> sent;
    SliderInWindow() {
        slider->setMinValue(0);
        slider->setMaxValue(30);
        slider->setAction([this](plat::Slider& s) { sent.push_back(s.doubleValue()); });
        window.contentView()->addSubview(slider);
        window.makeKeyAndOrderFront();
    }
    // A point of the window over the track at `fraction` of the travel.
    plat::Point over(double fraction) const { return {20 + plat::Slider::kKnobDiameter / 2 + 200 * fraction, 30}; }
};

}  // namespace

TEST(Slider, ValuesStayWithinTheRangeAndCodeSendsNothing) {
    SliderInWindow w;
    struct Case {
        double set;
        double kept;
        int asInt;
    };
    for (const Case& c : {Case{15.7, 15.7, 15}, Case{-4, 0, 0}, Case{99, 30, 30}, Case{0, 0, 0}}) {
        w.slider->setDoubleValue(c.set);
        EXPECT_DOUBLE_EQ(w.slider->doubleValue(), c.kept) << c.set;
        EXPECT_EQ(w.slider->intValue(), c.asInt) << c.set;
    }
    EXPECT_TRUE(w.sent.empty());
    // A narrower range pulls the value in.
    w.slider->setDoubleValue(25);
    w.slider->setMaxValue(10);
    EXPECT_DOUBLE_EQ(w.slider->doubleValue(), 10);
}

TEST(Slider, TheMouseMovesTheKnobContinuouslyOrOnRelease) {
    SliderInWindow w;
    plat::synth::mouseDown(w.window, w.over(0.5));
    EXPECT_DOUBLE_EQ(w.slider->doubleValue(), 15);
    EXPECT_TRUE(w.slider->hasKeyFocus()) << "a press takes the keyboard focus";
    plat::Event drag;
    drag.type = plat::EventType::LeftMouseDragged;
    drag.window = &w.window;
    drag.locationInWindow = w.over(2.0);  // beyond the end of the track
    w.slider->mouseDragged(drag);
    EXPECT_DOUBLE_EQ(w.slider->doubleValue(), 30);
    plat::synth::mouseUp(w.window, w.over(0.1));
    EXPECT_DOUBLE_EQ(w.slider->doubleValue(), 3);
    EXPECT_EQ(w.sent, (std::vector<double>{15, 30, 3}));

    w.sent.clear();
    w.slider->setContinuous(false);
    plat::synth::mouseDown(w.window, w.over(1.0));
    EXPECT_TRUE(w.sent.empty()) << "a slider that is not continuous waits for the release";
    plat::synth::mouseUp(w.window, w.over(1.0));
    EXPECT_EQ(w.sent, (std::vector<double>{30}));
}

TEST(Slider, KeysStepPageAndJumpToTheEnds) {
    SliderInWindow w;
    ASSERT_TRUE(w.window.makeFirstResponder(w.slider.get()));
    w.slider->setDoubleValue(10);
    struct Case {
        uint16_t key;
        double after;
    };
    for (const Case& c : {Case{RightArrow, 11}, Case{UpArrow, 12}, Case{LeftArrow, 11}, Case{PageUp, 14},
                          Case{PageDown, 11}, Case{End, 30}, Case{RightArrow, 30}, Case{Home, 0}}) {
        plat::synth::keyDown(w.window, c.key);
        EXPECT_DOUBLE_EQ(w.slider->doubleValue(), c.after) << c.key;
    }
    EXPECT_EQ(w.sent, (std::vector<double>{11, 12, 11, 14, 11, 30, 0})) << "a key that moves nothing sends nothing";

    w.slider->setEnabled(false);
    plat::synth::keyDown(w.window, End);
    plat::synth::mouseDown(w.window, w.over(1.0));
    plat::synth::mouseUp(w.window, w.over(1.0));
    EXPECT_DOUBLE_EQ(w.slider->doubleValue(), 0) << "a disabled slider stays put";
    EXPECT_FALSE(w.slider->acceptsFirstResponder());
}
