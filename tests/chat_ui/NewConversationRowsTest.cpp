// Rows of chat contacts: layout in the modes with and without check boxes,
// a click that checks a row and tells the list's delegate (or does nothing
// in the other modes), the 200-point cap of the name, the colours, and one
// row per user.

#include <gtest/gtest.h>

#include "chat/engine/UserDisplayTexts.h"
#include "chat/ui/compose/NewConversationRowItem.h"
#include "chat/ui/compose/NewConversationRowView.h"
#include "chat/ui/compose/NewConversationTableView.h"
#include "media/images/OVAvatarImageView.h"
#include "platform/ui/Event.h"
#include "uikit/controls/OVCheckBox.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {
namespace {

constexpr int32_t kSelf = 1;

std::shared_ptr<SVUser> user(int32_t id, const std::string& first, const std::string& last,
                             std::shared_ptr<SVUserStatus> status = nullptr) {
    auto made = TL_userContact::create(id, first, last, 0, "", TL_userProfilePhoto::create(9, TL_fileLocation::create(1, 2, 3, 4), nullptr),
                                       std::move(status));
    rebuildNames(made);
    return made;
}

std::shared_ptr<NewConversationRowItem> rowOf(std::shared_ptr<SVUser> person, int32_t action) {
    auto item = std::make_shared<NewConversationRowItem>(TL_contact::create(person->n_id, true), person, kSelf);
    item->action = action;
    return item;
}

class Listener : public OVTableViewDelegate {
public:
    double rowHeight(uint64_t, const OVRowItemPtr&) override { return 60; }
    std::shared_ptr<OVRowView> viewForRow(uint64_t, const OVRowItemPtr&) override { return nullptr; }
    bool isSelectable(int64_t, const OVRowItemPtr&) override { return true; }
    bool selectionWillChange(int64_t, const OVRowItemPtr&) override { return true; }
    void selectionDidChange(int64_t row, const OVRowItemPtr& item) override { told.emplace_back(row, item); }
    std::vector<std::pair<int64_t, OVRowItemPtr>> told;
};

struct ShownRow {
    std::shared_ptr<NewConversationTableView> list = OVTableView::makeAs<NewConversationTableView>(plat::Rect{0, 0, 320, 300});
    Listener listener;
    std::shared_ptr<NewConversationRowView> view = OVView::make<NewConversationRowView>(plat::Rect{0, 0, 320, 60});
    explicit ShownRow(const std::shared_ptr<NewConversationRowItem>& item) {
        list->setDelegate(&listener);
        list->addItem(item, false);
        view->setItem(item, false);
    }
    void click() {
        plat::Event e;
        e.type = plat::EventType::LeftMouseDown;
        view->mouseDown(e);
    }
};

TEST(NewConversationRows, ModesWithoutCheckBoxesLayOutNarrowAndIgnoreClicks) {
    for (int32_t action : {0, 2}) {
        SCOPED_TRACE(action);
        auto item = rowOf(user(5, "Ann", "Lee"), action);
        ShownRow row(item);
        EXPECT_TRUE(row.view->checkBox()->isHidden());
        EXPECT_EQ(row.view->avatarImageView()->frame().origin, (plat::Point{10, 8}));
        EXPECT_EQ(row.view->titleTextField()->frame().origin, (plat::Point{67, 31}));
        EXPECT_EQ(row.view->lastSeenTextField()->frame().origin, (plat::Point{67, 2}));
        EXPECT_EQ(row.view->avatarImageView()->frame().size, (plat::Size{44, 44}));
        row.click();
        EXPECT_FALSE(item->isChecked);
        EXPECT_FALSE(row.view->showsSelected());
        EXPECT_TRUE(row.listener.told.empty());
    }
}

TEST(NewConversationRows, AClickInAChoosingModeChecksTheRowAndTellsTheList) {
    for (int32_t action : {1, 3}) {
        SCOPED_TRACE(action);
        auto item = rowOf(user(6, "Bo", "Ek"), action);
        ShownRow row(item);
        EXPECT_FALSE(row.view->checkBox()->isHidden());
        EXPECT_EQ(row.view->checkBox()->frame(), (plat::Rect{10, 20, 20, 20}));
        EXPECT_EQ(row.view->avatarImageView()->frame().origin.x, 40);
        EXPECT_EQ(row.view->titleTextField()->frame().origin, (plat::Point{97, 31}));
        row.click();
        EXPECT_TRUE(item->isChecked);
        EXPECT_TRUE(row.view->checkBox()->isChecked());
        EXPECT_TRUE(row.view->showsSelected());
        EXPECT_TRUE(item->title.isSelected());
        ASSERT_EQ(row.listener.told.size(), 1u);
        EXPECT_EQ(row.listener.told[0].first, 0);
        EXPECT_EQ(row.listener.told[0].second, item);
        row.click();
        EXPECT_FALSE(item->isChecked);
        EXPECT_FALSE(row.view->showsSelected());
        EXPECT_FALSE(item->lastSeen.isSelected());
        EXPECT_EQ(row.listener.told.size(), 2u);
    }
}

TEST(NewConversationRows, ALongNameIsCutAt200PointsAndTheTextsTakeTheirColours) {
    auto item = rowOf(user(7, std::string(60, 'W'), "Wide"), 0);
    ShownRow row(item);
    EXPECT_EQ(item->titleSize.width, NewConversationRowItem::kLongestTitle);
    EXPECT_EQ(row.view->titleTextField()->frame().size.width, 200);
    EXPECT_EQ(row.view->lastSeenTextField()->frame().size, (plat::Size{200, 30}));
    EXPECT_EQ(item->title.utf8(), fullName(item->user()));

    auto online = rowOf(user(8, "On", "Line", TL_userStatusOnline::create(2000000000)), 0);
    auto offline = rowOf(user(9, "Off", "Line"), 0);
    EXPECT_NE(online->lastSeen.runs().front().style.foregroundColor, offline->lastSeen.runs().front().style.foregroundColor);
    EXPECT_EQ(offline->lastSeen.runs().front().style.foregroundColor, plat::Color::rgb255(0xAE, 0xAE, 0xAE));
    EXPECT_EQ(online->lastSeen.runs().front().style.foregroundColor, plat::Color::rgb255(0x1D, 0x80, 0xCC));
    EXPECT_EQ(online->location->volume_id, 2) << "the small photo's location";
}

TEST(NewConversationRows, TwoRowsOfOneUserAreOneRow) {
    auto person = user(10, "Cy", "Dee");
    auto first = rowOf(person, 0);
    auto second = rowOf(user(10, "Cy", "Renamed"), 1);
    EXPECT_EQ(first->hash(), second->hash());
    EXPECT_NE(first->hash(), rowOf(user(11, "Cy", "Dee"), 0)->hash());
    auto list = OVTableView::makeAs<NewConversationTableView>(plat::Rect{0, 0, 320, 300});
    list->addItem(first, false);
    EXPECT_EQ(list->itemByHash(second->hash()), first) << "the list finds the user's row by the other item";
}

}  // namespace
}  // namespace lumoro
