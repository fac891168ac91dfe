// The in-conversation search: the bar over the list, the hits in the loaded
// text messages (oldest first), their marks and the stepping through them.
// Only the rows already in the list are searched; nothing is paged in.
#include <algorithm>
#include <optional>
#include <set>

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

// The text a hit can be in: what the row shows of a service text (trimmed,
// folded and perhaps cut), so that marks land on the characters drawn. None
// for every other kind of row.
std::optional<std::u16string> searchableText(const MessageTableItem& item) {
    const auto* text = dynamic_cast<const MessageTableItemText*>(&item);
    if (!text || !item.message1()) return std::nullopt;
    std::u16string shown = text->selectableText();
    if (shown.empty()) return std::nullopt;
    return shown;
}
bool searchTextIsAscii(const std::u16string& text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

char16_t searchLowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// Where the text is, from `from` on: ASCII texts compare letter by letter,
// any other goes through the kit's case folding.
std::optional<plat::TextRange> findSearchHitFrom(const std::u16string& haystack, const std::u16string& needle, size_t from,
                                        bool ascii) {
    if (!ascii) {
        auto hit = findCaseInsensitive(from == 0 ? haystack : haystack.substr(from), needle);
        if (hit) hit->location += int64_t(from);
        return hit;
    }
    auto at = std::search(haystack.begin() + long(from), haystack.end(), needle.begin(), needle.end(),
                          [](char16_t a, char16_t b) { return searchLowerAscii(a) == searchLowerAscii(b); });
    if (at == haystack.end()) return std::nullopt;
    return plat::TextRange{int64_t(at - haystack.begin()), int64_t(needle.size())};
}
}  // namespace

void MessagesViewController::showSearchBox() {
    if (!searchMessagesView_) return;
    if (!searchMessagesView_->isHidden() && searchHit_) {
        searchMessagesView_->becomeFirstResponder();
        return;
    }
    searchHit_ = std::make_shared<int32_t>(0);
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

void MessagesViewController::clearSearchHits() {
    std::vector<const MessageTableItem*> marked;
    for (const auto& [item, entry] : searchMarks_) {
        entry->clear();
        marked.push_back(item);
    }
    searchItems_.clear();
    searchMarks_.clear();
    reloadItemRows(marked);
    if (searchHit_) *searchHit_ = -1;
}

void MessagesViewController::searchMessages(const std::string& text) {
    clearSearchHits();
    const std::u16string needle = plat::AttributedString::fromUtf8(text);
    if (needle.empty()) return;
    const bool asciiNeedle = searchTextIsAscii(needle);
    std::set<size_t> found;
    for (size_t row = messages_.size(); row-- > 0;) {
        const std::optional<std::u16string> content = searchableText(*messages_[row]);
        if (!content) continue;
        const std::u16string& haystack = *content;
        const bool ascii = asciiNeedle && searchTextIsAscii(haystack);
        auto entry = std::make_shared<SearchSelectItem>(std::static_pointer_cast<MessageTableItemText>(messages_[row]));
        size_t from = 0;
        while (from < haystack.size()) {
            auto hit = findSearchHitFrom(haystack, needle, from, ascii);
            if (!hit) break;
            const int64_t location = hit->location;
            entry->addMark({{location, hit->length}, searchMarkColor()});
            searchItems_.push_back(entry);
            from = size_t(location) + 1;
        }
        if (entry->marks().empty()) continue;
        searchMarks_[messages_[row].get()] = entry;
        found.insert(row);
    }
    if (!found.empty()) table_->reloadRows(found);
    if (searchItems_.empty() || !searchHit_) return;
    *searchHit_ += 1;
    showCurrentSearchHit();
}

void MessagesViewController::stepSearchHit(int32_t step) {
    if (!searchHit_ || searchItems_.empty()) return;
    const auto count = int32_t(searchItems_.size());
    int32_t& hit = *searchHit_;
    hit += step;
    if (hit >= count) hit = 0;
    if (hit < 0) hit = count - 1;
    showCurrentSearchHit();
}

void MessagesViewController::showCurrentSearchHit() {
    if (searchItems_.empty() || !searchHit_ || *searchHit_ < 0 || *searchHit_ >= int32_t(searchItems_.size())) return;
    const auto& entry = searchItems_[size_t(*searchHit_)];
    for (const auto& other : searchItems_) other->setIsCurrent(other == entry);
    table_->deselectAll();
    const size_t row = indexOfObject(entry->item().get());
    if (row == size_t(-1)) return;
    const plat::Rect rect = table_->rectOfRow(row);
    scrollView()->scrollToPoint(rect.origin, false);
    scrollToRect(rect, true);
}

// One pass over the list finds the rows of all the items.
void MessagesViewController::reloadItemRows(const std::vector<const MessageTableItem*>& items) {
    if (items.empty() || !table_) return;
    const std::set<const MessageTableItem*> wanted(items.begin(), items.end());
    std::set<size_t> rows;
    for (size_t row = 0; row < messages_.size(); ++row)
        if (wanted.count(messages_[row].get())) rows.insert(row);
    if (!rows.empty()) table_->reloadRows(rows);
}

}  // namespace lumoro
