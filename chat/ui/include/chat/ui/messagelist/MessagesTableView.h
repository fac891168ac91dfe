#pragma once
// The message table: a one-column table drawn bottom up, so row 0 (the
// typing row) lies at the bottom and the newest message just above it; its
// scroll view's vertical offset 0 is the newest end. The platform table
// lays its rows out in its own coordinates, so answering "not flipped" is
// all it takes: row 0 starts at y 0, the bottom edge, fewer rows than fill
// the view sit at its bottom, and rows added at the top leave the offset
// and the shown rows where they were. The conversation screen is its data
// source. `make` puts it in a kit scroll view.

#include <memory>

#include "platform/ui/TableView.h"
#include "uikit/lists/OVScrollView.h"

namespace lumoro {

class MessagesTableView : public plat::TableView {
public:
    // The room beside the content of a message: avatar, time and margins.
    static constexpr double kContentInset = 150;

    explicit MessagesTableView(plat::Rect frame = {});
    bool isFlipped() const override { return false; }
    // The table inside its scroll view, of the frame; the pointer keeps both.
    static std::shared_ptr<MessagesTableView> make(plat::Rect frame);

    std::shared_ptr<OVScrollView> scrollView() const { return scrollView_.lock(); }
    // The width available to message content: the table's width less 150.
    plat::Size containerSize() const;
    // The row range shown now (location, length), as the visible rectangle has it.
    std::pair<size_t, size_t> visibleRows();

private:
    std::weak_ptr<OVScrollView> scrollView_;
};

}  // namespace lumoro
