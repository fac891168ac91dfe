#include "chat/ui/messagelist/MessagesTableView.h"

#include <algorithm>
#include <cmath>

namespace lumoro {

MessagesTableView::MessagesTableView(plat::Rect frame) : plat::TableView(frame) {
    setIntercellSpacing({0, 0});
}

std::shared_ptr<MessagesTableView> MessagesTableView::make(plat::Rect frame) {
    using namespace plat::Autoresizing;
    auto scroll = OVScrollView::make(frame);
    auto table = std::make_shared<MessagesTableView>(plat::Rect{{0, 0}, frame.size});
    table->scrollView_ = scroll;
    scroll->setHasVerticalScroller(true);
    scroll->setAutoresizesSubviews(true);
    scroll->setAutoresizingMask(WidthSizable | HeightSizable);
    table->setAutoresizingMask(WidthSizable);
    scroll->setDocumentView(table);
    return std::shared_ptr<MessagesTableView>(scroll, table.get());
}

plat::Size MessagesTableView::containerSize() const { return {std::max(0.0, frame().width() - kContentInset), 0}; }

std::pair<size_t, size_t> MessagesTableView::visibleRows() {
    auto scroll = scrollView();
    if (!scroll || numberOfRows() == 0) return {0, 0};
    const plat::Rect visible = scroll->documentVisibleRect();
    long first = rowAtPoint({1, visible.minY()});
    long last = rowAtPoint({1, std::max(visible.minY(), visible.maxY() - 1)});
    if (first < 0) first = 0;
    if (last < 0) last = long(numberOfRows()) - 1;
    if (last < first) return {size_t(first), 0};
    return {size_t(first), size_t(last - first + 1)};
}

}  // namespace lumoro
