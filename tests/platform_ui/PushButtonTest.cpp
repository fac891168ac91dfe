// The system push button: a click is a press and a release over the button,
// dragging off cancels it, a disabled button does nothing; the bezel and the
// plain title come from the widget style; the loading step runs only for
// views that come from a stored layout.

#include <gtest/gtest.h>

#include "platform/ui/EventSynthesis.h"
#include "platform/ui/InterfaceLoading.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/Window.h"

using plat::Rect;

namespace {

struct ButtonInWindow {
    plat::Window window{Rect(0, 0, 240, 100)};
    std::shared_ptr<plat::PushButton> button = std::make_shared<plat::PushButton>(Rect(40, 30, 120, 32));
    int clicks = 0;
    ButtonInWindow() {
        button->setTitle("Connect");
        button->setAction([this] { ++clicks; });
        window.contentView()->addSubview(button);
        window.makeKeyAndOrderFront();
    }
};

double luminance(plat::Color c) { return 0.3 * c.red + 0.59 * c.green + 0.11 * c.blue; }

class Awakened : public plat::View, public plat::InterfaceLoadable {
public:
    using plat::View::View;
    void awakeFromInterface() override { awakenedWithIdentifier = identifier(); }
    std::string awakenedWithIdentifier = "never";
};

}  // namespace

TEST(PushButton, ClickRunsOnReleaseInsideOnly) {
    ButtonInWindow w;
    plat::synth::mouseDown(w.window, {100, 46});
    EXPECT_TRUE(w.button->isHighlighted());
    EXPECT_EQ(w.clicks, 0);  // not on the press
    plat::synth::mouseUp(w.window, {100, 46});
    EXPECT_EQ(w.clicks, 1);
    EXPECT_FALSE(w.button->isHighlighted());

    // Dragged off and released there: no click. The toolkit hands the drag
    // and the release to the pressed button, wherever the pointer is.
    plat::synth::mouseDown(w.window, {100, 46});
    plat::Event outside;
    outside.window = &w.window;
    outside.locationInWindow = {220, 90};
    outside.type = plat::EventType::LeftMouseDragged;
    w.button->mouseDragged(outside);
    EXPECT_FALSE(w.button->isHighlighted());
    outside.type = plat::EventType::LeftMouseUp;
    w.button->mouseUp(outside);
    EXPECT_EQ(w.clicks, 1);
    EXPECT_FALSE(w.button->isHighlighted());

    w.button->setEnabled(false);
    plat::synth::mouseDown(w.window, {100, 46});
    plat::synth::mouseUp(w.window, {100, 46});
    w.button->performClick();
    EXPECT_EQ(w.clicks, 1);
    w.button->setEnabled(true);
    w.button->performClick();
    EXPECT_EQ(w.clicks, 2);
}

TEST(PushButton, TitlesPlainAndAttributed) {
    plat::PushButton button;
    button.setTitle("OK");
    EXPECT_FALSE(button.attributedTitle());
    plat::AttributedString plain = button.effectiveTitle();
    EXPECT_EQ(plain.utf8(), "OK");
    EXPECT_EQ(plain.runs().front().style.font, button.font());
    EXPECT_EQ(plain.runs().front().style.alignment, int(plat::TextAlignment::Center));

    plat::TextStyle red;
    red.foregroundColor = plat::Color::pureRed();
    button.setAttributedTitle(plat::AttributedString("Call", red));
    EXPECT_EQ(button.title(), "Call");
    EXPECT_EQ(button.effectiveTitle().runs().front().style, red);
    button.setTitle("Hang up");  // a plain title drops the attributed one
    EXPECT_FALSE(button.attributedTitle());

    button.sizeToFit();
    EXPECT_GT(button.frame().size.width, button.font().sizeOfText("Hang up").width);
    EXPECT_GE(button.frame().size.height, 21);
}

TEST(PushButton, DrawsTheStyleBezelAndADarkPlainTitle) {
    ButtonInWindow w;
    plat::ImagePtr shot = w.button->snapshot();
    ASSERT_TRUE(shot && shot->isValid());
    // The bezel covers the middle of the button.
    EXPECT_GT(shot->pixelAt(10, 16).alpha, 0.5);
    bool darkTitle = false;
    for (int x = 30; x < 90 && !darkTitle; ++x)
        for (int y = 8; y < 24 && !darkTitle; ++y) darkTitle = luminance(shot->pixelAt(x, y)) < 0.35;
    EXPECT_TRUE(darkTitle);
}

TEST(InterfaceLoading, AwakeRunsAfterTheStoredPropertiesAndOnlyWhenLoaded) {
    auto loaded = plat::loadFromInterface<Awakened>(Rect(0, 0, 10, 10), [](Awakened& v) { v.setIdentifier("stored"); });
    EXPECT_EQ(loaded->awakenedWithIdentifier, "stored");
    EXPECT_EQ(loaded->frame(), Rect(0, 0, 10, 10));
    auto inCode = std::make_shared<Awakened>(Rect(0, 0, 10, 10));
    EXPECT_EQ(inCode->awakenedWithIdentifier, "never");
}
