#pragma once
// The table of the desktop-share list: one column of rows, one of which
// the keyboard marks; Up and Down move the mark, Return and Space choose
// the marked row as a click would. Tab goes on to the screen around it.

#include <functional>

#include "platform/ui/TableView.h"

namespace lumoro::callscreen {

class SharePickerTable : public plat::TableView {
public:
    using plat::TableView::TableView;

    long markedRow() const { return marked_; }
    void setMarkedRow(long row);
    // Runs after the mark moved (the rows redraw their look).
    void setMarkChanged(std::function<void()> handler) { markChanged_ = std::move(handler); }

    bool acceptsFirstResponder() const override { return numberOfRows() > 0 && !isHiddenOrHasHiddenAncestor(); }
    bool becomeFirstResponder() override;
    void keyDown(const plat::Event& e) override;

private:
    long marked_ = -1;
    std::function<void()> markChanged_;
};

}  // namespace lumoro::callscreen
