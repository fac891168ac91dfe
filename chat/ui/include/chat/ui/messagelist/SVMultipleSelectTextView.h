#pragma once
// The message text view of the list: selecting across messages belongs to
// the list table and the selection registry. A click starts no selection
// here; a double or triple click records what it selects in the registry;
// copying goes to the registry; the context menu quotes the selection into
// the composer.

#include <functional>
#include <string>

#include "chat/ui/messagelist/MessageTableItem.h"
#include "chat/ui/messagelist/SVCTextView.h"

namespace lumoro {

class SVMultipleSelectTextView : public SVCTextView {
public:
    using SVCTextView::SVCTextView;

    const MessageTableItemPtr& item() const { return item_; }
    void setItem(const MessageTableItemPtr& item) { item_ = item; }

    // Where the quote of the "Context.Quote" entry goes (the conversation's composer).
    static void setQuoteTarget(std::function<void(const std::string&)> target);
    // The registry's selection as a quote: ">name\ntext\n\n" per message, oldest first.
    static std::string quoteText();
    // Quotes the registry's selection into the composer and onto the pasteboard.
    static void quote();

    void rightMouseDown(const plat::Event& e) override;
    // Records a drag's position as the current point (the table's drag passes it).
    void parentMouseDragged(const plat::Event& e);

protected:
    void mouseDownHook(const plat::Event&) override {}
    void mouseDraggedHook(const plat::Event&) override {}
    void resignFirstResponderHook() override {}
    bool checkClickCount(const plat::Event& e) override;
    void copy() override;

private:
    void showQuoteMenu(const plat::Event& e);
    MessageTableItemPtr item_;
};

}  // namespace lumoro
