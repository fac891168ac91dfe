// The clickable label and the row check box: tap handling, colours across
// disabling, the factories, and the check mark's fade.

#include <gtest/gtest.h>

#include "platform/ui/EventSynthesis.h"
#include "platform/ui/Window.h"
#include "uikit/controls/OVCheckBox.h"
#include "uikit/controls/OVTextButton.h"
#include "uitest/UiTestEnvironment.h"

using namespace lumoro;
using plat::Color;
using plat::Rect;

namespace {

// Counts the mouse-downs that a child passes up the responder chain.
class Catcher : public OVView {
public:
    using OVView::OVView;
    // Does not call the base, so the event ends here and each click that gets through counts once.
    void mouseDown(const plat::Event&) override { ++passedUp; }
    int passedUp = 0;
};

// A button inside a catching parent inside a real window, so events take the window's own route to
// the button. The parent fills the window from the origin, which makes window and parent
// coordinates agree.
struct ButtonInWindow {
    plat::Window window{Rect(0, 0, 200, 100)};
    std::shared_ptr<Catcher> parent = OVView::make<Catcher>(Rect(0, 0, 200, 100));
    std::shared_ptr<OVTextButton> button = OVTextButton::make(Rect(50, 30, 60, 24));
    ButtonInWindow() {
        window.contentView()->addSubview(parent);
        parent->addSubview(button);
        window.makeKeyAndOrderFront();
    }
    // The point lies 10 by 10 inside the button, whose frame starts at (50, 30) and measures 60 by
    // 24. Moving the button means moving this point too.
    void click() {
        plat::synth::mouseDown(window, {60, 40});
        plat::synth::mouseUp(window, {60, 40});
    }
};

const Color kRed = Color::rgb255(200, 0, 0);
const Color kGrey = Color::rgb255(120, 120, 120);

}  // namespace

TEST(OVTextButton, IsAPlainLabelWithItsTrackingArea) {
    auto b = OVTextButton::make(Rect(0, 0, 80, 20));
    EXPECT_FALSE(b->isEditable());
    EXPECT_FALSE(b->isSelectable());
    EXPECT_FALSE(b->isBordered());
    EXPECT_FALSE(b->isBezeled());
    EXPECT_FALSE(b->drawsBackground());
    EXPECT_FALSE(b->acceptsFirstResponder());
    ASSERT_TRUE(b->trackingArea());
    EXPECT_EQ(b->trackingArea()->options(), 577u);
    EXPECT_EQ(b->trackingAreas().size(), 1u);
    auto first = b->trackingArea();
    b->updateTrackingAreas();
    // An update swaps in a new area object instead of keeping the current one, and the count must
    // stay at one or areas would pile up with each update.
    EXPECT_NE(b->trackingArea(), first);
    EXPECT_EQ(b->trackingAreas().size(), 1u);  // the old one is gone
}

TEST(OVTextButton, TapRunsOnMouseDownAndDisabledSwallowsTheClick) {
    ButtonInWindow w;
    int taps = 0;
    w.click();
    EXPECT_EQ(w.parent->passedUp, 1);  // no callback: the text field's own handling passes it on

    w.button->setTapBlock([&] { ++taps; });
    plat::synth::mouseDown(w.window, {60, 40});
    EXPECT_EQ(taps, 1);  // at mouse-down already
    plat::synth::mouseUp(w.window, {60, 40});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(w.parent->passedUp, 1);

    w.button->setDisable(true);
    w.click();
    // Without a callback an enabled button passes the click to its parent, as the first click
    // showed. Clearing it here proves that the disabled state alone stops the click; otherwise
    // passedUp would reach 2.
    w.button->setTapBlock(nullptr);
    w.click();
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(w.parent->passedUp, 1);  // neither the callback nor the base ran
}

// The button keeps a normal colour apart from the colour on show. Enabling restores the normal
// one, and the steps below change each of the two while the button is in either state.
TEST(OVTextButton, ColoursAcrossDisablingAndEnabling) {
    auto b = OVTextButton::make();
    // While the button is enabled, setting the text colour also records it as the normal colour.
    b->setTextColor(kRed);
    EXPECT_EQ(b->normalColor(), kRed);

    b->setDisable(true);  // no disable colour: the title keeps its colour
    EXPECT_EQ(b->textColor(), kRed);
    b->setTextColor(kGrey);  // shows at once, but is not the colour to restore
    EXPECT_EQ(b->textColor(), kGrey);
    EXPECT_EQ(b->normalColor(), kRed);
    b->setDisable(false);
    EXPECT_EQ(b->textColor(), kRed);

    // Set while enabled, so it shows only from the next disabling on.
    b->setDisableColor(kGrey);
    b->setDisable(true);
    EXPECT_EQ(b->textColor(), kGrey);
    // Changes the stored colour only; the grey stays on show until the button is enabled again.
    b->setNormalColor(Color::black());
    b->setDisable(true);  // already disabled: nothing changes, not even the colours
    EXPECT_EQ(b->textColor(), kGrey);
    EXPECT_EQ(b->normalColor(), Color::black());
    b->setDisable(false);
    EXPECT_EQ(b->textColor(), Color::black());
}

TEST(OVTextButton, HoverChangesNothing) {
    ButtonInWindow w;
    w.button->setTextColor(kRed);
    // Moves into the button and then out of it through the window. The direct calls afterwards run
    // both hooks regardless of how the window delivers moves.
    plat::synth::mouseMove(w.window, {60, 40});
    plat::synth::mouseMove(w.window, {5, 5});
    w.button->mouseEntered(plat::Event{});
    EXPECT_EQ(w.button->textColor(), kRed);
    w.button->mouseExited(plat::Event{});
    EXPECT_EQ(w.button->textColor(), kRed);
}

TEST(OVTextButton, FactoriesMakeBlueFittedButtons) {
    // One row for each factory. The factories are held as plain function pointers, so each must be
    // a static member with this exact signature.
    struct Case {
        std::shared_ptr<OVTextButton> (*factory)(const std::string&);
        const char* font;
        double size;
        bool movesOrigin;
    };
    const Case cases[] = {
        {&OVTextButton::standartUserProfileButtonWithTitle, "Helvetica-Light", 15, false},
        {&OVTextButton::standartUserProfileNavigationButtonWithTitle, "HelveticaNeue", 14, true},
        {&OVTextButton::standartMessageNavigationButtonWithTitle, "HelveticaNeue", 14, true},
    };
    const Color blue = Color::rgb255(29, 128, 204);
    for (const auto& c : cases) {
        auto b = c.factory("Edit profile");
        EXPECT_EQ(b->stringValue(), "Edit profile");
        EXPECT_EQ(b->font().name(), c.font);
        EXPECT_EQ(b->font().pointSize(), c.size);
        EXPECT_EQ(b->textColor(), blue);
        EXPECT_TRUE(b->wantsLayer());
        // Measured with the button's own font, so the check holds whatever metrics that font has
        // on the machine. The frame may be larger than the text but must not cut it off.
        plat::Size text = b->font().sizeOfText("Edit profile");
        EXPECT_GE(b->frame().size.width, text.width);
        EXPECT_GE(b->frame().size.height, text.height);
        EXPECT_EQ(b->frame().origin.x, 0);
        // The two navigation factories leave the button at y = 1, the profile one at 0.
        EXPECT_EQ(b->frame().origin.y, c.movesOrigin ? 1 : 0);
        EXPECT_FALSE(b->isEditable());

        // A round trip through the disabled state shows that the factory stored blue as the normal
        // colour and did not merely display it.
        b->setDisableColor(kGrey);
        b->setDisable(true);
        b->setDisable(false);
        EXPECT_EQ(b->textColor(), blue) << c.font;
    }
}

namespace {

// A check box with its two pictures. Each picture is both handed to the box and added as a
// subview, since the test supplies the views itself.
struct Box {
    std::shared_ptr<OVCheckBox> box = OVCheckBox::make(Rect(0, 0, 20, 20));
    std::shared_ptr<plat::ImageView> mark = std::make_shared<plat::ImageView>(Rect(0, 0, 20, 20));
    std::shared_ptr<plat::ImageView> background = std::make_shared<plat::ImageView>(Rect(0, 0, 20, 20));
    Box() {
        // Waits out any fade begun while the box was made, before the pictures are attached.
        // Otherwise its completion could alter them or make isFading true in a test that started
        // nothing.
        uitest::pumpUntil([&] { return !box->isFading(); });
        box->setCheckbox(mark);
        box->setBackground(background);
        box->addSubview(background);
        box->addSubview(mark);
    }
};

}  // namespace

TEST(OVCheckBox, StartsUncheckedAndRepeatsChangeNothing) {
    Box b;
    EXPECT_FALSE(b.box->isChecked());
    EXPECT_FALSE(b.box->isSelected());
    // Only the difference from this count matters, because making the box may have started fades
    // of its own.
    int fades = b.box->fadesStarted();
    b.box->setChecked(false);
    b.box->setSelected(false);
    EXPECT_EQ(b.box->fadesStarted(), fades);
    b.box->setIsChecked(true);  // plain store: no animation, pictures untouched
    EXPECT_TRUE(b.box->isChecked());
    EXPECT_EQ(b.box->fadesStarted(), fades);
    EXPECT_FALSE(b.box->isFading());
}

TEST(OVCheckBox, CheckingFadesInAndUncheckingFadesOutThenHides) {
    Box b;
    // Puts the mark in the opposite state first, so that full alpha and visibility can only come
    // from the fade.
    b.mark->setAlphaValue(0);
    b.mark->setHidden(true);
    b.box->setChecked(true);
    EXPECT_TRUE(b.box->isFading());
    // Stops the test if the fade never ends, since the values checked next are settled only after
    // it.
    ASSERT_TRUE(uitest::pumpUntil([&] { return !b.box->isFading(); }));
    EXPECT_DOUBLE_EQ(b.mark->alphaValue(), 1);
    EXPECT_FALSE(b.mark->isHidden());

    b.box->setChecked(false);
    EXPECT_FALSE(b.mark->isHidden());  // hidden only when the fade completes
    ASSERT_TRUE(uitest::pumpUntil([&] { return !b.box->isFading(); }));
    EXPECT_DOUBLE_EQ(b.mark->alphaValue(), 0);
    EXPECT_TRUE(b.mark->isHidden());
}

TEST(OVCheckBox, CompletionReadsTheFlagWhenItEnds) {
    Box b;
    b.box->setChecked(true);
    // A plain store leaves the running fade-in alone. When that fade ends it finds false and hides
    // the mark, although it was started to show it.
    b.box->setIsChecked(false);  // changed while the fade runs
    ASSERT_TRUE(uitest::pumpUntil([&] { return !b.box->isFading(); }));
    EXPECT_TRUE(b.mark->isHidden());
}

TEST(OVCheckBox, SelectionHidesTheBackground) {
    Box b;
    b.box->setSelected(true);
    // Checked without pumping the event loop: the background switches at once, unlike the mark.
    EXPECT_TRUE(b.background->isHidden());
    b.box->setSelected(false);
    EXPECT_FALSE(b.background->isHidden());
}
