#pragma once
// The swipe panel around a dialog row's content: dragging the row to the
// left slides the content container aside and uncovers the red Delete
// button; a drag that ends past half the button opens the panel, any other
// ends it closed. At most one row of a table is open: a press on another
// row, a click, a scroll or a selection closes it.

#include <memory>
#include <optional>

#include "platform/ui/Color.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class DialogRedButtonView;
class DialogTableItemView;
class DialogTableView;

class DialogSwipeTableControll : public OVView {
public:
    DialogSwipeTableControll(plat::Rect frame, DialogTableItemView* itemView);
    void initialize() override;

    void mouseDown(const plat::Event& e) override;
    void mouseDragged(const plat::Event& e) override;
    void mouseUp(const plat::Event& e) override;
    plat::View* hitTest(plat::Point p) override;
    bool acceptsFirstResponder() const override { return true; }

    void showButton();
    void hideButton();
    // Moves the content without animation; away from 0 the button shows.
    void setContainerPosition(plat::Point position);
    // Closes another row's open panel of the table; true when it did.
    bool checkIsSwipe();
    bool isOpen() const;

    void setBackgroundColor(plat::Color color);
    // Subviews of the row go into the sliding container.
    void addContent(const plat::ViewPtr& view);

    const std::shared_ptr<OVView>& containerView() const { return container_; }
    const std::shared_ptr<DialogRedButtonView>& buttonView() const { return button_; }
    DialogTableItemView* itemView() const { return itemView_; }
    DialogTableView* tableView() const { return tableView_; }
    void setTableView(DialogTableView* table) { tableView_ = table; }
    bool isClossed() const { return isClossed_; }

private:
    DialogTableItemView* itemView_;
    DialogTableView* tableView_ = nullptr;
    std::shared_ptr<OVView> container_;
    std::shared_ptr<DialogRedButtonView> button_;
    plat::Color backgroundColor_ = plat::Color::rgb(1, 1, 1);
    bool isClossed_ = false;
    bool dragged_ = false;
    plat::Point startDragPoint_;
    plat::Point startContainerPosition_;
};

}  // namespace lumoro
