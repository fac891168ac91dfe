// The message list's text selection: the table turns a drag across rows
// into one selection in the registry, the text view selects by clicks and
// paints its marks from one layout, and the table measures its items again
// when its width changes (the visible rows during a live resize, all of
// them once it ends).

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "chat/ui/messagecells/MessageTableCellTextView.h"
#include "chat/ui/messagelist/MessageTableItemText.h"
#include "chat/ui/messagelist/MessagesTableView.h"
#include "chat/ui/messagelist/SVMultipleSelectTextView.h"
#include "chat/ui/messagelist/SelectTextManager.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Window.h"
#include "foundation/FileUtilsHost.h"
#include "testsupport/TestEnvironment.h"

namespace chatuitest {
namespace {
namespace selectiontest {

using namespace lumoro;
using plat::Point;
using plat::Rect;
using plat::TextRange;

// What the registry and the text view report when nothing is selected. The comparisons need both
// parts to match, so the length has to be 0.
constexpr TextRange kNone{TextRange::kNotFound, 0};

// A text item that counts how often it is measured.
class CountedText : public MessageTableItemText {
public:
    using MessageTableItemText::MessageTableItemText;
    // Counts the call and then measures for real, so the table works with true heights. Calls made
    // by the tests and by show() count too, which is why the tests reset the counter first.
    bool makeSizeByWidth(int32_t width) override {
        ++measured;
        return MessageTableItemText::makeSizeByWidth(width);
    }
    int measured = 0;
};

// The host of the table: items newest first, text cells reused by identifier.
class ListHost : public plat::TableDataSource, public MessagesTableHost {
public:
    size_t numberOfRows(plat::TableView&) override { return items.size(); }
    double heightOfRow(plat::TableView&, size_t row) override { return items[row]->viewSize().height; }
    // A cell no longer in use is taken if there is one, and a new one is made otherwise. The
    // identifier has to be set on a new cell, or the table could never find it for reuse. setItem
    // runs in both cases, since a reused cell still holds another row's text.
    plat::ViewPtr viewForRow(plat::TableView& table, size_t row) override {
        auto cell = std::dynamic_pointer_cast<MessageTableCellTextView>(table.makeViewWithIdentifier("text"));
        if (!cell) {
            cell = OVView::make<MessageTableCellTextView>(Rect(0, 0, table.frame().width(), 40));
            cell->setIdentifier("text");
        }
        cell->setItem(items[row]);
        return cell;
    }
    size_t messagesCount() const override { return items.size(); }
    MessageTableItemPtr objectAtIndex(size_t index) const override { return items[index]; }
    // Row numbers are indexes into this vector, with the newest message at 0.
    std::vector<MessageTableItemPtr> items;
};

class MessageListSelection : public ::testing::Test {
protected:
    // The registry is shared by the whole process, so it is emptied before each test as well as
    // after it.
    void SetUp() override { SelectTextManager::clear(); }
    void TearDown() override {
        SelectTextManager::clear();
        // The table was given the address of `host`, a member of the fixture. The link is cut
        // before the members are destroyed. A test that never called show() has no table.
        if (table) table->setDataSource(nullptr);
    }
    // `count` items (row r shows texts[r % texts.size()]) in a window.
    void show(size_t count, const std::vector<std::string>& texts, plat::Size size = {400, 600}) {
        window = std::make_unique<plat::Window>(Rect(100, 100, size.width, size.height));
        table = MessagesTableView::make(Rect(0, 0, size.width, size.height));
        for (size_t i = 0; i < count; ++i) {
            auto item = std::make_shared<CountedText>(texts[i % texts.size()]);
            item->setIsHeaderMessage(false);
            // Times fall as the row number rises, which makes row 0 the newest. The registry joins
            // texts by this order.
            item->setCreateTime(int64_t(1000000 - i));
            // Measured before the table sees the items, because heightOfRow answers from the
            // stored size.
            item->makeSizeByWidth(int32_t(table->containerSize().width));
            host.items.push_back(item);
        }
        // Both roles of the host have to be in place before reloadData(), which asks for the row
        // count, heights and cells. There are no cells to click on until then.
        table->setDataSource(&host);
        table->setViewController(&host);
        table->scrollView()->setFrame(Rect(0, 0, size.width, size.height));
        window->contentView()->addSubview(table->scrollView());
        window->makeKeyAndOrderFront();
        table->reloadData();
    }
    // Gives null for a row that has no cell at the moment, for example one out of sight, because
    // dynamic_cast passes a null pointer through.
    SVMultipleSelectTextView* textAt(size_t row) const {
        auto* cell = dynamic_cast<MessageTableCellTextView*>(table->viewAtRow(row));
        return cell ? cell->textView() : nullptr;
    }
    // The window point over the character boundary `index` of row `row`'s first line.
    Point pointAt(size_t row, int64_t index) const {
        // Lays the text out again with the view's own string and size, so the offsets match what
        // it shows. The extra point puts the position just inside the character after the
        // boundary. The row must have a cell, as the pointer is not checked.
        auto* text = textAt(row);
        plat::TextLayout layout(text->attributedString(), text->bounds().size);
        const double x = layout.offsetForIndex(0, index) + 1;
        return text->convertPointToWindow({x, text->bounds().height() / 2});
    }
    // Goes in through the window, so the event takes the same way to the table and its text views
    // as a real one.
    void send(plat::EventType type, Point inWindow, int clicks = 1) {
        plat::Event e;
        e.type = type;
        e.locationInWindow = inWindow;
        e.clickCount = clicks;
        e.window = window.get();
        window->sendEvent(e);
    }
    ListHost host;
    std::unique_ptr<plat::Window> window;
    std::shared_ptr<MessagesTableView> table;
};

TEST_F(MessageListSelection, TheRegistryJoinsRangesOldestFirstAndReplacesAnItemsRange) {
    show(6, {"first message", "second words", "third part", "fourth line", "fifth item", "sixth text"});
    // Newest first: row 5 is the oldest.
    SelectTextManager::addRange({2, 3}, host.items[3]);
    SelectTextManager::addRange({0, 4}, host.items[5]);
    // "sixth text" gives "sixt" and "fourth line" from 2 gives "urt". Row 5 is older and comes
    // first although it was added last.
    EXPECT_EQ(SelectTextManager::fullString(), "sixt\nurt");
    SelectTextManager::addRange({0, 5}, host.items[3]);
    EXPECT_EQ(SelectTextManager::count(), 2u);
    EXPECT_EQ(SelectTextManager::fullString(), "sixt\nfourt");
    // A range past the end of the text is cut at it.
    SelectTextManager::addRange({7, 500}, host.items[3]);
    // "fourth line" has 11 characters, so from 7 on only the 4 of "line" are left.
    EXPECT_EQ(SelectTextManager::fullString(), "sixt\nline");
    SelectTextManager::clear();
    EXPECT_EQ(SelectTextManager::count(), 0u);
    EXPECT_EQ(SelectTextManager::rangeForItem(host.items[3]), kNone);
    EXPECT_EQ(SelectTextManager::fullString(), "");
}

TEST_F(MessageListSelection, ADragFromRowFiveToRowTwoSelectsTheirTextAsOneAndCtrlCCopiesIt) {
    // 16 characters: "beta" starts at 6 and "gamma" at 11, which are the two places the drag uses.
    const std::string text = "alpha beta gamma";
    show(8, {text});
    // pointAt uses the row's text view without a check, so the row has to be in sight.
    ASSERT_NE(textAt(5), nullptr);
    const int64_t length = int64_t(text.size());
    // The drag starts in the older row 5 and ends in the newer row 2. Read from old to new, that
    // takes row 5 from 6 to its end, rows 4 and 3 whole, and row 2 up to 11: four items.
    send(plat::EventType::LeftMouseDown, pointAt(5, 6));
    send(plat::EventType::LeftMouseDragged, pointAt(2, 11));
    EXPECT_EQ(SelectTextManager::count(), 4u);
    EXPECT_EQ(SelectTextManager::rangeForItem(host.items[2]), (TextRange{0, 11}));
    EXPECT_EQ(SelectTextManager::rangeForItem(host.items[3]), (TextRange{0, length}));
    EXPECT_EQ(SelectTextManager::rangeForItem(host.items[4]), (TextRange{0, length}));
    EXPECT_EQ(SelectTextManager::rangeForItem(host.items[5]), (TextRange{6, length - 6}));
    EXPECT_EQ(SelectTextManager::rangeForItem(host.items[1]), kNone);
    // The drawing paints what the registry holds.
    table->scrollView()->snapshot();
    // The text view takes its range over while drawing, so the snapshot has to come first.
    EXPECT_EQ(textAt(4)->selectRange(), (TextRange{0, length}));
    EXPECT_EQ(textAt(5)->paintedRects().size(), 1u);

    // After the drag the registry itself receives the keys, which is how one copy command reaches
    // text from several rows.
    EXPECT_EQ(window->firstResponder(), &SelectTextManager::instance());
    plat::synth::keyDown(*window, plat::KeyCode::C, plat::ModifierFlag::Command);
    // The last piece is 11 characters long and so keeps the space after "beta".
    EXPECT_EQ(plat::Pasteboard::general().string(),
              "beta gamma\n" + text + "\n" + text + "\nalpha beta ");

    // A right click beside the text empties the selection and every text view.
    send(plat::EventType::RightMouseDown, textAt(3)->convertPointToWindow({-40, 5}));
    EXPECT_EQ(SelectTextManager::count(), 0u);
    EXPECT_EQ(textAt(3)->measureSelection(), kNone);
    // A known text on the pasteboard shows that copying with nothing selected leaves it alone and
    // doesn't write an empty string.
    plat::Pasteboard::general().setString("kept");
    plat::synth::keyDown(*window, plat::KeyCode::C, plat::ModifierFlag::Command);
    EXPECT_EQ(plat::Pasteboard::general().string(), "kept");
}

TEST_F(MessageListSelection, ADragUpwardsAndOneWithinARowSelectFromTheAnchor) {
    const std::string text = "alpha beta gamma";
    show(6, {text});
    const int64_t length = int64_t(text.size());
    send(plat::EventType::LeftMouseDown, pointAt(1, 6));
    send(plat::EventType::LeftMouseDragged, pointAt(3, 11));
    // The anchor is now in the newer row, so the selection runs backwards from it: row 1 gives
    // what lies before the anchor, and the older row 3 gives everything from 11 on, 16 - 11 = 5
    // characters.
    EXPECT_EQ(SelectTextManager::rangeForItem(host.items[1]), (TextRange{0, 6}));
    EXPECT_EQ(SelectTextManager::rangeForItem(host.items[2]), (TextRange{0, length}));
    EXPECT_EQ(SelectTextManager::rangeForItem(host.items[3]), (TextRange{11, length - 11}));
    // Each drag event rebuilds the selection from the anchor.
    send(plat::EventType::LeftMouseDragged, pointAt(1, 11));
    EXPECT_EQ(SelectTextManager::count(), 1u);
    // Back in the anchor's own row, the range goes from 6 to 11, which is 5 characters. The other
    // two rows are gone from the registry.
    EXPECT_EQ(SelectTextManager::rangeForItem(host.items[1]), (TextRange{6, 5}));
    // A new click empties it.
    send(plat::EventType::LeftMouseDown, pointAt(0, 2));
    EXPECT_EQ(SelectTextManager::count(), 0u);
}

TEST_F(MessageListSelection, ALiveResizeMeasuresTheVisibleRowsPerStepAndEveryRowOnceAtItsEnd) {
    // The text is long enough to wrap differently at each width used below, so a stale measure can
    // be told from a new one.
    show(1000, {"a message of a few words that wraps when the list is narrow enough to make it"});
    // The casts are valid because show() fills the host with CountedText items only.
    auto measured = [&] {
        int total = 0;
        for (const auto& item : host.items) total += static_cast<CountedText&>(*item).measured;
        return total;
    };
    auto reset = [&] {
        for (const auto& item : host.items) static_cast<CountedText&>(*item).measured = 0;
    };
    // show() has already measured each item once.
    reset();
    // A frame change that keeps the width measures nothing.
    table->setFrameSize({table->frame().width(), table->frame().height() + 10});
    EXPECT_EQ(measured(), 0);
    const size_t visible = table->visibleRows().second;
    ASSERT_GT(visible, 0u);
    for (double width : {380.0, 340.0, 300.0}) {
        reset();
        // The rows in sight when the step comes are measured.
        const size_t inSight = table->visibleRows().second;
        plat::synth::userResize(*window, {width, 600});
        // Were the live resize already over, the measuring of all 1000 rows would be counted as
        // part of this step.
        ASSERT_TRUE(window->inLiveResize());
        EXPECT_GT(measured(), 0);
        EXPECT_LE(measured(), int(inSight) + 1);
        EXPECT_EQ(table->viewAtRow(0) != nullptr, true);
    }
    // Drops the counts of the last step, so that what follows belongs to the end of the resize
    // alone.
    reset();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !window->inLiveResize(); }));
    EXPECT_EQ(measured(), 1000);
    // Checked item by item, since a total of 1000 could also come from one row measured twice and
    // another not at all.
    for (const auto& item : host.items) EXPECT_EQ(static_cast<CountedText&>(*item).measured, 1);
    // The last measure was at the final width: measuring at an earlier
    // step's width gives another size, at the final one the same again.
    const double atTheEnd = host.items[0]->contentSize().width;
    host.items[0]->makeSizeByWidth(int32_t(340 - MessagesTableView::kContentInset));
    EXPECT_NE(host.items[0]->contentSize().width, atTheEnd);
    host.items[0]->makeSizeByWidth(int32_t(300 - MessagesTableView::kContentInset));
    EXPECT_EQ(host.items[0]->contentSize().width, atTheEnd);
}

// ---- The text view ----

class OpenedLinks : public FileUtilsHost {
public:
    // Records the address and opens nothing, so the tests can count the links that were followed.
    void openURL(const std::string& url, bool) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

class TextViewClicks : public ::testing::Test {
protected:
    void SetUp() override {
        SelectTextManager::clear();
        window = std::make_unique<plat::Window>(Rect(100, 100, 400, 200));
    }
    // Takes out the host that the link test installs, so that no later test reaches it.
    void TearDown() override { FileUtilsHost::install(nullptr); }
    // Makes a single text view without a table, using the font the message items have.
    std::shared_ptr<SVCTextView> make(const std::string& text, plat::Size size = {300, 60}) {
        auto view = OVView::make<SVCTextView>(Rect({10, 10}, size));
        plat::TextStyle style;
        style.font = MessageTableItemText::textFont();
        plat::AttributedString attributed(text, style);
        view->setAttributedString(attributed);
        view->setEditable(true);
        window->contentView()->addSubview(view);
        return view;
    }
    // The window point inside character `index` of the first line.
    Point inside(SVCTextView& view, int64_t index) {
        // Halfway between a character's two edges, so that rounding can't move the hit to a
        // neighbour. The height is measured from the bottom, so 8 points below the top edge lies
        // in the first line.
        plat::TextLayout layout(view.attributedString(), view.bounds().size);
        const double x = (layout.offsetForIndex(0, index) + layout.offsetForIndex(0, index + 1)) / 2;
        return view.convertPointToWindow({x, view.bounds().height() - 8});
    }
    // Hands the view a mouse-up alone. No press comes before it, so the drag positions stay as the
    // test left them, which the link test relies on.
    void click(SVCTextView& view, Point inWindow, int clicks) {
        plat::Event e;
        e.type = plat::EventType::LeftMouseUp;
        e.locationInWindow = inWindow;
        e.clickCount = clicks;
        e.window = window.get();
        view.mouseUp(e);
    }
    std::unique_ptr<plat::Window> window;
};

TEST_F(TextViewClicks, ADoubleClickSelectsTheWordOrTheOneOtherCharacterAndATripleClickAll) {
    struct Case {
        std::string text;
        int64_t at;
        TextRange selected;
    };
    // The character clicked decides. In "ab cd" 0 and 1 take the first word, 3 and 4 the second,
    // and 2 only the space. In "ab!" the mark is taken alone and is never part of the word.
    const std::vector<Case> cases = {
        {"ab cd", 0, {0, 2}}, {"ab cd", 1, {0, 2}}, {"ab cd", 3, {3, 2}}, {"ab cd", 4, {3, 2}},
        {"ab cd", 2, {2, 1}}, {"ab!", 1, {0, 2}},   {"ab!", 2, {2, 1}},   {"!ab", 2, {1, 2}},
    };
    for (const auto& c : cases) {
        auto view = make(c.text);
        click(*view, inside(*view, c.at), 2);
        EXPECT_EQ(view->selectRange(), c.selected) << c.text << " at " << c.at;
        // Each view is made at the same place, so the old one has to go before the next.
        view->removeFromSuperview();
    }
    auto view = make("ab cd");
    // Beside the text.
    click(*view, view->convertPointToWindow({250, 5}), 2);
    // 250 is inside the 300 wide view but past the end of the text. Two clicks find no word there,
    // while three still take all 5 characters.
    EXPECT_EQ(view->selectRange(), kNone);
    click(*view, view->convertPointToWindow({250, 5}), 3);
    EXPECT_EQ(view->selectRange(), (TextRange{0, 5}));
}

TEST_F(TextViewClicks, MarksPaintOneRectanglePerLineTheyTouchClampedToTheText) {
    auto view = make("abc\ndef\nghi");
    // Characters 2 to 4 are "c", the line break and "d", so the mark touches two of the three
    // lines.
    view->addMark(SVCTextMark{{2, 3}, plat::Color::rgb255(229, 191, 41, 0.3), false});
    view->snapshot();
    ASSERT_EQ(view->paintedRects().size(), 2u);
    // Heights grow upwards, so the first line has the larger value.
    EXPECT_GT(view->paintedRects()[0].minY(), view->paintedRects()[1].minY());
    // A hit found in a longer text than the one shown ends at its end.
    auto clamped = make("short");
    clamped->addMark(SVCTextMark{{3, 40}, std::nullopt, false});
    // The mark at 3 is cut to the last two characters of "short". This one starts past the end and
    // paints nothing, which leaves one rectangle.
    clamped->addMark(SVCTextMark{{90, 4}, std::nullopt, false});
    clamped->snapshot();
    ASSERT_EQ(clamped->paintedRects().size(), 1u);
    plat::TextLayout layout(clamped->attributedString(), clamped->bounds().size);
    EXPECT_LE(clamped->paintedRects()[0].maxX(), layout.lineMetrics(0).width + 1);
    // The selection mark over a range reports it as painted.
    clamped->setSelectionRange({1, 2});
    clamped->snapshot();
    EXPECT_EQ(clamped->selectRange(), (TextRange{1, 2}));
}

TEST_F(TextViewClicks, ReplacedMarksKeepTheSelectionAndDrawAgainOnlyWhenTheyChange) {
    auto view = make("abc def");
    view->setSelectionRange({0, 2});
    view->addMark(SVCTextMark{{1, 1}, std::nullopt, false});
    const SVCTextMark hit{{4, 3}, plat::Color::rgb255(229, 191, 41, 0.3), false};
    // Replaces the marks of the search kind, so the one at {1, 1} goes, while the selection, whose
    // `real` is true, stays in front.
    view->replaceMarks({hit});
    ASSERT_EQ(view->marks().size(), 2u);
    EXPECT_TRUE(view->marks()[0].real) << "the selection first, as a new text has it";
    EXPECT_EQ(view->marks()[0].range, (TextRange{0, 2}));
    EXPECT_FALSE(view->marks()[1].real);
    EXPECT_EQ(view->marks()[1].range, hit.range);
    view->snapshot();
    EXPECT_EQ(view->paintedRects().size(), 2u);
    // Clears the pending redraw first, so that needsDisplay() afterwards speaks only of the
    // replaceMarks call between them.
    view->displayIfNeeded();
    ASSERT_FALSE(view->needsDisplay());
    // Equal marks are found by comparing their values, which spares a redraw when the same hits
    // are set again.
    view->replaceMarks({hit});
    EXPECT_FALSE(view->needsDisplay()) << "the same marks again";
    view->replaceMarks({hit, SVCTextMark{{5, 1}, hit.color, false}});
    EXPECT_TRUE(view->needsDisplay()) << "one more mark";
    view->displayIfNeeded();
    view->replaceMarks({SVCTextMark{{5, 1}, hit.color, false}});
    EXPECT_TRUE(view->needsDisplay()) << "one mark fewer";
    view->displayIfNeeded();
    // An empty list is a change as well: the marks go and the view draws again with only its
    // selection.
    view->replaceMarks({});
    EXPECT_TRUE(view->needsDisplay());
    ASSERT_EQ(view->marks().size(), 1u);
    EXPECT_TRUE(view->marks()[0].real);
    view->snapshot();
    EXPECT_EQ(view->paintedRects().size(), 1u) << "the selection alone";
    EXPECT_EQ(view->selectRange(), (TextRange{0, 2}));
}

TEST_F(TextViewClicks, ALineTwentyTwoPointsHighIsPaintedTwentyOne) {
    plat::Font found = MessageTableItemText::textFont();
    bool any = false;
    // Font metrics depend on what is installed, so no fixed size is sure to give a 22 point line.
    // The loop tries 12 to 29.5 in half points and stops at the first that does.
    for (double size = 12; size < 30 && !any; size += 0.5) {
        plat::TextStyle style;
        style.font = plat::Font::named("HelveticaNeue", size);
        plat::TextLayout layout(plat::AttributedString("Height", style), {300, 100});
        const auto m = layout.lineMetrics(0);
        // Only the descent is rounded up before the sum is cut to a whole number: 16.3 + 5 (from
        // 4.2) + 1 = 22.3 gives 22.
        if (std::floor(m.ascent + std::ceil(m.descent) + m.leading) == 22) {
            found = *style.font;
            any = true;
        }
    }
    ASSERT_TRUE(any);
    auto view = OVView::make<SVCTextView>(Rect(0, 0, 300, 60));
    plat::TextStyle style;
    style.font = found;
    view->setAttributedString(plat::AttributedString("Height", style));
    view->setEditable(true);
    view->setSelectionRange({0, 6});
    view->snapshot();
    ASSERT_EQ(view->paintedRects().size(), 1u);
    // A line of exactly 22 is the special case: its mark is one point lower than the line.
    EXPECT_EQ(view->paintedRects()[0].height(), 21);
}

TEST_F(TextViewClicks, AClickOnALinkOpensItAndADragReleasedOnItDoesNot) {
    // Kept in a local as well, so that the reference to its list stays valid for the whole test.
    auto links = std::make_shared<OpenedLinks>();
    FileUtilsHost::install(links);
    const std::vector<std::string>& opened = links->opened;
    auto view = OVView::make<SVCTextView>(Rect(10, 10, 300, 60));
    plat::TextStyle style;
    style.font = MessageTableItemText::textFont();
    plat::AttributedString text("see https://example.org/a now", style);
    // "see " is 4 characters and the address 21, so the link covers 4 to 24. Character 8 is on it
    // and character 1 is not.
    text.setLink(std::string("https://example.org/a"), {4, 21});
    view->setAttributedString(text);
    view->setEditable(true);
    window->contentView()->addSubview(view);
    click(*view, inside(*view, 8), 1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://example.org/a");
    click(*view, inside(*view, 1), 1);
    EXPECT_EQ(opened.size(), 1u);
    // Two positions 79 points apart look like a drag. The mouse-up on the link then ends a
    // selection and opens nothing, so the count stays at 1.
    view->startSelectPosition = {1, 20};
    view->currentSelectPosition = {80, 20};
    click(*view, inside(*view, 8), 1);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(TextViewClicks, DrawingBeforeATextIsSetPaintsTheBackgroundOnly) {
    auto view = OVView::make<SVCTextView>(Rect(0, 0, 40, 20));
    auto image = view->snapshot();
    // Drawing must cope with having no text at all, since a view can be drawn before its text is
    // set.
    ASSERT_TRUE(image);
    EXPECT_TRUE(view->paintedRects().empty());
}

TEST_F(TextViewClicks, AQuoteOfTwoMessagesIsOneBlockEachOldestFirst) {
    auto older = std::make_shared<MessageTableItemText>("alpha beta");
    older->setCreateTime(1000);
    auto newer = std::make_shared<MessageTableItemText>("gamma delta");
    newer->setCreateTime(2000);
    SelectTextManager::addRange({0, 5}, newer);
    SelectTextManager::addRange({6, 4}, older);
    // Each message gives a ">" line, its selected text and an empty line. {6, 4} of the older text
    // is "beta" and {0, 5} of the newer is "gamma". The times set above decide the order, not the
    // order of adding.
    EXPECT_EQ(SVMultipleSelectTextView::quoteText(), ">\nbeta\n\n>\ngamma\n\n");
    std::string quoted;
    // The target is static and writes to a local by reference, so it is reset before that local
    // goes out of scope.
    SVMultipleSelectTextView::setQuoteTarget([&](const std::string& text) { quoted = text; });
    SVMultipleSelectTextView::quote();
    EXPECT_EQ(quoted, ">\nbeta\n\n>\ngamma\n\n");
    // Quoting puts the same text on the pasteboard as well as handing it to the target.
    EXPECT_EQ(plat::Pasteboard::general().string(), quoted);
    SVMultipleSelectTextView::setQuoteTarget(nullptr);
    SelectTextManager::clear();
}

// A right click on a word of a message nothing of which is selected takes
// the whole message: Copy and Quote act on all of it.
TEST_F(TextViewClicks, ARightClickOnAnUnselectedMessageQuotesAndCopiesAllOfIt) {
    const std::string text = "please bring the map";
    auto item = std::make_shared<MessageTableItemText>(text);
    auto view = OVView::make<SVMultipleSelectTextView>(Rect({10, 10}, {300, 60}));
    plat::TextStyle style;
    style.font = MessageTableItemText::textFont();
    view->setAttributedString(plat::AttributedString(text, style));
    view->setEditable(true);
    // The registry stores ranges by item, so a view used outside a cell needs its item set by hand
    // before it can select anything there.
    view->setItem(item);
    window->contentView()->addSubview(view);
    // The last shown menu is kept between tests. Clearing it makes sure that the one found below
    // comes from this click.
    plat::ShownMenu::clear();
    plat::Event right;
    right.type = plat::EventType::RightMouseDown;
    right.locationInWindow = inside(*view, 2);
    right.window = window.get();
    view->rightMouseDown(right);
    EXPECT_EQ(SelectTextManager::fullString(), text);
    ASSERT_TRUE(plat::ShownMenu::last());
    std::string quoted;
    SVMultipleSelectTextView::setQuoteTarget([&](const std::string& quote) { quoted = quote; });
    // Entries are chosen by position: 0 quotes and 2 copies. A change to the menu's order has to
    // be followed here.
    ASSERT_TRUE(plat::ShownMenu::choose(0));
    EXPECT_EQ(quoted, ">\n" + text + "\n\n");
    SVMultipleSelectTextView::setQuoteTarget(nullptr);
    view->rightMouseDown(right);
    ASSERT_TRUE(plat::ShownMenu::choose(2));
    // Quoting has already filled the pasteboard with the ">" form, so the plain text here shows
    // that Copy replaced it.
    EXPECT_EQ(plat::Pasteboard::general().string(), text);
    SelectTextManager::clear();
}

TEST_F(TextViewClicks, LongRightToLeftAndBrokenTextsAndRangesPastTheEndAreHandled) {
    // The surrogates are appended one by one because C++ doesn't allow a lone one in a string
    // literal. Hebrew and Arabic stand between Latin words, so one line holds runs of both
    // directions.
    std::u16string broken = u"abc";
    broken.push_back(char16_t(0xD800));  // a lone high surrogate
    broken += u" \u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627 end";
    broken.push_back(char16_t(0xDC00));  // a lone low surrogate
    const std::vector<plat::AttributedString> texts = {
        plat::AttributedString(std::string(100000, 'x')),
        plat::AttributedString(broken),
        plat::AttributedString(std::string()),
    };
    for (const auto& text : texts) {
        auto view = OVView::make<SVCTextView>(Rect(10, 10, 300, 80));
        view->setAttributedString(text);
        view->setEditable(true);
        window->contentView()->addSubview(view);
        // Starts at the last character and reaches far past the end. For the empty text the start
        // is -1, so negative positions are covered too.
        view->addMark(SVCTextMark{{text.length() - 1, 1000}, std::nullopt, false});
        // Close to the largest int64_t: start plus length still fits with little to spare, so this
        // end has to be cut to the text and not used as an index.
        view->addMark(SVCTextMark{{INT64_MAX - 10, 5}, std::nullopt, false});
        view->setSelectionRange({2, 1 << 20});
        view->snapshot();
        // Drag positions far outside the view, so the second snapshot has to work out a selection
        // from points that hit no text.
        view->startSelectPosition = {0, INT_MAX};
        view->currentSelectPosition = {300, 0};
        view->snapshot();
        // The selection asked for was over a million characters long, more than any of these texts
        // has. The type is spelled out because std::max needs both arguments to be the same.
        EXPECT_LE(view->selectRange().length, std::max<int64_t>(0, text.length()));
        for (int clicks : {1, 2, 3}) click(*view, view->convertPointToWindow({20, 70}), clicks);
        EXPECT_LE(view->currentIndexInLocation({20, 70}), text.length());
        view->removeFromSuperview();
    }
}

}  // namespace selectiontest
}  // namespace
}  // namespace chatuitest
