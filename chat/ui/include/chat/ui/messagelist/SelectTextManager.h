#pragma once
// The process-wide registry of the text ranges selected across message items,
// so that one selection can span several rows. The list table and the text
// view record each item's selected range (UTF-16 positions in the item's
// `selectableText`); the text cell asks for it when it is given an item; the
// copy command joins the selected parts, oldest message first, one per line.
//
// Items are keyed by `MessageTableItem::selectionKey()`, unique per item and
// ordered as the list orders its messages. Recorded ranges are clamped to the
// item's text. As a responder the registry is the main window's first
// responder while a selection lives; losing that status clears it.
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "chat/ui/messagelist/MessageTableItem.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Responder.h"

namespace lumoro {

// Told to drop its visible selection whenever the registry is cleared.
class SelectManagerDelegate {
public:
    virtual ~SelectManagerDelegate() = default;
    virtual void clearSelection() = 0;
};

class SelectTextManager : public plat::Responder {
public:
    using ItemAction = std::function<void(const MessageTableItemPtr& item, plat::TextRange range)>;

    static SelectTextManager& instance();

    // An object added twice is held (and told) twice; removing drops every occurrence.
    static void addSelectManagerDelegate(SelectManagerDelegate* delegate);
    static void removeSelectManagerDelegate(SelectManagerDelegate* delegate);

    // Records the item's range (clamped to its text), replacing an earlier one
    // and moving the item to the end of the list.
    static void addRange(plat::TextRange range, const MessageTableItemPtr& item);
    static void removeRangeForItem(const MessageTableItemPtr& item);
    static uint64_t count();
    // Empties the registry, then tells each delegate in order.
    static void clear();
    // The recorded range, or {kNotFound, 0}.
    static plat::TextRange rangeForItem(const MessageTableItemPtr& item);
    // Sorts the items by key and calls the action for each with its range.
    static void enumerateItems(const ItemAction& action);
    // The selected parts joined by line feeds, no line feed at the end.
    static std::string fullString();
    // Makes the registry the first responder of the application's main window.
    static void takeFirstResponder();

    // Whether the copy command is offered: only with a selection.
    bool canCopy() const { return !list_.empty(); }
    // Puts fullString on the general pasteboard as plain text.
    void copy();

    // plat::Responder
    bool acceptsFirstResponder() const override { return true; }
    bool resignFirstResponder() override;
    void mouseDragged(const plat::Event&) override {}
    bool doCommand(const std::string& selector) override;  // "copy:"

private:
    SelectTextManager() = default;

    std::map<MessageTableItem::SelectionKey, plat::TextRange> keys_;
    std::vector<MessageTableItemPtr> list_;
    std::vector<SelectManagerDelegate*> delegates_;
};

}  // namespace lumoro
