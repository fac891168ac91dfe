#include "chat/ui/messagelist/SelectTextManager.h"

#include <algorithm>

#include "chat/ui/messagelist/MessageTableItemText.h"
#include "platform/core/Log.h"
#include "platform/ui/Event.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Window.h"

namespace lumoro {

SelectTextManager& SelectTextManager::instance() {
    static SelectTextManager* shared = new SelectTextManager();
    return *shared;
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
    removeRangeForItem(item);
    instance().list_.push_back({item, range});
}

void SelectTextManager::removeRangeForItem(const MessageTableItemPtr& item) {
    auto& list = instance().list_;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Entry& e) { return e.item == item; }), list.end());
}

size_t SelectTextManager::count() { return instance().list_.size(); }

void SelectTextManager::clear() {
    auto& self = instance();
    self.list_.clear();
    for (auto* delegate : std::vector<SelectManagerDelegate*>(self.delegates_)) delegate->clearSelection();
}

plat::TextRange SelectTextManager::rangeForItem(const MessageTableItemPtr& item) {
    for (const auto& entry : instance().list_)
        if (entry.item == item) return entry.range;
    return {plat::TextRange::kNotFound, 0};
}

void SelectTextManager::setOrderKey(std::function<int64_t(const MessageTableItem&)> key) {
    instance().orderKey_ = std::move(key);
}

void SelectTextManager::sortList() {
    auto key = [this](const MessageTableItem& item) -> int64_t {
        if (orderKey_) return orderKey_(item);
        if (auto message = item.message()) return message->n_id;
        return item.createTime();
    };
    std::stable_sort(list_.begin(), list_.end(), [&](const Entry& a, const Entry& b) { return key(*a.item) < key(*b.item); });
}

void SelectTextManager::enumerateItems(const std::function<void(const MessageTableItemPtr&, plat::TextRange)>& action) {
    auto& self = instance();
    self.sortList();
    for (const auto& entry : std::vector<Entry>(self.list_)) action(entry.item, entry.range);
}

std::u16string SelectTextManager::shownText(const MessageTableItem& item) {
    if (auto* text = dynamic_cast<const MessageTableItemText*>(&item))
        return plat::AttributedString::fromUtf8(text->shownText());
    return {};
}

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
    if (!joined.empty()) joined.pop_back();
    return plat::AttributedString::toUtf8(joined);
}

void SelectTextManager::becomeFirstResponder(plat::Window* window, plat::Responder* next) {
    if (!window) return;
    instance().setNextResponder(next);
    window->makeFirstResponder(&instance());
}

void SelectTextManager::forgetResponder(plat::Responder* responder) {
    if (instance().nextResponder() == responder) instance().setNextResponder(nullptr);
}

void SelectTextManager::keyDown(const plat::Event& e) {
    const bool command = (e.modifierFlags & plat::ModifierFlag::Command) != 0;
    if (command && e.keyCode == plat::KeyCode::C) {
        if (!doCommand("copy:")) LUM_LOG_INFO("Ctrl+C: the message list's selection is empty");
        return;
    }
    plat::Responder::keyDown(e);
}

bool SelectTextManager::resignFirstResponder() {
    clear();
    return true;
}

bool SelectTextManager::doCommand(const std::string& selector) {
    if (selector != "copy:" || !respondsToCopy()) return false;
    copy();
    return true;
}

void SelectTextManager::copy() {
    plat::Pasteboard::general().setString(fullString());
    LUM_LOG_INFO("the selection of %zu messages copied", list_.size());
}

}  // namespace lumoro
