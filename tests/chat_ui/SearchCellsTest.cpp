// The search list's cells as they draw their items: user results with id
// and extension, message results leaving room for the date, the section
// header's count, the "more" link and the spinner.

#include <gtest/gtest.h>

#include "chat/engine/ChatCategory.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/ui/messagelist/OVStatusTextField.h"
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

// The status line is a status field: a user result's ready text turns
// white in a selected row and back; a result with a chat binds the chat
// and shows its member line; a message result drops the bound chat.
TEST(SearchCellsTest, TheStatusLineTakesTheSelectedLookAndAChatResultBindsItsChat) {
    BundleStringTable::installFromBundle();
    auto colourOf = [](const SearchTableCell& cell) {
        const auto& text = cell.statusTextField()->currentAttributedString();
        return text && !text->runs().empty() ? text->runs().front().style.foregroundColor : std::nullopt;
    };
    auto result = std::make_shared<SearchItem>();
    result->lumUser = user("42", "7");
    auto cell = OVView::make<SearchTableCell>(plat::Rect{0, 0, 300, SearchTableCell::kHeight});
    for (const bool selected : {true, false, true}) {
        cell->setItem(result, selected);
        EXPECT_EQ(colourOf(*cell), selected ? plat::Color::rgb(1, 1, 1) : OVNameTextField::nameBlue()) << selected;
    }
    cell->checkSelected(false);
    EXPECT_EQ(colourOf(*cell), OVNameTextField::nameBlue()) << "deselected in place";

    auto team = TL_chat::create(17, "Team", nullptr, 3, 0, false, 1);
    auto chatResult = std::make_shared<SearchItem>();
    chatResult->type = SearchItem::DialogResult;
    chatResult->chat = team;
    cell->setItem(chatResult, false);
    EXPECT_EQ(cell->statusTextField()->chat(), team);
    EXPECT_EQ(cell->statusTextField()->stringValue(), statusForSearchTableView(*team)->utf8());

    auto message = std::make_shared<SearchItem>();
    message->type = SearchItem::MessageResult;
    message->status = std::make_shared<OVMutableAttributedString>();
    message->status->appendString("found text", plat::Color::rgb(0.6, 0.6, 0.6));
    cell->setItem(message, false);
    EXPECT_EQ(cell->statusTextField()->chat(), nullptr);
    EXPECT_EQ(cell->statusTextField()->stringValue(), "found text");
}

// The date's field holds the whole date as it is drawn, in the date's own
// font: a found message's date as the item makes it, and one given without
// a font (drawn in the default one), none cut off at the field's edge.
TEST(SearchCellsTest, TheDateFieldFitsTheDateInTheFontItIsDrawnIn) {
    SearchMessage message;
    message.id = 3;
    message.text = "found text";
    message.date = 1700000000;
    message.title = "Bob Builder";
    auto made = SearchItem::initWithMessageItem(message, "found");
    auto byHand = std::make_shared<SearchItem>();
    byHand->type = SearchItem::MessageResult;
    byHand->date = std::make_shared<OVMutableAttributedString>();
    byHand->date->appendString("16.12.2026", plat::Color::rgb(0.3, 0.3, 0.3));
    for (const auto& item : {made, byHand}) {
        auto cell = cellFor<SearchTableCell>(item, SearchTableCell::kHeight);
        ASSERT_TRUE(item->date);
        const plat::Size drawn = item->date->size();
        const plat::Rect field = cell->dateTextField()->frame();
        EXPECT_GE(field.width(), drawn.width + 2 * plat::TextField::kTextInsetX) << item->date->utf8();
        EXPECT_GE(field.height(), drawn.height) << item->date->utf8();
        EXPECT_EQ(field.maxX(), 300 - 10) << item->date->utf8();
    }
    EXPECT_EQ(made->date->styleAt(0).font, SearchItem::dateFont());
}

// Ink (anything but the white background) inside `area` of the picture.
size_t inkIn(const plat::Image& picture, const plat::Rect& area) {
    size_t dark = 0;
    for (int x = int(area.minX()); x < int(area.maxX()); ++x)
        for (int y = int(area.minY()); y < int(area.maxY()); ++y)
            if (picture.pixelAt(x, y).red < 0.8) ++dark;
    return dark;
}

// The cell draws its title, status line and date where their frames lie,
// also after the list's width changes: the date keeps to the right edge.
TEST(SearchCellsTest, AResultDrawsItsTextsAtTheirFramesAlsoAfterAWidthChange) {
    auto item = std::make_shared<SearchItem>();
    item->type = SearchItem::MessageResult;
    item->title->appendString("Bob Builder", plat::Color::rgb(0.1, 0.1, 0.1));
    item->status = std::make_shared<OVMutableAttributedString>();
    item->status->appendString("found text", plat::Color::rgb(0.2, 0.2, 0.2));
    item->date = std::make_shared<OVMutableAttributedString>();
    item->date->appendString("16.12.26", plat::Color::rgb(0.3, 0.3, 0.3));
    auto cell = cellFor<SearchTableCell>(item, SearchTableCell::kHeight);
    for (double width : {300.0, 400.0}) {
        cell->setFrameSize({width, SearchTableCell::kHeight});
        auto picture = cell->snapshot();
        ASSERT_TRUE(picture);
        const plat::Rect title = cell->titleTextField()->frame(), status = cell->statusTextField()->frame(),
                         date = cell->dateTextField()->frame();
        EXPECT_EQ(date.maxX(), width - 10) << width;
        EXPECT_GT(inkIn(*picture, title), 10u) << width;
        EXPECT_GT(inkIn(*picture, status), 10u) << width;
        EXPECT_GT(inkIn(*picture, date), 10u) << width;
        // Between the status line's end and the cell's edge nothing is drawn.
        EXPECT_EQ(inkIn(*picture, {status.maxX() + 1, 0, width - status.maxX() - 3, date.minY()}), 0u) << width;
    }
}

// A chat-store message result is named by its conversation's kind: the
// group chat, the secret chat's other party in green, the broadcast list;
// a kind whose object is gone falls back to the title the item was made with.
TEST(SearchCellsTest, AMessageResultIsNamedByItsGroupSecretChatOrBroadcastList) {
    auto ada = TL_userContact::create(5, "Ada", "Lovelace", 0, "", nullptr, nullptr);
    rebuildNames(ada);
    struct Case {
        int32_t dialogType;
        std::shared_ptr<SVChat> chat;
        std::shared_ptr<SVUser> user;
        std::shared_ptr<TL_broadcast> broadcast;
        std::string title;
    };
    const std::vector<Case> cases{
        {1, TL_chat::create(17, "Team", nullptr, 3, 0, false, 1), nullptr, nullptr, "Team"},
        {2, nullptr, ada, nullptr, "Ada Lovelace"},
        {3, nullptr, nullptr, TL_broadcast::create(9, {5}, "Friends", 1000), "Friends"},
        {1, nullptr, nullptr, nullptr, "as made"},
        {3, nullptr, nullptr, nullptr, "as made"},
    };
    auto cell = OVView::make<SearchTableCell>(plat::Rect{0, 0, 300, SearchTableCell::kHeight});
    for (const Case& c : cases) {
        auto item = std::make_shared<SearchItem>();
        item->type = SearchItem::MessageResult;
        item->title->appendString("as made", plat::Color::rgb(0, 0, 0));
        item->dialogType = c.dialogType;
        item->chat = c.chat;
        item->user = c.user;
        item->broadcast = c.broadcast;
        cell->setItem(item, false);
        std::string shown = cell->titleTextField()->stringValue();
        // The secret chat's lock stands in front of the name.
        if (const size_t at = shown.find(c.title); at != std::string::npos && at > 0) shown = shown.substr(at);
        EXPECT_EQ(shown, c.title) << "kind " << c.dialogType;
        if (c.user) {
            const plat::AttributedString title = cell->titleTextField()->attributedStringValue();
            EXPECT_EQ(title.styleAt(int64_t(title.text().size()) - 1).foregroundColor,
                      plat::Color::rgb255(0x45, 0x8B, 0x42))
                << "the secret-chat look";
        }
    }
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
