// The token field: adding a token while free text is typed, the edit guard
// (typing before or between tokens, overtyping, deleting across tokens),
// Backspace after the last token, removal by code, and the token cell's
// geometry and selected drawing.

#include <gtest/gtest.h>

#include "platform/ui/Event.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "uikit/text/OVMainWindowSource.h"
#include "uikit/text/OVTokenCell.h"
#include "uikit/text/OVTokenField.h"
#include "uitest/UiTestEnvironment.h"

using namespace lumoro;
namespace KeyCode = plat::KeyCode;
using plat::Rect;

namespace {

// Writes the three kinds of callback as lines into one list, so a test can compare not just what
// was reported but also the order across kinds.
class Picker : public OVTokenFieldDelegate {
public:
    void textViewChangeElementCount(OVTokenField&, int32_t count) override { events.push_back("count " + std::to_string(count)); }
    void textViewRemoveElements(OVTokenField&, const std::vector<TokenItemPtr>& removed) override {
        std::string line = "removed";
        for (const auto& item : removed) line += " " + item->title();
        events.push_back(line);
    }
    void textStringDidChange(const std::string& text) override { events.push_back("text '" + text + "'"); }
    std::vector<std::string> events;
};

// A token takes up one UTF-16 unit in the text, whatever the length of its title. With the tokens
// in front, the position of a token in the text is therefore also its index among the elements.
const std::u16string kToken(1, plat::AttributedString::kAttachmentCharacter);

// The field sits in a scroll view in a key window. The main window source is global and its lambda
// captures this fixture, so the destructor resets it; otherwise a later test could call into a
// destroyed object.
struct TokenFieldInWindow {
    plat::Window window{Rect(0, 0, 320, 120)};
    std::shared_ptr<plat::ScrollView> scroll = std::make_shared<plat::ScrollView>(Rect(10, 10, 280, 60));
    std::shared_ptr<OVTokenField> field = std::make_shared<OVTokenField>(Rect(0, 0, 280, 60));
    std::shared_ptr<Picker> picker = std::make_shared<Picker>();
    TokenItemPtr ann = TokenItem::make(1, std::string("user 1"), "Ann");
    TokenItemPtr bob = TokenItem::make(2, std::string("user 2"), "Bob Müller");
    TokenFieldInWindow() {
        scroll->setDocumentView(field);
        window.contentView()->addSubview(scroll);
        field->setTokenDelegate(picker);
        // Has to be in place before the first token is added, because adding one focuses the field
        // through the main window.
        setMainWindowSource([this] { return &window; });
        window.makeKeyAndOrderFront();
    }
    ~TokenFieldInWindow() { setMainWindowSource(nullptr); }
    void type(const std::string& text) {
        plat::Event e;
        e.type = plat::EventType::KeyDown;
        e.characters = text;
        window.sendEvent(e);
    }
    void key(uint16_t code) { plat::synth::keyDown(window, code); }
    std::u16string text() const { return field->text(); }
};

}  // namespace

TEST(OVTokenField, AddingATokenReplacesTheFreeTextAndReportsCountThenEmptyText) {
    TokenFieldInWindow f;
    f.field->addToken(f.ann);
    EXPECT_EQ(f.window.firstResponder(), f.field.get());  // the main window focuses the field
    f.type("bo");
    EXPECT_EQ(f.picker->events.back(), "text 'bo'");
    f.picker->events.clear();

    f.field->addToken(f.bob);
    EXPECT_EQ(f.picker->events, (std::vector<std::string>{"count 2", "text ''"}));
    EXPECT_EQ(f.text(), kToken + kToken);
    EXPECT_EQ(f.field->elements(), (std::vector<TokenItemPtr>{f.ann, f.bob}));
    // The caret ends up behind the second token, the one place where typing is accepted while
    // there is no free text.
    EXPECT_EQ(f.field->selectedRange(), (plat::TextRange{2, 0}));
    // The whole text is restyled for the field.
    EXPECT_EQ(f.field->attributedString().styleAt(1).font, plat::Font::named("Helvetica-Light", 13));
    EXPECT_DOUBLE_EQ(f.field->lineSpacing(), 4);

    f.picker->events.clear();
    f.field->addToken(f.ann);  // already shown: nothing, nobody told
    EXPECT_TRUE(f.picker->events.empty());
    EXPECT_EQ(f.field->elements().size(), 2u);

    // The lookup finds shown items by identifier; two items may share one.
    EXPECT_EQ(f.field->token(2, {}, "other"), f.bob);
    // No shown item has identifier 7, so the lookup hands back an item with the given title. It
    // does not put that item into the field: the count below rises from two to three through the
    // next addToken alone.
    auto twin = f.field->token(7, {}, "Ann");
    EXPECT_EQ(twin->title(), "Ann");
    // Accepted although Ann has identifier 1 too: a repeat is recognised by the item itself, not
    // by its identifier. A lookup of 1 still gives Ann, the earlier of the two.
    f.field->addToken(TokenItem::make(1, {}, "Ann again"));
    EXPECT_EQ(f.field->elements().size(), 3u);
    EXPECT_EQ(f.field->token(1, {}, "x"), f.ann);
}

TEST(OVTokenField, TypingIsAllowedOnlyAfterTheTokens) {
    TokenFieldInWindow f;
    f.field->addToken(f.ann);
    f.field->addToken(f.bob);
    f.picker->events.clear();

    // Two tokens make the text two units long, so 0 is before the first and 1 between them.
    // Position 2, used further down, is the first one open to typing.
    for (int64_t caret : {0, 1}) {
        f.field->setSelectedRange({caret, 0});
        f.type("x");
        EXPECT_EQ(f.text(), kToken + kToken) << caret;
    }
    f.field->setSelectedRange({1, 1});  // a selected token is not overtyped
    f.type("x");
    EXPECT_EQ(f.text(), kToken + kToken);
    EXPECT_EQ(f.field->elements().size(), 2u);
    // The list was cleared after the tokens were added, so being empty here covers all three
    // refused keystrokes: a refused edit tells the delegate nothing.
    EXPECT_TRUE(f.picker->events.empty());

    f.field->setSelectedRange({2, 0});
    f.type("Zoë");
    EXPECT_EQ(f.text(), kToken + kToken + u"Zoë");
    // The delegate gets the free text alone, without the attachment characters that stand for the
    // tokens.
    EXPECT_EQ(f.picker->events.back(), "text 'Zoë'");
}

TEST(OVTokenField, BackspaceAfterTheLastTokenRemovesItsItem) {
    TokenFieldInWindow f;
    f.field->addToken(f.ann);
    f.field->addToken(f.bob);
    f.picker->events.clear();
    f.key(KeyCode::Delete);
    // The text is reported at the end even though it was empty before as well.
    EXPECT_EQ(f.picker->events, (std::vector<std::string>{"removed Bob Müller", "count 1", "text ''"}));
    EXPECT_EQ(f.text(), kToken);
    EXPECT_EQ(f.field->elements(), std::vector<TokenItemPtr>{f.ann});
}

TEST(OVTokenField, DeletingASelectionAcrossTokensRemovesThemInOrderWithTheFreeText) {
    TokenFieldInWindow f;
    auto cy = TokenItem::make(3, {}, "Cy");
    f.field->addToken(f.ann);
    f.field->addToken(f.bob);
    f.field->addToken(cy);
    f.type("abc");
    f.picker->events.clear();
    // The range is start and length, so it covers positions 1 to 4 and leaves Ann's token and the
    // "c" at 5. Both items arrive in a single removal callback, followed by one count and one
    // text.
    f.field->setSelectedRange({1, 4});  // Bob, Cy and "ab"
    f.key(KeyCode::Delete);
    EXPECT_EQ(f.picker->events, (std::vector<std::string>{"removed Bob Müller Cy", "count 1", "text 'c'"}));
    EXPECT_EQ(f.text(), kToken + u"c");
}

TEST(OVTokenField, RemovalByCodeReportsOnlyForSingleItems) {
    TokenFieldInWindow f;
    f.field->addToken(f.ann);
    f.field->addToken(f.bob);
    f.picker->events.clear();
    f.field->removeToken(TokenItem::make(1, {}, "Ann"));  // same identifier, another record
    EXPECT_TRUE(f.picker->events.empty());
    // Unlike Backspace, removal by code sends the removed item and the count but no text callback.
    f.field->removeToken(f.ann);
    EXPECT_EQ(f.picker->events, (std::vector<std::string>{"removed Ann", "count 1"}));
    EXPECT_EQ(f.text(), kToken);
    f.field->removeObject(5);  // no such token: nothing
    EXPECT_EQ(f.field->elements().size(), 1u);

    f.picker->events.clear();
    f.type("x");
    f.field->removeAllTokens();
    EXPECT_EQ(f.text(), u"");
    EXPECT_TRUE(f.field->elements().empty());
    // The one entry comes from typing the x. Clearing the field drops tokens and free text without
    // a callback, so the caller has to update whatever depends on them.
    EXPECT_EQ(f.picker->events, std::vector<std::string>{"text 'x'"});
}

TEST(OVTokenCell, GeometryAndColoursFollowTheTitleAndTheMode) {
    OVTokenCell cell("Ann");
    plat::Size title = cell.font().sizeOfText("Ann");
    plat::Size size = cell.cellSize();
    // The width is the title plus the cell's unrounded height plus 10, rounded up. A title of 20.3
    // by 15 would give ceil(20.3 + 15 + 4 + 10) = 50 wide and 19 high.
    EXPECT_DOUBLE_EQ(size.width, std::ceil(title.width + title.height + 4 + 10));
    EXPECT_DOUBLE_EQ(size.height, std::ceil(title.height + 4));
    EXPECT_DOUBLE_EQ(cell.cellBaselineOffset(), cell.font().descender());

    // Never narrower than its height + 10; the title is inset by half the height + 5.
    Rect narrow = cell.titleRectForBounds(Rect(0, 0, 5, 20));
    // For height 20 the inset is 20 / 2 + 5 = 15 on both sides. The 5 points of width are raised
    // to 30, which the insets use up, leaving the title no width.
    EXPECT_DOUBLE_EQ(narrow.minX(), 15);
    EXPECT_DOUBLE_EQ(narrow.width(), 0);

    OVTokenCell longer("A title far too wide for a small token");
    std::string cut = longer.truncatedTitle(40);
    EXPECT_LE(longer.font().sizeOfText(cut).width, 40);
    // The ellipsis takes three bytes in UTF-8, hence the last three bytes of the cut title.
    EXPECT_EQ(cut.substr(cut.size() - 3), "\u2026");

    EXPECT_EQ(OVTokenCell::tokenFillColorForDrawingMode(0), plat::Color::rgb(0.8706, 0.9059, 0.9725));
    EXPECT_EQ(OVTokenCell::tokenStrokeColorForDrawingMode(2), plat::Color::rgb(0.349, 0.5451, 0.9255));
    EXPECT_FALSE(OVTokenCell::tokenFillColorForDrawingMode(3));
    EXPECT_FALSE(OVTokenCell::tokenTitleColorForDrawingMode(-1));
}

TEST(OVTokenCell, OnlyASelectionCoveringTheTokenDrawsItSelected) {
    TokenFieldInWindow f;
    f.field->addToken(f.ann);
    f.type("x");
    auto cell = std::dynamic_pointer_cast<OVTokenCell>(
        f.field->cellForAttachment(f.field->attributedString().styleAt(0).attachment.get()));
    ASSERT_TRUE(cell);
    // The cell learns its mode while it is drawn, so a snapshot has to come between changing the
    // selection and reading the mode.
    auto modeAfterDrawing = [&](plat::TextRange selection) {
        f.field->setSelectedRange(selection);
        f.field->snapshot();
        return cell->tokenDrawingMode();
    };
    // The token is at position 0 and the x at 1. A bare caret beside the token leaves it plain, as
    // does selecting just the x; {0, 1} and {0, 2} both include position 0.
    EXPECT_EQ(modeAfterDrawing({0, 0}), 0);
    EXPECT_EQ(modeAfterDrawing({1, 0}), 0);
    EXPECT_EQ(modeAfterDrawing({0, 1}), 2);
    EXPECT_EQ(modeAfterDrawing({0, 2}), 2);
    EXPECT_EQ(modeAfterDrawing({1, 1}), 0);

    // The selected token is painted in its solid blue.
    f.field->setSelectedRange({0, 1});
    auto image = f.field->snapshot();
    Rect token = f.field->firstRectForCharacterRange({0, 1});
    // Inside the left cap, clear of the title.
    plat::Color mid = image->pixelFromTop(int(token.minX() + token.height() / 2 + 2), int(token.midY()));
    EXPECT_NEAR(mid.blue, 0.9255, 0.03);
    // Red tells the two states apart most clearly: the fill of mode 0 has 0.8706 there, far
    // outside the tolerance.
    EXPECT_NEAR(mid.red, 0.349, 0.03);
}
