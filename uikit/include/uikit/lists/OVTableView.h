#pragma once
// The kit's list: a one-column table of row items shown through row views,
// inside its own scroll view. Items are addressed by their 64-bit hash; the
// selection is remembered as a hash, so it survives a full reload of the
// same items. The platform table's own selection is only a trigger: the
// table keeps it empty.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/TableView.h"
#include "uikit/lists/OVRowItem.h"
#include "uikit/lists/OVRowView.h"
#include "uikit/lists/OVScrollView.h"

namespace lumoro {

class OVTableView;

class OVTableViewDelegate {
public:
    virtual ~OVTableViewDelegate() = default;
    virtual double rowHeight(uint64_t row, const OVRowItemPtr& item) = 0;
    virtual bool isGroupRow(uint64_t row, const OVRowItemPtr& item) { return false; }
    virtual std::shared_ptr<OVRowView> viewForRow(uint64_t row, const OVRowItemPtr& item) = 0;
    virtual bool isSelectable(int64_t row, const OVRowItemPtr& item) = 0;
    virtual bool selectionWillChange(int64_t row, const OVRowItemPtr& item) = 0;
    virtual void selectionDidChange(int64_t row, const OVRowItemPtr& item) = 0;
};

class OVTableView : public plat::TableView, public plat::TableDataSource {
public:
    static constexpr size_t kNotFound = size_t(INT64_MAX);
    static constexpr uint64_t kNoHash = uint64_t(INT64_MAX);

    explicit OVTableView(plat::Rect frame = {});
    ~OVTableView() override;
    // Makes the table inside its scroll view; the pointer keeps both alive.
    static std::shared_ptr<OVTableView> make(plat::Rect frame) { return makeAs<OVTableView>(frame); }
    // The same for a kind of table of its own.
    template <class T>
    static std::shared_ptr<T> makeAs(plat::Rect frame) {
        auto table = std::make_shared<T>(plat::Rect{{0, 0}, frame.size});
        auto scroll = table->embedInScrollView(frame);
        // The scroll view owns the table; the pointer handed out keeps the
        // scroll view, and with it the table, alive.
        return std::shared_ptr<T>(scroll, table.get());
    }

    static OVTableView* current();
    static void setCurrent(OVTableView* table);

    plat::TableView& platformTable() { return *this; }
    std::shared_ptr<OVScrollView> containerView() const { return scrollView_.lock(); }
    std::shared_ptr<OVScrollView> scrollView() const { return scrollView_.lock(); }

    void setDelegate(OVTableViewDelegate* d) { delegate_ = d; }
    OVTableViewDelegate* ovDelegate() const { return delegate_; }
    uint64_t defaultAnimation = plat::RowAnimation::None;
    bool multipleSelection = false;

    bool insert(const OVRowItemPtr& item, size_t index, bool redraw);
    bool insert(const std::vector<OVRowItemPtr>& items, size_t start, bool redraw);
    bool addItem(const OVRowItemPtr& item, bool redraw) { return insert(item, list_.size(), redraw); }
    void moveItem(size_t from, size_t to, bool redraw);
    bool removeItem(const OVRowItemPtr& item, bool redraw = true);
    // Those of `items` in the list, in one pass over it and one layout.
    void removeItems(const std::vector<OVRowItemPtr>& items, bool redraw = true);
    bool removeAllItems(bool redraw);
    // Puts `items` in the places of the rows from `start` on, one for one,
    // with no relayout unless a row's height changes: a row in sight keeps
    // its view, which is handed its new item.
    void replaceItems(size_t start, const std::vector<OVRowItemPtr>& items);
    void redrawAll();
    size_t count() const { return list_.size(); }
    const OVRowItemPtr& itemAtPosition(size_t index) const { return list_[index]; }
    size_t positionOfItem(const OVRowItem* item) const;
    OVRowItemPtr itemByHash(uint64_t hash) const;
    OVRowItemPtr isItemInList(const OVRowItemPtr& item) const;
    const std::vector<OVRowItemPtr>& list() const { return list_; }

    OVRowItemPtr selectedItem() const;
    uint64_t listSelectedElementHash() const { return selectedHash_; }
    bool setSelectedByHash(uint64_t hash);
    bool setSelectedObject(const OVRowItemPtr& item);
    void cancelSelection();
    void cancelSelection(const OVRowItemPtr& item);

    void keyDown(const plat::Event& e) override;
    bool doCommand(const std::string& selector) override;

    // A free row view with the identifier, or a new one of type T. The
    // number of views made this way is counted.
    template <typename T>
    std::shared_ptr<T> cacheViewForClass(const std::string& identifier, plat::Size size = {}) {
        if (auto reused = std::dynamic_pointer_cast<T>(makeViewWithIdentifier(identifier))) return reused;
        auto view = OVView::make<T>(plat::Rect{{0, 0}, size});
        view->setIdentifier(identifier);
        ++rowViewsMade_;
        return view;
    }
    uint64_t rowViewsMade() const { return rowViewsMade_; }

    // Platform table duties.
    size_t numberOfRows(plat::TableView&) override { return list_.size(); }
    double heightOfRow(plat::TableView&, size_t row) override;
    bool isGroupRow(plat::TableView&, size_t row) override;
    plat::ViewPtr viewForRow(plat::TableView&, size_t row) override;
    void selectionDidChange(plat::TableView&) override;
    // A reload leaves shown rows' views in place; viewForRow marks them for
    // redrawing.
    bool keepsReloadedViewsInPlace(plat::TableView&) override { return true; }

    // Hover tracking: while set, the row under the pointer shows its hover state.
    bool hoverCells() const { return hoverCells_; }
    void setHoverCells(bool hoverCells);
    void setHover(bool hover, int64_t row);
    void checkHover();
    int64_t mouseOverRow() const { return mouseOverRow_; }
    int64_t lastOverRow() const { return lastOverRow_; }
    bool mouseOverView() const { return mouseOverView_; }
    const plat::TrackingAreaPtr& trackingArea() const { return trackingArea_; }

    void mouseEntered(const plat::Event& e) override;
    void mouseExited(const plat::Event& e) override;
    void mouseMoved(const plat::Event& e) override;
    void updateTrackingAreas() override;
    void setFrame(const plat::Rect& frame) override;

    // Entered and exited, moved, active always, over the visible rect.
    static constexpr unsigned kHoverTrackingOptions = plat::TrackingOption::MouseEnteredAndExited |
                                                      plat::TrackingOption::MouseMoved |
                                                      plat::TrackingOption::ActiveAlways |
                                                      plat::TrackingOption::InVisibleRect;

private:
    std::shared_ptr<OVScrollView> embedInScrollView(plat::Rect frame);
    void removeHoverTracking();

    void reloadRow(size_t row);

    std::weak_ptr<OVScrollView> scrollView_;
    OVTableViewDelegate* delegate_ = nullptr;
    std::vector<OVRowItemPtr> list_;
    std::unordered_map<uint64_t, OVRowItemPtr> byHash_;
    uint64_t selectedHash_ = kNoHash;
    int64_t mouseOverRow_ = -1;
    int64_t lastOverRow_ = -1;
    bool hoverCells_ = false;
    bool mouseOverView_ = false;
    plat::TrackingAreaPtr trackingArea_;
    uint64_t rowViewsMade_ = 0;
};

}  // namespace lumoro
