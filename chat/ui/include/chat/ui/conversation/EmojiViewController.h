#pragma once
// The emoji picker of the process: six tabs (the recent list, then faces,
// nature, objects, places and symbols) over a grid of seven emoji a row.
// A click on an emoji hands it to the opener's callback and moves it to the
// front of the recent list, which is kept in the chat store ("kEmoji") and
// read back when the picker is made.
//
// Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "uikit/screens/OVViewController.h"
#include "uikit/text/EmojiPicker.h"
#include "uikit/text/OVTextField.h"
#include "uikit/lists/OVScrollView.h"

namespace lumoro {

class Storage;
class EmojiViewController;

// One grid slot: its emoji over a rounded grey while pressed; a left click
// released inside it runs the action.
class EmojiButton : public OVView {
public:
    using OVView::OVView;
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    void performClick() {
        if (action_) action_();
    }
    void clearStates();
    void mouseDown(const plat::Event& e) override;
    void mouseUp(const plat::Event& e) override;
    void drawRect(const plat::Rect& dirty) override;

private:
    std::string title_;
    std::function<void()> action_;
    bool pressed_ = false;
};

// One grid row: seven slots, each a button titled by its emoji.
class EmojiCellView : public OVView {
public:
    static constexpr int32_t kSlots = 7;
    static constexpr double kSlotSize = 34;
    using OVView::OVView;
    void initialize() override;
    void setController(std::weak_ptr<EmojiViewController> controller) { controller_ = std::move(controller); }
    // The entry of a slot; none hides it.
    void setEmoji(const std::string* emoji, int32_t slot);
    const std::vector<std::shared_ptr<EmojiButton>>& slots() const { return slots_; }

private:
    std::weak_ptr<EmojiViewController> controller_;
    std::vector<std::shared_ptr<EmojiButton>> slots_;
};

class EmojiViewController : public OVViewController, public EmojiPicker, public plat::TableDataSource {
public:
    static constexpr int32_t kTabs = 6;
    static constexpr double kTabBarHeight = 42;

    // `storage`: where the recent list is kept (none: the shared chat store).
    explicit EmojiViewController(plat::Rect frame = {{0, 0}, {250, 240}}, Storage* storage = nullptr);
    void loadView() override;

    // ---- EmojiPicker ----
    std::shared_ptr<OVViewController> viewController() override;
    void setInsertEmoji(InsertEmoji callback) override { insertEmoji_ = std::move(callback); }
    bool hasRecentlyUsedEmoji() const override { return !userEmoji_.empty(); }
    void selectBottomTab(Tab tab) override { bottomButtonClick(tab == Tab::RecentlyUsed ? 1 : 2); }

    // Selects tab 1 to 6: its list fills the grid from the top.
    void bottomButtonClick(int32_t tab);
    int32_t currentTab() const { return currentTab_; }
    // Hands the emoji to the opener and puts it first in the recent list.
    void insertEmoji(const std::string& emoji);
    // Each emoji, in order, goes to the front of the recent list; the list is saved.
    void saveEmoji(const std::vector<std::string>& emoji);

    const std::vector<std::string>& userEmoji() const { return userEmoji_; }
    // The list of tab 1 to 6.
    const std::vector<std::string>& segment(int32_t tab) const;
    const std::shared_ptr<plat::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<OVTextField>& noRecentsTextField() const { return noRecentsTextField_; }

    size_t numberOfRows(plat::TableView&) override;
    double heightOfRow(plat::TableView&, size_t row) override { return row < 7 ? 36 : 34; }
    plat::ViewPtr viewForRow(plat::TableView& table, size_t row) override;

private:
    Storage& storage() const;
    Storage* storage_;
    std::vector<std::string> userEmoji_;
    std::vector<std::vector<std::string>> categories_;  // tabs 2 to 6
    InsertEmoji insertEmoji_;
    int32_t currentTab_ = 1;
    std::shared_ptr<OVView> bottomView_;
    std::shared_ptr<OVScrollView> gridScroll_;
    std::shared_ptr<plat::TableView> tableView_;
    std::shared_ptr<OVTextField> noRecentsTextField_;
};

}  // namespace lumoro
