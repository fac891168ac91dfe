// The rich text view: attributed text in and out, user edits through the
// guard and the report, commands offered first, undo and redo, attachments,
// measured heights, hit testing and scrolling inside a scroll view.

#include <gtest/gtest.h>

#include "platform/ui/EventSynthesis.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/RichTextView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "uitest/UiTestEnvironment.h"

using namespace plat;

namespace {

// Drives a rich text view as a user and as code would, and checks what the view holds and what it
// tells its delegate. The recorder notes the commands, questions and change reports it receives,
// and its two settings decide whether a command counts as handled and whether an edit is refused.
// The window fixture wires view and recorder together and makes the view first responder, so key
// events sent to the window end up as edits. Tests of layout, hit testing and scrolling do without
// the recorder and read the view's geometry.
class Recorder : public RichTextViewDelegate {
public:
    bool textViewDoCommandBySelector(RichTextView&, const std::string& selector) override {
        commands.push_back(selector);
        // True tells the view that the delegate has dealt with the command, so the view leaves its
        // text alone; with an empty set each command falls through to the view's own behaviour.
        return handled.count(selector) > 0;
    }
    bool textViewShouldChangeTextInRange(RichTextView&, TextRange range, const std::u16string& replacement) override {
        // The range is in UTF-16 units of the text before the edit, and an empty range is a pure
        // insertion.
        asked.push_back({range, AttributedString::toUtf8(replacement)});
        return !refuseAll;
    }
    // Keeps the whole text at each report, so both the number of reports and the latest content
    // can be checked.
    void textDidChange(RichTextView& view) override { changes.push_back(view.string()); }
    std::vector<std::string> commands;
    std::set<std::string> handled;
    std::vector<std::pair<TextRange, std::string>> asked;
    std::vector<std::string> changes;
    bool refuseAll = false;
};

struct TextInWindow {
    Window window{Rect(0, 0, 300, 200)};
    std::shared_ptr<RichTextView> view = std::make_shared<RichTextView>(Rect(10, 10, 200, 100));
    Recorder recorder;
    TextInWindow() {
        window.contentView()->addSubview(view);
        // The view gets the address of this object's own member, so the fixture has to stay where
        // it was built while the view is in use.
        view->setDelegate(&recorder);
        view->setAllowsUndo(true);
        view->setFont(Font::named("HelveticaNeue", 13));
        window.makeKeyAndOrderFront();
        // Without first responder status the view would not get the key events sent to the window.
        window.makeFirstResponder(view.get());
    }
    // Sends all of the text as the characters of a single key press, so the delegate is asked once
    // for the string and not once for each letter.
    void type(const std::string& text) {
        Event e;
        e.type = EventType::KeyDown;
        e.characters = text;
        window.sendEvent(e);
    }
    void key(uint16_t code, uint64_t flags = 0) { synth::keyDown(window, code, flags); }
};

}  // namespace

TEST(RichTextView, AttributedTextRoundTripsWithFontsColoursLinksAndAttachments) {
    RichTextView view(Rect(0, 0, 200, 100));
    auto image = Image::filled({12, 20}, Color::pureRed());
    auto attachment = std::make_shared<TextAttachment>(image);
    TextStyle red;
    red.font = Font::named("Helvetica-Light", 13);
    red.foregroundColor = Color::rgb(1, 0, 0);
    TextStyle link;
    link.font = Font::named("HelveticaNeue", 12);
    link.link = "https://x.example/";
    AttributedString text("Zoë ", red);
    // The attachment takes one place in the text, U+FFFC, which is one UTF-16 unit but the three
    // bytes EF BF BC in UTF-8.
    text.append(RichTextView::attachmentString(attachment));
    text.append(AttributedString(std::string(" link\nnext"), link));
    view.setAttributedString(text);

    EXPECT_EQ(view.string(), "Zoë \xEF\xBF\xBC link\nnext");
    AttributedString back = view.attributedString();
    // The style checks below use fixed positions, so they mean nothing unless the text matches.
    // "Zoë " fills 0 to 3, the attachment is 4, the linked text starts at 5, and 6 is its "l".
    ASSERT_EQ(back.text(), text.text());
    EXPECT_EQ(back.styleAt(0).font, Font::named("Helvetica-Light", 13));
    EXPECT_EQ(back.styleAt(0).foregroundColor, Color::rgb(1, 0, 0));
    EXPECT_EQ(back.styleAt(4).attachment, attachment);
    EXPECT_EQ(back.styleAt(6).link, std::optional<std::string>("https://x.example/"));
    EXPECT_EQ(back.styleAt(back.length() - 1).font, Font::named("HelveticaNeue", 12));
    // Text set in code is no edit to undo.
    EXPECT_FALSE(view.canUndo());
}

TEST(RichTextView, TypingGoesThroughTheGuardAndIsReportedAndUndone) {
    TextInWindow w;
    w.type("Zoë");
    w.window.insertText("中文");  // an input-method commit
    EXPECT_EQ(w.view->string(), "Zoë中文");
    EXPECT_EQ(w.recorder.changes.back(), "Zoë中文");
    ASSERT_EQ(w.recorder.asked.size(), 2u);
    // The second question is for the committed text: "Zoë" is three UTF-16 units, so the caret
    // stood at 3 with nothing selected.
    EXPECT_EQ(w.recorder.asked[1].first, (TextRange{3, 0}));
    EXPECT_EQ(w.view->attributedString().styleAt(0).font, Font::named("HelveticaNeue", 13));

    // The typed text and the input-method commit are separate undo steps, so one undo takes back
    // only the commit.
    w.key(KeyCode::Z, ModifierFlag::Command);
    EXPECT_EQ(w.view->string(), "Zoë");
    w.key(KeyCode::Z, ModifierFlag::Command | ModifierFlag::Shift);
    EXPECT_EQ(w.view->string(), "Zoë中文");
    // A restyle in code after an edit goes with that edit, not a step of its own.
    w.view->setLineSpacing(4);
    w.key(KeyCode::Z, ModifierFlag::Command);
    EXPECT_EQ(w.view->string(), "Zoë");
    // Redo puts the committed text back, which the refused edits below must then leave as it is.
    w.key(KeyCode::Z, ModifierFlag::Command | ModifierFlag::Shift);

    w.recorder.refuseAll = true;
    // Counts from here, because the edits above have already added reports.
    size_t reports = w.recorder.changes.size();
    w.type("x");
    w.key(KeyCode::Delete);
    EXPECT_EQ(w.view->string(), "Zoë中文");
    EXPECT_EQ(w.recorder.changes.size(), reports);  // a refused edit is no change

    w.view->setString("set in code");
    EXPECT_EQ(w.recorder.changes.size(), reports);

    // A character outside the basic plane is deleted whole; committed line ends become line feeds.
    w.recorder.refuseAll = false;
    w.view->setString("a");
    // The emoji takes two UTF-16 units, 1 and 2, after the "a". The pair CR LF becomes one line
    // feed and the lone CR another.
    w.window.insertText("\xF0\x9F\x98\x80\r\nb\rc");
    EXPECT_EQ(w.view->string(), "a\xF0\x9F\x98\x80\nb\nc");
    // Puts the caret right behind the emoji, so a delete of just one unit would leave half a
    // surrogate pair.
    w.view->setSelectedRange({3, 0});
    w.key(KeyCode::Delete);
    EXPECT_EQ(w.view->string(), "a\nb\nc");
}

TEST(RichTextView, CommandsAreOfferedFirstAndKeysMapToThem) {
    TextInWindow w;
    w.type("ab");
    w.recorder.handled = {"insertNewline:"};
    w.key(KeyCode::Return);
    EXPECT_EQ(w.view->string(), "ab");  // handled by the delegate
    // From here the delegate still hears of each command but handles none, so the view carries
    // them out.
    w.recorder.handled.clear();
    w.key(KeyCode::Return, ModifierFlag::Shift);
    w.key(KeyCode::Tab);
    EXPECT_EQ(w.view->string(), "ab\n\t");
    // From "ab", line feed, tab, two deletes leave "ab"; the left arrow moves the caret between
    // the letters, and the last delete removes the "a".
    w.key(KeyCode::Delete);
    w.key(KeyCode::Delete);
    w.key(KeyCode::LeftArrow);
    w.key(KeyCode::Delete);
    EXPECT_EQ(w.view->string(), "b");
    // Commands are listed whether handled or not, Shift-Return gives the same one as Return, and
    // typing "ab" adds none.
    const std::vector<std::string> expected = {"insertNewline:", "insertNewline:", "insertTab:", "deleteBackward:",
                                               "deleteBackward:", "moveLeft:", "deleteBackward:"};
    EXPECT_EQ(w.recorder.commands, expected);

    // Caps Lock does not alter the command, Option and Control each select another, and with
    // Command the result is empty: no command for that key.
    const std::pair<uint64_t, const char*> returns[] = {
        {0, "insertNewline:"}, {ModifierFlag::CapsLock, "insertNewline:"},
        {ModifierFlag::Option, "insertNewlineIgnoringFieldEditor:"}, {ModifierFlag::Control, "insertLineBreak:"},
        {ModifierFlag::Command, ""}};
    for (const auto& [flags, command] : returns) {
        Event e;
        e.type = EventType::KeyDown;
        e.keyCode = KeyCode::Return;
        e.modifierFlags = flags;
        EXPECT_EQ(RichTextView::commandForKey(e), command) << flags;
    }
}

TEST(RichTextView, ClipboardCopiesTextAndPastesTextOrAnImage) {
    TextInWindow w;
    w.view->setString("hello world");
    // The range is a start and a length: five units from 6 are "world".
    w.view->setSelectedRange({6, 5});
    w.key(KeyCode::X, ModifierFlag::Command);
    EXPECT_EQ(Pasteboard::general().string(), std::optional<std::string>("world"));
    EXPECT_EQ(w.view->string(), "hello ");
    Pasteboard::general().setString("a\r\nb");
    // The cut left the caret at the end, so the paste lands there, with CR LF turned into one line
    // feed.
    w.key(KeyCode::V, ModifierFlag::Command);
    EXPECT_EQ(w.view->string(), "hello a\nb");

    Pasteboard::general().setImage(Image::filled({8, 8}, Color::pureBlue()));
    w.key(KeyCode::V, ModifierFlag::Command);
    AttributedString text = w.view->attributedString();
    // "hello a", the line feed and "b" make nine units, so the pasted image's placeholder is the
    // tenth, at index 9.
    ASSERT_EQ(text.length(), 10);
    ASSERT_TRUE(text.styleAt(9).attachment);
    EXPECT_EQ(text.styleAt(9).attachment->image()->pixelWidth(), 8);
}

TEST(RichTextView, HeightsGrowWithLinesAndHitTestingFindsCharacters) {
    RichTextView view(Rect(0, 0, 120, 40));
    view.setVerticallyResizable(false);
    view.setFont(Font::named("HelveticaNeue", 13));
    // The height of one line in this font is the measure for the checks below, so no pixel height
    // is fixed here.
    double oneLine = view.usedRect().size.height;
    EXPECT_GT(oneLine, 10);  // an empty text still uses one line
    view.setString("one");
    EXPECT_DOUBLE_EQ(view.usedRect().size.height, oneLine);
    view.setString("one\ntwo\nthree");
    EXPECT_NEAR(view.usedRect().size.height, 3 * oneLine, 1);
    view.setString("a long line of words that wraps inside the width");
    EXPECT_GT(view.heightForWidth(100), view.heightForWidth(1000));
    EXPECT_NEAR(view.heightForWidth(1000), oneLine, 1);
    // Heights asked at other widths leave the text laid out at the view's own,
    // and a new width lays it out again.
    EXPECT_GT(view.usedRect().size.height, 1.5 * oneLine);
    view.setFrame(Rect(0, 0, 2000, 40));
    EXPECT_NEAR(view.usedRect().size.height, oneLine, 1);
    view.setFrame(Rect(0, 0, 120, 40));
    EXPECT_GT(view.usedRect().size.height, 1.5 * oneLine);

    view.setString("abc\ndef");
    // Index 3 is the line feed and is left out; 0 and 2 lie on the first line, 4 and 6 on the
    // second.
    for (int64_t i : {0, 2, 4, 6}) {
        Rect r = view.firstRectForCharacterRange({i, 1});
        ASSERT_GT(r.width(), 0) << i;
        // One point in from the left edge and halfway down lies within the character, so the point
        // must lead back to the same index.
        EXPECT_EQ(view.characterIndexForPoint({r.minX() + 1, r.midY()}), i);
    }
    Rect first = view.firstRectForCharacterRange({0, 1});
    Rect second = view.firstRectForCharacterRange({4, 1});
    EXPECT_GT(second.minY(), first.minY());  // flipped: the second line is lower
    // Seven units take in both lines and the line feed between them, so the rectangle is as high
    // as the two lines together.
    Rect both = view.boundingRectForCharacterRange({0, 7});
    EXPECT_NEAR(both.height(), first.height() + second.height(), 1);

    // A tall attachment makes its line taller.
    AttributedString withImage("x");
    withImage.append(RichTextView::attachmentString(std::make_shared<TextAttachment>(Image::filled({10, 40}, Color::black()))));
    view.setAttributedString(withImage);
    EXPECT_GE(view.usedRect().size.height, 40);
}

TEST(RichTextView, GrowsInsideAScrollViewAndScrollsTheCaretIntoView) {
    Window window(Rect(0, 0, 300, 200));
    auto scroll = std::make_shared<ScrollView>(Rect(0, 0, 200, 60));
    auto view = std::make_shared<RichTextView>(Rect(0, 0, 200, 60));
    view->setAutoresizingMask(Autoresizing::WidthSizable);
    scroll->setDocumentView(view);
    window.contentView()->addSubview(scroll);
    window.makeKeyAndOrderFront();
    window.makeFirstResponder(view.get());
    EXPECT_DOUBLE_EQ(view->frame().size.height, 60);  // never below the visible height
    // Each insertion moves the caret on, so after twelve rounds it stands on an empty thirteenth
    // line, far below the 60 points that show.
    for (int i = 0; i < 12; ++i) view->insertText("line\n");
    EXPECT_GT(view->frame().size.height, 60);
    EXPECT_GT(scroll->documentVisibleRect().minY(), 0);  // the caret at the end shows
    // An empty range at the end of the text gives the caret's own place. Its lower edge has to be
    // inside the visible part, with half a point allowed for rounding.
    Rect caret = view->firstRectForCharacterRange({view->length(), 0});
    EXPECT_LE(caret.maxY(), scroll->documentVisibleRect().maxY() + 0.5);
}
