#include "uikit/lists/OVRowView.h"

#include "platform/core/Log.h"
#include "uikit/lists/OVTableView.h"

namespace lumoro {

uint64_t OVRowItem::hash() {
    if (hashCache_ == 0) hashCache_ = hashOf(itemForHash());
    return hashCache_;
}

void OVRowItem::redrawRow() {
    if (!rowDelegate_ && table_) {
        size_t position = table_->positionOfItem(this);
        if (position != OVTableView::kNotFound) {
            plat::View* rowView = table_->platformTable().rowViewAtRow(position);
            if (rowView && !rowView->subviews().empty()) {
                rowDelegate_ = dynamic_cast<OVRowView*>(rowView->subviews().front().get());
                LUM_LOG_DEBUG("find row");
            }
        }
    }
    if (rowDelegate_) rowDelegate_->redrawRow();
}

OVRowView::~OVRowView() {
    if (rowItem_ && rowItem_->rowDelegate() == this) rowItem_->setRowDelegate(nullptr);
}

void OVRowView::initialize() {
    OVView::initialize();
    selectedBackgroundColor = plat::Color::rgb(1, 1, 1);
    normalBackgroundColor = plat::Color::rgb(1, 1, 1);
}

void OVRowView::keepDrawingFor(const OVRowItemPtr& item) {
    if (rowItem_ && rowItem_->rowDelegate() == this) rowItem_->setRowDelegate(nullptr);
    rowItem_ = item;
    if (rowItem_) rowItem_->setRowDelegate(this);
}

void OVRowView::setItem(const OVRowItemPtr& item, bool selected) {
    keepDrawingFor(item);
    if (selected != isSelected_) {
        isSelected_ = selected;
        setBackgroundColor(selected ? selectedBackgroundColor : normalBackgroundColor);
        changeSelected(selected);
        setNeedsDisplay(true);
    }
    redrawRow();
}

void OVRowView::setHover(bool hover, bool redraw) {
    if (hover == isHover_) return;
    isHover_ = hover;
    if (redraw) setNeedsDisplay(true);
}

void OVRowView::viewDidMoveToSuperview() {
    if (superview() && rowItem_) rowItem_->setRowDelegate(this);
}

void OVRowView::removeFromSuperview() {
    OVView::removeFromSuperview();
    if (rowItem_ && rowItem_->rowDelegate() == this) rowItem_->setRowDelegate(nullptr);
}

}  // namespace lumoro
