#pragma once
// The user page's editing panel, not flipped (W, H its size at
// construction): the first and last name rows at (170, H - 78) and 42
// lower, W - 286 wide, and three action rows titled in #E07676, placed by
// `buildPage` at (170, H - 180), (170, H - 222) and (170, H - 264):
// "Profile.ClearHistory", "Profile.DeleteContact" and the block row
// ("User.Unlock" for a blocked user, else "User.Block"). For the signed-in
// user (kind 4) all three hide; while adding the user to the contacts
// (mode 2) clear and delete hide and the block row keeps its place.
//
// Block and unblock lock the row until the blocked-users manager answers,
// which it does once (failing at once without a carrier); then the row
// unlocks and a failure shows under the names. The row's title follows
// USER_BLOCK for this user. Main thread.

#include <functional>
#include <memory>
#include <string>

#include "schema/Schema.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class BlockedUsersManager;
class NewContactsManager;
class OVTextField;
class UserInfoShortButtonView;
class UserInfoShortTextEditView;

// What the panel needs of its page.
class UserInfoEditOwner {
public:
    virtual ~UserInfoEditOwner() = default;
    virtual void successDeleteContact() = 0;
    // The navigation bar's right view, whose first button confirms.
    virtual std::shared_ptr<plat::View> confirmButtons() const = 0;
};

class UserInfoEditContainerView : public OVView {
public:
    static constexpr int32_t kSelfKind = 4;

    using OVView::OVView;
    ~UserInfoEditContainerView() override;
    void initialize() override;

    // None: the shared managers.
    void setManagers(BlockedUsersManager* blocked, NewContactsManager* contacts) {
        blocked_ = blocked;
        contacts_ = contacts;
    }
    void setController(UserInfoEditOwner* controller) { controller_ = controller; }
    UserInfoEditOwner* controller() const { return controller_; }
    // Hands the user's conversation to the conversation screen's clearing.
    void setClearHistory(std::function<void(const std::shared_ptr<TL_conversation>&)> clear) {
        clearHistory_ = std::move(clear);
    }

    void setUser(std::shared_ptr<SVUser> user);
    const std::shared_ptr<SVUser>& user() const { return user_; }
    void setType(int32_t mode);
    int32_t type() const { return type_; }
    void buildPage();
    // The contact the names make: client id 0, the user's phone; none in
    // mode 1 when both names are the user's.
    std::shared_ptr<TL_inputPhoneContact> newContact() const;
    // Return in a name field: the first of exactly two confirm buttons is pressed.
    void enterClick();
    bool becomeFirstResponder() override;
    void showNotice(const std::string& text);

    // The rows' taps.
    void clearChatHistory();
    void deleteContact();
    void blockOrUnblock();

    const std::shared_ptr<UserInfoShortTextEditView>& firstName() const { return first_; }
    const std::shared_ptr<UserInfoShortTextEditView>& lastName() const { return last_; }
    const std::shared_ptr<UserInfoShortButtonView>& clearChatHistoryButton() const { return clear_; }
    const std::shared_ptr<UserInfoShortButtonView>& deleteContactButton() const { return delete_; }
    const std::shared_ptr<UserInfoShortButtonView>& blockContactButton() const { return block_; }
    const std::shared_ptr<OVTextField>& notice() const { return notice_; }

private:
    BlockedUsersManager& blocked() const;
    NewContactsManager& contacts() const;
    void titleBlockRow();

    BlockedUsersManager* blocked_ = nullptr;
    NewContactsManager* contacts_ = nullptr;
    UserInfoEditOwner* controller_ = nullptr;
    std::function<void(const std::shared_ptr<TL_conversation>&)> clearHistory_;
    std::shared_ptr<SVUser> user_;
    int32_t type_ = 1;
    std::shared_ptr<UserInfoShortTextEditView> first_, last_;
    std::shared_ptr<UserInfoShortButtonView> clear_, delete_, block_;
    std::shared_ptr<OVTextField> notice_;
    std::shared_ptr<int> busToken_ = std::make_shared<int>(0);
};

}  // namespace lumoro
