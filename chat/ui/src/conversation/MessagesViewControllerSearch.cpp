// The in-conversation search: the bar over the list, the hits in the loaded
// text messages (oldest first), their marks and the stepping through them.
// Only the rows already in the list are searched; nothing is paged in.
#include <algorithm>
#include <optional>
#include <set>
#include <typeinfo>

#include "chat/ui/conversation/MessagesViewController.h"
#include "chat/ui/messagecells/MessageTableCellTextView.h"
#include "platform/core/Log.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Window.h"
#include "uikit/text/TextSearch.h"
#include "uikit/text/ViewFrameAnimation.h"

namespace lumoro {

namespace {
constexpr double kSearchSlideSeconds = 0.3;

plat::Color searchMarkColor() { return plat::Color::rgb255(229, 191, 41, 0.3); }

MessageTableItemText* textItemOf(MessageTableItem& item) {
    // The exact type first: a cast walks the class tree for every other row.
    return typeid(item) == typeid(MessageTableItemText) ? static_cast<MessageTableItemText*>(&item)
                                                         : dynamic_cast<MessageTableItemText*>(&item);
}

// The text item whose hits a search marks: a service text whose shown text
// (trimmed, folded and perhaps cut) is not empty, so that marks land on the
// characters drawn. None for every other kind of row.
MessageTableItemText* searchableItem(MessageTableItem& item) {
    MessageTableItemText* text = textItemOf(item);
    if (!text || !item.hasMessage1() || text->textAttributed().text().empty()) return nullptr;
    return text;
}

// A walk over the rows waits on memory more than it works: each row's item,
// its text's record and the text's characters lie apart on the heap, each
// read only once its pointer is in. So the rows ahead are asked for in
// three steps, each once the step before has brought its pointer in: the
// head of the item (its type and record, which may straddle two lines),
// then the record of its text, then the characters. (Inlined: GCC takes a
// function whose only effects are prefetches for one without any, and
// drops its calls.)
[[gnu::always_inline]] inline void prefetchRowsAhead(const std::vector<MessageTableItemPtr>& items, size_t row) {
    constexpr size_t kItemAhead = 12, kRecordAhead = 8, kCharactersAhead = 4;
    constexpr size_t kLine = 64;
    if (row >= kItemAhead) {
        const char* head = reinterpret_cast<const char*>(items[row - kItemAhead].get());
        __builtin_prefetch(head);
        __builtin_prefetch(head + kLine - 1);
    }
    if (row >= kRecordAhead)
        if (const MessageTableItemText* text = textItemOf(*items[row - kRecordAhead]))
            __builtin_prefetch(&text->textAttributed().text());
    if (row >= kCharactersAhead)
        if (const MessageTableItemText* text = textItemOf(*items[row - kCharactersAhead])) {
            const std::u16string& characters = text->textAttributed().text();
            __builtin_prefetch(characters.data());
            if (characters.size() * sizeof(char16_t) > kLine) __builtin_prefetch(characters.data() + kLine / sizeof(char16_t));
        }
}

// Each search's own number, so that the places it leaves on the items it
// found tell it from every earlier search of any screen.
uint64_t nextSearchNumber() {
    static uint64_t last = 0;
    return ++last;
}

// Every place the needle starts in a text, overlapping ones too, through
// the kit's case folding (an ASCII text for an ASCII needle is searched in
// one pass without it).
void findFoldedSearchHits(const std::u16string& haystack, const std::u16string& needle,
                          std::vector<plat::TextRange>& hits) {
    size_t from = 0;
    while (from < haystack.size()) {
        auto hit = findCaseInsensitive(from == 0 ? haystack : haystack.substr(from), needle);
        if (!hit) return;
        hit->location += int64_t(from);
        hits.push_back(*hit);
        from = size_t(hit->location) + 1;
    }
}

// Every hit of the needle in a text, in order, appended to `hits`; the
// number of them.
size_t findSearchHitsIn(const MessageTableItemText& text, const std::u16string& needle, bool asciiNeedle,
                        std::vector<plat::TextRange>& hits) {
    const std::u16string& haystack = text.textAttributed().text();
    const size_t before = hits.size();
    if (asciiNeedle && text.hasAsciiText()) return findEveryAsciiIgnoringCase(haystack, needle, &hits);
    findFoldedSearchHits(haystack, needle, hits);
    return hits.size() - before;
}

// The number of hits of the needle in a text, found as above: an ASCII text
// is counted without its ranges, any other leaves them in `scratch`.
size_t countSearchHitsIn(const MessageTableItemText& text, const std::u16string& needle, bool asciiNeedle,
                         std::vector<plat::TextRange>& scratch) {
    if (asciiNeedle && text.hasAsciiText()) return findEveryAsciiIgnoringCase(text.textAttributed().text(), needle);
    scratch.clear();
    return findSearchHitsIn(text, needle, asciiNeedle, scratch);
}
}  // namespace

void MessagesViewController::showSearchBox() {
    if (!searchMessagesView_) return;
    if (!searchMessagesView_->isHidden() && searchHit_) {
        searchMessagesView_->becomeFirstResponder();
        return;
    }
    searchHit_ = std::make_shared<int32_t>(0);
    makeRoomForSearchRuns();
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    searchMessagesView_->showSearchBox(
        [weak](const std::string& text) {
            if (auto self = weak.lock()) self->searchMessages(text);
        },
        [weak] {
            if (auto self = weak.lock()) self->stepSearchHit(1);
        },
        [weak] {
            if (auto self = weak.lock()) self->stepSearchHit(-1);
        },
        [weak] {
            if (auto self = weak.lock()) self->hideSearchBox(true);
        });
    searchMessagesView_->setHidden(false);
    placeSearchBar(true, true);
}

// Room for a run a loaded row, written once while the bar slides in: the
// first keystroke's walk then fills memory already touched, not fresh pages
// (each costs a fault when first written).
void MessagesViewController::makeRoomForSearchRuns() {
    if (!searchRuns_.empty() || searchRuns_.capacity() >= messages_.size()) return;
    searchRuns_.resize(messages_.size());
    searchRuns_.clear();
}

void MessagesViewController::hideSearchBox(bool animated) {
    if (!searchMessagesView_ || searchMessagesView_->isHidden()) return;
    clearSearchHits();
    searchHit_.reset();
    placeSearchBar(false, animated);
}

// Open: the bar at the top of the view and the list under it; closed: the
// bar just above the view and the list up to the top.
void MessagesViewController::placeSearchBar(bool open, bool animated) {
    const double height = view()->bounds().height();
    const plat::Point origin{0, open ? height - SearchMessagesView::kHeight : height};
    auto scroll = scrollView();
    const double listHeight = height - lastBottomOffsetY_ - (open ? SearchMessagesView::kHeight : 0);
    const plat::Size listSize{scroll->frame().width(), std::max(0.0, listHeight)};
    auto bar = searchMessagesView_;
    if (!animated) {
        bar->setFrameOrigin(origin);
        scroll->setFrameSize(listSize);
        bar->setNeedsDisplay(true);
        bar->setHidden(!open);
        if (!open) LUM_LOG_INFO("the search bar is closed");
        return;
    }
    std::weak_ptr<SearchMessagesView> weakBar = bar;
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    ViewFrameAnimation::runAnimationGroup(
        kSearchSlideSeconds, plat::TimingFunction::Default,
        [&] {
            bar->setFrameOrigin(origin);
            ViewFrameAnimation::setFrameSize(*scroll, listSize);
            bar->setNeedsDisplay(true);
        },
        [weakBar, weak, open] {
            auto shown = weakBar.lock();
            auto self = weak.lock();
            // A slide overtaken by the opposite one leaves the bar to it.
            if (!shown || !self || open != bool(self->searchHit_)) return;
            if (open) {
                shown->becomeFirstResponder();
                const plat::Rect inWindow = shown->convertRectTo(shown->bounds(), nullptr);
                const plat::Rect frame = shown->frame();
                const double viewHeight = shown->superview() ? shown->superview()->bounds().height() : 0;
                LUM_LOG_INFO("the search bar is open at (%g, %g) of a view %g high, (%g, %g, %g, %g) of the window",
                             frame.minX(), frame.minY(), viewHeight, inWindow.minX(), inWindow.minY(), inWindow.width(),
                             inWindow.height());
                return;
            }
            shown->setHidden(true);
            shown->resignFirstResponder();
            LUM_LOG_INFO("the search bar is closed");
        });
}

// Only the rows on screen have cells to draw marks again: a row shown later
// gets its marks when its cell is made.
std::set<size_t> MessagesViewController::shownMarkedRows() const {
    std::set<size_t> rows;
    if (!table_ || searchRuns_.empty()) return rows;
    for (size_t row : table_->shownRows())
        if (row < messages_.size() && searchRunOf(messages_[row].get())) rows.insert(row);
    return rows;
}

const MessagesViewController::SearchHitRun* MessagesViewController::searchRunOf(const MessageTableItem* item) const {
    if (!item || searchNumber_ == 0) return nullptr;
    const auto* text = dynamic_cast<const MessageTableItemText*>(item);
    if (!text) return nullptr;
    const MessageTableItemText::SearchPlace& place = text->searchPlace();
    if (place.search != searchNumber_ || place.run >= searchRuns_.size()) return nullptr;
    const SearchHitRun& run = searchRuns_[place.run];
    return run.item.get() == item ? &run : nullptr;
}

size_t MessagesViewController::searchRunIndexOfHit(size_t hit) const {
    auto after = std::upper_bound(searchRuns_.begin(), searchRuns_.end(), hit,
                                  [](size_t key, const SearchHitRun& run) { return key < run.first; });
    return size_t(after - searchRuns_.begin()) - 1;
}

std::vector<SVCTextMark> MessagesViewController::searchMarksOf(const MessageTableItem* item) const {
    std::vector<SVCTextMark> marks;
    const SearchHitRun* run = searchRunOf(item);
    if (!run) return marks;
    std::vector<plat::TextRange> hits;
    hits.reserve(run->count);
    findSearchHitsIn(*run->item, searchNeedle_, isAsciiText(searchNeedle_), hits);
    marks.reserve(hits.size());
    for (const plat::TextRange& hit : hits) marks.push_back({hit, searchMarkColor()});
    return marks;
}

const std::vector<std::shared_ptr<SearchSelectItem>>& MessagesViewController::searchItems() const {
    if (!searchEntries_.empty() || searchRuns_.empty()) return searchItems_;
    const size_t current = searchHit_ && *searchHit_ >= 0 ? searchRunIndexOfHit(size_t(*searchHit_)) : size_t(-1);
    searchEntries_.reserve(searchRuns_.size());
    searchItems_.reserve(searchHitCount_);
    for (const SearchHitRun& run : searchRuns_) {
        auto entry = std::make_shared<SearchSelectItem>(run.item);
        for (const SVCTextMark& mark : searchMarksOf(run.item.get())) entry->addMark(mark);
        entry->setIsCurrent(searchEntries_.size() == current);
        searchItems_.insert(searchItems_.end(), run.count, entry);
        searchEntries_.push_back(std::move(entry));
    }
    return searchItems_;
}

void MessagesViewController::dropSearchHits() {
    for (const auto& entry : searchEntries_) entry->clear();
    searchEntries_.clear();
    searchItems_.clear();
    searchRuns_.clear();
    searchHitCount_ = 0;
    searchNeedle_.clear();
    searchNumber_ = 0;
    if (searchHit_) *searchHit_ = -1;
}

void MessagesViewController::clearSearchHits() {
    const std::set<size_t> rows = shownMarkedRows();
    dropSearchHits();
    remarkRows(rows);
}

// The cells of the rows take their marks in place, keeping their text's
// layout; a row whose cell is not a text cell showing its item is made again.
void MessagesViewController::remarkRows(const std::set<size_t>& rows) {
    std::set<size_t> remade;
    for (size_t row : rows) {
        auto* cell = dynamic_cast<MessageTableCellTextView*>(cellForRow(row));
        if (cell && row < messages_.size() && cell->item() == messages_[row])
            cell->replaceMarks(searchMarksOf(messages_[row].get()));
        else
            remade.insert(row);
    }
    if (!remade.empty()) table_->reloadRows(remade);
}

void MessagesViewController::searchMessages(const std::string& text) {
    // The rows that lose their marks and those that gain some are drawn
    // again once, after the walk.
    std::set<size_t> rows = shownMarkedRows();
    dropSearchHits();
    const std::u16string needle = plat::AttributedString::fromUtf8(text);
    if (!needle.empty()) findSearchHits(needle);
    rows.merge(shownMarkedRows());
    remarkRows(rows);
    if (searchHitCount_ == 0 || !searchHit_) return;
    *searchHit_ += 1;
    showCurrentSearchHit();
}

// The rows are walked top to bottom, so the hits come in the order they are
// stepped through; each text found is told its place among them.
void MessagesViewController::findSearchHits(const std::u16string& needle) {
    const bool asciiNeedle = isAsciiText(needle);
    searchNumber_ = nextSearchNumber();
    searchNeedle_ = needle;
    // At most one run a row: room for all of them up front, so the runs are
    // never moved while the walk grows them (pages of that room that no run
    // reaches are never touched).
    searchRuns_.reserve(messages_.size());
    std::vector<plat::TextRange> scratch;
    for (size_t row = messages_.size(); row-- > 0;) {
        prefetchRowsAhead(messages_, row);
        MessageTableItemText* text = searchableItem(*messages_[row]);
        if (!text) continue;
        const size_t count = countSearchHitsIn(*text, needle, asciiNeedle, scratch);
        if (count == 0) continue;
        text->setSearchPlace({searchNumber_, searchRuns_.size()});
        searchRuns_.push_back(
            {std::static_pointer_cast<MessageTableItemText>(messages_[row]), uint32_t(searchHitCount_), uint32_t(count)});
        searchHitCount_ += count;
    }
}

void MessagesViewController::stepSearchHit(int32_t step) {
    if (!searchHit_ || searchHitCount_ == 0) return;
    const auto count = int32_t(searchHitCount_);
    int32_t& hit = *searchHit_;
    hit += step;
    if (hit >= count) hit = 0;
    if (hit < 0) hit = count - 1;
    showCurrentSearchHit();
}

void MessagesViewController::showCurrentSearchHit() {
    if (searchHitCount_ == 0 || !searchHit_ || *searchHit_ < 0 || *searchHit_ >= int32_t(searchHitCount_)) return;
    const size_t current = searchRunIndexOfHit(size_t(*searchHit_));
    for (size_t run = 0; run < searchEntries_.size(); ++run) searchEntries_[run]->setIsCurrent(run == current);
    table_->deselectAll();
    const size_t row = indexOfObject(searchRuns_[current].item.get());
    if (row == size_t(-1)) return;
    const plat::Rect rect = table_->rectOfRow(row);
    scrollView()->scrollToPoint(rect.origin, false);
    scrollToRect(rect, true);
}

}  // namespace lumoro
