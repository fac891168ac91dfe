// The in-conversation search over bob's stored texts: what it finds and
// marks, the order of the hits and the stepping, and what closing it and
// opening another conversation leave behind.

#include <gtest/gtest.h>

#include <map>

#include "ConversationFixture.h"
#include "chat/ui/messagecells/MessageTableCellTextView.h"
#include "chat/ui/messagelist/MessageTableItemMedia.h"
#include "chat/ui/messagelist/MessageTableItemText.h"
#include "chat/ui/messagelist/SVMultipleSelectTextView.h"

namespace chatuitest {
namespace {

// Each test goes the same way: openWith stores bob's texts and waits until the list has loaded
// them, search hands a text to the search view, and hitTexts and currentText read back what the
// screen found. The first two act on the screen and the last two only look at it. The tests wrap
// openWith in ASSERT_NO_FATAL_FAILURE because an ASSERT that fails inside a helper leaves just
// that helper, and the test would go on with a half-loaded list.
class ConversationSearchTest : public ConversationTest {
protected:
    // Bob's texts, stored oldest first, then the conversation opened.
    void openWith(const std::vector<std::string>& stored) {
        for (size_t i = 0; i < stored.size(); ++i) {
            // The times rise with the index, so the vector's order is the age order: stored[0]
            // gets kBaseTime and stored[2] gets kBaseTime + 120000. The expected hit lists in the
            // tests rest on this.
            const int64_t time = kBaseTime + int64_t(i) * 60000;
            local->insertMessagesTab(0, kLocal, kRemote, 0, 0, 3, time, "bob", "alice", textFrom("bob", stored[i], time),
                                     std::nullopt, 200, "");
        }
        screen->setCurrentConversation1(bobsConversation());
        settle();
        // Rows come in batches, and a search run before the last batch has landed would see only
        // part of the list.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return screen->batchesInFlight() == 0; }, 15));
        settle();
    }
    void search(const std::string& text) {
        screen->showSearchBox();
        // The text goes straight to the change handler, with no key events, so a test that cares
        // about the field's own string has to set that string itself.
        screen->searchMessagesView()->searchFieldTextChange(text);
    }
    // The text of the item each hit is in, in hit order.
    std::vector<std::string> hitTexts() const {
        std::vector<std::string> shown;
        // The list has one element per hit, not per message, so a message with three hits gives
        // its text three times.
        for (const auto& entry : screen->searchItems()) shown.push_back(entry->item()->text());
        return shown;
    }
    std::string currentText() const {
        const int32_t hit = screen->currentSearchHit();
        // The index is -1 when there is no hit. Testing for a negative value first matters,
        // because the cast to size_t would turn -1 into a huge number.
        if (hit < 0 || size_t(hit) >= screen->searchItems().size()) return "(none)";
        return screen->searchItems()[size_t(hit)]->item()->text();
    }
};

TEST_F(ConversationSearchTest, FindsEveryCaseOfTheTextInTextsOnly) {
    ASSERT_NO_FATAL_FAILURE(openWith({"Hello there", "nothing here", "say HELLO", "hellO"}));
    // A document whose name holds the text is no hit.
    lumMessage document = lumMessage::initTextMessageWithContent("hello.pdf");
    document.mType = 3;
    // The item is put straight into the list, behind the last row, and never goes through the
    // local store.
    if (auto file = MessageTableItem::messageItemFromObject1(document))
        screen->messagesLoadedTryToInsert({file}, int64_t(screen->messagesCount()), true);
    search("hello");
    // Hits run from the oldest text to the newest, which is top to bottom on the screen and the
    // reverse of the row index, where the newest message has the lowest.
    EXPECT_EQ(hitTexts(), (std::vector<std::string>{"Hello there", "say HELLO", "hellO"}));
    for (const auto& entry : screen->searchItems()) {
        ASSERT_EQ(entry->marks().size(), 1u);
        // The length is that of the needle, five units for "hello", whatever the case of the
        // letters it matched.
        EXPECT_EQ(entry->marks()[0].range.length, 5);
        ASSERT_TRUE(entry->marks()[0].color);
        EXPECT_EQ(*entry->marks()[0].color, plat::Color::rgb255(229, 191, 41, 0.3));
    }
    EXPECT_EQ(currentText(), "Hello there") << "the first hit is the topmost";
}

TEST_F(ConversationSearchTest, OverlappingHitsAreAllFoundAndEnterStaysOnTheRowOncePerHit) {
    ASSERT_NO_FATAL_FAILURE(openWith({"aaaa", "baab"}));
    search("aa");
    // "aa" starts at 0, 1 and 2 in "aaaa" and at 1 in "baab", which makes four hits. A search that
    // jumped past each match would find only 0 and 2 in the first text.
    ASSERT_EQ(hitTexts(), (std::vector<std::string>{"aaaa", "aaaa", "aaaa", "baab"}));
    const auto& marks = screen->searchItems()[0]->marks();
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].range.location, 0);
    EXPECT_EQ(marks[1].range.location, 1);
    EXPECT_EQ(marks[2].range.location, 2);
    // The hits of one message share one entry, compared here by pointer. The entry holds all three
    // marks, while the hit list names it three times.
    EXPECT_EQ(screen->searchItems()[0], screen->searchItems()[2]) << "one entry per message";
    EXPECT_EQ(screen->currentSearchHit(), 0);
    // Enter moves by hit and not by message: two presses go from hit 0 to hit 2, still in "aaaa",
    // and the third reaches hit 3 in "baab".
    screen->searchMessagesView()->searchFieldDidEnter();
    screen->searchMessagesView()->searchFieldDidEnter();
    EXPECT_EQ(currentText(), "aaaa");
    screen->searchMessagesView()->searchFieldDidEnter();
    EXPECT_EQ(currentText(), "baab");
}

TEST_F(ConversationSearchTest, NextWrapsToTheTopAndPreviousToTheBottom) {
    ASSERT_NO_FATAL_FAILURE(openWith({"one cat", "two", "cat two", "three", "cat three"}));
    // The needle is in upper case and the texts in lower case, so case must be ignored on both
    // sides.
    search("CAT");
    ASSERT_EQ(hitTexts(), (std::vector<std::string>{"one cat", "cat two", "cat three"}));
    EXPECT_EQ(currentText(), "one cat");
    // With three hits the index goes from 0 back to 2, then forward to 0 and on to 1.
    screen->searchMessagesView()->prevButton()->click();
    EXPECT_EQ(currentText(), "cat three") << "previous from the topmost wraps to the bottommost";
    screen->searchMessagesView()->nextButton()->click();
    EXPECT_EQ(currentText(), "one cat") << "next from the bottommost wraps to the topmost";
    screen->searchMessagesView()->nextButton()->click();
    EXPECT_EQ(currentText(), "cat two");
    // The row of the current hit is in view.
    const size_t row = screen->indexOfObject(screen->searchItems()[1]->item().get());
    const plat::Rect visible = screen->scrollView()->documentVisibleRect();
    // Any overlap with the visible part is enough; the row need not be wholly in view.
    EXPECT_FALSE(visible.intersection(screen->table()->rectOfRow(row)).isEmpty());
}

TEST_F(ConversationSearchTest, AnEmptyOrMissingTextFindsNothingAndSteppingChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(openWith({"alpha", "beta"}));
    search("alp");
    EXPECT_EQ(screen->searchItems().size(), 1u);
    // Emptying the text must also reset the current hit to -1, or the index would point into an
    // empty list.
    screen->searchMessagesView()->searchFieldTextChange("");
    EXPECT_TRUE(screen->searchItems().empty());
    EXPECT_EQ(screen->currentSearchHit(), -1);
    screen->searchMessagesView()->searchFieldTextChange("gamma");
    // With no hits there is nothing to wrap around to, so both buttons must leave the index at -1.
    screen->searchMessagesView()->nextButton()->click();
    screen->searchMessagesView()->prevButton()->click();
    EXPECT_TRUE(screen->searchItems().empty());
    EXPECT_EQ(screen->currentSearchHit(), -1);
}

TEST_F(ConversationSearchTest, TheBarSlidesInAndAnotherOpeningClosesItWithoutMarks) {
    ASSERT_NO_FATAL_FAILURE(openWith({"Hello there"}));
    const double height = screen->view()->bounds().height();
    search("hello");
    EXPECT_FALSE(screen->searchMessagesView()->isHidden());
    // The bar slides, so the height is polled until it arrives. The list gives up 58 with the bar
    // closed and 40 more with it open: in a view 600 high that is 542 closed and 502 open.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return screen->scrollView()->frame().height() == height - 58 - 40; }, 15));
    EXPECT_EQ(screen->searchMessagesView()->frame().origin, plat::Point(0, height - 40));
    ASSERT_EQ(screen->searchItems().size(), 1u);
    const auto marked = screen->searchItems()[0]->item();

    // Opening the same conversation again also counts as another opening. The checks up to the
    // list's height run with no waiting in between, so the search must be closed, without a slide,
    // by the time this call returns.
    screen->setCurrentConversation1(bobsConversation());
    EXPECT_TRUE(screen->searchMessagesView()->isHidden());
    EXPECT_TRUE(screen->searchItems().empty());
    EXPECT_EQ(screen->searchMessagesView()->frame().origin, plat::Point(0, height));
    EXPECT_EQ(screen->scrollView()->frame().height(), height - 58);
    settle();
    // The cells are looked at after the new load has settled, so a cell that carried a mark over
    // from the earlier search would show up here. Rows without a text cell are passed over by the
    // cast.
    for (size_t row = 0; row < screen->messagesCount(); ++row)
        if (auto* cell = dynamic_cast<MessageTableCellTextView*>(screen->cellForRow(row)))
            EXPECT_TRUE(cell->marks().empty()) << "row " << row;
    // Opening the search again shows no hits until the text changes.
    screen->showSearchBox();
    EXPECT_TRUE(screen->searchItems().empty());
    (void)marked;
}

// Each keystroke gives the cells on screen the marks of their own text's
// hits, and none to a text without any, keeping the cells that show.
TEST_F(ConversationSearchTest, ShownCellsTakeTheMarksOfEachSearchInPlace) {
    ASSERT_NO_FATAL_FAILURE(openWith({"cat and dog", "dog", "a cat, a cat", "bird"}));
    // Every shown text cell, by the text it shows.
    auto shownCells = [&] {
        // The stored texts all differ, so each keeps its own key. The size check of four below
        // therefore proves that every text has a cell.
        std::map<std::string, MessageTableCellTextView*> cells;
        for (size_t row = 0; row < screen->messagesCount(); ++row)
            if (auto* cell = dynamic_cast<MessageTableCellTextView*>(screen->cellForRow(row)))
                if (auto text = std::dynamic_pointer_cast<MessageTableItemText>(cell->item())) cells[text->text()] = cell;
        return cells;
    };
    // The start of every search mark a cell and its text view hold.
    auto markStarts = [](const MessageTableCellTextView& cell) {
        std::vector<int64_t> starts, drawn;
        for (const auto& mark : cell.marks()) starts.push_back(mark.range.location);
        // Marks with "real" set belong to something other than the search and are left out of the
        // comparison.
        for (const auto& mark : cell.textView()->marks())
            if (!mark.real) drawn.push_back(mark.range.location);
        // An EXPECT is used because the lambda returns a value, and an ASSERT works only where the
        // function returns void.
        EXPECT_EQ(starts, drawn) << "the cell's marks are its text view's";
        return starts;
    };
    const auto before = shownCells();
    ASSERT_EQ(before.size(), 4u);
    // The offsets count from 0: in "a cat, a cat" the word "cat" starts at 2 and 9 and the letter
    // "a" stands at 0, 3, 7 and 10. The searches run one after another on the same cells, so "dog"
    // also has to take away the marks that "cat" left, and the empty text has to clear them all.
    const std::vector<std::pair<std::string, std::map<std::string, std::vector<int64_t>>>> searches = {
        {"cat", {{"cat and dog", {0}}, {"dog", {}}, {"a cat, a cat", {2, 9}}, {"bird", {}}}},
        {"dog", {{"cat and dog", {8}}, {"dog", {0}}, {"a cat, a cat", {}}, {"bird", {}}}},
        {"A", {{"cat and dog", {1, 4}}, {"dog", {}}, {"a cat, a cat", {0, 3, 7, 10}}, {"bird", {}}}},
        {"", {{"cat and dog", {}}, {"dog", {}}, {"a cat, a cat", {}}, {"bird", {}}}},
    };
    for (const auto& [needle, expected] : searches) {
        screen->showSearchBox();
        screen->searchMessagesView()->searchFieldTextChange(needle);
        settle();
        const auto cells = shownCells();
        // The maps hold cell pointers, so a cell built anew would fail here even with the right
        // marks.
        EXPECT_EQ(cells, before) << "\"" << needle << "\" keeps the cells";
        for (const auto& [text, starts] : expected) {
            ASSERT_TRUE(cells.count(text)) << text;
            EXPECT_EQ(markStarts(*cells.at(text)), starts) << "\"" << needle << "\" in \"" << text << "\"";
        }
    }
    // The last search of the loop was empty, so marks are put back first to give the closing
    // something to remove. They must be gone as soon as hideSearchBox returns.
    screen->searchMessagesView()->searchFieldTextChange("cat");
    screen->hideSearchBox(false);
    for (const auto& [text, cell] : shownCells()) EXPECT_TRUE(markStarts(*cell).empty()) << "closed: " << text;
}

TEST_F(ConversationSearchTest, DroppingTheScreenClosesTheSearchAndEmptiesItsField) {
    ASSERT_NO_FATAL_FAILURE(openWith({"Hello there"}));
    search("hello");
    // The field is filled by hand, so its being empty after the drop is the work of drop() itself.
    screen->searchMessagesView()->searchField()->setStringValue("hello");
    screen->drop();
    EXPECT_TRUE(screen->searchMessagesView()->isHidden());
    EXPECT_TRUE(screen->searchItems().empty());
    EXPECT_EQ(screen->searchMessagesView()->searchField()->stringValue(), "");
}

TEST_F(ConversationSearchTest, OddTextsFindNothingAndBreakNothing) {
    ASSERT_NO_FATAL_FAILURE(openWith({"plain text", std::string(10000, 'a')}));
    // A needle as long as the whole text still fits exactly once.
    search(std::string(10000, 'a'));
    EXPECT_EQ(screen->searchItems().size(), 1u);
    search("\xed\xa0\x80");  // a lone surrogate, as UTF-8 bytes
    search("\xff\xfe");
    // One unit longer than the longest stored text, so it cannot fit anywhere.
    search(std::string(10001, 'b'));
    EXPECT_TRUE(screen->searchItems().empty());
}


// Hits are found in what the row shows: the text trimmed and its runs of
// spaces folded, and only the shown beginning of an over-long text.
TEST_F(ConversationSearchTest, HitsAreMarkedOnTheShownTextNotTheReceivedOne) {
    // The needle starts 101 units past the shown limit, after 100 extra letters and a space.
    const std::string longText = std::string(MessageTableItemText::kLongestShownText + 100, 'x') + " needle";
    ASSERT_NO_FATAL_FAILURE(openWith({"   say   hello  ", longText}));
    search("hello");
    ASSERT_EQ(screen->searchItems().size(), 1u);
    const auto& entry = screen->searchItems()[0];
    ASSERT_EQ(entry->marks().size(), 1u);
    // The first text shows as "say hello", with the hit at 4. In the received text it is at 9, and
    // a range taken from there would run to 14, past the nine units that are shown.
    const std::u16string shown = entry->item()->selectableText();
    const plat::TextRange range = entry->marks()[0].range;
    ASSERT_LE(range.location + range.length, int64_t(shown.size()));
    EXPECT_EQ(shown.substr(size_t(range.location), size_t(range.length)), u"hello");

    search("needle");
    EXPECT_TRUE(screen->searchItems().empty()) << "a hit past the shown text";
}

}  // namespace
}  // namespace chatuitest
