// The grid lays its items out in rows as wide as its clip view and follows
// its array controller.

#include <gtest/gtest.h>

#include "platform/ui/CollectionView.h"
#include "platform/ui/ScrollView.h"

using plat::Rect;

TEST(CollectionView, FlowsItemsInRowsAndFollowsItsController) {
    auto scroll = std::make_shared<plat::ScrollView>(Rect(0, 0, 320, 200));
    auto grid = std::make_shared<plat::CollectionView>(Rect(0, 0, 320, 0));
    scroll->setDocumentView(grid);
    grid->setItemSize({100, 50});
    grid->setSpacing(5);
    plat::ArrayController content;
    grid->bindContent(content);
    content.addObjects({std::any(1), std::any(2), std::any(3), std::any(4)});
    ASSERT_EQ(grid->itemCount(), 4u);
    EXPECT_EQ(grid->columns(), 3u);
    EXPECT_EQ(grid->itemAtIndex(0)->view()->frame(), Rect(5, 5, 100, 50));
    EXPECT_EQ(grid->itemAtIndex(2)->view()->frame(), Rect(215, 5, 100, 50));
    EXPECT_EQ(grid->itemAtIndex(3)->view()->frame(), Rect(5, 60, 100, 50));
    EXPECT_EQ(grid->frame().size, (plat::Size{320, 115}));
    EXPECT_EQ(std::any_cast<int>(grid->itemAtIndex(3)->representedObject()), 4);

    auto firstItem = grid->itemAtIndex(0);
    content.addObjects({std::any(5)});
    EXPECT_EQ(grid->itemAtIndex(0), firstItem);  // an append keeps the items already made
    content.removeAllObjects();
    EXPECT_EQ(grid->itemCount(), 0u);
    EXPECT_TRUE(grid->subviews().empty());
}
