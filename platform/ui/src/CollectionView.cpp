/*
 * Lays out one item view per object in a grid of equal cells, filled row by row. Content arrives
 * whole through setContent or through a bound controller, whose appended objects extend the grid
 * without rebuilding it. Each route ends in tile, which takes the width from the superview and
 * sets its own height to fit the rows.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>
#include <cmath>

namespace plat {

CollectionViewItemPtr CollectionView::newItemForRepresentedObject(const std::any& object) {
    CollectionViewItemPtr item = prototype_ ? prototype_() : std::make_shared<CollectionViewItem>();
    // A prototype may return null or an item without a view; both gaps are filled here, so the
    // result has a view of the current item size.
    if (!item) item = std::make_shared<CollectionViewItem>();
    if (!item->view()) item->setView(View::make(Rect({0, 0}, itemSize_)));
    item->setRepresentedObject(object);
    return item;
}

void CollectionView::setItemSize(Size size) {
    itemSize_ = size;
    tile();
}

void CollectionView::setSpacing(double spacing) {
    spacing_ = spacing;
    tile();
}

void CollectionView::removeAllItems() {
    // A view that has since been moved to another parent is left there.
    for (auto& item : items_)
        if (item->view() && item->view()->superview() == this) item->view()->removeFromSuperview();
    items_.clear();
}

void CollectionView::append(const std::vector<std::any>& objects, size_t from) {
    for (size_t i = from; i < objects.size(); ++i) {
        CollectionViewItemPtr item = newItemForRepresentedObject(objects[i]);
        if (!item) continue;
        if (item->view()) addSubview(item->view());
        items_.push_back(item);
    }
}

void CollectionView::setContent(const std::vector<std::any>& objects) {
    removeAllItems();
    append(objects, 0);
    tile();
}

void CollectionView::bindContent(ArrayController& controller) {
    // Held weakly, so the observer does not keep the view alive. The controller is a plain pointer
    // and must be alive when the observer runs.
    std::weak_ptr<View> weak = shared_from_this();
    ArrayController* source = &controller;
    controller.addObserver(shared_from_this(), [weak, source](const ArrayController::Change& change) {
        auto self = std::static_pointer_cast<CollectionView>(weak.lock());
        if (!self) return;
        if (change.reset) {
            self->setContent(source->arrangedObjects());
            return;
        }
        // Items before firstAppended keep their views.
        self->append(source->arrangedObjects(), change.firstAppended);
        self->tile();
    });
    setContent(controller.arrangedObjects());
}

size_t CollectionView::columns() const {
    double width = superview() ? superview()->bounds().width() : frame().width();
    double step = itemSize_.width + spacing_;
    if (step <= 0) return 1;
    // Every column brings one spacing and the left edge one more: with items of 100 and spacing
    // 10, width 340 fits 3 and width 320 fits 2.
    return std::max<size_t>(1, size_t(std::floor((width - spacing_) / step)));
}

void CollectionView::tile() {
    size_t perRow = columns();
    // Rounds up: 7 items at 3 per row need 3 rows.
    size_t rows = (items_.size() + perRow - 1) / perRow;
    double width = superview() ? superview()->bounds().width() : frame().width();
    double height = spacing_ + double(rows) * (itemSize_.height + spacing_);
    setFrameSize({width, height});
    for (size_t i = 0; i < items_.size(); ++i) {
        const ViewPtr& view = items_[i]->view();
        if (!view) continue;
        double x = spacing_ + double(i % perRow) * (itemSize_.width + spacing_);
        double y = spacing_ + double(i / perRow) * (itemSize_.height + spacing_);
        view->setFrame(Rect(x, y, itemSize_.width, itemSize_.height));
    }
}

// The old size is not needed, as tile reads the superview's current bounds.
void CollectionView::resizeWithOldSuperviewSize(Size) { tile(); }

}  // namespace plat
