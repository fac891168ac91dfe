#pragma once
// A view-based table of one column. Rows are laid out top down (the table
// is flipped); only the rows inside the visible part of the enclosing clip
// view have views, each inside a row container. Views that leave the
// visible part go to a reuse pool by identifier, from which
// makeViewWithIdentifier gives them back.
//
// Changes of rows made between beginUpdates and endUpdates are laid out
// once, at the outermost endUpdates.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace plat {

class TableView;

namespace RowAnimation {
constexpr uint64_t None = 0;
constexpr uint64_t Fade = 1;
constexpr uint64_t Gap = 2;
constexpr uint64_t SlideUp = 0x10;
constexpr uint64_t SlideDown = 0x20;
}  // namespace RowAnimation

class TableDataSource {
public:
    virtual ~TableDataSource() = default;
    virtual size_t numberOfRows(TableView& table) = 0;
    virtual double heightOfRow(TableView& table, size_t row) = 0;
    virtual ViewPtr viewForRow(TableView& table, size_t row) = 0;
    virtual bool isGroupRow(TableView& table, size_t row) { return false; }
    // The table's own selection changed (by a click or by selectRow).
    virtual void selectionDidChange(TableView& table) {}
    // Whether reloadData may leave a shown row's view where it is when the
    // row is given that view again, rather than taking it out and putting
    // it back (which redraws it whole). Such a source marks the views it
    // hands out for redrawing itself.
    virtual bool keepsReloadedViewsInPlace(TableView& table) { return false; }
};

class TableView : public View {
public:
    explicit TableView(Rect frame = {});
    ~TableView() override;

    bool isFlipped() const override { return true; }
    void setDataSource(TableDataSource* source) { source_ = source; }
    TableDataSource* dataSource() const { return source_; }

    void beginUpdates();
    void endUpdates();
    void insertRows(size_t first, size_t count, uint64_t animation);
    void removeRows(size_t first, size_t count, uint64_t animation);
    void moveRow(size_t from, size_t to);
    // Asks the data source again for the views of these rows.
    void reloadRows(const std::set<size_t>& rows);
    void reloadData();
    size_t numberOfRows() const { return rowCount_; }

    long selectedRow() const { return selectedRow_; }
    void selectRow(long row);
    void deselectAll();
    // While set the table takes the keyboard, and the up and down arrows
    // select the row above or below (the last or first when none is), as a
    // click on it does.
    void setSelectsByKeys(bool selects) { selectsByKeys_ = selects; }
    bool acceptsFirstResponder() const override { return selectsByKeys_; }
    void keyDown(const Event& e) override;

    Rect rectOfRow(size_t row);
    long rowAtPoint(Point inTable);
    // The rows that a rectangle of the table's coordinates touches, as
    // (first row, number of rows); (0, 0) when none does.
    std::pair<size_t, size_t> rowsInRect(const Rect& rect);
    // Asks the data source again for the heights of these rows and moves
    // the rows' views to match, keeping every view that shows (no reload).
    void noteHeightOfRowsWithIndexesChanged(const std::set<size_t>& rows);
    // The rows that have a view now, in ascending order.
    std::vector<size_t> shownRows() const;
    void scrollRowToVisible(size_t row);
    // The row's container and the view inside it, if the row is shown.
    View* rowViewAtRow(size_t row) const;
    View* viewAtRow(size_t row) const;
    ViewPtr makeViewWithIdentifier(const std::string& identifier);

    bool floatsGroupRows() const { return floatsGroupRows_; }
    void setFloatsGroupRows(bool flag) { floatsGroupRows_ = flag; }
    Size intercellSpacing() const { return spacing_; }
    void setIntercellSpacing(Size spacing) { spacing_ = spacing; }

    // How many times the rows were laid out after a change of rows, and the
    // animation of the last insertion or removal.
    uint64_t updateCount() const { return updateCount_; }
    uint64_t lastRowAnimation() const { return lastAnimation_; }
    size_t shownRowCount() const { return shown_.size(); }

    // Places the views of the rows that show now; runs on every scroll.
    void tile();
    void mouseDown(const Event& e) override;
    void viewDidMoveToSuperview() override;

private:
    struct Shown {
        ViewPtr container;
        ViewPtr view;
    };
    void changed();
    void relayout();
    void recycle(Shown& shown);
    std::vector<ViewPtr>::iterator pooledHolderOf(const ViewPtr& view);
    // `reused`: the view came from the pool (makeViewWithIdentifier).
    ViewPtr takePooledContainer(const ViewPtr& view, bool reused);
    void showRow(size_t row, uint64_t animation);
    // The container a reload left in place for the row, if any; a view of
    // its own that the row does not take back leaves it.
    ViewPtr takeKeptContainer(size_t row, const ViewPtr& view);
    void releaseKept();
    Rect visibleRect() const;
    std::pair<size_t, size_t> rowsIn(const Rect& rect) const;

    TableDataSource* source_ = nullptr;
    size_t rowCount_ = 0;
    std::vector<double> tops_;  // rowCount_ + 1 offsets
    std::map<size_t, Shown> shown_;
    // During an in-place reload: the rows shown before it, not yet taken.
    std::map<size_t, Shown> kept_;
    std::map<std::string, std::vector<ViewPtr>> pool_;
    std::vector<ViewPtr> containerPool_;
    // The view the pool last gave out, to tell a reused view from a new one.
    View* lastReused_ = nullptr;
    std::set<size_t> animatedRows_;
    long selectedRow_ = -1;
    int updateDepth_ = 0;
    bool pending_ = false;
    bool tiling_ = false;
    View* observedClip_ = nullptr;
    bool floatsGroupRows_ = false;
    bool selectsByKeys_ = false;
    Size spacing_{3, 2};
    uint64_t updateCount_ = 0;
    uint64_t lastAnimation_ = RowAnimation::None;
    uint64_t pendingAnimation_ = RowAnimation::None;
};

}  // namespace plat
