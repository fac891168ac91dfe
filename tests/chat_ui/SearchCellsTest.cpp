// The search list's cells as they draw their items: user results with id
// and extension, message results leaving room for the date, the section
// header's count, the "more" link and the spinner.

#include <gtest/gtest.h>

#include "chat/ui/search/SearchItem.h"
#include "chat/ui/search/SearchTableCell.h"
#include "directory/model/lumDirectoryUser.h"
#include "foundation/BundleStringTable.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/ui/Spinner.h"
#include "uikit/controls/OVTextButton.h"
#include "uikit/text/OVNameTextField.h"
#include "uikit/text/OVTextField.h"

namespace {

using namespace lumoro;

std::shared_ptr<lumDirectoryUser> user(const std::string& id, std::optional<std::string> ext) {
    auto made = std::make_shared<lumDirectoryUser>();
    made->lumUserId_ = id;
    made->firstname = "Ann";
    made->lastname = "Lee";
    made->ext = std::move(ext);
    return made;
}

template <class Cell>
std::shared_ptr<Cell> cellFor(const OVRowItemPtr& item, double height, double width = 300) {
    auto cell = OVView::make<Cell>(plat::Rect{0, 0, width, height});
    cell->setItem(item, false);
    return cell;
}

TEST(SearchCellsTest, AUserResultShowsItsIdAndExtension) {
    BundleStringTable::installFromBundle();
    struct Case {
        std::optional<std::string> ext;
        std::string status;
    };
    for (const Case& c : {Case{"7", "42 Ext:7"}, Case{"", "42"}, Case{std::nullopt, "42"}}) {
        auto item = std::make_shared<SearchItem>();
        item->lumUser = user("42", c.ext);
        auto cell = cellFor<SearchTableCell>(item, SearchTableCell::kHeight);
        EXPECT_EQ(cell->statusTextField()->stringValue(), c.status);
        EXPECT_EQ(cell->titleTextField()->stringValue(), "Ann Lee");
        EXPECT_TRUE(cell->dateTextField()->isHidden());
        EXPECT_EQ(cell->titleTextField()->frame().size.width, 300 - 75);
        EXPECT_TRUE(cell->avatarImage());
    }
}

TEST(SearchCellsTest, AMessageResultLeavesRoomForItsDateAndWithoutAUserHasNoTitle) {
    auto item = std::make_shared<SearchItem>();
    item->type = SearchItem::MessageResult;
    item->status = std::make_shared<OVMutableAttributedString>();
    item->status->appendString("found text", plat::Color::rgb(0.6, 0.6, 0.6));
    item->date = std::make_shared<OVMutableAttributedString>();
    item->date->appendString("2026/12/16", plat::Color::rgb(0.7, 0.7, 0.7));
    auto cell = cellFor<SearchTableCell>(item, SearchTableCell::kHeight);
    EXPECT_EQ(cell->titleTextField()->stringValue(), "");
    EXPECT_EQ(cell->statusTextField()->stringValue(), "found text");
    EXPECT_FALSE(cell->dateTextField()->isHidden());
    const double dateWidth = item->dateSize.width;
    EXPECT_GT(dateWidth, 0);
    EXPECT_EQ(cell->titleTextField()->frame().size.width, 300 - dateWidth - 75);
    EXPECT_EQ(cell->dateTextField()->frame().origin.x, 300 - dateWidth - 10);
}

TEST(SearchCellsTest, HeadersCountWithTheRightNameAndTheMoreLinkRunsItsBlock) {
    auto header = std::make_shared<SearchSeparatorItem>("user", "users");
    for (const auto& [count, text] : std::vector<std::pair<int, std::string>>{
             {1, "1 user"}, {0, "0 users"}, {2, "2 users"}, {-1, LocalizedStringTable::lookup("Search.LoadingMessages")}}) {
        header->itemCount = count;
        auto cell = cellFor<SearchSeparatorTableCell>(header, SearchSeparatorTableCell::kHeight);
        EXPECT_EQ(cell->textField()->stringValue(), text);
    }
    auto more = std::make_shared<SearchLoadMoreItem>();
    more->num = 5;
    int clicks = 0;
    more->clickBlock = [&] { ++clicks; };
    auto cell = cellFor<SearchLoadMoreCell>(more, SearchLoadMoreCell::kHeight);
    ASSERT_TRUE(cell->loadMore()->tapBlock());
    cell->loadMore()->tapBlock()();
    EXPECT_EQ(clicks, 1);
    auto loader = cellFor<SearchLoaderCell>(std::make_shared<SearchLoaderItem>(), SearchLoaderCell::kHeight);
    EXPECT_EQ(loader->progressIndicator()->frame().size.width, 15);
}

}  // namespace
