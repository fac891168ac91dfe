#pragma once
// The settings window's list of blocked chat users: the entries of the
// blocked-users manager, each row the user's name and phone as the chat
// model knows them. It follows the manager's USER_BLOCK events (a new entry
// is appended, a known one removed), blocks the users picked for it and
// unblocks the selected row, one user at a time; a second run while one is
// going is dropped. The remove button is enabled only while a row is
// selected.
//
// The manager answers a block or unblock only for a user it does not know;
// a run that hears nothing for `runAnswerSeconds` (kRunAnswerSeconds unless
// set) gives up, logs it and unlocks, so the buttons keep working.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/PushButton.h"
#include "platform/ui/TableView.h"
#include "schema/Schema.h"

namespace plat {
class Timer;
}

namespace lumoro {

class BlockedUsersManager;
class UsersManager;
struct NotificationEvent;

class BlockedTableController : public plat::TableView, public plat::TableDataSource {
public:
    static constexpr double kRowHeight = 24;
    static constexpr double kRunAnswerSeconds = 15;

    // Loads the manager's entries and starts listening for USER_BLOCK.
    static std::shared_ptr<BlockedTableController> make(plat::Rect frame, BlockedUsersManager& blocked,
                                                        UsersManager& users);
    BlockedTableController(plat::Rect frame, BlockedUsersManager& blocked, UsersManager& users);
    ~BlockedTableController() override;

    const std::vector<std::shared_ptr<TL_contactBlocked>>& blockedList() const { return blockedList_; }
    bool isLocked() const { return locked_; }
    void setRunAnswerSeconds(double seconds) { runAnswerSeconds_ = seconds; }
    void setRemoveButton(std::shared_ptr<plat::PushButton> button);
    const std::shared_ptr<plat::PushButton>& removeButton() const { return removeButton_; }
    void setAddButton(std::shared_ptr<plat::PushButton> button) { addButton_ = std::move(button); }
    const std::shared_ptr<plat::PushButton>& addButton() const { return addButton_; }

    // The ids picked in the user picker.
    void addBlockedUsers(const std::vector<int32_t>& userIds);
    void unblockSelected();
    // The texts of a row: the user's name and formatted phone (empty for a user the chat model does not know).
    std::pair<std::string, std::string> cellTexts(size_t row) const;

    void didChangeBlockedUsers(const NotificationEvent& event);

    using plat::TableView::numberOfRows;
    size_t numberOfRows(plat::TableView& table) override;
    double heightOfRow(plat::TableView& table, size_t row) override;
    plat::ViewPtr viewForRow(plat::TableView& table, size_t row) override;
    void selectionDidChange(plat::TableView& table) override;

private:
    void startRun(std::vector<int32_t> userIds, bool block);
    void runNext(uint64_t run);
    void finishRun();
    void updateRemoveButton();
    std::weak_ptr<BlockedTableController> weakSelf();

    BlockedUsersManager& blocked_;
    UsersManager& users_;
    std::vector<std::shared_ptr<TL_contactBlocked>> blockedList_;
    std::shared_ptr<plat::PushButton> addButton_, removeButton_;
    bool locked_ = false;
    bool blocking_ = false;
    std::vector<int32_t> pending_;
    uint64_t runNumber_ = 0;
    double runAnswerSeconds_ = kRunAnswerSeconds;
    std::shared_ptr<plat::Timer> answerWatch_;
};

}  // namespace lumoro
