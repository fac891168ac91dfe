/*
 * Keeps a text view whose content is a run of token attachments followed by freely typed text.
 * Each item in elements_ stands for one attachment character, in the same order, so an index into
 * elements_ is also a text position and the typed text starts at elements_.size(). Whatever edits
 * one side must edit the other, or positions and freeText() drift apart. Changes are reported to
 * tokenDelegate_ when one is set.
 */
#include "uikit/text/OVTokenField.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/ui/Window.h"
#include "uikit/text/OVMainWindowSource.h"
#include "uikit/text/OVTokenCell.h"

namespace lumoro {

namespace {
constexpr double kLineSpacing = 4;
plat::Font textFont() { return plat::Font::named("Helvetica-Light", 13); }
}  // namespace

OVTokenField::OVTokenField(plat::Rect frame) : plat::RichTextView(frame) {
    plat::TextStyle typing = typingAttributes();
    typing.font = textFont();
    setTypingAttributes(typing);
}

// An explicitly set clip view wins; otherwise the superview counts if it is one, and the result
// may be null.
plat::ClipView* OVTokenField::contentView() const {
    if (contentView_) return contentView_;
    return dynamic_cast<plat::ClipView*>(superview());
}

plat::ScrollView* OVTokenField::scrollView() const {
    if (scrollView_) return scrollView_;
    plat::ClipView* clip = contentView();
    return clip ? dynamic_cast<plat::ScrollView*>(clip->superview()) : nullptr;
}

// Only the identifier is compared: when a token with it is already present, that item comes back
// and the object and title passed in are ignored. A new item is not yet part of the field;
// addToken() does that.
TokenItemPtr OVTokenField::token(uint64_t identifier, std::any object, const std::string& title) const {
    for (const auto& item : elements_)
        if (item->identifier() == identifier) return item;
    return TokenItem::make(identifier, std::move(object), title);
}

void OVTokenField::addToken(const TokenItemPtr& item) {
    // Duplicates are found by pointer, not by identifier, so items should come from token(), which
    // hands back the existing one.
    if (!item || std::find(elements_.begin(), elements_.end(), item) != elements_.end()) return;
    auto attachment = std::make_shared<plat::TextAttachment>(nullptr);
    setCellForAttachment(attachment, std::make_shared<OVTokenCell>(item->title()));
    int64_t tokens = static_cast<int64_t>(elements_.size());
    // The typed text gives way to the token: with 2 tokens and "bob" the length is 5, so the range
    // {2, 3} is deleted and the attachment lands at position 2.
    if (length() > tokens) replaceCharactersInRange({tokens, length() - tokens}, {});
    replaceCharactersInRange({length(), 0}, attachmentString(attachment, typingAttributes()));
    elements_.push_back(item);
    if (tokenDelegate_) tokenDelegate_->textViewChangeElementCount(*this, static_cast<int32_t>(elements_.size()));
    // Runs after the item is in elements_, so that freeText() already skips the new attachment
    // character.
    textDidChange();
    if (plat::Window* main = applicationMainWindow()) main->makeFirstResponder(this);
    setSelectedRange({length(), 0});
}

void OVTokenField::removeToken(const TokenItemPtr& item) {
    auto it = std::find(elements_.begin(), elements_.end(), item);
    if (it != elements_.end()) removeObject(static_cast<size_t>(it - elements_.begin()));
}

void OVTokenField::removeObject(size_t position) {
    if (position >= elements_.size()) {
        LUM_LOG_ERROR("no token at position %zu of %zu", position, elements_.size());
        return;
    }
    replaceCharactersInRange({static_cast<int64_t>(position), 1}, {});
    // This copy keeps the item alive past the erase, for the delegate call below.
    TokenItemPtr removed = elements_[position];
    elements_.erase(elements_.begin() + static_cast<long>(position));
    if (tokenDelegate_) {
        tokenDelegate_->textViewRemoveElements(*this, {removed});
        tokenDelegate_->textViewChangeElementCount(*this, static_cast<int32_t>(elements_.size()));
    }
}

void OVTokenField::removeAllTokens() {
    setString("");
    elements_.clear();
}

std::string OVTokenField::freeText() const {
    std::u16string all = text();
    size_t tokens = elements_.size();
    if (tokens == 0) return plat::AttributedString::toUtf8(all);
    // A text shorter than the token count would make substr() throw.
    if (all.size() < tokens) return "";
    return plat::AttributedString::toUtf8(all.substr(tokens));
}

void OVTokenField::textDidChange() {
    setFontOfAllText(textFont());
    setLineSpacing(kLineSpacing);
    scrollToEndOfDocument();
    if (tokenDelegate_) tokenDelegate_->textStringDidChange(freeText());
}

// Decides on an edit before it happens and, for a deletion that touches tokens, drops their items
// at once so that elements_ matches the text that will result. Edits starting at or after the last
// token's end pass untouched.
bool OVTokenField::shouldChangeTextInRange(plat::TextRange range, const std::u16string& replacement) {
    int64_t tokens = static_cast<int64_t>(elements_.size());
    if (range.location >= tokens) return true;
    // Nothing is typed among or before the tokens, and tokens are not overtyped.
    if (range.length == 0 || !replacement.empty()) return false;
    // Clips the deletion to the tokens: with 3 tokens and the range {1, 4}, last is 1 + min(4, 2)
    // = 3, so items 1 and 2 go and the rest of the range is typed text.
    int64_t last = range.location + std::min(range.length, tokens - range.location);
    std::vector<TokenItemPtr> removed(elements_.begin() + range.location, elements_.begin() + last);
    elements_.erase(elements_.begin() + range.location, elements_.begin() + last);
    if (tokenDelegate_) {
        tokenDelegate_->textViewRemoveElements(*this, removed);
        tokenDelegate_->textViewChangeElementCount(*this, static_cast<int32_t>(elements_.size()));
    }
    return true;
}

void OVTokenField::scrollToEndOfDocument() {
    plat::ClipView* clip = contentView();
    if (!clip) return;
    clip->scrollToPoint({0, getContentSize().height});
}

plat::Size OVTokenField::getContentSize() const {
    plat::ClipView* clip = contentView();
    return clip ? clip->documentRect().size : plat::Size{};
}

plat::Point OVTokenField::getContentOffset() const {
    plat::ClipView* clip = contentView();
    return clip ? plat::Point{0, clip->bounds().origin.y} : plat::Point{};
}

}  // namespace lumoro
