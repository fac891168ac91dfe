#pragma once
// The one registry of the text ranges selected across message rows. The
// list table and the message text views record, per item, the selected
// range of the item's shown text (UTF-16 positions in `selectableText`,
// clamped to it); the registry answers it back when a cell is given the
// item again, joins the selected texts oldest first for copying and, as the
// window's first responder, carries out the copy command. Its delegates are
// told to clear their visible selection whenever it is cleared. Main thread
// only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chat/ui/messagelist/MessageTableItem.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Responder.h"

namespace plat {
class Window;
}

namespace lumoro {

class SelectManagerDelegate {
public:
    virtual ~SelectManagerDelegate() = default;
    virtual void clearSelection() = 0;
};

class SelectTextManager : public plat::Responder {
public:
    static SelectTextManager& instance();

    static void addSelectManagerDelegate(SelectManagerDelegate* delegate);
    static void removeSelectManagerDelegate(SelectManagerDelegate* delegate);
    static void addRange(plat::TextRange range, const MessageTableItemPtr& item);
    static void removeRangeForItem(const MessageTableItemPtr& item);
    static size_t count();
    // Empties the registry, then tells every delegate in order.
    static void clear();
    // The item's range; location kNotFound and length 0 when it has none.
    static plat::TextRange rangeForItem(const MessageTableItemPtr& item);
    // The items in message order (oldest first) with their ranges.
    static void enumerateItems(const std::function<void(const MessageTableItemPtr&, plat::TextRange)>& action);
    // The selected part of each item's shown text, one item per line, no
    // line feed at the end.
    static std::string fullString();
    // Makes the registry the first responder of `window`; keys it does not
    // take travel on to `next` (the list table).
    static void becomeFirstResponder(plat::Window* window, plat::Responder* next = nullptr);
    // The same for the application's main window.
    static void takeFirstResponder();
    // Forgets `responder` as the next responder (it goes away).
    static void forgetResponder(plat::Responder* responder);

    // The list gives an order key (smaller: older) that sorts the items as
    // it shows them; equal keys, or no list, fall back to each item's
    // `selectionKey`, unique per item and in message order.
    static void setOrderKey(std::function<int64_t(const MessageTableItem&)> key);
    // The shown text of an item, as the ranges count it (UTF-16).
    static std::u16string shownText(const MessageTableItem& item);

    bool acceptsFirstResponder() const override { return true; }
    bool resignFirstResponder() override;
    void mouseDragged(const plat::Event&) override {}
    bool doCommand(const std::string& selector) override;
    // Ctrl+C is the copy: command, as in the kit's text views.
    void keyDown(const plat::Event& e) override;
    // `copy:` is offered only while something is selected.
    bool respondsToCopy() const { return !list_.empty(); }
    bool canCopy() const { return respondsToCopy(); }
    void copy();

private:
    SelectTextManager() = default;
    struct Entry {
        MessageTableItemPtr item;
        plat::TextRange range;
    };
    void sortList();
    std::vector<Entry> list_;
    std::vector<SelectManagerDelegate*> delegates_;
    std::function<int64_t(const MessageTableItem&)> orderKey_;
};

}  // namespace lumoro
