// The search box: cleaning of typed and pasted text, the clear button and
// the delegate, the refused first focus, Enter on key-up, Escape, and the
// layout of its parts.

#include <gtest/gtest.h>

#include "platform/ui/EventSynthesis.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/Window.h"
#include "uikit/text/OVSearchTextField.h"
#include "uitest/UiTestEnvironment.h"

using namespace lumoro;
namespace KeyCode = plat::KeyCode;
using plat::Rect;

namespace {

class Listener : public OVSearchTextFieldDelegate {
public:
    void searchFieldTextChange(const std::string& text) override { texts.push_back(text); }
    bool answersSearchFieldDidEnter() const override { return answersEnter; }
    void searchFieldDidEnter() override { ++enters; }
    void searchFieldFocus() override { ++focuses; }
    std::vector<std::string> texts;
    bool answersEnter = true;
    int enters = 0;
    int focuses = 0;
};

struct SearchInWindow {
    plat::Window window{Rect(0, 0, 300, 100)};
    std::shared_ptr<OVSearchTextField> box = OVSearchTextField::make(Rect(10, 10, 240, 30));
    std::shared_ptr<plat::TextField> other = std::make_shared<plat::TextField>(Rect(10, 60, 100, 24));
    Listener listener;
    SearchInWindow() {
        window.contentView()->addSubview(box);
        window.contentView()->addSubview(other);
        box->setDelegate(&listener);
        window.makeKeyAndOrderFront();
    }
    // Focus the input for real: the first request is refused by design.
    void focus() {
        EXPECT_FALSE(box->becomeFirstResponder());
        ASSERT_TRUE(box->becomeFirstResponder());
    }
    void type(const std::string& text) {
        plat::Event e;
        e.type = plat::EventType::KeyDown;
        e.characters = text;
        window.sendEvent(e);
    }
    void key(uint16_t code) {
        plat::synth::keyDown(window, code);
    }
    void keyUp(uint16_t code) {
        plat::Event e;
        e.type = plat::EventType::KeyUp;
        e.keyCode = code;
        window.sendEvent(e);
    }
    plat::FieldEditor* editor() { return window.fieldEditor(false); }
};

}  // namespace

TEST(SearchTextCleaning, EscapesJoinsAndSqueezesSpaces) {
    const std::pair<const char*, const char*> cases[] = {
        {"a<b>c", "a&lt;b&gt;c"}, {"fish & chips", "fish & chips"}, {"one\ntwo", "onetwo"},
        {"   lead", "lead"},      {"a  b     c", "a b c"},         {"     ", ""},
        {"\n  x", "x"},           {"Zoë  Müller", "Zoë Müller"},   {"\t tab", "\t tab"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(cleanSearchText(in), out) << in;
}

TEST(OVSearchTextField, TypingAndPastingAreCleanedForTheInputAndTheDelegate) {
    SearchInWindow w;
    w.focus();
    w.type(" ");  // a leading space cannot be typed
    EXPECT_EQ(w.box->stringValue(), "");
    EXPECT_TRUE(w.box->cancelButton()->isHidden());
    w.type("a");
    w.type(" ");
    w.type(" ");
    w.type("<");
    EXPECT_EQ(w.box->stringValue(), "a &lt;");
    EXPECT_FALSE(w.box->cancelButton()->isHidden());
    w.editor()->insertText("x\ny");  // a pasted two-line text
    EXPECT_EQ(w.box->stringValue(), "a &lt;xy");
    EXPECT_EQ(w.listener.texts.back(), "a &lt;xy");
    EXPECT_EQ(w.listener.texts.front(), "");

    w.box->setStringValue("  ");  // spaces only: empty, button hidden
    EXPECT_EQ(w.box->stringValue(), "");
    EXPECT_TRUE(w.box->cancelButton()->isHidden());
    EXPECT_EQ(w.listener.texts.back(), "");
}

TEST(OVSearchTextField, FirstFocusRefusedThenCaretAtEndAndActive) {
    SearchInWindow w;
    w.box->setStringValue("abc");
    EXPECT_FALSE(w.box->becomeFirstResponder());
    EXPECT_FALSE(w.box->isActive());
    EXPECT_TRUE(w.box->textField()->isInitialize());
    EXPECT_TRUE(w.box->becomeFirstResponder());
    EXPECT_TRUE(w.box->isActive());
    EXPECT_EQ(w.listener.focuses, 0);  // focus stops at the box
    EXPECT_EQ(w.editor()->selectedRange(), (plat::TextRange{3, 0}));

    w.key(KeyCode::Tab);  // a key movement: still active
    EXPECT_TRUE(w.box->isActive());
    ASSERT_TRUE(w.box->becomeFirstResponder());
    w.key(KeyCode::Return);  // swallowed, editing goes on
    EXPECT_TRUE(w.box->isActive());
    ASSERT_TRUE(w.window.makeFirstResponder(w.other.get()));  // focus elsewhere: blur
    EXPECT_FALSE(w.box->isActive());
}

TEST(OVSearchTextField, EnterIsReportedOnKeyUpForReturnAndKeypadEnterOnly) {
    SearchInWindow w;
    w.focus();
    for (uint16_t code : {KeyCode::Return, KeyCode::KeypadEnter, KeyCode::A, KeyCode::Space, KeyCode::Escape})
        w.keyUp(code);
    EXPECT_EQ(w.listener.enters, 2);
    plat::Event down;
    down.type = plat::EventType::KeyDown;
    down.keyCode = KeyCode::Return;
    w.window.sendEvent(down);  // key-down reports nothing
    EXPECT_EQ(w.listener.enters, 2);
    w.listener.answersEnter = false;
    w.keyUp(KeyCode::Return);
    EXPECT_EQ(w.listener.enters, 2);
}

TEST(OVSearchTextField, EscapeAndTheClearButtonBothClearTheSearch) {
    SearchInWindow w;
    w.focus();
    w.type("abc");
    ASSERT_FALSE(w.box->cancelButton()->isHidden());
    w.key(KeyCode::Escape);
    EXPECT_EQ(w.box->stringValue(), "");
    EXPECT_EQ(w.listener.texts.back(), "");  // the list is told, not left filtered
    EXPECT_TRUE(w.box->cancelButton()->isHidden());

    w.type("de");
    w.box->cancelButtonClick();
    EXPECT_EQ(w.box->stringValue(), "");
    EXPECT_EQ(w.listener.texts.back(), "");
    EXPECT_TRUE(w.box->cancelButton()->isHidden());
}

TEST(OVSearchTextField, EndEditingEndsEditingElsewhereInTheKeyWindow) {
    SearchInWindow w;
    ASSERT_TRUE(w.window.makeFirstResponder(w.other.get()));
    EXPECT_TRUE(w.box->endEditing());
    EXPECT_EQ(w.window.firstResponder(), nullptr);
}

TEST(OVSearchTextField, LayoutOfItsPartsAndAFixedInputFrame) {
    auto box = OVSearchTextField::make(Rect(0, 0, 200, 30));
    auto icon = box->searchIcon();
    ASSERT_TRUE(icon->image());
    plat::Size iconSize = icon->image()->size();
    EXPECT_EQ(icon->frame().origin.x, 13);
    EXPECT_EQ(icon->frame().origin.y, plat::roundPoint((30 - iconSize.height) / 2));
    Rect input = box->textField()->frame();
    EXPECT_EQ(input.origin.x, 30);
    EXPECT_EQ(input.size.width, 200 - 60);
    EXPECT_GT(input.size.height, 0);
    EXPECT_EQ(input.origin.y, plat::roundPoint((30 - input.size.height) / 2) - 3);
    EXPECT_EQ(box->textField()->stringValue(), "");
    ASSERT_TRUE(box->textField()->placeholderAttributedString());
    EXPECT_EQ(box->textField()->placeholderAttributedString()->utf8(), "Search");

    auto button = box->cancelButton();
    EXPECT_TRUE(button->isHidden());
    EXPECT_EQ(button->superview(), box.get());
    EXPECT_EQ(button->frame().maxX(), 200 - 10);

    box->setFrameSize({300, 30});
    EXPECT_EQ(box->containerView()->frame().size.width, 300);
    EXPECT_EQ(button->frame().maxX(), 300 - 10);  // keeps to the right edge
    EXPECT_EQ(box->textField()->frame(), input);  // the input stays as made
}

// The magnifier is a small picture that ends before the input begins, so
// the placeholder's first letter is not under it.
TEST(OVSearchTextField, TheMagnifierEndsLeftOfThePlaceholder) {
    for (double height : {25.0, 30.0, 32.0}) {
        auto box = OVSearchTextField::make(Rect(0, 0, 200, height));
        const Rect icon = box->searchIcon()->frame();
        ASSERT_GT(icon.size.width, 0);
        EXPECT_LE(icon.size.height, height - 4) << height;
        EXPECT_LE(icon.maxX(), box->textField()->frame().origin.x) << height;
    }
}

// A click is the user asking: it takes the focus the first time, on the
// input and anywhere else on the box (the window's own first offer alone is
// turned down).
TEST(OVSearchTextField, TheFirstClickTakesTheFocus) {
    for (bool onInput : {true, false}) {
        SearchInWindow w;
        // The box is at (10, 10) of the window: its input from x 30, its magnifier at x 13.
        plat::synth::mouseDown(w.window, onInput ? plat::Point{10 + 60, 25} : plat::Point{10 + 18, 25});
        EXPECT_TRUE(w.box->textField()->currentEditor()) << (onInput ? "input" : "box");
        EXPECT_TRUE(w.box->isActive());
        w.type("q");
        EXPECT_EQ(w.box->stringValue(), "q");
    }
}
