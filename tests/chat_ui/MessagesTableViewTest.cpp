// The message table bottom up: row 0 lies at the bottom edge, the clip
// view's offset 0 shows it, higher offsets show higher rows, and rows added
// at the top leave the offset and the shown rows where they were.

#include <gtest/gtest.h>

#include "chat/ui/messagelist/MessagesTableView.h"
#include "platform/ui/Event.h"

namespace chatuitest {
namespace {

using namespace plat;

class Rows : public TableDataSource {
public:
    size_t numberOfRows(TableView&) override { return count; }
    double heightOfRow(TableView&, size_t) override { return 30; }
    ViewPtr viewForRow(TableView& table, size_t) override {
        ViewPtr view = table.makeViewWithIdentifier("cell");
        if (!view) {
            view = View::make();
            view->setIdentifier("cell");
        }
        return view;
    }
    size_t count = 0;
};

TEST(MessagesTableView, RowZeroIsAtTheBottomAndOffsetZeroShowsIt) {
    Rows rows;
    auto table = lumoro::MessagesTableView::make(Rect(0, 0, 200, 90));
    table->setDataSource(&rows);
    auto scroll = table->scrollView();
    EXPECT_FALSE(table->isFlipped());
    EXPECT_FALSE(scroll->contentView()->isFlipped());
    rows.count = 2;
    table->reloadData();
    // Fewer rows than fill the view sit at its bottom.
    EXPECT_EQ(table->frame().height(), 90);
    EXPECT_EQ(table->rectOfRow(0), Rect(0, 0, 200, 30));
    EXPECT_EQ(table->rectOfRow(1), Rect(0, 30, 200, 30));
    EXPECT_EQ(table->containerSize().width, 50);

    rows.count = 50;
    table->reloadData();
    EXPECT_EQ(table->frame().height(), 1500);
    EXPECT_EQ(scroll->documentOffset().y, 0);
    EXPECT_NE(table->viewAtRow(0), nullptr);
    EXPECT_EQ(table->viewAtRow(3), nullptr);
    EXPECT_EQ(table->visibleRows(), (std::pair<size_t, size_t>{0, 3}));

    scroll->contentView()->scrollToPoint({0, 600});
    EXPECT_NE(table->viewAtRow(20), nullptr);
    EXPECT_EQ(table->viewAtRow(0), nullptr);
    View* shown = table->viewAtRow(21);
    rows.count = 60;
    table->insertRows(50, 10, RowAnimation::None);
    EXPECT_EQ(scroll->documentOffset().y, 600);
    EXPECT_EQ(table->viewAtRow(21), shown);
    EXPECT_EQ(table->rowAtPoint({10, 615}), 20);

    // A wheel turned up (away from the user) goes towards the higher rows.
    Event wheel;
    wheel.type = EventType::ScrollWheel;
    wheel.scrollDeltaY = 40;
    scroll->scrollWheel(wheel);
    EXPECT_EQ(scroll->documentOffset().y, 640);
    table->setDataSource(nullptr);
}

}  // namespace
}  // namespace chatuitest
