// The image button: the image of each state with the normal one as the
// fallback, what is drawn, press and click from the mouse (a release outside
// is no click), the keyboard's Space, Return and Enter, and a disabled
// button that does nothing.

#include <gtest/gtest.h>

#include "Pixels.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/Window.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/views/OVView.h"

using lumoro::OVImageButton;
using plat::Color;
using plat::Rect;
using State = OVImageButton::State;

namespace {

// The button covers x 40 to 80 and y 30 to 70 of the window, so the tests use (60, 50) as its
// middle and (150, 90) as a point outside. Both handlers append to one list, which lets a test
// compare the order of press and click and not only how often each came. They capture this, so the
// fixture must not be copied or moved while the button lives.
struct ButtonInWindow {
    plat::Window window{Rect(0, 0, 200, 100)};
    std::shared_ptr<OVImageButton> button = lumoro::OVView::make<OVImageButton>(Rect(40, 30, 40, 40));
    std::vector<std::string> seen;
    ButtonInWindow() {
        button->addPressHandler([this](OVImageButton&) { seen.push_back("press"); });
        button->addClickHandler([this](OVImageButton&) { seen.push_back("click"); });
        window.contentView()->addSubview(button);
        window.makeKeyAndOrderFront();
    }
};

plat::ImagePtr filled(int blue) { return plat::Image::filled({4, 4}, Color::rgb255(0, 0, blue)); }

}  // namespace

TEST(OVImageButton, EachStateShowsItsImageOrTheNormalOne) {
    ButtonInWindow w;
    // Selected and SelectedHover get no image of their own, which is why the last two rows below
    // expect the normal one.
    const plat::ImagePtr normal = filled(10), hover = filled(20), pressed = filled(30);
    w.button->setBackgroundImage(normal, State::Normal);
    w.button->setBackgroundImage(hover, State::Hover);
    w.button->setBackgroundImage(pressed, State::Pressed);
    struct Case {
        bool hovered, highlighted, selected;
        State state;
        plat::ImagePtr image;
    };
    // The rows run on one button, so each sets all three flags and nothing carries over from the
    // row before. In the third row all flags are on and the result is Pressed: highlighting wins
    // over both hovering and selection.
    for (const Case& c : {Case{false, false, false, State::Normal, normal}, Case{true, false, false, State::Hover, hover},
                          Case{true, true, true, State::Pressed, pressed},
                          Case{false, false, true, State::Selected, normal},
                          Case{true, false, true, State::SelectedHover, normal}}) {
        w.button->setHovered(c.hovered);
        w.button->setHighlighted(c.highlighted);
        w.button->setSelected(c.selected);
        EXPECT_EQ(w.button->currentState(), c.state);
        EXPECT_EQ(w.button->currentImage(), c.image);
    }
    // The last row left the button selected and hovered. Clearing the selection gives plain Hover,
    // whose blue of 20 is then looked for at the button's middle.
    w.button->setHovered(true);
    w.button->setSelected(false);
    w.button->setHighlighted(false);
    const plat::ImagePtr shot = w.window.snapshot();
    EXPECT_TRUE(uikit_test::near(shot->pixelAt(60, 50), Color::rgb255(0, 0, 20))) << "the hover image fills the button";
    // The button is still hovered here; only the image for that state goes, not the state.
    w.button->setBackgroundImage(nullptr, State::Hover);
    EXPECT_EQ(w.button->currentImage(), normal) << "a state whose image is taken away falls back";
}

TEST(OVImageButton, TheMousePressesAndClicksOnlyInside) {
    ButtonInWindow w;
    // The press is reported on mouse down already, while the click waits for the release.
    plat::synth::mouseDown(w.window, {60, 50});
    EXPECT_EQ(w.seen, (std::vector<std::string>{"press"}));
    EXPECT_EQ(w.button->currentState(), State::Pressed);
    plat::synth::mouseUp(w.window, {60, 50});
    EXPECT_EQ(w.seen, (std::vector<std::string>{"press", "click"}));
    EXPECT_FALSE(w.button->activatedByKeyboard());

    w.seen.clear();
    plat::synth::mouseDown(w.window, {60, 50});
    // This release is built by hand and given straight to the button, so the button itself has to
    // judge the location: x 150 is past its right edge at 80.
    plat::Event outside;
    outside.type = plat::EventType::LeftMouseUp;
    outside.window = &w.window;
    outside.locationInWindow = {150, 90};
    w.button->mouseUp(outside);
    EXPECT_EQ(w.seen, (std::vector<std::string>{"press"})) << "released outside: no click";
}

TEST(OVImageButton, SpaceReturnAndEnterPressAndClickTheFocusedButton) {
    ButtonInWindow w;
    // Key events go to the window's first responder, so the button must have the focus before any
    // key is sent.
    ASSERT_TRUE(w.window.makeFirstResponder(w.button.get()));
    EXPECT_TRUE(w.button->hasKeyFocus());
    for (uint16_t key : {plat::KeyCode::Space, plat::KeyCode::Return, plat::KeyCode::KeypadEnter}) {
        w.seen.clear();
        // One key down gives both press and click; no key up is sent.
        plat::synth::keyDown(w.window, key);
        EXPECT_EQ(w.seen, (std::vector<std::string>{"press", "click"})) << key;
        EXPECT_TRUE(w.button->activatedByKeyboard());
    }
    w.seen.clear();
    plat::synth::keyDown(w.window, plat::KeyCode::A);
    plat::synth::keyDown(w.window, plat::KeyCode::Return, plat::ModifierFlag::Command);
    EXPECT_TRUE(w.seen.empty()) << "other keys and Command-Return pass on";

    // The button took the focus while it was enabled, so the Space below is sent with no change of
    // focus in between. The direct call to click() shows that the refusal does not depend on where
    // the click comes from.
    w.button->setEnabled(false);
    plat::synth::keyDown(w.window, plat::KeyCode::Space);
    plat::synth::mouseDown(w.window, {60, 50});
    plat::synth::mouseUp(w.window, {60, 50});
    w.button->click();
    EXPECT_TRUE(w.seen.empty()) << "a disabled button does nothing";
    EXPECT_FALSE(w.button->acceptsFirstResponder());
}
