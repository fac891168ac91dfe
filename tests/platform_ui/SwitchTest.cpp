// The switch: a click turns it over and tells the handler the new state,
// Space does the same while it has the keyboard, code sets it silently, and
// a disabled switch stays put.

#include <gtest/gtest.h>

#include "platform/ui/EventSynthesis.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Window.h"

namespace {

TEST(SwitchTest, ClicksAndSpaceTurnItOverCodeDoesSoSilentlyAndDisabledItStays) {
    plat::Window window{plat::Rect(0, 0, 200, 60)};
    auto control = std::make_shared<plat::Switch>(plat::Rect(150, 17, 36, 20));
    std::vector<bool> told;
    control->setDidChangeHandler([&](bool on) { told.push_back(on); });
    window.contentView()->addSubview(control);
    window.makeKeyAndOrderFront();

    control->setOn(true, true);
    EXPECT_TRUE(told.empty());
    plat::synth::mouseDown(window, {160, 27});
    plat::synth::mouseUp(window, {160, 27});
    EXPECT_FALSE(control->isOn());
    plat::synth::keyDown(window, plat::KeyCode::Space);
    EXPECT_TRUE(control->isOn());
    EXPECT_EQ(told, (std::vector<bool>{false, true}));

    control->setEnabled(false);
    plat::synth::mouseDown(window, {160, 27});
    plat::synth::mouseUp(window, {160, 27});
    EXPECT_TRUE(control->isOn());
    EXPECT_EQ(told.size(), 2u);
}

}  // namespace
