// The emoji picker: its six lists laid out seven a row, the picked emoji
// handed to the opener and moved to the front of the recent list, which the
// chat store keeps under "kEmoji".

#include <gtest/gtest.h>

#include "ConversationFixture.h"
#include "chat/ui/conversation/EmojiViewController.h"

namespace chatuitest {
namespace {

using EmojiPickerTest = ConversationTest;

TEST_F(EmojiPickerTest, EachTabFillsItsRowsSevenAtATime) {
    auto picker = OVViewController::make<EmojiViewController>(plat::Rect{{0, 0}, {250, 240}}, store.get());
    picker->view();
    auto& table = *picker->tableView();
    const struct {
        int32_t tab;
        size_t rows, lastRow;
    } cases[] = {{1, 5, 6}, {2, 27, 7}, {3, 17, 3}, {4, 33, 6}, {5, 15, 3}, {6, 30, 6}};
    for (const auto& c : cases) {
        picker->bottomButtonClick(c.tab);
        EXPECT_EQ(picker->currentTab(), c.tab);
        ASSERT_EQ(picker->numberOfRows(table), c.rows) << "tab " << c.tab;
        auto last = std::dynamic_pointer_cast<EmojiCellView>(picker->viewForRow(table, c.rows - 1));
        ASSERT_TRUE(last);
        size_t shown = 0;
        for (const auto& slot : last->slots()) shown += !slot->isHidden();
        EXPECT_EQ(shown, c.lastRow) << "tab " << c.tab;
    }
    EXPECT_EQ(picker->heightOfRow(table, 6), 36);
    EXPECT_EQ(picker->heightOfRow(table, 7), 34);

    const auto& nature = picker->segment(3);
    EXPECT_NE(std::find(nature.begin(), nature.end(), "\xF0\x9F\x8C\x9C\xF0\x9F\x8C\x9B"), nature.end())
        << "the two moon faces are one entry";
}

TEST_F(EmojiPickerTest, APickedEmojiGoesToTheOpenerAndLeadsTheSavedRecentList) {
    auto picker = OVViewController::make<EmojiViewController>(plat::Rect{{0, 0}, {250, 240}}, store.get());
    picker->view();
    std::vector<std::string> inserted;

    // No opener yet: nothing happens.
    picker->insertEmoji("\xF0\x9F\x90\xB6");
    EXPECT_EQ(picker->userEmoji().front(), "\xF0\x9F\x98\x82") << "the default list is unchanged";

    picker->setInsertEmoji([&](const std::string& emoji) { inserted.push_back(emoji); });
    picker->bottomButtonClick(3);
    auto row = std::dynamic_pointer_cast<EmojiCellView>(picker->viewForRow(*picker->tableView(), 13));
    ASSERT_TRUE(row);
    // Row 13 of the nature tab: entries 91 to 97; the moons are entry 95.
    const std::string moons = "\xF0\x9F\x8C\x9C\xF0\x9F\x8C\x9B";
    ASSERT_EQ(row->slots()[4]->title(), moons);
    row->slots()[4]->performClick();
    ASSERT_EQ(inserted, std::vector<std::string>{moons});
    EXPECT_EQ(picker->userEmoji().front(), moons);
    const plat::Value saved = store->emoji();
    ASSERT_TRUE(saved.is_array());
    EXPECT_EQ(saved.at(0), moons);

    // A picked emoji already in the list moves, it is not doubled.
    const size_t size = picker->userEmoji().size();
    picker->insertEmoji("\xF0\x9F\x98\x98");
    EXPECT_EQ(picker->userEmoji().size(), size);
    EXPECT_EQ(picker->userEmoji()[0], "\xF0\x9F\x98\x98");
    EXPECT_EQ(picker->userEmoji()[1], moons);

    // A new picker reads the kept list; it opens on the recent tab.
    auto again = OVViewController::make<EmojiViewController>(plat::Rect{{0, 0}, {250, 240}}, store.get());
    again->view();
    EXPECT_EQ(again->userEmoji().front(), "\xF0\x9F\x98\x98");
    again->bottomButtonClick(4);
    again->showPopovers();
    EXPECT_EQ(again->currentTab(), 1);
}

}  // namespace
}  // namespace chatuitest
