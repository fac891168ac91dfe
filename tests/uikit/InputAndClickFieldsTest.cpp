// The package text field under the blue input (placeholder title, inset,
// focus ring, background image per state) and the click label (one callback
// per mouse-down after the field's own handling, the pointing hand only over
// it in the key window).

#include <gtest/gtest.h>

#include "Pixels.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/InterfaceLoading.h"
#include "platform/ui/Window.h"
#include "uikit/text/OVBlueInputTextField.h"
#include "uikit/text/OVClickTextFieldView.h"
#include "uikit/views/OVView.h"

using namespace lumoro;
using plat::Color;
using plat::Rect;
using State = BTRTextField::State;

namespace {

// Puts two kinds of text field into real windows and drives them with focus changes, the field
// editor and synthesized mouse events. InputInWindow makes its window key so that the blue input
// can take focus and be edited; its look is judged by pixels of snapshots. ClickFieldInWindow lays
// the click label over a Catcher that counts the mouse-downs passed up to it, which gives the
// tests something to order the callback against.
struct InputInWindow {
    plat::Window window{Rect(0, 0, 300, 120)};
    std::shared_ptr<OVBlueInputTextField> input = OVBlueInputTextField::make(Rect(20, 40, 200, 30));
    InputInWindow() {
        window.contentView()->addSubview(input);
        window.makeKeyAndOrderFront();
    }
};


}  // namespace

TEST(OVBlueInputTextField, EditableLayerBackedAndTheStoredPlaceholderIsNotDrawn) {
    InputInWindow w;
    EXPECT_TRUE(w.input->isEditable());
    EXPECT_TRUE(w.input->wantsLayer());
    EXPECT_FALSE(w.input->placeholder());

    // With background and bezel off, ink in the snapshot can only come from text.
    w.input->setDrawsBackground(false);
    w.input->setBezeled(false);
    // Clears the pending display first, so that needsDisplay below can only be the doing of
    // setPlaceholder.
    w.window.displayIfNeeded();
    w.input->setPlaceholder(plat::AttributedString("Enter a number"));
    EXPECT_TRUE(w.input->needsDisplay());
    EXPECT_EQ(w.input->placeholder()->utf8(), "Enter a number");
    // The field has no focus yet, so no focus ring adds ink either.
    plat::ImagePtr blank = w.input->snapshot();
    bool anyInk = false;
    for (int x = 0; x < 200 && !anyInk; ++x)
        for (int y = 0; y < 30 && !anyInk; ++y) anyInk = blank->pixelAt(x, y).alpha > 0.1;
    EXPECT_FALSE(anyInk);

    // The placeholder users see is the package's title, in its font and colour.
    w.input->setPlaceholderTitle("Enter a number");
    w.input->setPlaceholderFont(plat::Font::named("HelveticaNeue", 16));
    w.input->setPlaceholderTextColor(Color::rgb255(0, 0, 200));
    w.input->setAlignment(plat::TextAlignment::Center);
    auto title = w.input->placeholderTitleString();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->runs().front().style.font, plat::Font::named("HelveticaNeue", 16));
    EXPECT_EQ(title->runs().front().style.alignment, int(plat::TextAlignment::Center));
    plat::ImagePtr shot = w.input->snapshot();
    bool blueInk = false;
    for (int x = 0; x < 200 && !blueInk; ++x)
        for (int y = 0; y < 30 && !blueInk; ++y) {
            Color c = shot->pixelAt(x, y);
            // The title's 0, 0, 200 reads as blue 0.78 and red 0, well past both bounds, and the
            // alpha bound leaves out the faint edges of the letters.
            blueInk = c.alpha > 0.5 && c.blue > 0.5 && c.red < 0.3;
        }
    EXPECT_TRUE(blueInk);
}

TEST(OVBlueInputTextField, TypingGoesThroughTheEditorKeptInsideTheInset) {
    InputInWindow w;
    w.input->setTextInsetX(12);
    ASSERT_TRUE(w.window.makeFirstResponder(w.input.get()));
    ASSERT_TRUE(w.input->currentEditor());
    // The inset is taken from both sides: 200 - 2 * 12 = 176, and with 8 it is 184.
    EXPECT_EQ(w.input->editorClipView()->frame(), Rect(12, 0, 176, 30));
    w.input->setTextInsetX(8);  // while editing, too
    EXPECT_EQ(w.input->editorClipView()->frame(), Rect(8, 0, 184, 30));

    w.input->currentEditor()->insertText("+49 30 1234");
    EXPECT_EQ(w.input->stringValue(), "+49 30 1234");
    w.window.makeFirstResponder(nullptr);
    // Giving up focus ends the editing, and the typed text has to survive without the editor.
    EXPECT_EQ(w.input->stringValue(), "+49 30 1234");
    // The same rectangle the editor had, so the text does not jump when editing ends.
    EXPECT_EQ(w.input->textRect(), Rect(8, 0, 184, 30));
}

TEST(OVBlueInputTextField, BackgroundPerStateAndTheFocusRingSwitch) {
    InputInWindow w;
    const Color red = Color::rgb255(220, 0, 0), green = Color::rgb255(0, 200, 0), grey = Color::rgb255(90, 90, 90);
    w.input->setBackgroundImage(plat::Image::filled({200, 30}, red), State::Normal);
    w.input->setBackgroundImage(plat::Image::filled({200, 30}, green), State::Highlighted);
    auto centre = [&] { return w.input->snapshot()->pixelAt(100, 15); };
    // One point from the left side, where the focus ring is drawn; the centre is clear of it and
    // shows the background image alone.
    auto edge = [&] { return w.input->snapshot()->pixelAt(1, 15); };

    EXPECT_EQ(w.input->state(), State::Normal);
    EXPECT_TRUE(uikit_test::near(centre(), red, 0.05));
    w.window.makeFirstResponder(w.input.get());
    EXPECT_EQ(w.input->state(), State::Highlighted);
    EXPECT_TRUE(uikit_test::near(centre(), green, 0.05));
    EXPECT_FALSE(uikit_test::near(edge(), green, 0.1));  // the focus ring
    // Switched while the field still has focus, so the edge turns to the plain highlighted image
    // without a change of state.
    w.input->setDrawsFocusRing(false);
    EXPECT_TRUE(uikit_test::near(edge(), green, 0.05));

    // Focus goes first, so that the state below comes from the enabled flag alone.
    w.window.makeFirstResponder(nullptr);
    w.input->setEnabled(false);
    EXPECT_EQ(w.input->state(), State::Disabled);
    EXPECT_TRUE(uikit_test::near(centre(), red, 0.05));  // no disabled image: the normal one
    w.input->setBackgroundImage(plat::Image::filled({200, 30}, grey), State::Disabled);
    EXPECT_TRUE(uikit_test::near(centre(), grey, 0.05));
}

namespace {

class Catcher : public OVView {
public:
    using OVView::OVView;
    // Does not pass the event on, so the count holds just what the field let through.
    void mouseDown(const plat::Event&) override { ++passedUp; }
    int passedUp = 0;
};

struct ClickFieldInWindow {
    plat::Window window{Rect(0, 0, 300, 120)};
    std::shared_ptr<Catcher> parent = OVView::make<Catcher>(Rect(0, 0, 300, 120));
    std::shared_ptr<OVClickTextFieldView> field;
    explicit ClickFieldInWindow(std::shared_ptr<OVClickTextFieldView> made) : field(std::move(made)) {
        window.contentView()->addSubview(parent);
        // Unhandled mouse events go up to the superview, so the field must be inside the Catcher
        // and not beside it.
        parent->addSubview(field);
        window.makeKeyAndOrderFront();
    }
    void click() {
        // Inside the field, which spans x 20 to 140 and y 40 to 62.
        plat::synth::mouseDown(window, {60, 50});
        plat::synth::mouseUp(window, {60, 50});
    }
};

// A plain label, neither editable nor selectable, so a mouse-down is not used for text and travels
// on to the parent. Loading it from an interface also sets up the tracking area, which a field
// from make does not have yet.
std::shared_ptr<OVClickTextFieldView> loadedClickField() {
    return plat::loadFromInterface<OVClickTextFieldView>(Rect(20, 40, 120, 22), [](OVClickTextFieldView& f) {
        f.setStringValue("Show all");
        f.setEditable(false);
        f.setSelectable(false);
    });
}

}  // namespace

TEST(OVClickTextFieldView, CallbackRunsOncePerMouseDownAfterTheFieldsOwnHandling) {
    ClickFieldInWindow w(loadedClickField());
    std::vector<std::string> order;
    // Notes how many mouse-downs the parent had seen when the callback ran. A callback that ran
    // before the field's own handling would record "callback after 0" for the first click.
    w.field->setCallback([&] { order.push_back("callback after " + std::to_string(w.parent->passedUp)); });
    w.click();
    w.click();
    EXPECT_EQ(order, (std::vector<std::string>{"callback after 1", "callback after 2"}));

    // A selectable field takes focus first, then the callback runs.
    w.field->setSelectable(true);
    bool focusedFirst = false;
    w.field->setCallback([&] { focusedFirst = w.window.firstResponder() == w.field.get(); });
    w.click();
    EXPECT_TRUE(focusedFirst);
    // Still 2 from the first two clicks: once selectable, the field uses the mouse-down itself and
    // the parent sees nothing.
    EXPECT_EQ(w.parent->passedUp, 2);
}

TEST(OVClickTextFieldView, TrackingAreaFromLoadingOrTheFirstUpdate) {
    auto inCode = OVClickTextFieldView::make(Rect(0, 0, 120, 22));
    EXPECT_FALSE(inCode->trackingArea());
    EXPECT_TRUE(inCode->trackingAreas().empty());
    // Called by hand here, as the field is in no window that would ask for the update.
    inCode->updateTrackingAreas();
    ASSERT_TRUE(inCode->trackingArea());

    auto loaded = loadedClickField();
    ASSERT_TRUE(loaded->trackingArea());
    EXPECT_EQ(loaded->trackingArea()->options(), 35u);
    EXPECT_EQ(loaded->trackingArea()->owner(), loaded.get());
    EXPECT_EQ(loaded->trackingArea()->rect(), Rect(0, 0, 120, 22));
    auto first = loaded->trackingArea();
    loaded->setFrameSize({160, 22});  // a new size updates the tracking areas
    EXPECT_NE(loaded->trackingArea(), first);
    // The old area has to be removed when the new one is added, or they would pile up with each
    // resize.
    EXPECT_EQ(loaded->trackingAreas().size(), 1u);
    EXPECT_EQ(loaded->trackingArea()->rect(), Rect(0, 0, 160, 22));
}

TEST(OVClickTextFieldView, PointingHandOnlyWhileMovingOverItInTheKeyWindow) {
    ClickFieldInWindow w(loadedClickField());
    // The cursor is shared by the whole process, so the test sets a known one before it starts.
    plat::Cursor::arrow().set();
    // Begins outside the field, so the next move counts as entering it.
    plat::synth::mouseMove(w.window, {5, 5});
    plat::synth::mouseMove(w.window, {60, 50});  // entering alone is no move over it
    plat::synth::mouseMove(w.window, {62, 51});
    EXPECT_EQ(plat::Cursor::current(), plat::Cursor::pointingHand());
    // Past the field's right side at x 140, so leaving it must bring the arrow back.
    plat::synth::mouseMove(w.window, {250, 100});
    EXPECT_EQ(plat::Cursor::current(), plat::Cursor::arrow());

    plat::Window other{Rect(400, 0, 100, 100)};
    // Takes key status from the first window, which stays open with its field in place.
    other.makeKeyAndOrderFront();
    ASSERT_FALSE(w.window.isKeyWindow());
    // The same two moves that gave the pointing hand above must now leave the arrow alone.
    plat::synth::mouseMove(w.window, {60, 50});
    plat::synth::mouseMove(w.window, {62, 51});
    EXPECT_EQ(plat::Cursor::current(), plat::Cursor::arrow());
}
