/*
 * Keeps the text selection that spans several messages as a list of items and ranges in one shared
 * object, which also acts as a responder so that the copy key reaches it. Ranges are clamped to
 * the item's text when stored, and again when looked up or copied, because the text can change in
 * between. Walking the selection first sorts the list into message order. When the object resigns
 * as first responder, the selection is dropped and the delegates are told.
 */
#include "chat/ui/messagelist/SelectTextManager.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/ui/Event.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOrdering.h"

namespace lumoro {

SelectTextManager& SelectTextManager::instance() {
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static SelectTextManager* shared = new SelectTextManager();
    return *shared;
}

void SelectTextManager::addSelectManagerDelegate(SelectManagerDelegate* delegate) {
    // The pointer is not owned: a delegate has to be removed before it is destroyed, since clear()
    // calls through it. One added twice is called twice, and one removal takes out both entries.
    if (delegate) instance().delegates_.push_back(delegate);
}

void SelectTextManager::removeSelectManagerDelegate(SelectManagerDelegate* delegate) {
    auto& delegates = instance().delegates_;
    delegates.erase(std::remove(delegates.begin(), delegates.end(), delegate), delegates.end());
}

// The range as far as it lies inside a text of `length` units.
static plat::TextRange clampedToText(plat::TextRange range, int64_t length) {
    if (range.location == plat::TextRange::kNotFound) return {plat::TextRange::kNotFound, 0};
    const int64_t location = std::clamp<int64_t>(range.location, 0, length);
    // In a text of 10 units, {7, 5} becomes {7, 3} and {12, 4} becomes {10, 0}.
    return {location, std::clamp<int64_t>(range.length, 0, length - location)};
}

void SelectTextManager::addRange(plat::TextRange range, const MessageTableItemPtr& item) {
    if (!item) return;
    // Keeps one entry per item: a new range replaces the old one instead of joining it.
    removeRangeForItem(item);
    instance().list_.push_back({item, clampedToText(range, int64_t(shownText(*item).size()))});
}

void SelectTextManager::removeRangeForItem(const MessageTableItemPtr& item) {
    auto& list = instance().list_;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Entry& e) { return e.item == item; }), list.end());
}

size_t SelectTextManager::count() { return instance().list_.size(); }

void SelectTextManager::clear() {
    auto& self = instance();
    self.list_.clear();
    // Walks a copy, since a delegate may remove itself while being called. The list is emptied
    // first, so a delegate that asks finds a count of 0.
    for (auto* delegate : std::vector<SelectManagerDelegate*>(self.delegates_)) delegate->clearSelection();
}

plat::TextRange SelectTextManager::rangeForItem(const MessageTableItemPtr& item) {
    for (const auto& entry : instance().list_)
        // The text may have changed since: the range never reaches past it.
        if (entry.item == item) return clampedToText(entry.range, int64_t(shownText(*item).size()));
    return {plat::TextRange::kNotFound, 0};
}

void SelectTextManager::setOrderKey(std::function<int64_t(const MessageTableItem&)> key) {
    instance().orderKey_ = std::move(key);
}

void SelectTextManager::sortList() {
    std::stable_sort(list_.begin(), list_.end(), [this](const Entry& a, const Entry& b) {
        // The order key decides when one is set; equal keys, or no key, fall back to selectionKey.
        // Entries equal in both keep the order in which they were added.
        if (orderKey_) {
            const int64_t left = orderKey_(*a.item), right = orderKey_(*b.item);
            if (left != right) return left < right;
        }
        return a.item->selectionKey() < b.item->selectionKey();
    });
}

void SelectTextManager::enumerateItems(const std::function<void(const MessageTableItemPtr&, plat::TextRange)>& action) {
    auto& self = instance();
    self.sortList();
    // Iterating over a copy lets the action change the selection. The ranges are passed as stored,
    // so an action has to check them against the current text itself.
    for (const auto& entry : std::vector<Entry>(self.list_)) action(entry.item, entry.range);
}

std::u16string SelectTextManager::shownText(const MessageTableItem& item) { return item.selectableText(); }

// The part of the text a range covers, clamped to it.
static std::u16string selectedPart(const std::u16string& text, plat::TextRange range) {
    if (range.location == plat::TextRange::kNotFound || range.location < 0) return {};
    const size_t from = std::min(text.size(), size_t(range.location));
    const size_t length = std::min(text.size() - from, size_t(std::max<int64_t>(0, range.length)));
    return text.substr(from, length);
}

std::string SelectTextManager::fullString() {
    std::u16string joined;
    enumerateItems([&](const MessageTableItemPtr& item, plat::TextRange range) {
        joined += selectedPart(shownText(*item), range);
        joined += u'\n';
    });
    // Each message adds a newline after its part, and the last one is taken off here: three
    // messages give two separators. A message with an empty part still takes up a line.
    if (!joined.empty()) joined.pop_back();
    return plat::AttributedString::toUtf8(joined);
}

void SelectTextManager::becomeFirstResponder(plat::Window* window, plat::Responder* next) {
    if (!window) return;
    instance().setNextResponder(next);
    window->makeFirstResponder(&instance());
}

void SelectTextManager::takeFirstResponder() { becomeFirstResponder(plat::mainWindow()); }

void SelectTextManager::forgetResponder(plat::Responder* responder) {
    // Lets a responder that is going away take itself out of the chain; a link to any other
    // responder is left alone.
    if (instance().nextResponder() == responder) instance().setNextResponder(nullptr);
}

void SelectTextManager::keyDown(const plat::Event& e) {
    const bool command = (e.modifierFlags & plat::ModifierFlag::Command) != 0;
    if (command && e.keyCode == plat::KeyCode::C) {
        // The key event ends here whether or not anything was copied; it is not passed on to the
        // base class.
        if (!doCommand("copy:")) LUM_LOG_INFO("Ctrl+C: the message list's selection is empty");
        return;
    }
    plat::Responder::keyDown(e);
}

bool SelectTextManager::resignFirstResponder() {
    // Clearing here ties the selection's life to the focus: whatever takes first responder status
    // away also ends the selection.
    clear();
    return plat::Responder::resignFirstResponder();
}

bool SelectTextManager::doCommand(const std::string& selector) {
    if (selector == "copy:" && respondsToCopy()) {
        copy();
        return true;
    }
    return plat::Responder::doCommand(selector);
}

void SelectTextManager::copy() {
    auto& pasteboard = plat::Pasteboard::general();
    pasteboard.clearContents();
    pasteboard.setString(fullString());
    LUM_LOG_INFO("the selection of %zu messages copied", list_.size());
}

}  // namespace lumoro
