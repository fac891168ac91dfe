#include "platform/ui/TableView.h"

#include <algorithm>

#include "platform/ui/Animation.h"
#include "platform/ui/ScrollView.h"

namespace plat {

TableView::TableView(Rect frame) : View(frame) {}

TableView::~TableView() = default;

void TableView::beginUpdates() { ++updateDepth_; }

void TableView::endUpdates() {
    if (updateDepth_ > 0) --updateDepth_;
    if (updateDepth_ == 0 && pending_) relayout();
}

void TableView::changed() {
    pending_ = true;
    if (updateDepth_ == 0) relayout();
}

// Shown rows keep their views across an insertion or removal: their
// indexes move with the rows.
void TableView::insertRows(size_t first, size_t count, uint64_t animation) {
    if (count == 0) return;
    std::map<size_t, Shown> moved;
    for (auto& [row, shown] : shown_) moved[row >= first ? row + count : row] = std::move(shown);
    shown_ = std::move(moved);
    if (selectedRow_ >= long(first)) selectedRow_ += long(count);
    rowCount_ += count;
    if (animation != RowAnimation::None)
        for (size_t r = first; r < first + count && animatedRows_.size() < 256; ++r) animatedRows_.insert(r);
    lastAnimation_ = pendingAnimation_ = animation;
    changed();
}

void TableView::removeRows(size_t first, size_t count, uint64_t animation) {
    count = std::min(count, rowCount_ > first ? rowCount_ - first : 0);
    if (count == 0) return;
    std::map<size_t, Shown> moved;
    for (auto& [row, shown] : shown_) {
        if (row >= first && row < first + count)
            recycle(shown);
        else
            moved[row >= first + count ? row - count : row] = std::move(shown);
    }
    shown_ = std::move(moved);
    if (selectedRow_ >= long(first + count))
        selectedRow_ -= long(count);
    else if (selectedRow_ >= long(first))
        selectedRow_ = -1;
    rowCount_ -= count;
    animatedRows_.clear();
    lastAnimation_ = animation;
    changed();
}

void TableView::moveRow(size_t from, size_t to) {
    if (from >= rowCount_ || to >= rowCount_ || from == to) return;
    std::map<size_t, Shown> moved;
    for (auto& [row, shown] : shown_) {
        size_t r = row;
        if (row == from)
            r = to;
        else if (from < to && row > from && row <= to)
            r = row - 1;
        else if (from > to && row >= to && row < from)
            r = row + 1;
        moved[r] = std::move(shown);
    }
    shown_ = std::move(moved);
    changed();
}

void TableView::reloadRows(const std::set<size_t>& rows) {
    for (size_t row : rows) {
        auto it = shown_.find(row);
        if (it == shown_.end()) continue;
        recycle(it->second);
        shown_.erase(it);
    }
    tile();
}

void TableView::reloadData() {
    const bool inPlace = source_ && source_->keepsReloadedViewsInPlace(*this);
    if (inPlace) {
        // The views stay where they are, offered again through the pool:
        // the lowest row's on top, so each row that asks in turn for a view
        // of its kind gets its own back.
        releaseKept();
        kept_ = std::move(shown_);
        for (auto it = kept_.rbegin(); it != kept_.rend(); ++it)
            if (it->second.view) pool_[it->second.view->identifier()].push_back(it->second.view);
    } else {
        for (auto& [row, shown] : shown_) recycle(shown);
    }
    shown_.clear();
    rowCount_ = source_ ? source_->numberOfRows(*this) : 0;
    if (selectedRow_ >= long(rowCount_)) selectedRow_ = -1;
    pending_ = true;
    relayout();
    releaseKept();
}

ViewPtr TableView::takeKeptContainer(size_t row, const ViewPtr& view) {
    auto it = kept_.find(row);
    if (it == kept_.end()) return nullptr;
    Shown was = std::move(it->second);
    kept_.erase(it);
    if (was.view && was.view != view) {
        if (pooledHolderOf(view) != containerPool_.end()) {
            // The row shows a pooled view that still has its own container:
            // the view kept here stays in this one, pooled with it, so
            // neither changes parent.
            was.container->setHiddenOutOfSight();
            containerPool_.push_back(was.container);
            return nullptr;
        }
        if (was.view->superview() == was.container.get()) was.view->removeFromSuperview();
    }
    return was.container;
}

// What a reload left in place and no row took: out of the table, the
// views (already pooled) and their containers free again.
void TableView::releaseKept() {
    for (auto& [row, shown] : kept_) {
        if (shown.view && shown.view->superview() == shown.container.get()) shown.view->removeFromSuperview();
        if (shown.container) {
            shown.container->removeFromSuperview();
            containerPool_.push_back(shown.container);
        }
    }
    kept_.clear();
}

void TableView::relayout() {
    pending_ = false;
    ++updateCount_;
    if (source_) rowCount_ = source_->numberOfRows(*this);
    tops_.assign(rowCount_ + 1, 0);
    for (size_t r = 0; r < rowCount_; ++r) tops_[r + 1] = tops_[r] + (source_ ? source_->heightOfRow(*this, r) : 0);
    double height = tops_.back();
    if (auto* clip = dynamic_cast<ClipView*>(superview())) height = std::max(height, clip->bounds().height());
    double width = superview() ? superview()->bounds().width() : frame().width();
    // Views of shown rows are placed again: row heights may have moved them.
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (it->first >= rowCount_) {
            recycle(it->second);
            it = shown_.erase(it);
        } else {
            ++it;
        }
    }
    if (frame().size != Size{width, height}) setFrameSize({width, height});
    for (auto& [row, shown] : shown_) shown.container->setFrame(rectOfRow(row));
    tile();
    if (auto* clip = dynamic_cast<ClipView*>(superview())) clip->scrollToPoint(clip->bounds().origin);
    animatedRows_.clear();
    pendingAnimation_ = RowAnimation::None;
}

Rect TableView::rectOfRow(size_t row) {
    if (pending_ || tops_.size() != rowCount_ + 1) {
        if (updateDepth_ > 0 || tiling_) return {};
        relayout();
    }
    if (row >= rowCount_) return {};
    return {{0, tops_[row]}, {frame().width(), tops_[row + 1] - tops_[row]}};
}

long TableView::rowAtPoint(Point p) {
    if (rowCount_ == 0 || tops_.size() != rowCount_ + 1 || p.y < 0 || p.y >= tops_.back()) return -1;
    auto it = std::upper_bound(tops_.begin(), tops_.end(), p.y);
    return long(it - tops_.begin()) - 1;
}

std::pair<size_t, size_t> TableView::rowsInRect(const Rect& rect) {
    if (pending_ || tops_.size() != rowCount_ + 1) {
        if (updateDepth_ > 0 || tiling_) return {0, 0};
        relayout();
    }
    const auto [begin, end] = rowsIn(rect);
    return {begin, end - begin};
}

void TableView::noteHeightOfRowsWithIndexesChanged(const std::set<size_t>& rows) {
    if (!source_ || rows.empty()) return;
    if (pending_ || tops_.size() != rowCount_ + 1) {
        relayout();
        return;
    }
    const size_t first = *rows.begin();
    if (first >= rowCount_) return;
    // Heights of the rows after `first`, read before their offsets move.
    double shift = 0;
    for (size_t r = first; r < rowCount_; ++r) {
        const double oldHeight = tops_[r + 1] - (tops_[r] - shift);
        const double height = rows.count(r) ? source_->heightOfRow(*this, r) : oldHeight;
        const double next = tops_[r] + height;
        shift = next - tops_[r + 1];
        tops_[r + 1] = next;
    }
    double height = tops_.back();
    if (auto* clip = dynamic_cast<ClipView*>(superview())) height = std::max(height, clip->bounds().height());
    if (frame().height() != height) setFrameSize({frame().width(), height});
    for (auto& [row, shown] : shown_) shown.container->setFrame(rectOfRow(row));
    tile();
}

std::vector<size_t> TableView::shownRows() const {
    std::vector<size_t> rows;
    rows.reserve(shown_.size());
    for (const auto& entry : shown_) rows.push_back(entry.first);
    return rows;
}

Rect TableView::visibleRect() const {
    if (auto* clip = dynamic_cast<ClipView*>(superview())) return clip->documentVisibleRect();
    return bounds();
}

std::pair<size_t, size_t> TableView::rowsIn(const Rect& rect) const {
    if (rowCount_ == 0 || tops_.size() != rowCount_ + 1) return {0, 0};
    auto first = std::upper_bound(tops_.begin(), tops_.end(), rect.minY());
    size_t begin = first == tops_.begin() ? 0 : size_t(first - tops_.begin()) - 1;
    auto last = std::lower_bound(tops_.begin(), tops_.end(), rect.maxY());
    size_t end = std::min(rowCount_, size_t(last - tops_.begin()));
    return {std::min(begin, end), end};
}

// A row's view stays in its container and the container in the table,
// hidden out of sight: a row shown again with a view of that kind takes
// both back as they are, no widget changes parent (each change costs the
// window system a widget taken out and put back) and none is hidden and
// shown again (each costs it events through the row's whole subtree).
void TableView::recycle(Shown& shown) {
    if (shown.view) pool_[shown.view->identifier()].push_back(shown.view);
    if (shown.container) {
        shown.container->setHiddenOutOfSight();
        containerPool_.push_back(shown.container);
    }
    shown = {};
}

std::vector<ViewPtr>::iterator TableView::pooledHolderOf(const ViewPtr& view) {
    if (!view || !view->superview()) return containerPool_.end();
    return std::find_if(containerPool_.begin(), containerPool_.end(),
                        [&](const ViewPtr& container) { return container.get() == view->superview(); });
}

// The pooled container that still holds `view`, else an empty one. A view
// from the pool that lost its container gets a new one rather than another
// pooled view's: that view would lose its own in turn, and so on down every
// row shown after it. Any other view takes the last container pooled.
ViewPtr TableView::takePooledContainer(const ViewPtr& view, bool reused) {
    auto holder = pooledHolderOf(view);
    if (holder == containerPool_.end())
        holder = std::find_if(containerPool_.begin(), containerPool_.end(),
                              [](const ViewPtr& container) { return container->subviews().empty(); });
    if (holder == containerPool_.end() && !reused && !containerPool_.empty()) holder = std::prev(containerPool_.end());
    if (holder != containerPool_.end()) {
        ViewPtr container = *holder;
        containerPool_.erase(holder);
        return container;
    }
    auto container = std::make_shared<View>();
    container->setAutoresizesSubviews(true);
    container->setHoldsSubviewsOnly(true);
    return container;
}

void TableView::showRow(size_t row, uint64_t animation) {
    if (!source_) return;
    lastReused_ = nullptr;
    ViewPtr view = source_->viewForRow(*this, row);
    const bool reused = view && view.get() == lastReused_;
    ViewPtr container = takeKeptContainer(row, view);
    if (!container) container = takePooledContainer(view, reused);
    Rect rect = rectOfRow(row);
    container->setFrame(rect);
    if (view) {
        view->setFrame({{0, 0}, rect.size});
        view->setAutoresizingMask(Autoresizing::WidthSizable | Autoresizing::HeightSizable);
        if (view->superview() != container.get()) {
            // A pooled container may still hold the view of another row.
            const std::vector<ViewPtr> held = container->subviews();
            for (const ViewPtr& other : held) other->removeFromSuperview();
            container->addSubview(view);
        }
    }
    if (container->isHidden()) container->setHidden(false);
    if (container->superview() != this) addSubview(container);
    if (animation == RowAnimation::Fade || animation == RowAnimation::SlideUp || animation == RowAnimation::SlideDown) {
        container->setWantsLayer(true);
        auto fade = BasicAnimation::make("opacity");
        fade->setFromValue(0.0);
        fade->setToValue(1.0);
        fade->setDuration(0.25);
        container->layer()->addAnimation(fade, "rowAnimation");
    }
    shown_[row] = {container, view};
}

void TableView::tile() {
    if (tiling_ || updateDepth_ > 0) return;
    if (pending_ || tops_.size() != rowCount_ + 1) {
        relayout();
        return;
    }
    tiling_ = true;
    auto [begin, end] = rowsIn(visibleRect());
    // Free what left the visible rows first, so the new rows reuse those views.
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (it->first < begin || it->first >= end) {
            recycle(it->second);
            it = shown_.erase(it);
        } else {
            ++it;
        }
    }
    for (size_t row = begin; row < end; ++row)
        if (!shown_.count(row)) showRow(row, animatedRows_.count(row) ? pendingAnimation_ : RowAnimation::None);
    tiling_ = false;
}

View* TableView::rowViewAtRow(size_t row) const {
    auto it = shown_.find(row);
    return it == shown_.end() ? nullptr : it->second.container.get();
}

View* TableView::viewAtRow(size_t row) const {
    auto it = shown_.find(row);
    return it == shown_.end() ? nullptr : it->second.view.get();
}

ViewPtr TableView::makeViewWithIdentifier(const std::string& identifier) {
    auto it = pool_.find(identifier);
    if (it == pool_.end() || it->second.empty()) return nullptr;
    ViewPtr view = it->second.back();
    it->second.pop_back();
    lastReused_ = view.get();
    return view;
}

void TableView::selectRow(long row) {
    if (row < 0 || row >= long(rowCount_)) return;
    selectedRow_ = row;
    if (source_) source_->selectionDidChange(*this);
}

void TableView::keyDown(const Event& e) {
    const bool down = e.keyCode == KeyCode::DownArrow, up = e.keyCode == KeyCode::UpArrow;
    if (!selectsByKeys_ || (!down && !up) || rowCount_ == 0) {
        View::keyDown(e);
        return;
    }
    const long last = long(rowCount_) - 1;
    const long row = selectedRow_ < 0 ? (down ? 0 : last) : std::clamp(selectedRow_ + (down ? 1 : -1), 0L, last);
    if (row == selectedRow_) return;
    selectRow(row);
    scrollRowToVisible(size_t(row));
}

void TableView::deselectAll() {
    if (selectedRow_ < 0) return;
    selectedRow_ = -1;
    if (source_) source_->selectionDidChange(*this);
}

void TableView::scrollRowToVisible(size_t row) {
    auto* clip = dynamic_cast<ClipView*>(superview());
    if (!clip || row >= rowCount_) return;
    clip->scrollRectToVisible(rectOfRow(row));
}

void TableView::mouseDown(const Event& e) {
    long row = rowAtPoint(convertPointFromWindow(e.locationInWindow));
    if (row >= 0) selectRow(row);
}

void TableView::viewDidMoveToSuperview() {
    auto* clip = dynamic_cast<ClipView*>(superview());
    if (clip && clip != observedClip_) {
        observedClip_ = clip;
        std::weak_ptr<View> weak = shared_from_this();
        clip->addBoundsObserver([weak, this] {
            if (weak.lock()) tile();
        });
    }
}

}  // namespace plat
