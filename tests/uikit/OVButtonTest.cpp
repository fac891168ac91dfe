// The drawn button: state look per hover, pressed and disabled combination,
// the moment the action goes out, cursors and redraws.

#include <gtest/gtest.h>

#include "Pixels.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/Window.h"
#include "uikit/controls/OVButton.h"
#include "uitest/UiTestEnvironment.h"

using namespace lumoro;
using plat::Color;
using plat::Rect;

namespace {

// Checks OVButton from three sides: handlers called directly on a lone button, mouse events
// synthesized through a key window, and pixels read from a snapshot. Looks supplies a distinct
// image or colour for each slot, so an expectation shows which slot the button chose. Slots 0 to 3
// are normal, hover, pressed and pressed with hover; slot 4 exists for the colour alone and is the
// disabled look. The button picks its look when a redraw is requested, so a test must cause such a
// request between setting a colour and reading bgColor().
struct Looks {
    plat::ImagePtr normal = plat::Image::filled({4, 4}, Color::white(0.1));
    plat::ImagePtr hover = plat::Image::filled({4, 4}, Color::white(0.2));
    plat::ImagePtr pressed = plat::Image::filled({4, 4}, Color::white(0.3));
    plat::ImagePtr pressedHover = plat::Image::filled({4, 4}, Color::white(0.4));
    Color c[5] = {Color::rgb255(0, 0, 10), Color::rgb255(0, 0, 11), Color::rgb255(0, 0, 12), Color::rgb255(0, 0, 13),
                  Color::rgb255(0, 0, 14)};
};

// Drives hover and press through the button's own handlers.
void putInState(OVButton& b, bool disabled, bool pressed, bool hover) {
    plat::Event e;
    if (hover) b.mouseEntered(e);
    if (pressed) b.mouseDown(e);
    // Called for false as well: setting a text colour requests no redraw, so with neither hover
    // nor press this call is what makes bgColor() pick up slot 0.
    b.setDisabled(disabled);
}

class Counter : public OVButton {
public:
    using OVButton::OVButton;
    // Counts every request, whatever the flag. Forwarding to the base must stay, because the
    // redraw test also reads bgColor(), which the button refreshes on such a request.
    void setNeedsDisplay(bool flag) override {
        ++redraws;
        OVButton::setNeedsDisplay(flag);
    }
    int redraws = 0;
};

}  // namespace

TEST(OVButtonStates, EveryHoverPressedAndDisabledCombination) {
    Looks looks;
    struct Case {
        bool disabled, pressed, hover;
        int image;  // slot 0..3
        int color;  // slot 0..4
    };
    // Disabled wins over pressed, pressed over hover.
    const Case cases[] = {
        {false, false, false, 0, 0}, {false, false, true, 1, 1}, {false, true, false, 2, 2}, {false, true, true, 3, 3},
        {true, false, false, 0, 4},  {true, false, true, 0, 4},  {true, true, false, 0, 4},  {true, true, true, 0, 4},
    };
    // The order must match the slot numbers, since the index serves both for setImage and for the
    // expected image.
    plat::ImagePtr images[4] = {looks.normal, looks.hover, looks.pressed, looks.pressedHover};
    for (const auto& c : cases) {
        // Each case needs a new button, because hover and press would carry over from the case
        // before.
        auto b = OVView::make<OVButton>(Rect(0, 0, 40, 20));
        for (int s = 0; s < 4; ++s) b->setImage(images[s], s);
        for (int s = 0; s < 5; ++s) b->setTextColor(looks.c[s], s);
        putInState(*b, c.disabled, c.pressed, c.hover);
        // On failure the three flags print as digits: 011 means enabled, pressed and hovered.
        EXPECT_EQ(b->bgImage(), images[c.image]) << c.disabled << c.pressed << c.hover;
        EXPECT_EQ(b->bgColor(), looks.c[c.color]) << c.disabled << c.pressed << c.hover;
    }
}

TEST(OVButtonStates, FallbacksWhenSlotsAreEmpty) {
    Looks looks;
    struct Case {
        const char* name;
        bool disabled, pressed, hover;
        bool setHoverSlots, setPressedHoverSlots, setPressedSlots, setDisabledColor, setNormalColor;
        // A pointer to member lets the static-looking table name an image that is then read from
        // this test's own Looks.
        plat::ImagePtr Looks::*image;  // nullptr: no image
        int color;                     // -1 black
    };
    const Case cases[] = {
        {"hover without hover slots", false, false, true, false, true, true, true, true, &Looks::normal, 0},
        {"pressed hover without its slots", false, true, true, true, false, true, true, true, &Looks::pressed, 2},
        {"pressed without a pressed image draws none", false, true, false, true, true, false, true, true, nullptr, 0},
        {"disabled without its colour", true, false, false, true, true, true, false, true, &Looks::normal, 0},
        {"no colour anywhere is black", false, false, false, true, true, true, false, false, &Looks::normal, -1},
    };
    for (const auto& c : cases) {
        auto b = OVView::make<OVButton>(Rect(0, 0, 40, 20));
        b->setImage(looks.normal, 0);
        if (c.setNormalColor) b->setTextColor(looks.c[0], 0);
        if (c.setHoverSlots) {
            b->setImage(looks.hover, 1);
            b->setTextColor(looks.c[1], 1);
        }
        // The two pressed slots fall back differently when left empty: the image becomes none even
        // though slot 0 is filled, while the colour falls back to slot 0.
        if (c.setPressedSlots) {
            b->setImage(looks.pressed, 2);
            b->setTextColor(looks.c[2], 2);
        }
        if (c.setPressedHoverSlots) {
            b->setImage(looks.pressedHover, 3);
            b->setTextColor(looks.c[3], 3);
        }
        if (c.setDisabledColor) b->setTextColor(looks.c[4], 4);
        putInState(*b, c.disabled, c.pressed, c.hover);
        // Null has to be tested first, as a null member pointer must not be applied to looks.
        EXPECT_EQ(b->bgImage(), c.image ? looks.*c.image : nullptr) << c.name;
        Color want = c.color < 0 ? Color::black() : looks.c[c.color];
        if (!c.setPressedSlots && c.pressed) want = looks.c[0];  // no pressed colour: normal's
        EXPECT_EQ(b->bgColor(), want) << c.name;
    }
}

TEST(OVButtonActions, ClickGoesOutOnMouseDownAndNotWhenDisabled) {
    plat::Window window(Rect(0, 0, 200, 100));
    // In window coordinates the button covers x 50 to 110 and y 30 to 54, so the clicks at (60,
    // 40) land inside it.
    auto b = OVView::make<OVButton>(Rect(50, 30, 60, 24));
    window.contentView()->addSubview(b);
    window.makeKeyAndOrderFront();
    int clicks = 0;
    auto target = std::make_shared<int>(0);
    b->setTarget(target, [&] {
        ++clicks;
        EXPECT_FALSE(b->isPressed());  // the action runs before the pressed look
    });
    plat::synth::mouseDown(window, {60, 40});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(b->isPressed());
    plat::synth::mouseUp(window, {60, 40});
    EXPECT_EQ(clicks, 1);  // mouse-up sends nothing
    EXPECT_FALSE(b->isPressed());

    b->setDisabled(true);
    plat::synth::mouseDown(window, {60, 40});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(b->isPressed());  // still pressed, drawn with the disabled look
    plat::synth::mouseUp(window, {60, 40});
    EXPECT_FALSE(b->isPressed());

    // Without a target nothing goes out either.
    b->setDisabled(false);
    // The earlier mouse-up released the button, so the next mouse-down is a fresh press, and an
    // action with a null target leaves the count at 1.
    b->setTarget(nullptr, [&] { ++clicks; });
    plat::synth::mouseDown(window, {60, 40});
    EXPECT_EQ(clicks, 1);
}

TEST(OVButtonActions, HoverFollowsThePointerInTheKeyWindow) {
    plat::Window window(Rect(0, 0, 200, 100));
    auto b = OVView::make<OVButton>(Rect(50, 30, 60, 24));
    window.contentView()->addSubview(b);
    window.makeKeyAndOrderFront();
    plat::synth::mouseMove(window, {70, 40});
    EXPECT_TRUE(b->isHover());
    plat::synth::mouseMove(window, {10, 10});
    EXPECT_FALSE(b->isHover());
    // The tracking area follows a resize.
    b->setFrameSize({120, 24});
    // The button now spans x 50 to 170. At its old width it ended at 110, and x 160 would have
    // missed it.
    plat::synth::mouseMove(window, {160, 40});
    EXPECT_TRUE(b->isHover());
}

TEST(OVButtonRedraws, WhichCallsAskForARedraw) {
    auto b = OVView::make<Counter>(Rect(0, 0, 40, 20));
    // Creating the button may already have requested redraws, so the counts below are relative to
    // this value.
    int base = b->redraws;
    b->setImage(nullptr, 7);  // stores nothing, still redraws
    EXPECT_EQ(b->redraws, base + 1);
    // Slot 9 is outside 0 to 4. Neither this call nor the three setters after it add to the count.
    b->setTextColor(Color::pureRed(), 9);
    b->setTextColor(Color::pureRed(), 0);
    b->setText(std::string("Go"));
    b->setTextFont(plat::Font::named("Helvetica", 14));
    EXPECT_EQ(b->redraws, base + 1);
    EXPECT_EQ(b->bgColor(), Color::black());  // chosen at the last redraw request
    b->setTextOffset({1, 1});
    EXPECT_EQ(b->bgColor(), Color::pureRed());
    b->setPressed(false);  // presses anyway
    EXPECT_TRUE(b->isPressed());
    // The three requests are setImage, setTextOffset and setPressed.
    EXPECT_EQ(b->redraws, base + 3);
}

TEST(OVButtonCursor, HandOnlyWithTargetActionAndAcceptCursor) {
    auto b = OVView::make<OVButton>(Rect(0, 0, 40, 20));
    // The current cursor is shared beyond this button, so the test starts from a known one.
    plat::Cursor::arrow().set();
    b->cursorUpdate(nullptr);
    EXPECT_EQ(plat::Cursor::current().kind(), plat::Cursor::Kind::Arrow);
    b->setTarget(std::make_shared<int>(0), [] {});
    b->setAcceptCursor(false);
    b->cursorUpdate(nullptr);
    EXPECT_EQ(plat::Cursor::current().kind(), plat::Cursor::Kind::Arrow);
    b->setAcceptCursor(true);
    b->cursorUpdate(nullptr);
    EXPECT_EQ(plat::Cursor::current().kind(), plat::Cursor::Kind::PointingHand);
    b->setDisabled(false);  // enabling still makes the arrow current
    EXPECT_EQ(plat::Cursor::current().kind(), plat::Cursor::Kind::Arrow);
    b->setDisabled(true);
    // The arrow is already current here, so the check proves that a disabled button does not bring
    // the hand back.
    b->cursorUpdate(nullptr);
    EXPECT_EQ(plat::Cursor::current().kind(), plat::Cursor::Kind::Arrow);
}

TEST(OVButtonDrawing, BackgroundAndCentredTitleInTheirColours) {
    auto b = OVView::make<OVButton>(Rect(0, 0, 80, 30));
    b->setImage(plat::Image::filled({80, 30}, Color::pureBlue()), 0);
    b->setText(std::string("MMMM"));
    b->setTextFont(plat::Font::named("HelveticaNeue-Bold", 16));
    b->setTextColor(Color::white(1), 0);
    // The title's text, font and colour request no redraw themselves; without this call the
    // snapshot could use the colour chosen before white was set.
    b->setNeedsDisplay(true);
    auto shot = b->snapshot();
    EXPECT_TRUE(uikit_test::near(shot->pixelAt(2, 2), Color::pureBlue()));
    // Some white title pixels near the middle row, none near the edges.
    int whiteInMiddle = 0, whiteAtEdge = 0;
    for (int x = 0; x < 80; ++x) {
        // Blue has no red part, so high red marks a title pixel. The conditional yields the
        // counter itself, which is then incremented: x 6 to 74 counts as middle, the rest as edge.
        if (shot->pixelAt(x, 14).red > 0.8) (x > 5 && x < 75 ? whiteInMiddle : whiteAtEdge)++;
    }
    EXPECT_GT(whiteInMiddle, 5);
    EXPECT_EQ(whiteAtEdge, 0);
    plat::Size ts = b->sizeOfText();
    // Equal to its own ceiling means the text width is reported in whole units.
    EXPECT_EQ(ts.width, std::ceil(ts.width));
}
