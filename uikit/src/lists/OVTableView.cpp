#include "uikit/lists/OVTableView.h"

#include <algorithm>
#include <set>
#include <unordered_set>

#include "platform/core/Log.h"
#include "platform/ui/Window.h"

namespace lumoro {

namespace {
OVTableView* gCurrent = nullptr;
}

OVTableView::OVTableView(plat::Rect frame) : plat::TableView(frame) {
    setDataSource(this);
    setIntercellSpacing({0, 0});
    setFloatsGroupRows(true);
    updateTrackingAreas();
}

OVTableView::~OVTableView() {
    if (gCurrent == this) gCurrent = nullptr;
    removeHoverTracking();
    setDataSource(nullptr);
}

std::shared_ptr<OVScrollView> OVTableView::embedInScrollView(plat::Rect frame) {
    using namespace plat::Autoresizing;
    auto scroll = OVScrollView::make(frame);
    scrollView_ = scroll;
    scroll->setHasVerticalScroller(true);
    scroll->setAutoresizesSubviews(true);
    scroll->setAutoresizingMask(WidthSizable | HeightSizable);
    setAutoresizingMask(WidthSizable);
    scroll->setDocumentView(std::static_pointer_cast<plat::View>(shared_from_this()));
    reloadData();
    return scroll;
}

OVTableView* OVTableView::current() { return gCurrent && !gCurrent->isHidden() ? gCurrent : nullptr; }
void OVTableView::setCurrent(OVTableView* table) { gCurrent = table; }

bool OVTableView::insert(const OVRowItemPtr& item, size_t index, bool redraw) {
    byHash_.emplace(item->hash(), item);
    list_.insert(list_.begin() + long(index), item);
    item->setTable(this);
    if (redraw) {
        beginUpdates();
        insertRows(index, 1, defaultAnimation);
        endUpdates();
    }
    return true;
}

bool OVTableView::insert(const std::vector<OVRowItemPtr>& items, size_t start, bool redraw) {
    std::vector<OVRowItemPtr> present;
    present.reserve(items.size());
    for (const auto& item : items) {
        if (!item) continue;
        byHash_.emplace(item->hash(), item);
        item->setTable(this);
        present.push_back(item);
    }
    // All at once: one by one, a batch at the top moved the whole list once per row.
    list_.insert(list_.begin() + long(start), present.begin(), present.end());
    const size_t k = present.size();
    if (k > 0 && redraw) {
        beginUpdates();
        insertRows(start, k, defaultAnimation);
        endUpdates();
    }
    return true;
}

void OVTableView::moveItem(size_t from, size_t to, bool redraw) {
    if (from == to || list_.empty()) return;
    to = std::min(to, list_.size() - 1);
    OVRowItemPtr item = list_[from];
    list_.erase(list_.begin() + long(from));
    list_.insert(list_.begin() + long(to), item);
    if (redraw) moveRow(from, to);
}

bool OVTableView::removeItem(const OVRowItemPtr& item, bool redraw) {
    OVRowItemPtr held = isItemInList(item);
    if (!held) return false;
    size_t position = positionOfItem(held.get());
    if (position == kNotFound) return false;
    byHash_.erase(held->hash());
    list_.erase(list_.begin() + long(position));
    held->setTable(nullptr);
    if (redraw) removeRows(position, 1, defaultAnimation);
    return true;
}

void OVTableView::removeItems(const std::vector<OVRowItemPtr>& items, bool redraw) {
    std::unordered_set<const OVRowItem*> leaving;
    for (const auto& item : items)
        if (item) leaving.insert(item.get());
    std::vector<size_t> positions;  // of the rows removed, in the list before
    std::vector<OVRowItemPtr> kept;
    kept.reserve(list_.size());
    for (size_t i = 0; i < list_.size(); ++i) {
        if (!leaving.count(list_[i].get())) {
            kept.push_back(std::move(list_[i]));
            continue;
        }
        positions.push_back(i);
        byHash_.erase(list_[i]->hash());
        list_[i]->setTable(nullptr);
    }
    list_ = std::move(kept);
    if (!redraw || positions.empty()) return;
    beginUpdates();
    // Runs of neighbouring rows from the last, so each position still holds its row.
    size_t end = positions.size();
    while (end > 0) {
        size_t first = end - 1;
        while (first > 0 && positions[first - 1] + 1 == positions[first]) --first;
        removeRows(positions[first], end - first, defaultAnimation);
        end = first;
    }
    endUpdates();
}

void OVTableView::replaceItems(size_t start, const std::vector<OVRowItemPtr>& items) {
    std::set<size_t> resized;
    for (size_t i = 0; i < items.size() && start + i < list_.size(); ++i) {
        const size_t row = start + i;
        const OVRowItemPtr& item = items[i];
        OVRowItemPtr& held = list_[row];
        if (!item || item == held) continue;
        const double height = delegate_ ? delegate_->rowHeight(row, held) : 0;
        byHash_.erase(held->hash());
        held->setTable(nullptr);
        held = item;
        byHash_.emplace(item->hash(), item);
        item->setTable(this);
        if (delegate_ && delegate_->rowHeight(row, item) != height) resized.insert(row);
        if (auto* view = dynamic_cast<OVRowView*>(viewAtRow(row))) view->setItem(item, item->hash() == selectedHash_);
    }
    if (!resized.empty()) noteHeightOfRowsWithIndexesChanged(resized);
}

bool OVTableView::removeAllItems(bool redraw) {
    size_t n = list_.size();
    byHash_.clear();
    list_.clear();
    cancelSelection();
    if (redraw && n > 0) {
        beginUpdates();
        removeRows(0, n, defaultAnimation);
        endUpdates();
    }
    return true;
}

void OVTableView::redrawAll() {
    for (const auto& item : list_) item->redrawRow();
}

size_t OVTableView::positionOfItem(const OVRowItem* item) const {
    for (size_t i = 0; i < list_.size(); ++i)
        if (list_[i].get() == item) return i;
    return kNotFound;
}

OVRowItemPtr OVTableView::itemByHash(uint64_t hash) const {
    auto it = byHash_.find(hash);
    return it == byHash_.end() ? nullptr : it->second;
}

OVRowItemPtr OVTableView::isItemInList(const OVRowItemPtr& item) const { return item ? itemByHash(item->hash()) : nullptr; }

OVRowItemPtr OVTableView::selectedItem() const { return selectedHash_ == kNoHash ? nullptr : itemByHash(selectedHash_); }

bool OVTableView::setSelectedByHash(uint64_t hash) {
    OVRowItemPtr item = itemByHash(hash);
    return item ? setSelectedObject(item) : false;
}

bool OVTableView::setSelectedObject(const OVRowItemPtr& item) {
    OVRowItemPtr stored = isItemInList(item);
    if (!stored) return false;
    size_t position = positionOfItem(item.get());
    if (position == kNotFound) return false;
    if (!delegate_ || !delegate_->isSelectable(int64_t(position), stored)) return false;
    if (multipleSelection) return false;
    cancelSelection();
    selectedHash_ = stored->hash();
    reloadRow(position);
    return true;
}

void OVTableView::cancelSelection() {
    if (multipleSelection || selectedHash_ == kNoHash) return;
    cancelSelection(itemByHash(selectedHash_));
}

void OVTableView::cancelSelection(const OVRowItemPtr& item) {
    if (item) {
        size_t position = positionOfItem(item.get());
        selectedHash_ = kNoHash;
        if (position != kNotFound) reloadRow(position);
    }
    deselectAll();
}

void OVTableView::reloadRow(size_t row) { reloadRows({row}); }

void OVTableView::selectionDidChange(plat::TableView&) {
    long row = selectedRow();
    if (row < 0) return;
    OVRowItemPtr item = list_[size_t(row)];
    if (delegate_ && delegate_->selectionWillChange(row, item)) {
        if (setSelectedObject(item)) delegate_->selectionDidChange(row, item);
    }
    deselectAll();
}

void OVTableView::keyDown(const plat::Event& e) {
    if (e.keyCode != plat::KeyCode::DownArrow && e.keyCode != plat::KeyCode::UpArrow) return;
    const long d = e.keyCode == plat::KeyCode::DownArrow ? 1 : -1;
    const long n = long(list_.size());
    long p = 0;
    if (OVRowItemPtr selected = selectedItem()) {
        size_t position = positionOfItem(selected.get());
        p = position == kNotFound ? 0 : long(position);
        p += d;
    }
    while (p >= 0 && p < n) {
        if (delegate_ && delegate_->isSelectable(p, list_[size_t(p)])) break;
        p += d;
    }
    if (p < 0 || p >= n) return;
    selectRow(p);
    scrollRowToVisible(size_t(std::clamp(p + d, 0L, n - 1)));
}

bool OVTableView::doCommand(const std::string& selector) {
    if (selector == "insertNewline:") {
        LUM_LOG_DEBUG("lol");
        return true;
    }
    return plat::TableView::doCommand(selector);
}

double OVTableView::heightOfRow(plat::TableView&, size_t row) {
    return delegate_ ? delegate_->rowHeight(row, list_[row]) : 0;
}

bool OVTableView::isGroupRow(plat::TableView&, size_t row) {
    return delegate_ && delegate_->isGroupRow(row, list_[row]);
}

plat::ViewPtr OVTableView::viewForRow(plat::TableView&, size_t row) {
    if (!delegate_) return nullptr;
    const OVRowItemPtr& item = list_[row];
    auto view = delegate_->viewForRow(row, item);
    if (!view) return nullptr;
    // Still in its place from before a reload: nothing else redraws it.
    if (view->superview() && view->needsDisplayWhenReloadedWith(item)) view->setNeedsDisplay(true);
    view->setRow(row);
    view->setHover(int64_t(row) == mouseOverRow_, false);
    view->setItem(item, item->hash() == selectedHash_);
    return view;
}

void OVTableView::setHover(bool hover, int64_t row) {
    if (row < 0 || row >= int64_t(list_.size())) return;
    if (auto* view = dynamic_cast<OVRowView*>(viewAtRow(size_t(row)))) view->setHover(hover, true);
}

void OVTableView::setHoverCells(bool hoverCells) {
    hoverCells_ = hoverCells;
    if (hoverCells) updateTrackingAreas();
    else removeHoverTracking();
}

void OVTableView::removeHoverTracking() {
    if (!trackingArea_) return;
    removeTrackingArea(trackingArea_);
    trackingArea_.reset();
}

void OVTableView::updateTrackingAreas() {
    plat::TableView::updateTrackingAreas();
    if (!hoverCells_) return;
    removeHoverTracking();
    trackingArea_ = std::make_shared<plat::TrackingArea>(bounds(), kHoverTrackingOptions, this);
    addTrackingArea(trackingArea_);
}

void OVTableView::setFrame(const plat::Rect& frame) {
    plat::TableView::setFrame(frame);
    updateTrackingAreas();
}

void OVTableView::mouseEntered(const plat::Event& e) {
    plat::TableView::mouseMoved(e);
    mouseOverView_ = true;
}

void OVTableView::mouseMoved(const plat::Event& e) {
    plat::TableView::mouseMoved(e);
    checkHover();
}

void OVTableView::mouseExited(const plat::Event& e) {
    plat::TableView::mouseExited(e);
    mouseOverView_ = false;
    setHover(false, mouseOverRow_);
    mouseOverRow_ = -1;
    lastOverRow_ = -1;
}

void OVTableView::checkHover() {
    if (!mouseOverView_) return;
    plat::Window* host = window();
    mouseOverRow_ = host ? rowAtPoint(convertPointFromWindow(host->mouseLocationOutsideOfEventStream())) : -1;
    if (mouseOverRow_ == lastOverRow_) return;
    setHover(false, lastOverRow_);
    lastOverRow_ = mouseOverRow_;
    setHover(true, lastOverRow_);
}

}  // namespace lumoro
