#pragma once
// The message table: a one-column table drawn bottom up, so row 0 (the
// typing row) lies at the bottom and the newest message just above it; its
// scroll view's vertical offset 0 is the newest end. The platform table
// lays its rows out in its own coordinates, so answering "not flipped" is
// all it takes: row 0 starts at y 0, the bottom edge, fewer rows than fill
// the view sit at its bottom, and rows added at the top leave the offset
// and the shown rows where they were. The conversation screen is its data
// source and its host (`setViewController`). `make` puts it in a kit
// scroll view.
//
// A width change measures the items again: during a live resize only the
// visible rows (their heights change without a reload), every item once
// the resize ends. A drag across text rows selects their text as one
// selection in the registry, which Ctrl+C copies; a click or a right
// click empties it.

#include <memory>

#include "chat/ui/messagelist/MessageTableItem.h"
#include "chat/ui/messagelist/SelectTextManager.h"
#include "platform/ui/TableView.h"
#include "uikit/lists/OVScrollView.h"

namespace lumoro {

class SVMultipleSelectTextView;

// What the table reads of its host: the items, newest first.
class MessagesTableHost {
public:
    virtual ~MessagesTableHost() = default;
    virtual size_t messagesCount() const = 0;
    virtual MessageTableItemPtr objectAtIndex(size_t index) const = 0;
    // The width items are now measured for (the table's container width).
    virtual void tableContainerWidthChanged(int32_t) {}
};

class MessagesTableView : public plat::TableView, public SelectManagerDelegate {
public:
    // The room beside the content of a message: avatar, time and margins.
    static constexpr double kContentInset = 150;

    explicit MessagesTableView(plat::Rect frame = {});
    ~MessagesTableView() override;
    bool isFlipped() const override { return false; }
    // The table inside its scroll view, of the frame; the pointer keeps both.
    static std::shared_ptr<MessagesTableView> make(plat::Rect frame);

    std::shared_ptr<OVScrollView> scrollView() const { return scrollView_.lock(); }
    // The host; the selection registry then orders items as the list shows them.
    void setViewController(MessagesTableHost* host);
    MessagesTableHost* viewController() const { return host_; }
    // The width available to message content: the table's width less 150.
    plat::Size containerSize() const;
    // The row range shown now (location, length), as the visible rectangle has it.
    std::pair<size_t, size_t> visibleRows();

    MessageTableItemPtr itemByPosition(size_t index) const;
    // The item's index in the host's list, or -1.
    long indexOfItem(const MessageTableItemPtr& item) const;
    // Empties the selection of every loaded text cell.
    void clearSelection() override;
    // Measures every item for the current width and reloads.
    void fixedResize();
    bool isLocked() const { return isLocked_; }

    void setFrame(const plat::Rect& frame) override;
    void viewDidEndLiveResize() override;
    void mouseDown(const plat::Event& e) override;
    void mouseDragged(const plat::Event& e) override;
    void rightMouseDown(const plat::Event& e) override;
    void keyDown(const plat::Event& e) override;

private:
    long rowUnder(plat::Point inTable);
    SVMultipleSelectTextView* textViewAtRow(size_t row) const;
    void measureAll();
    void liveResizeStep();

    std::weak_ptr<OVScrollView> scrollView_;
    MessagesTableHost* host_ = nullptr;
    bool isLocked_ = false;
    MessageTableItemPtr firstSelectItem_;
    MessageTableItemPtr currentSelectItem_;
    plat::Size oldSize_;
    plat::Size oldFixedSize_;
    plat::Point startSelectPosition_;
};

}  // namespace lumoro
