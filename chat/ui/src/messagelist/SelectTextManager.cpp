#include "chat/ui/messagelist/SelectTextManager.h"

#include <algorithm>

#include "platform/ui/Pasteboard.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOrdering.h"

namespace lumoro {

namespace {

// The range as far as it lies inside a text of `length` units.
plat::TextRange clampedTo(plat::TextRange range, int64_t length) {
    const int64_t location = std::clamp<int64_t>(range.location, 0, length);
    const int64_t room = length - location;
    return {location, std::clamp<int64_t>(range.length, 0, room)};
}

}  // namespace

SelectTextManager& SelectTextManager::instance() {
    static SelectTextManager* manager = new SelectTextManager();
    return *manager;
}

void SelectTextManager::addSelectManagerDelegate(SelectManagerDelegate* delegate) {
    if (delegate) instance().delegates_.push_back(delegate);
}

void SelectTextManager::removeSelectManagerDelegate(SelectManagerDelegate* delegate) {
    auto& delegates = instance().delegates_;
    delegates.erase(std::remove(delegates.begin(), delegates.end(), delegate), delegates.end());
}

void SelectTextManager::addRange(plat::TextRange range, const MessageTableItemPtr& item) {
    if (!item) return;
    auto& self = instance();
    removeRangeForItem(item);
    self.list_.push_back(item);
    self.keys_[item->selectionKey()] = clampedTo(range, int64_t(item->selectableText().size()));
}

void SelectTextManager::removeRangeForItem(const MessageTableItemPtr& item) {
    if (!item) return;
    auto& self = instance();
    self.list_.erase(std::remove(self.list_.begin(), self.list_.end(), item), self.list_.end());
    self.keys_.erase(item->selectionKey());
}

uint64_t SelectTextManager::count() { return instance().list_.size(); }

void SelectTextManager::clear() {
    auto& self = instance();
    self.keys_.clear();
    self.list_.clear();
    // A delegate may add or remove delegates while it clears.
    const auto delegates = self.delegates_;
    for (auto* delegate : delegates) delegate->clearSelection();
}

plat::TextRange SelectTextManager::rangeForItem(const MessageTableItemPtr& item) {
    if (!item) return {plat::TextRange::kNotFound, 0};
    auto& keys = instance().keys_;
    const auto found = keys.find(item->selectionKey());
    if (found == keys.end()) return {plat::TextRange::kNotFound, 0};
    // The text may have changed since: the range never reaches past it.
    return clampedTo(found->second, int64_t(item->selectableText().size()));
}

void SelectTextManager::enumerateItems(const ItemAction& action) {
    auto& list = instance().list_;
    std::stable_sort(list.begin(), list.end(),
                     [](const MessageTableItemPtr& a, const MessageTableItemPtr& b) {
                         return a->selectionKey() < b->selectionKey();
                     });
    const auto items = list;
    for (const auto& item : items) action(item, rangeForItem(item));
}

std::string SelectTextManager::fullString() {
    std::u16string joined;
    enumerateItems([&joined](const MessageTableItemPtr& item, plat::TextRange range) {
        const std::u16string text = item->selectableText();
        if (range.location != plat::TextRange::kNotFound)
            joined += text.substr(size_t(range.location), size_t(range.length));
        joined += u'\n';
    });
    if (!joined.empty()) joined.pop_back();
    return plat::AttributedString::toUtf8(joined);
}

void SelectTextManager::takeFirstResponder() {
    if (auto* window = plat::mainWindow()) window->makeFirstResponder(&instance());
}

void SelectTextManager::copy() {
    auto& pasteboard = plat::Pasteboard::general();
    pasteboard.clearContents();
    pasteboard.setString(fullString());
}

bool SelectTextManager::resignFirstResponder() {
    clear();
    return plat::Responder::resignFirstResponder();
}

bool SelectTextManager::doCommand(const std::string& selector) {
    if (selector == "copy:" && canCopy()) {
        copy();
        return true;
    }
    return plat::Responder::doCommand(selector);
}

}  // namespace lumoro
