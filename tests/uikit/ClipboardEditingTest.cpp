// Copy, cut and paste through the window's shared field editor, with the
// real keys (Ctrl plays Command): a plain kit field takes pasted text as it
// is, the search box cleans it like typed text.

#include <gtest/gtest.h>

#include "platform/ui/EventSynthesis.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Window.h"
#include "uikit/text/OVSearchTextField.h"
#include "uikit/text/OVTextField.h"
#include "uitest/UiTestEnvironment.h"

using namespace lumoro;
namespace KeyCode = plat::KeyCode;
namespace ModifierFlag = plat::ModifierFlag;
using plat::Pasteboard;
using plat::Rect;

namespace {

// Keeps every text it is told about, so a test can look at the latest one with back().
class SearchListener : public OVSearchTextFieldDelegate {
public:
    void searchFieldTextChange(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

struct Fields {
    plat::Window window{Rect(0, 0, 320, 120)};
    std::shared_ptr<OVTextField> field = std::make_shared<OVTextField>(Rect(10, 10, 200, 24));
    std::shared_ptr<OVSearchTextField> search = OVSearchTextField::make(Rect(10, 60, 240, 30));
    SearchListener listener;
    Fields() {
        window.contentView()->addSubview(field);
        window.contentView()->addSubview(search);
        search->setDelegate(&listener);
        window.makeKeyAndOrderFront();
    }
    void command(uint16_t key) { plat::synth::keyDown(window, key, ModifierFlag::Command); }
    // The two fields share one editor, so a field needs the focus before a test selects text or
    // sends keys through this.
    plat::FieldEditor& editor() { return *window.fieldEditor(false); }
    void focusSearch() {
        search->becomeFirstResponder();  // the first request is refused by design
        // A failure here returns from this helper but not from the calling test, which goes on to
        // its own checks.
        ASSERT_TRUE(search->becomeFirstResponder());
    }
};

}  // namespace

TEST(FieldEditorClipboard, PasteIntoTheKitFieldKeepsTheTextAndNormalisesLineEnds) {
    Fields f;
    ASSERT_TRUE(f.window.makeFirstResponder(f.field.get()));
    // Both \r\n and a lone \r turn into one \n. The control character literal is split before "c"
    // because C++ would otherwise read that letter as a further hex digit of the escape.
    const std::pair<const char*, const char*> cases[] = {
        {"  Zoë Müller ", "  Zoë Müller "},   // no trimming in a plain field
        {"one\r\ntwo\rthree", "one\ntwo\nthree"},
        {"a\tb\x01\x7f" "c", "a\tbc"},         // control characters other than tab stay out
        {"中文 😀", "中文 😀"},
    };
    for (const auto& [pasted, shown] : cases) {
        // Selecting the whole text makes the paste replace what the case before it left behind.
        f.editor().setSelectedRange({0, static_cast<int64_t>(f.editor().text().size())});
        Pasteboard::general().setString(pasted);
        f.command(KeyCode::V);
        EXPECT_EQ(f.field->stringValue(), shown) << pasted;
        // After a paste there is just a caret, so the next text would be inserted and not replace
        // the pasted one.
        EXPECT_EQ(f.editor().selectedRange().length, 0);
    }
}

TEST(FieldEditorClipboard, CopyAndCutPutTheSelectionOnThePasteboard) {
    Fields f;
    f.field->setStringValue(std::string("Zoë Müller"));
    ASSERT_TRUE(f.window.makeFirstResponder(f.field.get()));
    Pasteboard::general().setString("untouched");
    f.editor().setSelectedRange({3, 0});
    f.command(KeyCode::C);  // nothing selected: the pasteboard keeps its text
    EXPECT_EQ(Pasteboard::general().string(), std::optional<std::string>("untouched"));

    f.editor().setSelectedRange({0, 3});
    f.command(KeyCode::C);
    EXPECT_EQ(Pasteboard::general().string(), std::optional<std::string>("Zoë"));
    EXPECT_EQ(f.field->stringValue(), "Zoë Müller");

    // Ranges count characters and not UTF-8 bytes: "Zoë" is 3 long although it takes 4 bytes, and
    // the 7 from there on are " Müller".
    f.editor().setSelectedRange({3, 7});
    f.command(KeyCode::X);
    EXPECT_EQ(Pasteboard::general().string(), std::optional<std::string>(" Müller"));
    EXPECT_EQ(f.field->stringValue(), "Zoë");

    // An empty selection at 0 makes the paste insert in front of "Zoë" without replacing anything.
    f.editor().setSelectedRange({0, 0});
    f.command(KeyCode::V);
    EXPECT_EQ(f.field->stringValue(), " MüllerZoë");
}

TEST(FieldEditorClipboard, ASelectableOnlyFieldCopiesButTakesNoEdits) {
    Fields f;
    f.field->setStringValue(std::string("read only"));
    f.field->setEditable(false);
    // Being selectable is enough for the field to take the focus and allow copying, even though it
    // cannot be edited.
    f.field->setSelectable(true);
    ASSERT_TRUE(f.window.makeFirstResponder(f.field.get()));
    f.editor().setSelectedRange({0, 4});
    f.command(KeyCode::C);
    EXPECT_EQ(Pasteboard::general().string(), std::optional<std::string>("read"));
    // The selection still covers "read", so an accepted cut or delete would shorten the text.
    f.command(KeyCode::X);
    f.command(KeyCode::V);
    plat::synth::keyDown(f.window, KeyCode::Delete);
    f.window.insertText("typed");
    EXPECT_EQ(f.field->stringValue(), "read only");
}

TEST(FieldEditorClipboard, PasteIntoTheSearchBoxIsCleanedForTheBoxAndTheDelegate) {
    Fields f;
    f.focusSearch();
    // The leading spaces go, the angle brackets become entities, and the line break with the two
    // spaces after it shrinks to one space. The box and the delegate must get the same cleaned
    // text.
    Pasteboard::general().setString("  a<b>\r\n  c");
    f.command(KeyCode::V);
    EXPECT_EQ(f.search->stringValue(), "a&lt;b&gt; c");
    ASSERT_FALSE(f.listener.texts.empty());
    EXPECT_EQ(f.listener.texts.back(), "a&lt;b&gt; c");
    EXPECT_FALSE(f.search->cancelButton()->isHidden());

    Pasteboard::general().setString("\n\n   ");  // only line breaks and spaces: nothing is left
    // The old text has to be selected, or the paste would leave it in the box. With nothing left
    // after cleaning, the delegate is still told, with an empty string, and the cancel button
    // hides again.
    f.editor().setSelectedRange({0, static_cast<int64_t>(f.editor().text().size())});
    f.command(KeyCode::V);
    EXPECT_EQ(f.search->stringValue(), "");
    EXPECT_EQ(f.listener.texts.back(), "");
    EXPECT_TRUE(f.search->cancelButton()->isHidden());
}
