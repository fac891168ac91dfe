// The kit's text field: the delegate on every set by code, the placeholder
// view in the shared field editor across focus requests, Return swallowed
// while other commands keep their handling, and the caret helpers.

#include <gtest/gtest.h>

#include "platform/ui/EventSynthesis.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/Window.h"
#include "uikit/text/OVTextField.h"
#include "uikit/text/TextFieldAdditions.h"
#include "uitest/UiTestEnvironment.h"

using namespace lumoro;
namespace KeyCode = plat::KeyCode;
using plat::Rect;

namespace {

// Copies the field's text at the moment of the callback, so repeats and their order stay visible
// after later changes.
class Recorder : public OVTextFieldDelegate {
public:
    void textFieldDidChange(OVTextField& field) override { texts.push_back(field.stringValue()); }
    std::vector<std::string> texts;
};

// Two kit fields in one window, which lends its single field editor to whichever has the focus.
// The second one is there to take the focus away; the recorder listens to the first alone.
struct FieldInWindow {
    plat::Window window{Rect(0, 0, 300, 100)};
    std::shared_ptr<OVTextField> field = std::make_shared<OVTextField>(Rect(10, 10, 200, 24));
    std::shared_ptr<OVTextField> other = std::make_shared<OVTextField>(Rect(10, 50, 200, 24));
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    FieldInWindow() {
        window.contentView()->addSubview(field);
        window.contentView()->addSubview(other);
        field->setFieldDelegate(recorder);
        window.makeKeyAndOrderFront();
    }
    plat::FieldEditor* editor() { return window.fieldEditor(false); }
    void key(uint16_t code, uint64_t flags = 0) { plat::synth::keyDown(window, code, flags); }
};

}  // namespace

TEST(OVTextField, DelegateIsToldOnEverySetByCodeButNotWhileTyping) {
    FieldInWindow w;
    // Each way of setting text by code is one entry in the recorder: a missing value arrives as an
    // empty string, and styled text as its plain characters.
    w.field->setStringValue(std::string("a"));
    w.field->setStringValue(std::string("a"));  // same text: still told
    w.field->setStringValue(std::nullopt);
    w.field->setAttributedStringValue(plat::AttributedString("rich"));
    w.field->insertEmoji("🙂");  // replaces the text
    EXPECT_EQ(w.recorder->texts, (std::vector<std::string>{"a", "a", "", "rich", "🙂"}));
    EXPECT_EQ(w.field->stringValue(), "🙂");

    // Text inserted through the editor reaches the field's value, at the end of what was there,
    // but the count of recorded texts stays at five.
    ASSERT_TRUE(w.window.makeFirstResponder(w.field.get()));
    w.editor()->insertText("x");
    EXPECT_EQ(w.field->stringValue(), "🙂x");
    EXPECT_EQ(w.recorder->texts.size(), 5u);
}

TEST(OVTextField, FocusPutsOnePlaceholderViewIntoTheSharedEditor) {
    FieldInWindow w;
    // Set before the focus, so the check on the view shows that the point is handed over when the
    // view is put into the editor.
    w.field->setPlaceholderPoint({3, 4});
    ASSERT_TRUE(w.window.makeFirstResponder(w.field.get()));
    plat::FieldEditor* editor = w.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(w.field->currentEditor(), editor);
    EXPECT_EQ(editor->superview()->superview(), w.field.get());  // editor in its clip view in the field
    auto first = w.field->placeholderView();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->superview(), editor);
    EXPECT_EQ(first->frame(), w.field->bounds());
    EXPECT_EQ(first->placeholderPoint(), (plat::Point{3, 4}));
    EXPECT_FALSE(first->placeholderAttributedString());  // a string arrives only when set

    // Focus moves away and comes back: the view is still in the editor, so no new one.
    ASSERT_TRUE(w.window.makeFirstResponder(w.other.get()));
    // Losing the focus takes the editor from the field, yet the field keeps its placeholder view,
    // which the next focus can then use again.
    EXPECT_EQ(w.field->currentEditor(), nullptr);
    ASSERT_TRUE(w.window.makeFirstResponder(w.field.get()));
    EXPECT_EQ(w.field->placeholderView(), first);

    // A view taken out of the editor is replaced at the next focus.
    first->removeFromSuperview();
    // The focus has to leave and return here, because the missing view is noticed when the field
    // gains focus, not when the view is removed.
    ASSERT_TRUE(w.window.makeFirstResponder(w.other.get()));
    ASSERT_TRUE(w.window.makeFirstResponder(w.field.get()));
    EXPECT_NE(w.field->placeholderView(), first);
    EXPECT_EQ(w.field->placeholderView()->superview(), editor);
}

TEST(OVTextField, PlaceholderOnSelfAddsNothingAndNoWindowMakesNoView) {
    FieldInWindow w;
    w.field->setPlaceHolderOnSelf(true);
    ASSERT_TRUE(w.window.makeFirstResponder(w.field.get()));
    EXPECT_FALSE(w.field->placeholderView());
    // The editor's children are searched as well, since a null placeholderView() alone would not
    // show that the editor was left without such a view.
    for (const auto& child : w.editor()->subviews()) EXPECT_FALSE(dynamic_cast<PlaceholderTextView*>(child.get()));

    // A field outside a window accepts the focus, but there is no shared editor to put a view
    // into.
    auto loose = std::make_shared<OVTextField>(Rect(0, 0, 50, 20));
    EXPECT_TRUE(loose->becomeFirstResponder());
    EXPECT_FALSE(loose->placeholderView());
}

TEST(OVTextField, SettingTextWhileEditedShowsAndHidesThePlaceholder) {
    FieldInWindow w;
    w.field->setPlaceholderAttributedString(plat::AttributedString("Search"));
    ASSERT_TRUE(w.window.makeFirstResponder(w.field.get()));
    auto view = w.field->placeholderView();
    ASSERT_TRUE(view);
    // Text set by code during editing has to reach the open editor too, or the editor would go on
    // showing the old text. The placeholder follows the new text: hidden for "abc", back for the
    // empty string.
    w.field->setStringValue(std::string("abc"));
    EXPECT_TRUE(view->isHidden());
    EXPECT_EQ(w.editor()->stringValue(), "abc");
    w.field->setStringValue(std::string());
    EXPECT_FALSE(view->isHidden());

    // A new placeholder string reaches the view already in the editor, without waiting for another
    // focus.
    w.field->setPlaceholderAttributedString(plat::AttributedString("Find"));
    ASSERT_TRUE(view->placeholderAttributedString());
    EXPECT_EQ(view->placeholderAttributedString()->utf8(), "Find");

    // Not being edited: the view is left as it is.
    ASSERT_TRUE(w.window.makeFirstResponder(w.other.get()));
    // Made visible by hand first: had the field still managed the view, setting "xyz" would hide
    // it, so staying visible is the proof.
    view->setHidden(false);
    w.field->setStringValue(std::string("xyz"));
    EXPECT_FALSE(view->isHidden());
}

TEST(OVTextField, ReturnAndEnterAreSwallowedOtherKeysKeepTheirHandling) {
    FieldInWindow w;
    int plainActions = 0, kitActions = 0;
    w.field->setAction([&] { ++kitActions; });
    // A field of the platform layer serves as contrast: Return fires its action, while the kit
    // field's count must stay at zero.
    auto plain = std::make_shared<plat::TextField>(Rect(10, 80, 100, 20));
    plain->setAction([&] { ++plainActions; });
    w.window.contentView()->addSubview(plain);

    ASSERT_TRUE(w.window.makeFirstResponder(w.field.get()));
    w.editor()->insertText("hi");
    w.key(KeyCode::Return);
    w.key(KeyCode::KeypadEnter);
    EXPECT_EQ(kitActions, 0);
    EXPECT_EQ(w.field->stringValue(), "hi");  // no newline typed
    EXPECT_EQ(w.window.firstResponder(), w.field.get());
    // This key deletes backwards from the caret, which stands after "hi", so "h" remains.
    w.key(KeyCode::Delete);
    EXPECT_EQ(w.field->stringValue(), "h");  // other commands still work
    w.key(KeyCode::Tab);  // ends editing as the layer does
    EXPECT_EQ(w.window.firstResponder(), nullptr);
    EXPECT_EQ(w.field->stringValue(), "h");

    // The layer's own field sends its action at Return.
    ASSERT_TRUE(w.window.makeFirstResponder(plain.get()));
    w.key(KeyCode::Return);
    EXPECT_EQ(plainActions, 1);
}

TEST(OVTextField, CaretHelpersActOnTheSharedEditor) {
    FieldInWindow w;
    w.field->setStringValue(std::string("Zoë Müller"));
    plat::FieldEditor* made = textfield::textView(*w.field);  // made at the first ask
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(made, w.window.fieldEditor(false));
    ASSERT_TRUE(w.window.makeFirstResponder(w.field.get()));
    textfield::setCursorToStart(*w.field);
    EXPECT_EQ(textfield::selectedRange(*w.field), (plat::TextRange{0, 0}));
    // The text has 10 UTF-16 units but 12 bytes in UTF-8, as ë and ü take two bytes apiece, so a
    // caret at 12 would reveal a byte count.
    textfield::setCursorToEnd(*w.field);
    EXPECT_EQ(textfield::selectedRange(*w.field), (plat::TextRange{10, 0}));  // UTF-16 units, not bytes
    // From position 4 just 6 of the 10 units are left, so the length 50 is cut to 6. The selection
    // then covers "Müller", and the inserted X replaces it.
    textfield::setSelectionRange(*w.field, {4, 50});
    EXPECT_EQ(textfield::selectedRange(*w.field), (plat::TextRange{4, 6}));  // clamped
    w.editor()->insertText("X");
    EXPECT_EQ(w.field->stringValue(), "Zoë X");

    auto loose = std::make_shared<OVTextField>();
    EXPECT_EQ(textfield::textView(*loose), nullptr);
}

TEST(OVTextField, AttributesAreThoseAtTheStartOfTheText) {
    auto field = std::make_shared<OVTextField>();
    // The field has no text yet, so there is no first character to take a style from and the
    // result is empty.
    EXPECT_FALSE(textfield::attributes(*field));
    plat::AttributedString text("red blue");
    // Ranges are start and length: {0, 3} covers "red" and {3, 5} covers " blue", eight characters
    // together. The style asked for later comes from position 0, hence red.
    text.setForegroundColor(plat::Color::pureRed(), {0, 3});
    text.setForegroundColor(plat::Color::pureBlue(), {3, 5});
    field->setAttributedStringValue(text);
    auto style = textfield::attributes(*field);
    ASSERT_TRUE(style);
    EXPECT_EQ(style->foregroundColor, plat::Color::pureRed());
}

TEST(OVTextField, ClassOperationsMakeLabels) {
    auto label = OVTextField::defaultTextField();
    EXPECT_FALSE(label->isBordered());
    EXPECT_FALSE(label->drawsBackground());
    EXPECT_FALSE(label->isEditable());
    EXPECT_FALSE(label->isSelectable());

    auto login = OVTextField::loginPlaceholderTextField();
    EXPECT_EQ(login->textColor(), plat::Color::rgb255(174, 174, 174));
    EXPECT_EQ(login->font().name(), "HelveticaNeue");
    EXPECT_EQ(login->font().pointSize(), 13);
    EXPECT_TRUE(login->wantsLayer());
    EXPECT_FALSE(login->isEditable());
}

TEST(PlainTextField, TypedKeysEditAndControlCharactersStayOut) {
    plat::Window window(Rect(0, 0, 200, 60));
    auto field = std::make_shared<plat::TextField>(Rect(10, 10, 150, 24));
    window.contentView()->addSubview(field);
    window.makeKeyAndOrderFront();
    // The point lies inside the field's frame, which spans x 10 to 160 and y 10 to 34, so the
    // click gives the field the focus.
    plat::synth::mouseDown(window, {20, 20});
    plat::synth::mouseUp(window, {20, 20});
    ASSERT_EQ(window.firstResponder(), field.get());
    plat::Event e;
    e.type = plat::EventType::KeyDown;
    // Tab and U+0001 are dropped, while é passes although it is outside ASCII: the filter is about
    // control characters, not about plain letters.
    e.characters = "a\tb\x01\u00e9";
    field->keyDown(e);
    EXPECT_EQ(field->stringValue(), "ab\u00e9");
    e.characters = "😀";
    field->keyDown(e);
    // The emoji is two UTF-16 units; removing one of them would leave half a character behind.
    plat::synth::keyDown(window, KeyCode::Delete);  // the whole pair goes
    EXPECT_EQ(field->stringValue(), "ab\u00e9");
}
